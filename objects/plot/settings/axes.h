// One axis of a graph or image: its grid lines, its scale and its two
// sides (left and right of the vertical axis, bottom and top of the
// horizontal one).
//
// Stored form: u8 grid flags, the scale, side 0, side 1 (42 bytes by
// default).
#pragma once

#include <cstdint>

#include "objects/plot/settings/axis.h"
#include "objects/records/io.h"
#include "objects/plot/settings/scale.h"

struct qGraphAxes : qPlotRecord<qGraphAxes> {
    static constexpr std::uint8_t majorGrid = 0x01, minorGrid = 0x02;

    std::uint8_t gridFlags = 0;
    qGraphScale scale;
    qGraphAxis side[2];

    template <class Io, class Self>
    static void fields(Io& io, Self& r) {
        io.u8(r.gridFlags);
        io.record(r.scale);
        io.record(r.side[0]);
        io.record(r.side[1]);
    }

    // Sizes a tape: every text counted 2 bytes above what it takes, so the
    // estimate exceeds the written size.
    std::uint32_t getSavedSize() const {
        return static_cast<std::uint32_t>(scale.minimumText.size() + scale.maximumText.size() +
                                          scale.stepText.size()) +
               17 + side[0].getSavedSize() + side[1].getSavedSize() + 1;
    }

    // The numbers of the scale's and both sides' texts, after a read.
    void parseTexts();
};
