// What a metafile written for other readers holds, counted record by
// record: the fills every reader draws (no PATBLT), text placed by this
// system (every ExtTextOut carrying its advances, no TextOut), and a font
// record only where the font changes (no font made twice in a row).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf_records.h"

namespace readerrecords {

struct Counts {
    int patBlts = 0, textOuts = 0;
    int texts = 0, textsWithoutAdvances = 0;
    int fonts = 0, fontsRepeated = 0;
};

inline Counts count(const kit::Metafile& m) {
    using F = kit::WmfFunction;
    Counts c;
    kit::WmfRecords records(m);
    kit::WmfRecord r;
    std::vector<std::uint8_t> lastFont;
    while (records.next(&r)) {
        switch (static_cast<F>(r.function)) {
        case F::PatBlt: ++c.patBlts; break;
        case F::TextOut: ++c.textOuts; break;
        case F::ExtTextOut: {
            ++c.texts;
            const std::size_t n = static_cast<std::size_t>(r.u16(2));
            const std::size_t words = 4 + ((r.u16(3) & 0x0006) ? 4 : 0) + (n + 1) / 2;
            if (r.paramWords < words + n) ++c.textsWithoutAdvances;
            break;
        }
        case F::CreateFontIndirect: {
            ++c.fonts;
            const std::vector<std::uint8_t> font(r.params, r.params + 2 * r.paramWords);
            if (font == lastFont) ++c.fontsRepeated;
            lastFont = font;
            break;
        }
        default: break;
        }
    }
    return c;
}

// The metafiles of every \wmetafile8 picture of an RTF text.
inline std::vector<kit::Metafile> rtfMetafiles(const std::string& rtf) {
    std::vector<kit::Metafile> out;
    const std::string mark = "\\wmetafile8";
    for (std::size_t at = rtf.find(mark); at != std::string::npos; at = rtf.find(mark, at + 1)) {
        const std::size_t start = rtf.find('\n', at), end = rtf.find('}', at);
        if (start == std::string::npos || end == std::string::npos || start > end) continue;
        kit::Metafile m;
        int high = -1;
        for (std::size_t i = start; i < end; ++i) {
            const char ch = rtf[i];
            const int v = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
            if (v < 0) continue;
            if (high < 0) {
                high = v;
            } else {
                m.bytes.push_back(static_cast<std::uint8_t>(high * 16 + v));
                high = -1;
            }
        }
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace readerrecords
