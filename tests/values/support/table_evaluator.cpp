/*
 * Overwrites an array of points with their function values, taken from a callable or an
 * exact-match table, and stores an error code instead from a chosen call on.
 */
#include "values/support/table_evaluator.h"

#include <utility>

namespace {
constexpr int kUndefinedResult = 26;
}

qTableEvaluator::qTableEvaluator(std::function<double(double)> f) : f_(std::move(f)) {}

qTableEvaluator::qTableEvaluator(std::map<double, double> table) : table_(std::move(table)), fromTable_(true) {}

void qTableEvaluator::failAtCall(std::uint32_t call, int code) {
    failCall_ = call;
    failCode_ = code;
}

void qTableEvaluator::evaluate(double* x, std::uint32_t count, int* err) {
    // Counted before the failure check, so a failing call still adds to both totals.
    std::uint32_t call = calls_++;
    points_ += count;
    if (call >= failCall_) {
        *err = failCode_;
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!fromTable_) {
            x[i] = f_(x[i]);
            continue;
        }
        // Points before a missing one are already replaced when the loop stops here.
        auto found = table_.find(x[i]);
        if (found == table_.end()) {
            *err = kUndefinedResult;
            return;
        }
        x[i] = found->second;
    }
}
