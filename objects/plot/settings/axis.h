// One side of an axis (left or right of the vertical axis, bottom or top of
// the horizontal one): shown or not, at the data area's edge or at a value
// of the other axis, its tick marks and its tick-number format.
//
// Stored form: u8 flags, the position text, u8 tick style, the label (15
// bytes by default).
#pragma once

#include <cstdint>

#include "core/text/qstring.h"
#include "objects/plot/settings/label.h"
#include "objects/records/io.h"

struct qGraphAxis : qPlotRecord<qGraphAxis> {
    static constexpr std::uint8_t axisShown = 0x01;
    static constexpr std::uint8_t axisAtPosition = 0x02;
    // Tick style bits.
    static constexpr std::uint8_t majorInside = 0x01, majorOutside = 0x02;
    static constexpr std::uint8_t minorInside = 0x04, minorOutside = 0x08;

    std::uint8_t flags = axisShown;
    qString positionText = "0.0";
    std::uint8_t tickStyle = majorInside | minorInside;
    qGraphLabel label;
    long double position = 0;

    template <class Io, class Self>
    static void fields(Io& io, Self& r) {
        io.u8(r.flags);
        io.text(r.positionText);
        io.u8(r.tickStyle);
        io.record(r.label);
    }

    // Sizes a tape: every text counted 2 bytes above what it takes.
    std::uint32_t getSavedSize() const {
        return static_cast<std::uint32_t>(positionText.size() + label.factorText.size()) + 15;
    }
};
