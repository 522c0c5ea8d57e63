// Paragraph specifications and records, the page list, line queries and
// line starts.
#include <gtest/gtest.h>

#include <cmath>

#include "core/runtime/heap.h"
#include "document/doc_bytes.h"
#include "document/info/docinfo.h"
#include "document/para/linequeries.h"
#include "document/para/pagelist.h"
#include "document/para/paraspec.h"
#include "text/store/editstr.h"

using namespace doctest;

namespace {

// The record of a new specification for a text of `length` bytes.
Bytes newSpecRecord(int length) {
    // 31 bytes in all. The nested tag 6 sits at index 4, after the outer tag, the two length bytes
    // and one zero byte; the damage test below relies on that position.
    return ByteWriter()
        .u8(5)
        .i16(length)
        .u8(0)
        .u8(6)
        .u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF)
        .f32(-1e38f).f32(-1e38f).f32(-1e38f)
        .u8(8)
        .i16(0)
        .u8(7)
        .u8(0xDF).u8(0xDF).u8(0xDF).u8(0x70).u8(0xFF)
        .bytes;
}

}  // namespace

TEST(ParaSpec, NewSpecRecordAndEndRecord) {
    qParaSpec spec;
    EXPECT_EQ(written([&](qFileStream& out) { EXPECT_EQ(spec.writeToFile(out, 12), 1); }), newSpecRecord(12));
    // A length of -1 writes the tag and the length alone, three bytes, whatever the specification
    // holds.
    EXPECT_EQ(written([&](qFileStream& out) { spec.writeToFile(out, -1); }), ByteWriter().u8(5).i16(-1).bytes);
    qTape tape(0);
    spec.writeToTape(tape, -1);
    // On the tape the end record takes two bytes, so it has no room for the tag that the file form
    // carries.
    EXPECT_EQ(tape.position(), 2u);
    spec.attr.tabs.addTab(1, 5, 0.1f);
    spec.writeToTape(tape, 3);
    // With one stop the position ends at 34; less the 2 bytes of the end record that is 32 used,
    // against 34 reserved.
    EXPECT_EQ(tape.position() - 2, 27u + 5);  // reserved: 29 + 5 per stop, at least the record
    EXPECT_EQ(spec.tapeSize(), 29u + 5);
}

TEST(ParaSpec, ReadingRecords) {
    struct Case {
        Bytes bytes;
        int result;
        int length;
    } cases[] = {
        {newSpecRecord(7), 1, 7},
        {ByteWriter().u8(5).i16(-1).bytes, 1, -1},
        {ByteWriter().u8(5).i16(-2).bytes, 0, 0},
        {newSpecRecord(32667), 1, 32667},
        {newSpecRecord(32668), 0, 0},  // longer than a paragraph can be
        {ByteWriter().u8(4).i16(3).bytes, 0, 0},
    };
    for (const Case& c : cases) {
        qParaSpec spec;
        std::int32_t length = 0;
        readBack(c.bytes, [&](qFileStream& in) { EXPECT_EQ(spec.readFromFile(in, length), c.result); });
        // The length counts only after a successful read, and -1 is a success: it is the end
        // record, while -2 is refused.
        if (c.result) { EXPECT_EQ(length, c.length); }
    }
    // The missing byte is the last one of the final group, so a read that stopped checking earlier
    // would still accept the record.
    Bytes shortRecord = newSpecRecord(3);
    shortRecord.pop_back();
    {
        qParaSpec spec;
        std::int32_t length = 0;
        readBack(shortRecord, [&](qFileStream& in) { EXPECT_EQ(spec.readFromFile(in, length), 0); });
    }
    Bytes bad = newSpecRecord(2);
    bad[4] = 9;  // the nested paragraph-attribute tag
    qParaSpec spec;
    std::int32_t length = 0;
    readBack(bad, [&](qFileStream& in) { EXPECT_EQ(spec.readFromFile(in, length), 0); });
}

