// The long-form document laid out on the reference printer with the
// installed fonts and its pages painted: the page break code opens page 2,
// the header and footer stand at their distances from the paper's edges.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/tools/asm_support.h"
#include "core/streams/stream.h"
#include "document/embed/object.h"
#include "document/encoding/codes.h"
#include "document/layout/pieces.h"
#include "document/body/docmodel.h"
#include "document/format/docoptions.h"
#include "kit/draw/bitmap.h"
#include "kit/fonts/font.h"
#include "kit/draw/raster_display.h"
#include "tools/listing/bodybuilder.h"
#include "text/store/editstr.h"
#include "tools/pagepaint.h"

namespace {

// Rows of the picture that hold ink (anything but white).
std::vector<int> inkedRows(const kit::Bitmap& b) {
    std::vector<int> rows;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            std::uint32_t c = 0;
            b.pixel(x, y, &c);
            if ((c & 0xFFFFFF) != 0xFFFFFF) {
                rows.push_back(y);
                break;
            }
        }
    return rows;
}

TEST(PagePaint, TheLongFormOnTwoPages) {
    auto serif = kit::Font::create(kit::FontRequest{"Times New Roman", -16});
    ASSERT_TRUE(serif);
    ASSERT_EQ(serif->matchedFace(), "Liberation Serif");
    setDocumentOptions(qDocOptions{});

    auto model = tools::modelFromBody(tools::bodyBytes(tools::longFormBody()), asmtest::tempPath("longform.bin"),
                                      "/nonexistent-program-folder/");
    ASSERT_TRUE(model);
    tools::DocumentLayout layout(*model);
    ASSERT_EQ(layout.layOut(), 2);
    const tools::DriverPage& second = layout.mainText().pages[1];
    EXPECT_EQ(second.firstParagraph, 2);  // "tab ... hard space", then the page break code
    EXPECT_EQ(second.firstLine, 1);
    EXPECT_TRUE(second.pageBreak);

    // The sheet at 96 dpi: 215.9 x 279.4 mm.
    kit::Bitmap sheet(816, 1056, 0xFFFFFF);
    kit::RasterDisplay bitmapDisplay(sheet);
    auto window = kit::qt::makeWindowDisplay(bitmapDisplay.pixelStore());
    window->setBackgroundBrush(kit::Brush::solid(0xFFFFFF));
    layout.paintPage(0, *window);
    const std::vector<int> rows = inkedRows(sheet);
    ASSERT_FALSE(rows.empty());
    // The first-page header 9.5 mm (36 pixels) below the edge; the footer
    // ends 8 mm (30 pixels) above the bottom edge.
    EXPECT_GE(rows.front(), 36);
    EXPECT_LE(rows.front(), 42);
    EXPECT_LE(rows.back(), 1056 - 30);
    EXPECT_GE(rows.back(), 1056 - 30 - 12);
    // Page 1 ends with the page break: nothing between its third paragraph
    // and the footer.
    int gap = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) gap = std::max(gap, rows[i] - rows[i - 1]);
    EXPECT_GT(gap, 700);
    // The screen's settings are back as they were.
    EXPECT_EQ(model->docInfo.screenDisplay, nullptr);
    EXPECT_DOUBLE_EQ(model->docInfo.scrollOffsetY, 0);
}

}  // namespace

namespace {

// Every paragraph of every section of the long-form document, laid out on
// the reference printer: the text changes only in the tab codes' widths and
// in bytes that are no codes, cleared; the saved body differs from the one
// read in those bytes alone.
TEST(PagePaint, TheLongFormLaidOutSavesWithOnlyTabWidthsAndStrayBytesChanged) {
    setDocumentOptions(qDocOptions{});
    tools::BodyImage image = tools::longFormBody();
    image.lists[6].push_back(tools::ParagraphImage{});
    image.lists[6].back().text = {'l', 'f', 10, 'b', 'e', 'l', 'l', 7, 'e', 'n', 'd'};
    const tools::Bytes body = tools::bodyBytes(image);
    auto model = tools::modelFromBody(body, asmtest::tempPath("longform.bin"), "/nonexistent-program-folder/");
    ASSERT_TRUE(model);
    std::vector<std::string> before;
    for (int line = 0; line < model->lineCount(); ++line) {
        const qEditLine* l = model->lineRecord(line);
        before.emplace_back(l->text ? l->text : "", l->length);
    }
    std::vector<double> widths;
    for (int i = 0; i < model->objects.count(); ++i)
        widths.push_back(model->objects.liveObject(i) ? model->objects.liveObject(i)->width : 0.0);
    tools::DocumentLayout layout(*model);
    layout.layOut();
    // An object that asks for the full width takes its line's room (the
    // text column of its paragraph), and keeps it: that is saved too, and
    // set back here to compare the rest.
    int fullWidth = 0;
    for (int i = 0; i < model->objects.count(); ++i) {
        qObject* o = model->objects.liveObject(i);
        if (!o || !o->testFlagBit3()) continue;
        ++fullWidth;
        // The equation's style: indents 5 and 2.5 mm, the first line 3 mm wider.
        EXPECT_NEAR(o->width, 215.9 - 25 - 25 - 5 - 2.5 + 3, 0.05);
        o->width = widths[i];
    }
    EXPECT_EQ(fullWidth, 1);

    std::size_t tabBytes = 0, strays = 0;
    for (int line = 0; line < model->lineCount(); ++line) {
        const qEditLine* l = model->lineRecord(line);
        const std::string after(l->text ? l->text : "", l->length);
        ASSERT_EQ(after.size(), before[line].size());
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(after.data());
        for (std::int32_t i = 0; i < l->length; ++i) {
            if (after[i] == before[line][i]) continue;
            const doctext::Unit u = doclayout::unitContaining(bytes, l->length, i);
            if (u.kind == doctext::UnitKind::tab && i > u.start && i < u.start + 5) {
                ++tabBytes;
            } else {
                EXPECT_EQ(after[i], 0) << "line " << line << " byte " << i;
                EXPECT_TRUE(doctext::isNoCode(static_cast<std::uint8_t>(before[line][i])));
                ++strays;
            }
        }
    }
    EXPECT_EQ(strays, 2u);
    EXPECT_GT(tabBytes, 0u);

    const std::string saved = asmtest::tempPath("longform-saved.bin");
    {
        qFileStream out(saved.c_str(), 'w');
        ASSERT_EQ(model->writeBody(out), 1);
        ASSERT_TRUE(out.close());
    }
    std::ifstream in(saved, std::ios::binary);
    const tools::Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(written.size(), body.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < body.size(); ++i)
        differing += body[i] != written[i];
    EXPECT_EQ(differing, tabBytes + strays);
}

}  // namespace
