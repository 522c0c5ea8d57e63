// The settings records of graphs and images: their stored bytes against the
// designed defaults, the tape and file forms of every record alike, the
// size estimates, a damaged stream, the initial trace styles and the font
// and colour bookkeeping.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/doc_bytes.h"
#include "document/format/palette.h"
#include "document/info/docinfo.h"
#include "objects/plot/settings/axes.h"
#include "objects/plot/settings/layout.h"
#include "objects/plot/settings/legend.h"
#include "objects/plot/settings/titles.h"
#include "objects/plot/settings/tracestyle.h"

namespace {

using doctest::Bytes;

// Returns only the bytes up to the write position, not the whole tape buffer, so that results can
// be compared with the file form byte for byte.
template <class Record>
Bytes onTape(const Record& r) {
    qTape tape(64);
    r.writeToTape(tape);
    EXPECT_EQ(tape.error(), 0);
    return Bytes(tape.buffer(), tape.buffer() + tape.position());
}

template <class Record>
Bytes onFile(const Record& r) {
    return doctest::written([&](qFileStream& out) { r.writeToFile(out); }, "record.bin");
}

// Reads two hex digits and skips one separator, so each pair takes three characters. The bound i +
// 1 < size accepts text with or without a blank at the end; literals that are joined need that
// blank to keep the pairs in step.
Bytes hexBytes(const std::string& text) {
    Bytes b;
    for (std::size_t i = 0; i + 1 < text.size(); i += 3) b.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return b;
}

// Each record is written just as constructed, so a changed default, a reordered field or a changed
// field width shows here as a byte difference, that is, as a change of the stored format.
TEST(PlotRecords, DefaultsGiveTheDesignedBytes) {
    EXPECT_EQ(onFile(qGraphLayout()),
              hexBytes("00 00 01 00 01 00 00 0A 00 00 00 00 00 08 00 00 00 00 80 3E CD CC CC 3D CD CC CC 3D 00 00 80 3E "
                       "00 00 80 3E 00 00 80 3F 00 00 00 3F 00 00 02 00 02 00 00 00 "));
    EXPECT_EQ(onFile(qGraphLegend()), hexBytes("07 00 02 00 00 00 00 00 00 00 00 00 00 00 01 00 00 01 00 08 00 00 "));
    EXPECT_EQ(onFile(qGraphScale()), hexBytes("01 00 00 00 00 00 00 00 00 00 02 "));
    EXPECT_EQ(onFile(qGraphAxis()), hexBytes("01 03 00 30 2E 30 00 05 01 00 02 01 00 31 00 "));
    EXPECT_EQ(onFile(qGraphTraceStyle()), Bytes(19, 0));
    qGraphTitles titles;
    titles.flags = qGraphTitles::leftShown;  // shown, yet empty: the empty string stays
    EXPECT_EQ(onFile(titles), hexBytes("01 00 00 00 00 00 00 00 00 00 00 00 00 "));
}

// The estimate may be larger than what is written but must not be smaller. For the typed axes it
// grows from 56 by 4 for "-2.5", 3 for "0.5" and 2 for "1e3" in place of a one-character factor,
// giving 65; the position text "100" adds nothing.
TEST(PlotRecords, AxesEstimateExceedsTheWrittenSize) {
    const qGraphAxes axes;
    EXPECT_EQ(axes.getSavedSize(), 56u);
    EXPECT_EQ(onFile(axes).size(), 42u);
    qGraphAxes typed;
    typed.scale.minimumText = "-2.5";
    typed.scale.stepText = "0.5";
    typed.side[1].positionText = "100";
    typed.side[0].label.factorText = "1e3";
    EXPECT_GE(typed.getSavedSize(), onTape(typed).size());
    EXPECT_EQ(typed.getSavedSize(), 65u);  // 56, the minimum and step texts, two more factor digits
}

// Every record with fields away from their defaults: the tape and file
// forms are the same bytes, and each reads back to the same bytes from
// either stream, leaving nothing unread.
struct RecordCase {
    const char* name;
    // The functions hide the record's type, so that records of unrelated classes can stand in one
    // vector and pass through one loop.
    std::function<Bytes(bool tape)> write;
    std::function<Bytes(const Bytes&, bool tape)> reread;
};

// The record is captured by value, so a case stays valid after the locals of recordCases() are
// gone. Reading back ends in another write to tape, so records are compared by their bytes and
// need no equality operator.
template <class Record>
RecordCase recordCase(const char* name, Record r) {
    return {name,
            [r](bool tape) { return tape ? onTape(r) : onFile(r); },
            [](const Bytes& bytes, bool tape) {
                Record back;
                if (tape) {
                    // The bytes come in as const while the tape is given a writable pointer, hence
                    // the copy.
                    Bytes copy = bytes;
                    qTape t(copy.data(), static_cast<std::uint32_t>(copy.size()));
                    back.readFromTape(t);
                    EXPECT_EQ(t.error(), 0);
                    EXPECT_EQ(t.position(), copy.size());
                } else {
                    // Starts at 1 so that the check for 0 fails if the count of unread bytes is
                    // never filled in.
                    std::uint64_t rest = 1;
                    doctest::readBack(bytes, [&](qFileStream& in) { back.readFromFile(in); }, &rest);
                    EXPECT_EQ(rest, 0u);
                }
                return onTape(back);
            }};
}

std::vector<RecordCase> recordCases() {
    qGraphScale scale;
    scale.flags = qGraphScale::scaleLogarithmic | qGraphScale::scaleAutomaticStep;
    scale.minimumText = "1e-3";
    scale.maximumText = "250";
    scale.stepText = "2";
    scale.subdivisions = 5;
    qGraphLabel label;
    label.flags = 7;
    label.labelKind = 2;
    // Negative values, here and in the colours and fonts below, show whether a field keeps its
    // sign through both forms.
    label.labelDigits = -3;
    label.factorText = "0.001";
    qGraphAxis side;
    side.flags = 3;
    side.positionText = "-4.5";
    side.tickStyle = 10;
    side.label = label;
    qGraphAxes axes;
    axes.gridFlags = 3;
    axes.scale = scale;
    // Only one of the two sides is changed, so a reader that swapped them would give different
    // bytes.
    axes.side[1] = side;
    qGraphTitles titles;
    titles.flags = 0x3F;
    titles.text[0] = "Speed \\i v";
    // A byte above 127 must pass through unchanged, whatever the signedness of char.
    titles.text[3] = "Run \xE9";
    qGraphLayout layout;
    layout.flags = 1;
    layout.borderKind = 3;
    layout.background = -2;
    layout.titleFont = {7, 3, -12, 9};
    layout.minorTickLength = 0.75f;
    layout.minorGridType = -1;
    qGraphLegend legend;
    legend.flags = 0x0A;
    legend.offsetX = -3.5f;
    legend.offsetY = 12.25f;
    legend.frameKind = 9;
    legend.font = {2, 1, 14, 5};
    qGraphTraceStyle style = qGraphTraceStyle::defaultStyle(13, nullptr);
    style.plotKind = 2;
    // 300 does not fit in one byte, so a colour index stored too narrowly would come back changed.
    style.markerColor = 300;
    return {recordCase("scale", scale),   recordCase("label", label),   recordCase("axis", side),
            recordCase("axes", axes),     recordCase("titles", titles), recordCase("layout", layout),
            recordCase("legend", legend), recordCase("style", style),   recordCase("font", qObjectFont{1, -1, 127, 2})};
}

TEST(PlotRecords, TapeAndFileFormsAreTheSameBytesAndReadBack) {
    for (const RecordCase& c : recordCases()) {
        SCOPED_TRACE(c.name);
        // The tape form serves as the reference: the file form must equal it, and the same bytes
        // are then read through each kind of stream.
        const Bytes tape = c.write(true);
        EXPECT_EQ(tape, c.write(false));
        EXPECT_EQ(c.reread(tape, true), tape);
        EXPECT_EQ(c.reread(tape, false), tape);
    }
}

TEST(PlotRecords, AShortStreamKeepsWhatWasReadAndFails) {
    qGraphAxis side;
    side.positionText = "12";
    side.label.factorText = "3";
    Bytes bytes = onTape(side);
    bytes.resize(bytes.size() - 3);  // the factor text cut
    qGraphAxis back;
    // Set away from the 1 that the stream holds, so the 1 expected below can only come from
    // reading.
    back.flags = 0;
    back.label.factorText = "kept";
    qTape t(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    back.readFromTape(t);
    EXPECT_EQ(t.error(), 1);
    EXPECT_EQ(back.flags, 1);
    EXPECT_EQ(back.positionText, "12");
    // A text that cannot be read whole leaves the field's old value instead of a partial one.
    EXPECT_EQ(back.label.factorText, "kept");

    // A tape that ends before a single byte fails too (the tape's own byte
    // reader would not).
    Bytes one = {0x05};
    qGraphLabel label;
    qTape t1(one.data(), 1);
    label.readFromTape(t1);
    EXPECT_EQ(t1.error(), 1);
    // The single byte is still taken as the flags; the error comes from the next field, which
    // keeps its default.
    EXPECT_EQ(label.flags, 5);
    EXPECT_EQ(label.labelKind, 0);
}

// Colours repeat every eight styles, so 1, 9, 17 and 25 are all red. Style 0 is the exception: it
// is black, while 8, 16 and 24 are grey.
TEST(PlotRecords, InitialStyleColoursFollowThePalette) {
    qDocInfo owner;
    struct {
        int style;
        std::uint32_t rgb;
    } cases[] = {{0, 0x000000}, {1, 0xFF0000}, {9, 0xFF0000}, {17, 0xFF0000}, {25, 0xFF0000}, {8, 0x808080},
                 {16, 0x808080}, {24, 0x808080}, {2, 0x00FF00}, {3, 0x0000FF}, {4, 0xFFFF00}, {5, 0xFF00FF},
                 {6, 0x00FFFF}, {7, 0xC0C0C0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const qGraphTraceStyle s = qGraphTraceStyle::defaultStyle(c.style, &owner);
        const qColorEntry& e = owner.colorTable.colourOf(s.lineColor);
        // The line colour is an index into the owner's table, so the entry's channels are packed
        // as 0xRRGGBB and compared instead of the index.
        EXPECT_EQ((e.red << 16) | (e.green << 8) | e.blue, c.rgb);
        EXPECT_EQ(s.flags, 5);
        // Line type, marker and fill pattern cycle with different lengths: style 25 gets line type
        // 0, marker 1 and pattern 4.
        EXPECT_EQ(s.lineType, c.style % 5);
        EXPECT_EQ(s.markerShape, c.style % 8);
        EXPECT_EQ(s.fillPattern, c.style % 7);
        EXPECT_EQ(s.markerColor, 1);
        EXPECT_EQ(s.fillColor, 1);
        EXPECT_FLOAT_EQ(s.lineWidth, 0.25f);
        EXPECT_FLOAT_EQ(s.markerSize, 2.0f);
    }
    // Styles 8 and 0 differ; styles 1 and 9 share one entry.
    EXPECT_NE(qGraphTraceStyle::defaultStyle(8, &owner).lineColor, qGraphTraceStyle::defaultStyle(0, &owner).lineColor);
    EXPECT_EQ(qGraphTraceStyle::defaultStyle(1, &owner).lineColor, qGraphTraceStyle::defaultStyle(9, &owner).lineColor);
}

TEST(PlotRecords, FontsAndColoursAreMarkedAndMoved) {
    qDocInfo owner;
    owner.colorTable.clear();
    for (int i = 0; i < 6; ++i) owner.colorTable.setEntry(i, static_cast<std::uint8_t>(10 * i), 0, 0);
    // Cleared after all entries are set, so that marks found later stem from
    // markUsedFontsAndColors alone.
    for (int i = 0; i < 6; ++i) owner.colorTable.entry(i)->inUse = 0;
    qGraphLayout layout;
    layout.background = 4;
    layout.axisColor = -3;  // counts as 0
    layout.majorGridColor = 2;
    layout.minorGridColor = 40;  // beyond the table: its default entry
    layout.markUsedFontsAndColors(&owner);
    // Entries 4 and 2 are marked by their own index and 0 through the negative one; index 40 must
    // not mark 1, 3 or 5.
    const int used[6] = {1, 0, 1, 0, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(owner.colorTable.colourOf(i).inUse, used[i]) << i;

    qColorTable oldTable, newTable;
    oldTable.setEntry(0, 0, 0, 0);
    oldTable.setEntry(1, 255, 255, 255);
    oldTable.setEntry(2, 1, 2, 3);
    oldTable.setEntry(3, 9, 9, 9);
    newTable.setEntry(0, 0, 0, 0);
    newTable.setEntry(1, 255, 255, 255);
    newTable.setEntry(2, 9, 9, 9);
    qGraphTraceStyle style;
    style.lineColor = 3;   // moves to where 9, 9, 9 stands now
    style.markerColor = 1;  // the same in both
    style.fillColor = 2;   // 1, 2, 3 is missing: -1, which draws in colour 0
    // The new table comes first. An old index is turned into its colour through the old table, and
    // that colour is then looked up in the new one, so swapping the arguments would change the
    // meaning of the indices.
    style.remapColors(newTable, oldTable);
    EXPECT_EQ(style.lineColor, 2);
    EXPECT_EQ(style.markerColor, 1);
    EXPECT_EQ(style.fillColor, -1);
}

}  // namespace
