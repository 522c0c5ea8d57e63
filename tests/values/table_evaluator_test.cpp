/*
 * Checks the evaluator with a function, with a table and with a forced failure, including its call
 * and point counts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "values/support/table_evaluator.h"

namespace {

TEST(TableDrivenEvaluator, EvaluatesAFunctionOrATableAndFailsOnRequest) {
    qTableEvaluator square([](double x) { return x * x; });
    // These values and their squares are exact in binary, so plain equality holds.
    double xs[] = {1.5, -2.0, 3.0};
    int err = 0;
    square.evaluate(xs, 3, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(xs[0], 2.25);
    EXPECT_EQ(xs[1], 4.0);
    EXPECT_EQ(xs[2], 9.0);

    qTableEvaluator table(std::map<double, double>{{0.0, 1.0}, {0.5, 2.0}});
    double known[] = {0.5, 0.0};
    table.evaluate(known, 2, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(known[0], 2.0);
    EXPECT_EQ(known[1], 1.0);
    double unknown[] = {0.25};
    table.evaluate(unknown, 1, &err);
    EXPECT_EQ(err, 26);

    qTableEvaluator interrupted([](double x) { return x; });
    interrupted.failAtCall(1, 32);
    // The evaluator writes err only on failure, so the 26 from the table would otherwise remain.
    err = 0;
    double p[] = {7.0};
    interrupted.evaluate(p, 1, &err);
    EXPECT_EQ(err, 0);
    interrupted.evaluate(p, 1, &err);
    EXPECT_EQ(err, 32);
    // Both calls count, the failed one too, with one point each.
    EXPECT_EQ(interrupted.calls(), 2u);
    EXPECT_EQ(interrupted.points(), 2u);
}

}  // namespace
