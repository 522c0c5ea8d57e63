// Character and paragraph formats: inheritance, tab stops, records and RTF
// words.
#include <gtest/gtest.h>

#include <sstream>

#include "document/doc_bytes.h"
#include "document/format/charattr.h"
#include "document/format/paraattr.h"
#include "document/format/rtfwords.h"

using namespace doctest;

namespace {

std::string rtfOf(const qCharAttr& current, const qCharAttr& previous) {
    std::ostringstream out;
    qCharAttr::writeRtf(current, out, previous);
    return out.str();
}

// Two results differ in the style byte alone. It packs three two-bit fields, underline lowest,
// then italic, then bold: 01 is on, 10 off, 11 inherit. So 0x29, or 10 10 01, has bold and italic
// off and underline on.
qCharAttr resolved(std::uint8_t style) { return {1, 12, 0, 0, style}; }

}  // namespace

TEST(CharAttr, ResolveAndMakeRelative) {
    const qCharAttr style{2, 10, 4, -3, 0x16};  // underline off, italic on, bold on
    qCharAttr a;                                // DF DF DF 70 FF
    a.resolve(style);
    EXPECT_EQ(a.font, 2);
    EXPECT_EQ(a.size, 10);
    EXPECT_EQ(a.color, 4);
    EXPECT_EQ(a.offset, -3);
    EXPECT_EQ(a.style & 0x3F, 0x16);
    // The reverse of resolve: a field equal to the style's turns back into its inherit marker, 223
    // for font, size and colour, 112 for the offset and 11 for each style pair.
    a.makeRelative(style);
    EXPECT_EQ(a.font, 223);
    EXPECT_EQ(a.size, 223);
    EXPECT_EQ(a.color, 223);
    EXPECT_EQ(a.offset, 112);
    EXPECT_EQ(a.style & 0x3F, 0x3F);

    // The low six bits of 0xFD are 11 11 01, so italic and bold inherit "on" from 0x16 while the
    // format's own underline beats the style's "off". The result is 01 01 01, or 0x15.
    qCharAttr partial{5, 223, 223, 112, 0xFD};  // own font, own underline on
    partial.resolve(style);
    EXPECT_EQ(partial.font, 5);
    EXPECT_EQ(partial.style & 0x3F, 0x15);
}

TEST(CharAttr, RtfWordsOfAChange) {
    EXPECT_EQ(rtfOf(resolved(0x29), resolved(0x19)), "\\b0");  // bold to not bold
    EXPECT_EQ(rtfOf(resolved(0x19), resolved(0x29)), "\\b");
    EXPECT_EQ(rtfOf(resolved(0x2A), resolved(0x2A)), "");
    EXPECT_EQ(rtfOf(resolved(0x15), resolved(0x2A)), "\\b\\i\\ul");
    qCharAttr c{3, 9, 7, 2, 0x2A};
    // The size goes out in half points, 9 as 18, and the colour index is raised by one, 7 as 8. A
    // positive offset gives sub, a negative one super.
    EXPECT_EQ(rtfOf(c, resolved(0x2A)), "\\f3\\fs18\\cf8\\sub");
    c.offset = -2;
    EXPECT_EQ(rtfOf(c, resolved(0x2A)), "\\f3\\fs18\\cf8\\super");
    c.offset = 0;
    qCharAttr p = c;
    p.offset = 4;
    EXPECT_EQ(rtfOf(c, p), "");  // back to the base line: no word
    const qCharAttr style{1, 12, 0, 0, 0x2A};
    // A reset is due when a value returns to the style's after differing from it: the font was 2
    // and is 1 again. In the next two checks the format moves away from the style, which needs
    // none.
    EXPECT_EQ(qCharAttr::needsPlainReset({1, 12, 0, 0, 0x2A}, {2, 12, 0, 0, 0x2A}, style), 1);
    EXPECT_EQ(qCharAttr::needsPlainReset({2, 12, 0, 0, 0x2A}, {1, 12, 0, 0, 0x2A}, style), 0);
    EXPECT_EQ(qCharAttr::needsPlainReset({1, 12, 0, 0, 0x21}, {1, 12, 0, 0, 0x2A}, style), 0);
}

