// The range the values' minMax operations answer: the smallest and the
// largest finite number met. NaNs and infinities take no part, so that a
// graph of data with a gap or an overflow still scales to the numbers it
// has; an error bar's end that is not finite falls back to its point.
#pragma once

#include <cmath>

class qFiniteRange {
public:
    // A point at x whose bar runs from lowEnd to highEnd (x itself for no
    // bar); nothing when x is not finite.
    void addPoint(double x, double lowEnd, double highEnd) {
        if (!std::isfinite(x)) return;
        addEnds(std::isfinite(lowEnd) ? lowEnd : x, std::isfinite(highEnd) ? highEnd : x);
    }
    void add(double x) { addPoint(x, x, x); }
    // A range found elsewhere (a row's); nothing when an end is not finite.
    void addEnds(double lowEnd, double highEnd) {
        if (!std::isfinite(lowEnd) || !std::isfinite(highEnd)) return;
        if (!found_) {
            low_ = lowEnd;
            high_ = highEnd;
            found_ = true;
            return;
        }
        if (lowEnd < low_) low_ = lowEnd;
        if (high_ < highEnd) high_ = highEnd;
    }
    // The limits, written only when a finite number was met.
    void store(double* min, double* max) const {
        if (!found_) return;
        *min = low_;
        *max = high_;
    }

private:
    double low_ = 0, high_ = 0;
    bool found_ = false;
};
