// The zero threshold of the text forms: the caller passes a threshold t, and
// while zeroing is on a number with -t < x < t is written as 0 (t and -t
// themselves are written as they are; a NaN never counts as small). A t
// above 0.9 turns the zeroing off. Most forms keep it on at exactly 0.9; the
// few that turn it off there pass onAtNineTenths = false.
#pragma once

inline constexpr double kZeroingLimit = 0.9;

inline bool writesAsZero(long double x, double t, bool onAtNineTenths = true) {
    bool on = onAtNineTenths ? t <= kZeroingLimit : t < kZeroingLimit;
    return on && -t < x && x < t;
}