TEST(TabArray, ReadingMergesAndSorts) {
    // The stop at 10.05 is near enough to 10.00 to merge with it, so three stops become two. The
    // later kind wins, the earlier position stays, and 5.0 sorts to the front.
    Bytes record = ByteWriter().u8(8).i16(3).u8(0).f32(10.00f).u8(2).f32(10.05f).u8(1).f32(5.0f).bytes;
    qTabArray tabs;
    readBack(record, [&](qFileStream& in) { EXPECT_EQ(tabs.readFromFile(in), 1); });
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.at(0).kind, 1);
    EXPECT_FLOAT_EQ(tabs.at(0).position, 5.0f);
    EXPECT_EQ(tabs.at(1).kind, 2);
    EXPECT_FLOAT_EQ(tabs.at(1).position, 10.0f);
    EXPECT_FLOAT_EQ(tabs.at(7).position, -1e10f);  // the default stop
}

TEST(TabArray, BadRecordsFail) {
    struct Case {
        Bytes bytes;
        const char* why;
    } cases[] = {
        {ByteWriter().u8(8).i16(128).bytes, "count 128"},
        {ByteWriter().u8(8).i16(-1).bytes, "count -1"},
        {ByteWriter().u8(7).i16(0).bytes, "wrong tag"},
        {ByteWriter().u8(8).i16(2).u8(0).f32(1).bytes, "short"},
    };
    for (const Case& c : cases) {
        qTabArray tabs;
        readBack(c.bytes, [&](qFileStream& in) { EXPECT_EQ(tabs.readFromFile(in), 0) << c.why; });
    }
    // 127 stops read and write back whole.
    ByteWriter full;
    full.u8(8).i16(127);
    // Ascending positions a whole unit apart neither merge nor change order, so the written bytes
    // can equal the record.
    for (int i = 0; i < 127; ++i) full.u8(i % 3).f32(static_cast<float>(i));
    qTabArray tabs;
    readBack(full.bytes, [&](qFileStream& in) { EXPECT_EQ(tabs.readFromFile(in), 1); });
    EXPECT_EQ(tabs.count(), 127);
    EXPECT_EQ(written([&](qFileStream& out) { tabs.writeToFile(out); }), full.bytes);
    EXPECT_EQ(tabs.addTab(0, 500.0f, 0.1f), -1);  // a 128th does not fit
}

TEST(TabArray, EditingKeepsOrderAndCapacityRules) {
    qTabArray tabs;
    EXPECT_EQ(tabs.addTab(0, 30, 0.1f), 0);
    EXPECT_EQ(tabs.addTab(0, 10, 0.1f), 0);
    EXPECT_EQ(tabs.addTab(2, 20, 0.1f), 1);
    EXPECT_EQ(tabs.capacity(), 5);
    EXPECT_EQ(tabs.addTab(1, 20.05f, 0.1f), 1);  // merged: kind replaced, position kept
    EXPECT_EQ(tabs.at(1).kind, 1);
    EXPECT_FLOAT_EQ(tabs.at(1).position, 20.0f);
    // Moving 10 to 40 leaves 20, 30, 40, so the stop's index changes from 0 to 2 and the old index
    // now names another stop.
    EXPECT_EQ(tabs.moveTab(0, 40), 2);
    EXPECT_EQ(tabs.moveTab(9, 40), -1);
    for (int i = 0; i < 9; ++i) tabs.addTab(0, 100.0f + i, 0.1f);
    EXPECT_EQ(tabs.count(), 12);
    EXPECT_EQ(tabs.capacity(), 15);
    for (int i = 0; i < 6; ++i) tabs.removeTab(0);
    EXPECT_EQ(tabs.count(), 6);
    EXPECT_EQ(tabs.capacity(), 10);  // at most 5 slots free after a removal
    tabs.removeTab(99);              // out of range: nothing
    while (tabs.count() > 0) tabs.removeTab(0);
    EXPECT_FALSE(tabs.hasEntries());  // removing the last stop frees the array
    EXPECT_EQ(tabs.capacity(), 0);
    qTabArray other;
    other.addTab(2, 7, 0.1f);
    tabs.assign(other);
    EXPECT_EQ(qTabArray::differs(tabs, other), 0);
    // This addition does not show up in tabs, so assign must copy the stops and not share the
    // array.
    other.addTab(0, 9, 0.1f);
    EXPECT_EQ(qTabArray::differs(tabs, other), 1);
    other.clear();
    tabs.assign(other);
    EXPECT_FALSE(tabs.hasEntries());
}

