// Objects on displays: the selection frame and its resize marks on the
// recording display, the copy of the kept drawing on raster pixels, the
// kept record's box, and the document fonts selected through the rendering
// information.
#include <gtest/gtest.h>

#include "document/doc_bytes.h"
#include "document/embed/keptobject.h"
#include "document/format/facelookup.h"
#include "document/info/docinfo.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/recording_display.h"
#include "kit/draw/syscolors.h"
#include "kit/fonts/facelist.h"

namespace {

// Minimal concrete object: its own draw paints nothing, so whatever lands on a display in these
// tests comes from the base class's drawFrame and drawSelection.
struct Box : qObject {
    char getTypeId() override { return 'G'; }
    void getTypeName(qString& t) override { t += "Graph"; }
    int editProperties(void*) override { return 0; }
    void draw(int, int, int, int, int, qDrawInfo&, int) override {}
    void applyState(const std::uint8_t*, int) override {}
    int writeRtf(std::ostream&) override { return 1; }
};

// rfind with start position 0 can match only at the beginning, so this counts the log entries that
// start with the prefix.
int countLines(const kit::RecordingDisplay& d, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : d.log()) n += l.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace

TEST(DrawFrame, FrameAndResizeMarks) {
    // Pins the colour that the log prints as c0c0c0, so the expected text does not depend on the
    // desktop's settings.
    kit::setSysColorForTesting(15, 0xC0C0C0);
    Box box;
    kit::RecordingDisplay d;
    // The edges go in as left, right, top, bottom, then width and height; hence the outer frame is
    // logged as "rect 10 20 100 90".
    box.drawFrame(&d, 10, 100, 20, 90, 90, 70);
    EXPECT_TRUE(d.log().empty());  // not selected: nothing
    box.select();
    box.drawFrame(&d, 10, 100, 20, 90, 90, 70);
    // Two grey rectangles inset by 1 and 2 lie between black ones inset by 0 and 3. The marks sit
    // 20 px from the corners: y 40 is 20 + 20, y 70 is 90 - 20, and x 80 is 100 - 20.
    const std::vector<std::string> expected = {
        "pen push solid 0 c0c0c0", "brush push null",      "rect 11 21 99 89",    "rect 12 22 98 88",
        "pen replace solid 0 000000", "rect 10 20 100 90", "rect 13 23 97 87",
        "moveto 97 40",            "lineto 99 40",         "moveto 97 70",        "lineto 99 70",
        "moveto 80 21",            "lineto 80 23",         "moveto 80 87",        "lineto 80 89",
        "pen pop",                 "brush pop"};
    EXPECT_EQ(d.log(), expected);

    struct Case {
        int width, height;
        std::uint8_t flags;
        int lines;
    } cases[] = {
        {90, 40, 0x01, 2},  // 40 high: no marks on the right side
        {90, 41, 0x01, 4},
        {20, 70, 0x01, 2},  // 20 wide: none on top and bottom
        {21, 70, 0x01, 4},
        {90, 70, 0x21, 0},  // bit 5: only the frame
        {90, 70, 0x81, 0},
        {90, 70, 0x09, 0},
        {90, 70, 0x11, 0},
        {90, 70, 0x41, 0},
    };
    for (const Case& c : cases) {
        kit::RecordingDisplay r;
        // Written directly instead of through select(), so that bit 0 can be combined with one
        // other bit at a time. The four rectangles are expected in every case; only the marks
        // depend on size and flags.
        box.flags = c.flags;
        box.drawFrame(&r, 0, c.width, 0, c.height, c.width, c.height);
        EXPECT_EQ(countLines(r, "lineto"), c.lines) << c.width << "x" << c.height << " " << int(c.flags);
        EXPECT_EQ(countLines(r, "rect"), 4);
    }
    // The override lives outside the display objects, so it has to be undone here or it would
    // carry over into later tests.
    kit::clearSysColorsForTesting();
}

TEST(DrawSelection, CopiesTheKeptDrawingInsideTheUpdateRectangle) {
    kit::Bitmap window(60, 40, 0xFFFFFF);
    kit::RasterDisplay screen(window);
    qDocInfo info;
    info.drawDisplay = &screen;
    Box box;
    box.cacheBitmap = new kit::Bitmap(20, 10, 0x123456);
    qDrawInfo draw;
    draw.owner = &info;
    draw.update = {0, 0, 25, 100};  // the update ends inside the object
    // 30 is the bottom edge: with height 10 and width 20 the object covers x 10 to 29 and y 20 to
    // 29. The update's right edge of 25 is exclusive, so column 24 is painted and column 25 is
    // not.
    box.drawSelection(nullptr, draw, 10, 30, 20, 10);
    auto at = [&](int x, int y) {
        // The preset matches neither the bitmap nor the background, so a pixel that could not be
        // read fails the comparison.
        std::uint32_t c = 0xDEAD;
        window.pixel(x, y, &c);
        return c;
    };
    EXPECT_EQ(at(10, 20), 0x123456u);
    EXPECT_EQ(at(24, 29), 0x123456u);
    EXPECT_EQ(at(25, 25), 0xFFFFFFu);  // past the update rectangle
    EXPECT_EQ(at(9, 25), 0xFFFFFFu);
    EXPECT_EQ(at(15, 19), 0xFFFFFFu);
    EXPECT_EQ(at(15, 30), 0xFFFFFFu);
    // Outside the update rectangle: nothing at all.
    kit::Bitmap other(60, 40, 0xFFFFFF);
    kit::RasterDisplay screen2(other);
    info.drawDisplay = &screen2;
    // Starts at x 40, beyond the object's last column 29, so the two do not overlap.
    draw.update = {40, 0, 59, 39};
    box.drawSelection(nullptr, draw, 10, 30, 20, 10);
    std::uint32_t c = 0;
    other.pixel(15, 25, &c);
    EXPECT_EQ(c, 0xFFFFFFu);
    // A selected object without a kept drawing still gets its frame.
    Box bare;
    bare.select();
    kit::RecordingDisplay rec;
    info.drawDisplay = &rec;
    draw.update = {0, 0, 100, 100};
    bare.drawSelection(nullptr, draw, 10, 30, 20, 10);
    EXPECT_EQ(countLines(rec, "rect"), 4);
    EXPECT_EQ(countLines(rec, "blt"), 0);
}

TEST(KeptObject, DrawsABoxWithItsTypeNameAtItsStoredSize) {
    // The stored size is in millimetres: 25.4 is one inch, giving 600 printer dots and 96 screen
    // pixels, and 12.7 is half an inch, giving 300 printer dots of ascent.
    qDocInfo info;
    info.setScreenDpi(96, 96);
    info.setPrinterDpi(600, 600);
    info.colorTable.setEntry(0, 0, 0, 0);
    info.colorTable.setEntry(1, 255, 255, 255);
    qKeptObject kept('T', &info);
    kept.width = 25.4;
    kept.height = 12.7;
    int w = -1, a = -1, dsc = -1, sw = -1, sd = -1;
    // The outputs start at -1, so one left unwritten would show up, even where 0 is expected.
    kept.computeExtent(&w, &a, &dsc, &sw, &sd);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(a, 300);
    EXPECT_EQ(dsc, 0);
    EXPECT_EQ(sw, 96);
    EXPECT_EQ(sd, 0);
    kit::RecordingDisplay window(kit::displaykind::window);
    kit::RecordingDisplay printer(kit::displaykind::printer, 600);
    EXPECT_EQ(kept.getWidthPx(&window), 96);
    EXPECT_EQ(kept.getHeightPx(&printer), 300);
    info.drawDisplay = &window;
    qDrawInfo draw;
    draw.owner = &info;
    draw.update = {0, 0, 1000, 1000};
    kept.draw(10, 60, 96, 48, 0, draw, 0);
    const std::string log = window.logText();
    // The 60 passed to draw is the bottom edge: top is 60 - 48 = 12 and right is 10 + 96 = 106.
    EXPECT_NE(log.find("rect 10 12 106 60"), std::string::npos) << log;
    EXPECT_NE(log.find("\"Table\""), std::string::npos) << log;
    EXPECT_EQ(kept.isChanged(), 0);
    // Without emptying the log, the first drawing's entries would hide whether the changed-only
    // pass drew something.
    window.clearLog();
    draw.changedOnly = 1;
    kept.draw(10, 60, 96, 48, 0, draw, 0);
    EXPECT_TRUE(window.log().empty());
}

TEST(DocInfoFonts, SelectedOnTheScreenAndTheReferencePrinter) {
    kit::FaceList faces({"Liberation Sans", "Liberation Serif"});
    setAppFaceList(&faces);
    qDocInfo info;
    info.screenFonts.setDisplay(&faces);
    info.printerFonts.setDisplay(&faces);
    info.setScreenDpi(96, 96);
    info.setPrinterDpi(600, 600);
    info.fontTable.addFont("Liberation Serif", 1);
    info.fontTable.addFont("Not Installed", -1);
    kit::RecordingDisplay screen;
    info.screenDisplay = &screen;
    EXPECT_EQ(info.selectScreenFont(0, 12, 0x2A), 1);
    EXPECT_EQ(info.selectScreenFont(0, 12, 0x2A), 0);  // the same font again
    ASSERT_NE(screen.currentFont(), nullptr);
    // 12 points at 96 dpi are 12 * 96 / 72 = 16 pixels; the negative sign asks for character
    // height, not cell height.
    EXPECT_EQ(screen.currentFont()->request().height, -16);
    EXPECT_EQ(screen.currentFont()->request().face, "Liberation Serif");
    // Counts as a new selection although the resulting face is the same, because the font index
    // differs.
    EXPECT_EQ(info.selectScreenFont(1, 12, 0x2A), 1);  // not installed: item 0's face
    EXPECT_EQ(screen.currentFont()->request().face, "Liberation Serif");
    EXPECT_EQ(info.currentTextSize, 12);

    // No printer set: the 600 dpi reference printer, also the second display.
    EXPECT_EQ(info.selectFont(0, 12, 0x1A), 1);
    // The test never assigned a printer display; selectFont itself supplied this one.
    ASSERT_NE(info.printerDisplay, nullptr);
    EXPECT_EQ(info.printerDisplay, info.secondDisplay);
    EXPECT_EQ(info.printerDisplay->kind(), kit::displaykind::printer);
    EXPECT_EQ(info.printerDisplay->dpiY(), 600);
    // The same 12 points at 600 dpi: 12 * 600 / 72 = 100 dots.
    EXPECT_EQ(info.printerDisplay->currentFont()->request().height, -100);
    EXPECT_EQ(info.printerDisplay->currentFont()->request().weight, 700);
    EXPECT_EQ(info.selectFont(0, 12, 0x1A), 0);
    // Measured in printer dots, where 300 is half an inch; a loose lower bound keeps the check
    // independent of exact glyph widths.
    EXPECT_GT(info.printerDisplay->textExtent("Wide text").cx, 300);
    // The application-wide pointer refers to the local list, so it is reset before that list goes
    // out of scope.
    setAppFaceList(nullptr);
}