TEST(PageList, BlocksOf128Records) {
    qPageList pages;
    EXPECT_EQ(pages.at(0).firstLine, -1);  // empty from construction
    EXPECT_EQ(pages.at(-1).firstLine, -1);
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(pages.append(), 1);
        pages.at(i).firstParagraph = i;
    }
    // 128 pages fill the first block exactly; the next append has to open a second one.
    EXPECT_EQ(pages.blocksUsed(), 1u);
    ASSERT_EQ(pages.append(), 1);
    EXPECT_EQ(pages.blocksUsed(), 2u);
    EXPECT_EQ(pages.count(), 129u);
    // The first page of a new block starts at zero and takes nothing over from page 127.
    EXPECT_EQ(pages.at(128).firstParagraph, 0);
    EXPECT_EQ(pages.at(127).firstParagraph, 127);
    EXPECT_EQ(pages.at(129).firstLine, -1);
    pages.removeLast();
    EXPECT_EQ(pages.blocksUsed(), 1u);
    EXPECT_EQ(pages.count(), 128u);
    for (int i = 0; i < 300; ++i) pages.append();
    pages.at(0).top = 7.5;
    // A reset cuts the 428 pages down to one, not to none, and that page keeps its contents.
    pages.reset();
    EXPECT_EQ(pages.count(), 1u);
    EXPECT_EQ(pages.at(0).top, 7.5);
    EXPECT_EQ(pages.at(pages.count()).firstLine, -1);
    while (pages.count() > 0) pages.removeLast();
    EXPECT_EQ(pages.blocksUsed(), 0u);
    EXPECT_EQ(pages.append(), 1);
}

TEST(PageList, AppendFailsWithoutMemoryAndAddsNothing) {
    qPageList pages;
    // A full block makes the next append need memory; with room left in the block, the forced
    // failure would not be met.
    for (int i = 0; i < 128; ++i) pages.append();
    {
        heap::FailureGuard fail(0);
        EXPECT_EQ(pages.append(), 0);
    }
    EXPECT_EQ(pages.count(), 128u);
    EXPECT_EQ(pages.append(), 1);
    EXPECT_EQ(pages.count(), 129u);
}

namespace {

// A paragraph line with a spec and a chain of lines starting at `starts`.
struct LaidOut {
    qEditLine line;
    qParaSpec* spec = new qParaSpec;
    explicit LaidOut(std::initializer_list<int> starts, std::initializer_list<float> heights = {}) {
        line.attach(spec);
        // The tail points at the link to fill next, so the first line needs no special case and
        // the chain keeps the order of the starts.
        qDocLine** tail = &spec->lines;
        auto h = heights.begin();
        for (int s : starts) {
            qDocLine* l = qDocLine::create();
            l->start = s;
            // Lines beyond the given heights keep the height they were created with.
            if (h != heights.end()) l->height = *h++;
            *tail = l;
            tail = &l->next;
        }
    }
};

}  // namespace

TEST(LineQueries, LinesOfAParagraph) {
    LaidOut p({0, 10, 20});
    EXPECT_EQ(doctext::lineCount(p.line), 3);
    EXPECT_EQ(doctext::lineOfOffset(p.line, 0, false), 0);
    EXPECT_EQ(doctext::lineOfOffset(p.line, 9, false), 0);
    // An offset equal to a start belongs to the line that begins there, unless the last argument
    // asks for the line that ends there.
    EXPECT_EQ(doctext::lineOfOffset(p.line, 10, false), 1);
    EXPECT_EQ(doctext::lineOfOffset(p.line, 10, true), 0);  // the end of the line before
    EXPECT_EQ(doctext::lineOfOffset(p.line, 25, false), 2);
    // No specification is attached, so there is no chain to walk and both queries answer 0.
    qEditLine separator;
    EXPECT_EQ(doctext::lineCount(separator), 0);
    EXPECT_EQ(doctext::lineOfOffset(separator, 5, false), 0);
}

