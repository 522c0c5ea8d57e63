// Value queries and reductions run through the executor: sums, products,
// means, variances and standard deviations of a 2 x 3 x 4 array along each
// dimension against numpy (ddof 0), extremes, searches and sorts with the
// index origin, and the checks with the stack they leave.
#include <string>
#include <vector>

#include "tests/tools/run/builtin_rows.h"

namespace {

using rows::Row;
using rows::Value;

const Value& at(const std::string& key) {
    static const rows::Reference reference({"reduce", "string"});
    return reference(key);
}

std::string declarations() {
    std::string d = rows::declare("ra", at("r.a")) + rows::declare("rac", at("r.ac")) + rows::declare("rv", at("r.v")) +
                    rows::declare("words", at("s.words"));
    d += rows::declare("zero", rows::scalar(0)) + rows::declare("one", rows::scalar(1)) +
         rows::declare("two", rows::scalar(2)) + rows::declare("three", rows::scalar(3)) +
         rows::declare("half", rows::scalar(1.5)) + rows::declare("seven", rows::scalar(7)) + rows::declare("five", rows::scalar(5)) +
         rows::declare("eight", rows::scalar(8)) + rows::declare("zi", rows::complexScalar({1, 1})) +
         rows::declare("word", rows::text("ab")) + rows::declare("v5", rows::real({1, 2, 3, 4, 5})) +
         rows::declare("v4", rows::real({1, 2, 3, 4})) + rows::declare("v7", rows::real({5, 6, 7, 7})) +
         rows::declare("m23", rows::real({1, 2, 3, 4, 5, 6}, {2, 3})) +
         rows::declare("zv", rows::complexValue({{1, 1}, {-1, 2}, {3, 0}})) +
         rows::declare("mask", rows::boolValue({false, true, false, true})) +
         rows::declare("none", rows::boolValue({false, false, false})) +
         rows::declare("mask2", rows::boolValue({true, false, true, true}, {2, 2})) +
         rows::declare("flags", rows::boolValue({true, false, true, false})) +
         // Constant data whose two means differ by a rounding below 0.
         rows::declare("cst", rows::real(std::vector<double>(6, 0.093), {2, 3})) + "    var u real\n";
    return d;
}

void runGood(const std::vector<rows::Good>& good) { rows::runGood(declarations(), good); }

TEST(ReduceRun, ReductionsMatchNumpyAlongEveryDimension) {
    std::vector<rows::Good> good;
    const char* numbers[] = {"", "one", "two", "three"};
    const std::pair<const char*, const char*> ops[] = {
        {"SUM", "sum"}, {"PRODUCT", "prod"}, {"MEAN", "mean"}, {"VARIANCE", "var"}, {"STDDEV", "std"}};
    for (const char* a : {"ra", "rac"}) {
        const std::string key = std::string("r.") + (a[2] ? "ac" : "a");
        for (const auto& [op, name] : ops) {
            good.push_back({std::string(a) + " " + op, at(key + "." + name), 1e-13});
            good.push_back({std::string("+") + a + " " + op, at(key + "." + name), 1e-13});
            for (int k = 1; k <= 3; ++k) {
                const std::string ref = key + "." + name + "." + std::to_string(k);
                good.push_back({std::string(a) + " " + numbers[k] + " " + op + ":1", at(ref), 1e-13});
            }
        }
    }
    runGood(good);
}

TEST(ReduceRun, QueriesSearchesAndSorts) {
    runGood({
        {"two SIZE", rows::scalar(1), 0},
        {"v5 SIZE", rows::scalar(5), 0},
        {"m23 SIZE", rows::real({2, 3}), 0},
        {"ra SIZE", rows::real({2, 3, 4}), 0},
        {"two DIMENSION_COUNT", rows::scalar(0), 0},
        {"ra DIMENSION_COUNT", rows::scalar(3), 0},
        {"ra MAX", at("r.a.max"), 0},
        {"ra MIN", at("r.a.min"), 0},
        {"words MAX", rows::text("wOrLd"), 0},
        {"words MIN", rows::text(""), 0},
        {"seven v7 FIND", rows::scalar(3), 0},
        {"eight v7 FIND", rows::scalar(5), 0},
        {"SET_INDEX_BASE:0 seven v7 FIND", rows::scalar(2), 0},
        {"five m23 FIND", rows::real({2, 2}), 0},
        {"mask FIND:1", rows::real({2, 4}), 0},
        {"SET_INDEX_BASE:0 mask FIND:1", rows::real({1, 3}), 0},
        {"none FIND:1", rows::real({}), 0},
        {"ra MAX_INDEX", at("r.a.maxindex"), 0},
        {"ra MIN_INDEX", at("r.a.minindex"), 0},
        {"rv MAX_INDEX", at("r.v.maxindex"), 0},
        {"rv MIN_INDEX", at("r.v.minindex"), 0},
        {"SET_INDEX_BASE:0 m23 MAX_INDEX", rows::real({1, 2}), 0},
        {"rv SORT", at("r.v.sorted"), 0},
        {"+rv SORT", at("r.v.sorted"), 0},
        {"words SORT", at("s.words.sorted"), 0},
        {"+words SORT", at("s.words.sorted"), 0},
        {"flags SORT", rows::boolValue({false, false, true, true}), 0},
        {"two SORT", rows::scalar(2), 0},
        // A dimension argument on a vector: the whole vector is summed.
        {"v5 one SUM:1", rows::scalar(15), 0},
        {"v4 MEAN", rows::scalar(2.5), 0},
        {"two MEAN", rows::scalar(2), 0},
        {"m23 one MEAN:1", rows::real({2.5, 3.5, 4.5}), 0},
        {"m23 one SUM:1", rows::real({5, 7, 9}), 0},
        {"m23 two SUM:1", rows::real({6, 15}), 0},
        {"v4 VARIANCE", rows::scalar(1.25), 0},
        {"two VARIANCE", rows::scalar(0), 0},
        {"zv VARIANCE", rows::scalar(10.0 / 3.0), 1e-15},
        // Constant data: both means of the variance along a dimension are
        // rounded; their difference is held at 0, and the deviation stays real.
        {"cst two VARIANCE:1", rows::real({0, 0}), 0},
        {"cst two STDDEV:1", rows::real({0, 0}), 0},
    });
}

TEST(ReduceRun, Checks) {
    rows::runBad(declarations(), {
        {"none FIND:1 MAX", 29, "", {""}},
        {"zv MAX", 6, "zv", {"zv"}},
        {"u MIN", 26, "u", {"u"}},
        {"u SIZE", 26, "u", {"u"}},
        {"v5 v7 FIND", 8, "v5", {"v5"}},
        {"word v7 FIND", 25, "", {"word"}},
        {"one two FIND", 8, "two", {"one"}},
        {"one none FIND:1 FIND", 29, "", {"one"}},
        {"rv FIND:1", 25, "rv", {"rv"}},
        {"mask2 FIND:1", 8, "mask2", {"mask2"}},
        {"zv MAX_INDEX", 6, "zv", {"zv"}},
        {"two MIN_INDEX", 8, "two", {"two"}},
        {"none FIND:1 MAX_INDEX", 29, "", {""}},
        {"m23 SORT", 8, "m23", {"m23"}},
        // Complex numbers have no order.
        {"zv SORT", 6, "zv", {"zv"}},
        {"u SORT", 26, "u", {"u"}},
        {"m23 three SUM:1", 8, "three", {"m23"}},
        {"m23 zero SUM:1", 8, "zero", {"m23"}},
        {"m23 half PRODUCT:1", 8, "half", {"m23"}},
        {"m23 zi SUM:1", 25, "zi", {"m23"}},
        {"m23 u SUM:1", 26, "u", {"m23"}},
        {"none FIND:1 PRODUCT", 29, "", {""}},
        // Texts and booleans have no sum.
        {"words SUM", 25, "words", {"words"}},
        {"flags PRODUCT", 25, "flags", {"flags"}},
        {"words MEAN", 25, "words", {"words"}},
        {"words VARIANCE", 25, "words", {"words"}},
        {"m23 three MEAN:1", 8, "three", {"m23"}},
        {"m23 three VARIANCE:1", 8, "three", {"m23"}},
        {"u one VARIANCE:1", 26, "u", {"u"}},
        {"m23 three STDDEV:1", 8, "three", {"m23"}},
        {"_ SUM", 37, "", {}},
    });
}

}  // namespace
