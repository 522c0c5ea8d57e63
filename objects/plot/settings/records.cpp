// The settings records' texts turned into numbers, and their font and
// colour bookkeeping; the stream forms are the field lists of the headers.
#include "core/text/numtext.h"
#include "document/embed/keptobject.h"
#include "document/info/docinfo.h"
#include "objects/plot/settings/axes.h"
#include "objects/plot/settings/layout.h"
#include "objects/plot/settings/legend.h"
#include "objects/plot/settings/tablemarks.h"
#include "objects/plot/settings/tracestyle.h"

using tablemarks::markColor;
using tablemarks::markFont;
using tablemarks::remapColor;
using tablemarks::remapFont;

namespace {

// The parser's text output is dropped, so the record keeps its text as it was and only the number
// is taken. A text without a number gives 0.
long double numberOf(const qString& text) {
    qString kept;
    long double value = 0;
    parseClampedNumber(text.c_str(), kept, &value);
    return value;
}

}  // namespace

void qGraphScale::parseTexts() {
    minimum = numberOf(minimumText);
    maximum = numberOf(maximumText);
    step = numberOf(stepText);
}

void qGraphAxes::parseTexts() {
    scale.parseTexts();
    // Runs whatever the flags say, so a hidden side has its numbers ready too. A factor text
    // without a number gives a factor of 0, not the default 1.
    for (qGraphAxis& s : side) {
        s.position = numberOf(s.positionText);
        s.label.factor = numberOf(s.label.factorText);
    }
}

void qGraphLayout::markUsedFontsAndColors(qDocInfo* owner) const {
    markFont(owner, titleFont.font);
    markFont(owner, numberFont.font);
    for (int c : {background, axisColor, majorGridColor, minorGridColor}) markColor(owner, c);
}

void qGraphLayout::remapFonts(const qFontTable& newTable, const qFontTable& oldTable) {
    remapFont(titleFont.font, newTable, oldTable);
    remapFont(numberFont.font, newTable, oldTable);
}

void qGraphLayout::remapColors(const qColorTable& newTable, const qColorTable& oldTable) {
    // Pointers, because a loop over the values would move copies and leave the record unchanged.
    // The list must match the one marked above: a colour moved but never marked could be missing
    // from a compacted table and end as -1.
    for (std::int16_t* c : {&background, &axisColor, &majorGridColor, &minorGridColor})
        remapColor(*c, newTable, oldTable);
}

void qGraphLegend::markUsedFontsAndColors(qDocInfo* owner) const {
    markFont(owner, font.font);
    markColor(owner, frameColor);
    markColor(owner, background);
}

void qGraphLegend::remapFonts(const qFontTable& newTable, const qFontTable& oldTable) {
    remapFont(font.font, newTable, oldTable);
}

void qGraphLegend::remapColors(const qColorTable& newTable, const qColorTable& oldTable) {
    remapColor(frameColor, newTable, oldTable);
    remapColor(background, newTable, oldTable);
}

qGraphTraceStyle qGraphTraceStyle::defaultStyle(int i, qDocInfo* owner) {
    // The kept record's writer gives the same bytes to graphs it keeps.
    std::uint8_t bytes[kBytes];
    defaultGraphStyle(i, owner, bytes);
    qGraphTraceStyle s;
    // Reading through the field list puts each value in its place: the 19 bytes are packed (5
    // single bytes, 8 for two floats, 6 for three indexes), while the struct may hold padding
    // before the floats, so a plain copy would not fit.
    qTape tape(bytes, kBytes);
    s.readFromTape(tape);
    return s;
}

void qGraphTraceStyle::markUsedColors(qDocInfo* owner) const {
    for (int c : {lineColor, markerColor, fillColor}) markColor(owner, c);
}

void qGraphTraceStyle::remapColors(const qColorTable& newTable, const qColorTable& oldTable) {
    for (std::int16_t* c : {&lineColor, &markerColor, &fillColor}) remapColor(*c, newTable, oldTable);
}
