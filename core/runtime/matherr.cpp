#include "matherr.h"

#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

namespace mathcall {

int mathErrorFlag = 0;

void clearMathError() { mathErrorFlag = 0; }

void copyMathError(int* errorWord) {
    if (mathErrorFlag != 0 && errorWord && *errorWord == 0) *errorWord = mathErrorFlag;
}

namespace {

constexpr int errorExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;

// Calls fn and applies the error rules of the header.
//
// The library reports an error through errno and the exception flags; a
// NaN made from numbers or an infinity made from finite numbers is taken as
// an error as well, so nothing depends on one reporting channel alone. The
// common, error-free path costs one read of the status and of errno. Only
// when something looks wrong is the call repeated from a clean status, which
// tells the exceptions it raises apart from those already pending (a pole
// raises division by zero, an overflow raises overflow); the status is then
// put back as it was before the call.
template <class R, class... P>
R guarded(R (*fn)(P...), std::type_identity_t<P>... args) {
    // Called through a volatile pointer so the compiler neither folds nor
    // merges the two calls around the status accesses.
    R (*volatile call)(P...) = fn;

    fexcept_t before;
    std::fegetexceptflag(&before, FE_ALL_EXCEPT);
    const int savedErrno = errno;
    errno = 0;
    R r = call(args...);
    const int err = errno;
    errno = savedErrno;

    const bool nanIn = (std::isnan(args) || ...);
    const bool finiteIn = (std::isfinite(args) && ...);
    const bool madeNaN = std::isnan(r) && !nanIn;
    const bool madeInf = std::isinf(r) && finiteIn;
    if (err == 0 && !madeNaN && !madeInf) return r;

    std::feclearexcept(FE_ALL_EXCEPT);
    r = call(args...);
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    errno = savedErrno;
    std::fesetexceptflag(&before, FE_ALL_EXCEPT);

    if (madeNaN || err == EDOM || (raised & FE_INVALID)) {
        mathErrorFlag = 4;  // domain error: the library's NaN stands
        return r;
    }
    if (raised & FE_DIVBYZERO) {
        mathErrorFlag = 4;  // pole: the library's infinity stands
        return r;
    }
    if (madeInf || (raised & FE_OVERFLOW)) {
        mathErrorFlag = 1;
        return std::copysign(static_cast<R>(DBL_MAX), r);
    }
    if ((err == ERANGE || (raised & FE_UNDERFLOW)) &&
        std::fabs(r) < std::numeric_limits<R>::min())
        return static_cast<R>(0);  // underflow: 0, reported nowhere
    // An error report that none of the rules names: the call stands as the
    // library made it, flags included.
    std::feraiseexcept(raised & errorExceptions);
    return r;
}

// The library functions, one named function per form, so that each wrapper
// hands guarded() a plain function pointer.
#define MATHCALL_UNARY(X) \
    X(exp) X(log) X(log10) X(log2) X(exp2) X(sqrt) X(sin) X(cos) X(tan) X(asin) X(acos) X(atan) \
    X(sinh) X(cosh) X(tanh)

#define MATHCALL_LIBRARY(name)                                        \
    double lib_##name(double x) { return std::name(x); }              \
    long double lib_##name##l(long double x) { return std::name(x); }
MATHCALL_UNARY(MATHCALL_LIBRARY)
#undef MATHCALL_LIBRARY

double lib_pow(double x, double y) { return std::pow(x, y); }
long double lib_powl(long double x, long double y) { return std::pow(x, y); }
double lib_atan2(double y, double x) { return std::atan2(y, x); }
long double lib_atan2l(long double y, long double x) { return std::atan2(y, x); }
double lib_fmod(double x, double y) { return std::fmod(x, y); }
long double lib_fmodl(long double x, long double y) { return std::fmod(x, y); }
double lib_ldexp(double x, int e) { return std::ldexp(x, e); }
long double lib_ldexpl(long double x, int e) { return std::ldexp(x, e); }

// pow(0, 0) is reported as a domain error with the result 1; the library
// computes 1 silently, so the case is decided before the call.
template <class R>
R powRule(R (*fn)(R, R), R x, R y) {
    if (x == 0 && y == 0) {
        mathErrorFlag = 4;
        return 1;
    }
    return guarded(fn, x, y);
}

// fmod by a zero divisor gives 0 without error (the library's answer would
// be a NaN and a domain error). A NaN dividend still gives a NaN.
template <class R>
R fmodRule(R (*fn)(R, R), R x, R y) {
    if (y == 0 && !std::isnan(x)) return 0;
    return guarded(fn, x, y);
}

}  // namespace

#define MATHCALL_WRAPPER(name)                                                 \
    double name(double x) { return guarded(lib_##name, x); }                   \
    long double name##l(long double x) { return guarded(lib_##name##l, x); }
MATHCALL_UNARY(MATHCALL_WRAPPER)
#undef MATHCALL_WRAPPER
#undef MATHCALL_UNARY

double pow(double x, double y) { return powRule(lib_pow, x, y); }
long double powl(long double x, long double y) { return powRule(lib_powl, x, y); }
double atan2(double y, double x) { return guarded(lib_atan2, y, x); }
long double atan2l(long double y, long double x) { return guarded(lib_atan2l, y, x); }
double fmod(double x, double y) { return fmodRule(lib_fmod, x, y); }
long double fmodl(long double x, long double y) { return fmodRule(lib_fmodl, x, y); }
double ldexp(double x, int e) { return guarded(lib_ldexp, x, e); }
long double ldexpl(long double x, int e) { return guarded(lib_ldexpl, x, e); }

}  // namespace mathcall
