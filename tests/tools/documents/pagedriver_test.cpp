// Paragraph layout through the page driver, on the recording displays: the
// page-breaking rules (widow, orphan, keep-together, the kept first line of
// a page), spacing, first-line indents, unpaginated sections and the phases
// that keep or renew line breaks; and a loaded document laid out and saved.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "document/body/docmodel.h"
#include "document/doc_bytes.h"
#include "document/format/docoptions.h"
#include "document/layout/paralayout.h"
#include "document/layout_fixture.h"
#include "tools/pagedriver.h"

using namespace layouttest;
using doctest::operator+;

namespace {

// The text column is 50 mm wide (1181 reference dots): five words of
// "aaaa" (5 x 200 + 4 x 30 = 1120 dots) make a line. A page takes ten
// lines and half a line.
class Driver : public LayoutFixture {
protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        doc->margins[0] = 30;
        doc->margins[2] = 130;
        doc->margins[1] = 10;
        doc->margins[3] = 10;
        doc->paperHeight = 20 + 10.5 * kLineMm;
        pageDriver.emplace(*doc);
    }
    void TearDown() override {
        pageDriver.reset();
        LayoutFixture::TearDown();
    }
    static std::string lines(int n) {
        std::string s;
        for (int i = 0; i < 5 * n; ++i) s += i ? " aaaa" : "aaaa";
        return s;
    }
    int run(std::vector<qEditLine*> ps, bool widow, bool orphan, bool paginate = true) {
        pageDriver->widowControl = widow;
        pageDriver->orphanControl = orphan;
        return pageDriver->run(ps, paginate);
    }
    std::optional<tools::PageDriver> pageDriver;
};

#define driver (*pageDriver)

TEST_F(Driver, TenLinesToAPage) {
    qEditLine* a = paragraph(lines(25));
    EXPECT_EQ(run({a}, false, false), 3);
    ASSERT_EQ(starts(a).size(), 25u);
    EXPECT_EQ(starts(a)[1], 25);  // five words and the blank after them
    EXPECT_EQ(driver.pages[1].firstLine, 10);
    EXPECT_EQ(driver.pages[2].firstLine, 20);
    EXPECT_NEAR(driver.pages[1].top, driver.bodyTop(1), 1e-9);
    EXPECT_NEAR(spec(a).top, 10, 1e-9);
    EXPECT_NEAR(spec(a).bottom, driver.bodyTop(2) + 5 * kLineMm, 1e-6);
    EXPECT_NEAR(driver.pages[0].textBottom, 10 + 10 * kLineMm, 1e-6);
}

TEST_F(Driver, WidowControlMovesTwoLines) {
    qEditLine* a = paragraph(lines(8));
    qEditLine* b = paragraph(lines(3));
    ASSERT_EQ(run({a, b}, true, false), 2);
    EXPECT_EQ(driver.pages[1].firstParagraph, 1);
    EXPECT_EQ(driver.pages[1].firstLine, 1);
    EXPECT_TRUE(driver.pages[1].widowMoved);
    EXPECT_NEAR(spec(b).top, 10 + 8 * kLineMm, 1e-6);
    EXPECT_NEAR(spec(b).bottom, driver.bodyTop(1) + 2 * kLineMm, 1e-6);
    EXPECT_NEAR(driver.pages[0].textBottom, 10 + 9 * kLineMm, 1e-6);

    // Without widow control only the last line goes.
    ASSERT_EQ(run({a, b}, false, false), 2);
    EXPECT_EQ(driver.pages[1].firstLine, 2);
    EXPECT_FALSE(driver.pages[1].widowMoved);
}

TEST_F(Driver, WidowAndOrphanMoveATwoLineParagraph) {
    qEditLine* a = paragraph(lines(9));
    qEditLine* b = paragraph(lines(2));
    ASSERT_EQ(run({a, b}, true, true), 2);
    EXPECT_EQ(driver.pages[1].firstParagraph, 1);
    EXPECT_EQ(driver.pages[1].firstLine, 0);
    EXPECT_NEAR(spec(b).top, driver.bodyTop(1), 1e-9);
    EXPECT_NEAR(spec(b).bottom, driver.bodyTop(1) + 2 * kLineMm, 1e-6);

    // A first line left alone at the bottom of a page follows the second.
    qEditLine* c = paragraph(lines(3));
    ASSERT_EQ(run({a, c}, false, true), 2);
    EXPECT_EQ(driver.pages[1].firstLine, 0);
    EXPECT_TRUE(driver.pages[1].orphanMoved);
    ASSERT_EQ(run({a, c}, false, false), 2);
    EXPECT_EQ(driver.pages[1].firstLine, 1);
}

