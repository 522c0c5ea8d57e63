// The format of the tick numbers of one side of an axis: shown or not, the
// numbers near the ends left out, automatic, fixed-point or exponential
// with a number of digits, and a factor applied to each value first.
//
// Stored form: u8 flags, u8 kind, i8 digits, the factor text.
#pragma once

#include <cstdint>

#include "core/text/qstring.h"
#include "objects/records/io.h"

struct qGraphLabel : qPlotRecord<qGraphLabel> {
    static constexpr std::uint8_t labelShown = 0x01;
    static constexpr std::uint8_t labelSkipLow = 0x02;
    static constexpr std::uint8_t labelSkipHigh = 0x04;

    std::uint8_t flags = labelShown;
    std::uint8_t labelKind = 0;  // 0 automatic, 1 fixed-point, any other exponential
    std::int8_t labelDigits = 2;  // above 16 counts as 16
    qString factorText = "1";
    long double factor = 1.0L;

    template <class Io, class Self>
    static void fields(Io& io, Self& r) {
        io.u8(r.flags);
        io.u8(r.labelKind);
        io.i8(r.labelDigits);
        io.text(r.factorText);
    }
};
