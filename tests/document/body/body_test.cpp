// Document bodies read into the model and written back: the empty body of
// the assembler, the load rules, the paragraph store and its sections.
#include <gtest/gtest.h>

#include <cstring>

#include "document/doc_bytes.h"
#include "document/body/docmodel.h"
#include "document/embed/factories.h"
#include "document/embed/keptobject.h"
#include "document/format/docoptions.h"
#include "document/format/facelookup.h"
#include "document/para/paraspec.h"
#include "kit/fonts/facelist.h"
#include "text/store/editstr.h"

using namespace doctest;

namespace {

class Body : public ::testing::Test {
protected:
    void SetUp() override {
        setAppFaceList(&faces);
        setDocumentOptions(qDocOptions{});
    }
    void TearDown() override { setAppFaceList(nullptr); }

    // A model read from the bytes; null when the read failed.
    std::unique_ptr<qDocModel> load(const Bytes& bytes) {
        auto model = std::make_unique<qDocModel>(folder);
        int result = 0;
        readBack(bytes, [&](qFileStream& in) { result = model->readBody(in); });
        return result ? std::move(model) : nullptr;
    }
    static Bytes save(qDocModel& model) {
        return written([&](qFileStream& out) { EXPECT_EQ(model.writeBody(out), 1); });
    }
    static std::string text(qDocModel& m, int line) {
        qEditLine* l = m.lineRecord(line);
        return l->length ? std::string(l->text, l->length) : std::string();
    }

    kit::FaceList faces{{"Arial", "Courier New", "Symbol", "Times New Roman"}};
    std::string folder = tempPath("no-style-sheet/");
};

// The body the assembler writes into programs: the page setup with "nothing
// follows" and three empty tables, 88 bytes.
Bytes assemblerBody() {
    return ByteWriter().append(Records::pageSetup(0x2000)).u8(1).i16(0).u8(2).i16(0).u8(3).i16(0).bytes;
}

}  // namespace

TEST_F(Body, TheAssemblersEmptyBodyReadsAndSavesAsSpelledOut) {
    const Bytes empty = assemblerBody();
    ASSERT_EQ(empty.size(), 88u);
    auto m = load(empty);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->lineCount(), 14);
    const int starts[7] = {0, 2, 4, 6, 8, 10, 12};
    for (int s = 0; s < 7; ++s) {
        const qSection sec = sectionAtStoreIndex(s);
        EXPECT_EQ(m->sectionStart(sec), starts[s]);
        EXPECT_NE(m->paraSpec(starts[s]), nullptr);
        EXPECT_EQ(m->lineLength(starts[s]), 0);
        EXPECT_EQ(m->paraSpec(starts[s] + 1), nullptr);  // the separator
    }
    EXPECT_EQ(m->caretParagraph, 12);

    // The first save: bit 13 clear, eight styles (all the Normal template:
    // the stored table had none), the four default faces, the three option
    // colours, an empty object list and seven lists of one empty paragraph.
    ByteWriter expected;
    ByteWriter setup;
    setup.u8(11).u16(0).i16(2).i16(2);
    for (double v : {12.7, 210.0, 297.0, 31.75, 25.4, 31.75, 25.4, 12.7, 12.7}) setup.f64(v);
    expected.append(setup.bytes).u8(1).i16(8);
    for (int i = 0; i < 8; ++i)
        expected.u8(4)
            .u8(6).u8(0).u8(0).u8(0).u8(0).u8(0).f32(0).f32(0).f32(0).u8(8).i16(0)
            .u8(7).u8(0).u8(12).u8(0).u8(0).u8(0x2A);
    expected.u8(2).i16(4).str("Times New Roman").str("Arial").str("Symbol").str("Courier New");
    expected.u8(3).i16(3).u8(0).u8(0).u8(0).u8(255).u8(255).u8(255).u8(192).u8(192).u8(192);
    expected.u8(10).i16(0);
    for (int i = 0; i < 7; ++i) {
        expected.u8(5).i16(0).u8(0);
        expected.u8(6).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).f32(-1e38f).f32(-1e38f).f32(-1e38f).u8(8).i16(0);
        expected.u8(7).u8(0xDF).u8(0xDF).u8(0xDF).u8(0x70).u8(0xFF);
        expected.u8(5).i16(-1);
    }
    const Bytes first = save(*m);
    EXPECT_EQ(hex(first), hex(expected.bytes));
    auto again = load(first);
    ASSERT_TRUE(again);
    EXPECT_EQ(save(*again), first);
}

