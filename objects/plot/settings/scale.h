// The scale of one axis, or the colour scale of an image: automatic or user
// limits (kept as the texts the user typed), logarithmic or linear, and the
// minor subdivisions. The six long doubles are not stored: the values in
// force (parsed from the texts when an object is read, then overwritten by
// the layout with the limits it draws) and the results of autoScale.
//
// Stored form: u8 flags, the minimum, maximum and step texts, u8
// subdivisions (11 bytes with empty texts).
#pragma once

#include <cstdint>

#include "core/text/qstring.h"
#include "objects/records/io.h"

struct qGraphScale : qPlotRecord<qGraphScale> {
    static constexpr std::uint8_t scaleAutomatic = 0x01;
    static constexpr std::uint8_t scaleLogarithmic = 0x02;
    static constexpr std::uint8_t scaleDataValid = 0x04;  // the automatic limits came from data
    static constexpr std::uint8_t scaleAutomaticStep = 0x08;  // user limits, the step chosen for them

    std::uint8_t flags = scaleAutomatic;
    qString minimumText, maximumText, stepText;
    std::uint8_t subdivisions = 2;

    long double minimum = 0, maximum = 0, step = 0;
    long double autoMinimum = 0, autoMaximum = 0, autoStep = 1;

    template <class Io, class Self>
    static void fields(Io& io, Self& r) {
        io.u8(r.flags);
        io.text(r.minimumText);
        io.text(r.maximumText);
        io.text(r.stepText);
        io.u8(r.subdivisions);
    }

    // minimum, maximum and step from their texts (the decimal grammar in
    // the "C" locale, magnitudes held at 1e309, 0 for no number).
    void parseTexts();

    // Round limits and a step of 1, 2 or 5 times a power of ten (whole
    // decades on a logarithmic scale, where low and high are exponents)
    // covering low to high on an axis of `length` mm, with the major ticks
    // far enough apart: into autoMinimum, autoMaximum, autoStep. A vertical
    // axis wants ticks 10 mm apart and at least 6; a horizontal one 20 and
    // 12, or 8 when narrow. Limits that are not finite numbers are scaled
    // as the constant 0.
    void autoScale(long double low, long double high, long double length, int vertical, int narrow);
    // The user's step for user limits on an axis of `length` mm into step:
    // the step text's number made positive, at most the span, and 0 (no
    // ticks) when it would put more than one tick in a millimetre.
    void checkManualStep(long double length);
};
