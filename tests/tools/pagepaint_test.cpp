// The long-form document laid out on the reference printer with the
// installed fonts and its pages painted: the page break code opens page 2,
// the header and footer stand at their distances from the paper's edges.
#include <gtest/gtest.h>

#include "asm_support.h"
#include "document/body/docmodel.h"
#include "document/format/docoptions.h"
#include "kit/bitmap.h"
#include "kit/font.h"
#include "kit/raster_display.h"
#include "tools/bodybuilder.h"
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