TEST(Twips, RoundedFromMillimetres) {
    // An inch is 25.4 mm or 1440 twips, so 12.7 mm gives 720. NaN becomes 0, and a value too large
    // for an int is held at the int maximum.
    EXPECT_EQ(rtf::twips(12.7f), 720);
    EXPECT_EQ(rtf::twips(31.75f), 1800);
    EXPECT_EQ(rtf::twips(0), 0);
    EXPECT_EQ(rtf::twips(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(rtf::twips(1e300), 2147483647);
}

TEST(ParaAttr, RecordsAndTapeFormSpelledOut) {
    qParaAttr a;
    a.base = {0x05, 1, 10, 2, 14, 1.5f, 2.0f, -1e38f};
    a.tabs.addTab(2, 50.0f, 0.1f);
    // The base is five bytes and three floats, 17 bytes in all. The file puts tag 6 before it and
    // tag 8 before the tabs; the tape form has neither tag but keeps the tab count.
    const Bytes base = ByteWriter().u8(0x05).u8(1).u8(10).u8(2).u8(14).f32(1.5f).f32(2.0f).f32(-1e38f).bytes;
    const Bytes file = ByteWriter().u8(6).append(base).u8(8).i16(1).u8(2).f32(50.0f).bytes;
    EXPECT_EQ(written([&](qFileStream& out) { EXPECT_EQ(a.writeToFile(out), 1); }), file);
    qTape tape(0);
    a.writeToTape(tape);
    EXPECT_EQ(Bytes(tape.buffer(), tape.buffer() + tape.position()),
              ByteWriter().append(base).i16(1).u8(2).f32(50.0f).bytes);
    qParaAttr back;
    readBack(file, [&](qFileStream& in) { EXPECT_EQ(back.readFromFile(in), 1); });
    EXPECT_EQ(back.base, a.base);
    EXPECT_EQ(qTabArray::differs(back.tabs, a.tabs), 0);

    qStyleAttr style;
    style.para = a;
    style.chars = {1, 12, 0, 0, 0x2A};
    EXPECT_EQ(written([&](qFileStream& out) { style.writeToFile(out); }),
              ByteWriter().u8(4).append(file).u8(7).u8(1).u8(12).u8(0).u8(0).u8(0x2A).bytes);
}

TEST(ParaAttr, ResolveTakesTabsOnlyWhenTheParagraphHasNone) {
    qParaAttr style;
    style.base = {0x00, 3, 6, 6, 12, 0, 0, 0};
    style.tabs.addTab(0, 25, 0.1f);
    style.tabs.addTab(1, 50, 0.1f);
    qParaAttr own;
    own.tabs.addTab(2, 80, 0.1f);
    own.base.alignment = 1;
    // Tabs are inherited as a whole set or not at all, so the paragraph's single stop keeps out
    // both of the style's.
    own.resolve(style);
    EXPECT_EQ(own.tabs.count(), 1);
    EXPECT_EQ(own.base.alignment, 1);
    EXPECT_EQ(own.base.spaceBefore, 6);
    // The low four bits follow the style's 0x00, while the high four stay set.
    EXPECT_EQ(own.base.keep, 0xF0);
    qParaAttr none;
    none.resolve(style);
    EXPECT_EQ(none.tabs.count(), 2);
    EXPECT_FLOAT_EQ(none.base.leftIndent, 0.0f);

    std::ostringstream out;
    qParaAttr cur;
    // Spacing is written times 20, so 3, 4 and 5 become 60, 80 and 100, and the indents are
    // converted to twips. The last field equals the style's 0 and yields no word.
    cur.base = {0x05, 2, 3, 4, 5, 12.7f, 31.75f, 0};
    cur.tabs.addTab(1, 12.7f, 0.1f);
    qParaAttr::writeRtf(cur, out, style);
    EXPECT_EQ(out.str(), "\\keep\\keepn\\qr\\sb60\\sa80\\sl100\\li720\\ri1800\\tqc\\tx720");
    EXPECT_EQ(qParaAttr::needsParagraphReset(cur, cur, style), 0);
    qParaAttr prev = cur;
    cur.base.keep = 0;
    EXPECT_EQ(qParaAttr::needsParagraphReset(cur, prev, style), 1);
}