TEST_F(Body, LoadRules) {
    // Headers and footers get the record's two distances; the stored
    // reserved colours give way to the options'; the first-page header and
    // the left-page footer are used.
    Bytes colours = Records::colors({{9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {200, 100, 50}});
    Bytes bytes = Records::body(0x0080 | 0x0400 | 0x0001, {}, {10, 0, 0}, colours);
    std::memcpy(bytes.data() + 63, &(const double&)20.0, 8);
    std::memcpy(bytes.data() + 71, &(const double&)15.0, 8);
    auto m = load(bytes);
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(m->section(qSection::headerLeft).distance, 20.0);
    EXPECT_DOUBLE_EQ(m->section(qSection::headerFirst).distance, 20.0);
    EXPECT_DOUBLE_EQ(m->section(qSection::footerFirst).distance, 15.0);
    EXPECT_TRUE(m->sectionUsed(qSection::headerFirst));
    EXPECT_FALSE(m->sectionUsed(qSection::headerLeft));
    EXPECT_TRUE(m->sectionUsed(qSection::footerLeft));
    EXPECT_TRUE(m->rulerShown);
    EXPECT_TRUE(m->docInfo.colorTable.colourOf(0).sameRgb(0, 0, 0));
    EXPECT_TRUE(m->docInfo.colorTable.colourOf(1).sameRgb(255, 255, 255));
    EXPECT_TRUE(m->docInfo.colorTable.colourOf(2).sameRgb(192, 192, 192));
    EXPECT_TRUE(m->docInfo.colorTable.colourOf(3).sameRgb(200, 100, 50));
    EXPECT_EQ(m->lineCount(), 7);  // seven empty lists: separators only
    const Bytes saved = save(*m);
    EXPECT_EQ(saved.size(), bytes.size());
    auto back = load(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(save(*back), saved);

    // White on white: the background is inverted to black.
    qDocOptions options;
    options.colors.text = {255, 255, 255};
    setDocumentOptions(options);
    auto white = load(bytes);
    ASSERT_TRUE(white);
    EXPECT_TRUE(white->docInfo.colorTable.colourOf(1).sameRgb(0, 0, 0));
}

TEST_F(Body, MarkersFieldsAndAnchors) {
    // Main text: a marker "-ab", figure and table numbers, an equation whose
    // object index is 1, an object anchor for index 0 and one far outside
    // the list (ignored).
    Bytes main = ByteWriter()
                     .u8(15).text("-ab").u8(0)
                     .u8(23).u8(33).u8(32).u8(0)
                     .u8(24).u8(32).u8(32).u8(0)
                     .u8(22).u8(33).u8(32).u8(33).u8(32).u8(0)
                     .u8(21).u8(32).u8(32).u8(0)
                     .u8(21).u8(40).u8(200).u8(0)
                     .bytes;
    // Object list: three equations; index 2 is named by no anchor.
    ByteWriter objects;
    objects.u8(10).i16(3);
    for (int i = 0; i < 3; ++i) objects.u8('E').u8(12).f64(10).f64(5).u8(0).u8(1).u32(2).u8(0xAB).u8(0xCD);
    Bytes bytes = Records::body(0, {{}, {}, {}, {}, {}, {}, Records::paragraph(main)}, objects.bytes);
    auto m = load(bytes);
    ASSERT_TRUE(m);
    const int line = m->mainTextStart();
    EXPECT_EQ(text(*m, line).substr(0, 5), std::string("\x0F_ab\0", 5));
    EXPECT_EQ(m->fields.figures, 1);
    EXPECT_EQ(m->fields.tables, 1);
    EXPECT_EQ(m->fields.equations, 1);
    EXPECT_NE(m->objects.liveObject(0), nullptr);
    EXPECT_NE(m->objects.liveObject(1), nullptr);
    EXPECT_EQ(m->objects.entry(2)->object, nullptr);  // not referenced: gone
    EXPECT_EQ(m->objects.count(), 3);
    // Saved: the count stays, the dropped entry is a single 0.
    const Bytes saved = save(*m);
    auto back = load(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->objects.count(), 3);
    EXPECT_EQ(back->objects.entry(2)->object, nullptr);
    EXPECT_EQ(save(*back), saved);
    EXPECT_EQ(saved.size(), bytes.size() - 25);  // the third record (26 bytes) is one 0
}

TEST_F(Body, SectionsWithNoListsAreOneEmptyParagraphEach) {
    auto m = load(Records::pageSetup(0x2000 | 0x0004) + [] {
        return ByteWriter().u8(1).i16(0).u8(2).i16(0).u8(3).i16(0).bytes;
    }());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->lineCount(), 14);
    EXPECT_EQ(m->docInfo.wholePageView, 1u);
}

TEST_F(Body, BadBodiesAreRefused) {
    struct Case {
        Bytes bytes;
        const char* why;
    } cases[] = {
        {Bytes{}, "empty"},
        {ByteWriter().u8(12).bytes, "wrong tag"},
        {Records::body(0, {Records::paragraph("x") + Bytes{5, 0xFE, 0xFF}}), "length below -1"},
        {Records::body(0, {}, {10, 0xFF, 0xFF}), "negative object count"},
        {Records::body(0, {}, {10, 2, 0, 'Z', 0}), "unknown type letter"},
        {Records::body(0, {}, ByteWriter().u8(10).i16(1).u8('E').u8(11).bytes), "wrong common tag"},
        {Records::body(0, {}, {10, 0x10, 0x27}), "more objects than bytes"},
    };
    for (const Case& c : cases) EXPECT_FALSE(load(c.bytes)) << c.why;
    Bytes nan = Records::body(0, {});
    const double notFinite = std::numeric_limits<double>::infinity();
    std::memcpy(nan.data() + 15, &notFinite, 8);
    EXPECT_FALSE(load(nan)) << "paper width not finite";
}

TEST_F(Body, InsertingParagraphsKeepsSectionsAndPagesInStep) {
    auto m = load(Records::body(0, {Records::paragraph("h"), {}, {}, Records::paragraph("f"), {}, {},
                                    Records::paragraph("title", 1) + Records::paragraph("body")}));
    ASSERT_TRUE(m);
    const int title = m->mainTextStart();
    EXPECT_EQ(title, 8);
    ASSERT_EQ(m->insertParagraphAfter(title, nullptr, 0), 1);  // empty after MainTitle: Normal
    EXPECT_EQ(m->paraSpec(title + 1)->style, 0);
    ASSERT_EQ(m->insertParagraphAfter(title, "t2", 2), 1);  // with text: the title's format
    EXPECT_EQ(m->paraSpec(title + 1)->style, 1);
    EXPECT_EQ(m->mainTextStart(), title);
    // A paragraph in the first header moves every later section on.
    const int f1 = m->sectionStart(qSection::footerNormal);
    ASSERT_EQ(m->insertParagraphBefore(0, "\0x", 2), 1);  // a text that starts with a 0 byte
    EXPECT_EQ(text(*m, 0), std::string("\0x", 2));
    EXPECT_EQ(m->sectionStart(qSection::headerNormal), 0);
    EXPECT_EQ(m->sectionStart(qSection::footerNormal), f1 + 1);
    EXPECT_EQ(m->mainTextStart(), title + 1);
    EXPECT_EQ(text(*m, m->mainTextStart()), "title");
    // A paragraph inserted before the first footer paragraph belongs to it.
    ASSERT_EQ(m->insertParagraphBefore(f1 + 1, "f0", 2), 1);
    EXPECT_EQ(m->sectionStart(qSection::footerNormal), f1 + 1);
    EXPECT_EQ(text(*m, f1 + 1), "f0");
    // Everything saves and reads back in its section.
    auto back = load(save(*m));
    ASSERT_TRUE(back);
    EXPECT_EQ(text(*back, back->sectionStart(qSection::footerNormal)), "f0");
    EXPECT_EQ(text(*back, back->mainTextStart() + 1), "t2");
    EXPECT_EQ(back->lineCount(), m->lineCount());
}

TEST_F(Body, MakeDraftAndSaveRefusedWhileBusy) {
    auto m = load(assemblerBody());
    ASSERT_TRUE(m);
    m->makeDraft();
    EXPECT_EQ(m->docInfo.styleTable.style(0).chars.font, 3);
    EXPECT_EQ(m->docInfo.styleTable.style(0).chars.size, 10);
    struct Busy : qDocModel {
        using qDocModel::qDocModel;
        int isIdle() override { return 0; }
    } busy(folder);
    EXPECT_EQ(written([&](qFileStream& out) { EXPECT_EQ(busy.writeHeader(out), 0); }).size(), 0u);
}

TEST(Sections, TheFourOrdersConvert) {
    for (int r = 0; r < kHeaderFooterCount; ++r) EXPECT_EQ(recordIndex(sectionAtRecordIndex(r)), r);
    for (int i = 0; i < kSectionCount; ++i) EXPECT_EQ(restartIndex(sectionAtRestartIndex(i)), i);
    EXPECT_EQ(sectionAtRecordIndex(0), qSection::headerNormal);
    EXPECT_EQ(sectionAtRecordIndex(1), qSection::footerNormal);
    EXPECT_EQ(sectionAtRecordIndex(2), qSection::headerFirst);
    EXPECT_EQ(sectionAtRecordIndex(5), qSection::footerLeft);
    EXPECT_EQ(sectionAtRestartIndex(0), qSection::headerFirst);
    EXPECT_EQ(sectionAtRestartIndex(2), qSection::headerNormal);
    EXPECT_EQ(sectionAtRestartIndex(4), qSection::footerLeft);
    EXPECT_EQ(sectionAtRestartIndex(6), qSection::main);
    EXPECT_EQ(usedFlag(qSection::headerLeft), 0x100);
    EXPECT_EQ(usedFlag(qSection::footerFirst), 0x200);
    EXPECT_EQ(usedFlag(qSection::headerNormal), 0);
}

// Each header and footer has its own record; the main text has none, and
// asking for one stops the program instead of handing out a neighbour's
// memory.
TEST_F(Body, OnlyHeadersAndFootersHaveSectionRecords) {
    qDocModel m(folder);
    for (int r = 0; r < kHeaderFooterCount; ++r) EXPECT_EQ(&m.section(sectionAtRecordIndex(r)), &m.sections[r]);
    EXPECT_DEATH(m.section(qSection::main), "the main text has no section record");
}