TEST(LineQueries, LineHeightsAndKeepWithNext) {
    qDocInfo info;
    info.setScreenDpi(96, 96);
    LaidOut p({0, 10}, {3.0f, 8.0f});
    p.spec->lineSpacing = 17;  // 5.997 mm, 22.67 px, snapped to 23 px
    const double spacing = 23 / (96 / 25.4);
    // The spacing is a minimum: 23 px are about 6.085 mm, more than the line's own 3 mm but less
    // than the 8 mm of the next. A line number past the chain gets the spacing alone.
    EXPECT_NEAR(doctext::lineHeightAt(p.line, 0, info), spacing, 1e-9);
    EXPECT_NEAR(doctext::lineHeightAt(p.line, 1, info), 8.0, 1e-6);
    EXPECT_NEAR(doctext::lineHeightAt(p.line, 5, info), spacing, 1e-9);

    qStyleTable styles;
    styles.style(0).para.base.keep = 0x04;
    styles.style(2).para.base.keep = 0x08;
    EXPECT_EQ(doctext::isKeepWithNext(p.line, styles), 1);  // unset: style 0
    p.spec->style = 2;
    EXPECT_EQ(doctext::isKeepWithNext(p.line, styles), 0);
    p.spec->style = 200;  // out of range: style 0
    EXPECT_EQ(doctext::isKeepWithNext(p.line, styles), 1);
    // Once the paragraph has its own value the style is no longer asked, although style 0 still
    // has the 0x04 bit.
    p.spec->attr.base.keep = 0x01;
    EXPECT_EQ(doctext::isKeepWithNext(p.line, styles), 0);
}

TEST(LineQueries, LineStarts) {
    qDocInfo info;
    info.setScreenDpi(96, 96);
    info.paperWidth = 210;
    info.margins[0] = 30;
    info.margins[2] = 20;
    info.viewLeft = 5;
    info.scrollOffsetX = 10;
    qParaAttrBase a{0, 0, 0, 0, 0, 4, 6, 2};
    const double perMm = 96 / 25.4;
    EXPECT_DOUBLE_EQ(doctext::lineStartX(a, info, 100, 0), 36);
    EXPECT_DOUBLE_EQ(doctext::lineStartX(a, info, 100, 1), 34);
    // Scrolling is taken off in millimetres before rounding down: 36 - 10 = 26 mm gives 98 px, and
    // the view's 5 px make 103.
    EXPECT_EQ(doctext::lineStartPx(a, info, 100, 0), static_cast<int>(std::floor(26 * perMm)) + 5);
    a.alignment = 1;
    const double w = 100 / perMm;
    // Centred text ignores the first-line indent. The middle between 34 and 184 mm is 109, less
    // half the width.
    EXPECT_DOUBLE_EQ(doctext::lineStartX(a, info, 100, 0), ((210 - w) + 10 - 2) * 0.5);
    // An odd width is halved in whole pixels, 101 to 50: 99 mm gives 374 px, then 374 + 5 - 50 =
    // 329.
    EXPECT_EQ(doctext::lineStartPx(a, info, 101, 0),
              static_cast<int>(std::floor((((4 - 20) + (210 - 6) + 30) * 0.5 - 10) * perMm)) + 5 - 50);
    a.alignment = 2;
    // The right edge is 210 - 20 - 6 = 184 mm; here too the first-line indent plays no part.
    EXPECT_DOUBLE_EQ(doctext::lineStartX(a, info, 100, 0), (210 - w) - 26);
    EXPECT_EQ(doctext::lineStartPx(a, info, 100, 0), static_cast<int>(std::floor((210 - 26 - 10) * perMm)) + 5 - 100);
    // A negative width counts as 0, so the start is the right edge itself and not a point beyond
    // it.
    EXPECT_DOUBLE_EQ(doctext::lineStartX(a, info, -3, 0), 210 - 26.0);  // no width
}
