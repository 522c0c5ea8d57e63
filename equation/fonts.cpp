// Fonts of the layout: a document font index at a percent of a level's size
// with a style byte, realised through the engine's font caches (the printer
// cache on printer displays) and selected on the measuring and drawing
// displays; the last selection is the cache key, so a run of characters in
// one font selects it once. Also the automatic upright function names.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "document/info/docinfo.h"
#include "equation/engine.h"
#include "equation/store/writer.h"
#include "kit/draw/display.h"
#include "kit/fonts/font.h"

namespace {

// The function names, by length: 2, 3, 4 and 5 letters.
constexpr const char* kNames[] = {
    "LN",
    "COS", "COT", "CSC", "ERF", "EXP", "FFT", "LOG", "LIM", "MAX", "MIN", "SEC", "SIN", "TAN",
    "ACOS", "ACOT", "ASIN", "ATAN", "COSH", "COTH", "CSCH", "IMAG", "REAL", "SECH", "SINH", "TANH",
    "ACOSH", "ACOTH", "ASINH", "ATANH",
};

}  // namespace

void qEqWriter::clearFontKey() {
    fontIndex = 0xFFFF;
    fontSize = 0xFFFF;
    fontStyle = 0xFF;
}

void qEqWriter::selectFont(int level, int index, int percent, std::uint8_t style) {
    // The font engines make nothing taller than this.
    const int device = std::min(std::abs(scaled(level, percent)), kit::kMaxFontPixels);
    if (index == fontIndex && device == fontSize && style == fontStyle) return;
    if (!docInfo || !engine || !measureDisplay) return;
    const int id = docInfo->faceIdOf(index);
    if (id < 0) return;
    const bool printer = measureDisplay->kind() == kit::displaykind::printer;
    kit::Font* font = printer ? engine->printerFontFor(id, device, style) : engine->screenFontFor(id, device, style);
    if (!font) return;
    if (measureDisplay->currentFont() != font) measureDisplay->replaceFont(font);
    if (drawDisplay && drawDisplay != measureDisplay && drawDisplay->currentFont() != font)
        drawDisplay->replaceFont(font);
    fontIndex = static_cast<std::uint16_t>(index);
    fontSize = static_cast<std::uint16_t>(device);
    fontStyle = style;
}

int qEqWriter::fontIndexFor(const qEqCharInfo& info) const {
    if (info.font >= 0) return info.font;
    switch (info.cls) {
    case eqclass::symbol:
    case eqclass::textSymbol: return 2;
    case eqclass::textB: return baseFontB;
    default: return baseFontA;
    }
}

void qEqWriter::selectFontFor(int level, const qEqCharInfo& info) {
    const bool italic = info.style & eqstyle::italic;
    const bool bold = info.style & eqstyle::bold;
    std::uint8_t style = italic ? (bold ? 214 : 230) : (bold ? 218 : 234);
    // The face bit makes each one less, which the font cache reads as
    // underlined.
    if (info.style & eqstyle::face) --style;
    italicPending = italic ? 1 : 0;
    selectFont(level, fontIndexFor(info), info.size, style);
}

bool qEqWriter::isFunctionName(const char* word, int length) const {
    if (length >= wordLimit) return true;
    if (length < 2) return false;
    char upper[8];
    if (length > 5) return false;
    for (int i = 0; i < length; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[i])));
    for (const char* name : kNames) {
        const int n = static_cast<int>(std::strlen(name));
        if (n == length && name[0] == upper[0] && std::memcmp(name, upper, static_cast<std::size_t>(n)) == 0)
            return true;
    }
    return false;
}

void qEqWriter::applyAutoItalic(const qEqCharInfo& first, int start, int length) {
    if (first.cls != eqclass::function || !(first.style & eqstyle::automatic) || length <= 0) return;
    const char* word = textAt(0, start);
    if (!word) return;
    const bool name = isFunctionName(word, length);
    const std::uint8_t style =
        name ? static_cast<std::uint8_t>(first.style & ~eqstyle::italic) : static_cast<std::uint8_t>(first.style | eqstyle::italic);
    if (style != first.style) styles.setRange(start, static_cast<char>(style), length);
}
