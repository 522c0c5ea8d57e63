// The step rule of Brent's method, shared by the root searches of the
// library: the spline zero-crossing search and the root of a program
// function. Each search keeps its own bracketing and stopping rules.
#pragma once

#include <cmath>

namespace brent {

// Chooses the next step from the bracket: inverse quadratic interpolation
// (secant when a == c) while it stays inside the bracket and shrinks fast
// enough, else bisection. `xm` is half the bracket, `tol1` the step floor;
// `d` is the step to take and `e` the one before it, both updated.
inline void chooseStep(double a, double b, double c, double fa, double fb, double fc, double xm,
                       double tol1, double& d, double& e) {
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
        const double s = fb / fa;
        double p, q;
        if (a == c) {
            p = 2 * xm * s;
            q = 1 - s;
        } else {
            q = fa / fc;
            const double r = fb / fc;
            p = s * (2 * xm * q * (q - r) - (b - a) * (r - 1));
            q = (q - 1) * (r - 1) * (s - 1);
        }
        if (p > 0) q = -q;
        p = std::fabs(p);
        const double min1 = 3 * xm * q - std::fabs(tol1 * q);
        const double min2 = std::fabs(e * q);
        if (2 * p < (min1 < min2 ? min1 : min2)) {
            e = d;
            d = p / q;
            return;
        }
    }
    d = xm;
    e = d;
}

}  // namespace brent
