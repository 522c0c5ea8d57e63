// The four titles of a graph or image and which of them are shown.
//
// Stored form: u8 flags, then the left, bottom, right and top texts.
#pragma once

#include <cstdint>

#include "core/text/qstring.h"
#include "objects/records/io.h"

struct qGraphTitles : qPlotRecord<qGraphTitles> {
    static constexpr std::uint8_t leftShown = 0x01, bottomShown = 0x02, rightShown = 0x04, topShown = 0x08;
    static constexpr std::uint8_t leftHorizontal = 0x10, rightHorizontal = 0x20;
    enum { left, bottom, right, top };

    std::uint8_t flags = 0;
    qString text[4];

    template <class Io, class Self>
    static void fields(Io& io, Self& r) {
        io.u8(r.flags);
        for (auto& t : r.text) io.text(t);
    }

    std::uint32_t textLengths() const {
        return static_cast<std::uint32_t>(text[0].size() + text[1].size() + text[2].size() + text[3].size());
    }
};