TEST_F(Driver, KeepTogetherUnlessTheFirstLineIsKept) {
    qEditLine* a = paragraph(lines(8));
    qEditLine* b = paragraph(lines(3));
    spec(b).attr.base.keep = 0x01;
    ASSERT_EQ(run({a, b}, false, false), 2);
    EXPECT_EQ(driver.pages[1].firstParagraph, 1);
    EXPECT_EQ(driver.pages[1].firstLine, 0);
    EXPECT_TRUE(driver.pages[1].paragraphMoved);
    EXPECT_NEAR(spec(b).top, driver.bodyTop(1), 1e-9);

    // A paragraph that opens its page cannot move: its first line is kept.
    qEditLine* c = paragraph(lines(12));
    spec(c).attr.base.keep = 0x01;
    ASSERT_EQ(run({c}, false, false), 2);
    EXPECT_EQ(driver.pages[1].firstLine, 10);
    EXPECT_FALSE(driver.pages[1].paragraphMoved);
}

TEST_F(Driver, ALineTallerThanThePageStaysOnAFreshPage) {
    int index = 0;
    addObject(500, 80, 5000, 40, &index);  // 5000 dots: 212 mm
    qEditLine* a = paragraph(lines(3));
    qEditLine* b = paragraph(objectCode(index));
    qEditLine* c = paragraph(lines(1));
    ASSERT_EQ(run({a, b, c}, true, true), 3);
    EXPECT_EQ(driver.pages[1].firstParagraph, 1);
    EXPECT_EQ(driver.pages[2].firstParagraph, 2);
    EXPECT_NEAR(spec(c).top, driver.bodyTop(2), 1e-9);
}

TEST_F(Driver, NoSpaceAfterALineBreakAtTheEnd) {
    qEditLine* plain = paragraph("aaaa");
    qEditLine* broken = paragraph("aaaa\x0D");
    qEditLine* next = paragraph("aaaa");
    spec(plain).attr.base.spaceAfter = 12;
    spec(broken).attr.base.spaceAfter = 12;
    const double twelvePoints = 16 * 25.4 / 96;
    run({plain, broken, next}, true, true, false);
    EXPECT_NEAR(spec(plain).bottom, kLineMm + twelvePoints, 1e-6);
    EXPECT_EQ(starts(broken), (std::vector<int>{0, 5}));  // the empty line after the break
    EXPECT_NEAR(spec(broken).bottom - spec(broken).top, 2 * kLineMm, 1e-6);
    EXPECT_NEAR(spec(next).top, spec(broken).bottom, 1e-9);
}

TEST_F(Driver, SpaceBeforeOnlyWhereTheParagraphStarts) {
    qEditLine* a = paragraph(lines(8));
    qEditLine* b = paragraph(lines(5));
    spec(b).attr.base.spaceBefore = 12;
    const double twelvePoints = 16 * 25.4 / 96;
    ASSERT_EQ(run({a, b}, false, false), 2);
    EXPECT_NEAR(spec(b).top, 10 + 8 * kLineMm, 1e-6);
    EXPECT_EQ(driver.pages[1].firstLine, 1);
    // Line 0 and its space before end page 0; lines 1-4 follow the new top.
    EXPECT_NEAR(driver.pages[0].textBottom, 10 + 9 * kLineMm + twelvePoints, 1e-6);
    EXPECT_NEAR(spec(b).bottom, driver.bodyTop(1) + 4 * kLineMm, 1e-6);
}

TEST_F(Driver, HeadersAreNeverPaginated) {
    qEditLine* a = paragraph(lines(30));
    EXPECT_EQ(run({a}, true, true, false), 1);
    EXPECT_EQ(starts(a).size(), 30u);
    EXPECT_NEAR(spec(a).top, 0, 1e-9);
    EXPECT_NEAR(spec(a).bottom, 30 * kLineMm, 1e-4);  // line heights are f32
}

TEST_F(Driver, FirstLineIndentNarrowsTheFirstLineOnly) {
    qEditLine* a = paragraph(lines(3));
    spec(a).attr.base.firstIndent = 10;
    run({a}, true, true);
    // 40 mm take 944 dots: four words on the first line.
    EXPECT_EQ(starts(a), (std::vector<int>{0, 20, 45, 70}));
    EXPECT_EQ(spec(a).lines->referenceWidth, 4 * 200 + 3 * 30);
    EXPECT_EQ(spec(a).lines->next->referenceWidth, 5 * 200 + 4 * 30);
}

TEST_F(Driver, PhasesKeepOrRenewTheBreaks) {
    qEditLine* a = paragraph(lines(4), 0);
    qEditLine* b = paragraph(lines(4), 1);
    run({a, b}, true, true);
    const std::vector<int> before = starts(a);
    ASSERT_EQ(before.size(), 4u);
    doc->margins[2] = 80;  // a column of 100 mm: ten words a line

    ASSERT_EQ(driver.run({a, b}, true, 3), 1);
    EXPECT_EQ(starts(a), before);
    EXPECT_EQ(starts(b), before);
    EXPECT_NEAR(spec(b).top, 10 + 4 * kLineMm, 1e-6);

    ASSERT_EQ(driver.run({a, b}, true, 8, 1), 1);
    EXPECT_EQ(starts(a), before);
    EXPECT_EQ(starts(b), (std::vector<int>{0, 50}));
    EXPECT_NEAR(spec(b).bottom, 10 + 6 * kLineMm, 1e-6);

    ASSERT_EQ(driver.run({a, b}, true, 9), 1);
    EXPECT_EQ(starts(a), (std::vector<int>{0, 50}));
}

TEST_F(Driver, APageBreakCodeStartsANewPage) {
    qEditLine* a = paragraph("aaaa\x0C" "bbbb");
    qEditLine* b = paragraph("cccc\x0C");
    qEditLine* c = paragraph("dddd");
    ASSERT_EQ(run({a, b, c}, true, true), 3);
    EXPECT_EQ(driver.pages[1].firstParagraph, 0);
    EXPECT_EQ(driver.pages[1].firstLine, 1);
    EXPECT_TRUE(driver.pages[1].pageBreak);
    // A break at a paragraph's end: the empty line after it opens the page.
    EXPECT_EQ(driver.pages[2].firstParagraph, 1);
    EXPECT_EQ(driver.pages[2].firstLine, 1);
    EXPECT_NEAR(spec(c).top, driver.bodyTop(2) + kLineMm, 1e-6);
}

// A document read from a body, laid out and written again differs from what
// was read only in the tab widths the layout wrote and in the bytes that are
// no codes, which it cleared.
TEST_F(Driver, ALoadedDocumentSavesWithOnlyTabWidthsAndStrayBytesChanged) {
    using doctest::Records;
    setDocumentOptions(qDocOptions{});
    const std::string stray = std::string("line\x0A" "feed bell\x07", 15);
    const std::string strayCleared = std::string("line\0feed bell\0", 15);
    auto body = [&](const std::string& tabbed, const std::string& strays) {
        std::vector<doctest::Bytes> lists(7);
        for (int i = 0; i < 6; ++i) lists[i] = Records::paragraph("");
        lists[6] = Records::paragraph("Name" + tabbed + "Value") + Records::paragraph(strays) +
                   Records::paragraph(lines(12)) + Records::paragraph(std::string("\x01\x21\0", 3) + "Arial");
        return Records::body(0, lists);
    };
    const doctest::Bytes original = body(tabCode(1234, 4321), stray);
    // "Name" is 200 dots (32 pixels); the default stop at 12.7 mm is at 300
    // dots (48 pixels).
    const doctest::Bytes expected = body(tabCode(16, 100), strayCleared);

    auto load = [&](const doctest::Bytes& bytes) {
        auto model = std::make_unique<qDocModel>(doctest::tempPath("no-style-sheet/"));
        int ok = 0;
        doctest::readBack(bytes, [&](qFileStream& in) { ok = model->readBody(in); });
        EXPECT_EQ(ok, 1);
        model->docInfo.screenDisplay = &screen;
        model->docInfo.printerDisplay = model->docInfo.secondDisplay = &printer;
        return model;
    };
    auto save = [](qDocModel& model) {
        return doctest::written([&](qFileStream& out) { EXPECT_EQ(model.writeBody(out), 1); });
    };
    auto unchanged = load(original);
    ASSERT_EQ(save(*unchanged), original);

    auto model = load(original);
    tools::PageDriver pages(model->docInfo);
    const std::vector<qEditLine*> main = tools::mainTextParagraphs(*model);
    ASSERT_EQ(main.size(), 4u);
    EXPECT_EQ(pages.run(main), 1);
    EXPECT_GT(doclayout::mmFromPoints(12, pages.state), 0);
    EXPECT_EQ(paraSpecOf(main[2])->lines->next->start, 75);  // fifteen words to a line of 146.5 mm
    EXPECT_EQ(save(*model), expected);
}

}  // namespace
