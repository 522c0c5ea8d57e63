/*
 * Checks that the desktop, editor and document option groups turn a settings line into fields and
 * colours and back into the same line, and what they keep when a line is short, broken or out of
 * range. Most tests pass a line to readLine and compare formatLine's answer, then look at the
 * fields the line can't show; one sends all three groups through a real settings file by save and
 * load. The fixture gives each test its own folder and fixed system colours, which the groups'
 * automatic colours come from. Those colours, the font failure switch and documentOptions() are
 * state shared beyond a single group, so the order in which a test sets them and makes its groups
 * matters. The last test checks the palette whose indexes the lines carry.
 */
#include "app/options/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/settings.h"
#include "document/format/docoptions.h"
#include "document/format/palette.h"
#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/syscolors.h"
#include "kit/fonts/font.h"

namespace {

namespace fs = std::filesystem;

// Black text on a white screen unless a test says otherwise.
class OptionGroups : public ::testing::Test {
protected:
    void SetUp() override {
        kit::setSysColorForTesting(kit::syscolor::window, 0xFFFFFF);
        kit::setSysColorForTesting(kit::syscolor::windowText, 0x000000);
        // HOME must be set, as no path can be made from the null pointer getenv gives otherwise.
        // The test's name in the folder keeps tests that run at the same time out of each other's
        // files.
        folder_ = fs::path(std::getenv("HOME")) /
                  (std::string("options-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short never reached TearDown, so its folder may still hold a settings
        // file that this test would read.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = (folder_ / "Pelmor.ini").string();
    }
    // The colours and the font switch outlive the fixture object. They are put back here and not
    // only in the tests, because a failed ASSERT leaves a test before its own last lines.
    void TearDown() override {
        kit::clearSysColorsForTesting();
        kit::failFontCreationForTesting(false);
        fs::remove_all(folder_);
    }

    // Makes a new object at each call, so a test can save through one and load through another and
    // see what went by way of the file.
    qPelInfo settings() const { return qPelInfo("/opt/pelmor/", path_); }
    // Binary mode keeps each "\r\n" as given. The unnamed stream is closed at the end of the
    // statement, so the bytes are in the file before the next settings() call.
    void writeFile(const std::string& bytes) const {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Binary again, so that a comparison sees the line ends too. A file that can't be opened gives
    // an empty string.
    std::string readFile() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Returns the line the editor would write after reading, which shows in one comparison what
    // was taken and what was kept. The editor is not reset first: a second call works on what the
    // first one left.
    std::string readEditor(qEditorOptions& editor, const std::string& line) {
        std::unique_ptr<kit::Display> screen = kit::RasterDisplay::screenInfo();
        screen->setTextColor(kit::sysColor(kit::syscolor::windowText));
        screen->setBackgroundColor(kit::sysColor(kit::syscolor::window));
        editor.readLine(line, *screen);
        return editor.formatLine();
    }

    fs::path folder_;
    std::string path_;
};

TEST_F(OptionGroups, TheDefaultsWriteTheDesignedLines) {
    qDesktopOptions desktop;
    qEditorOptions editor;
    qDocumentOptions document;
    EXPECT_EQ(desktop.formatLine(), "1 0 1 0 1 0 0 0 0 0");
    // After face and size come bold, then the indexes of text, colour 2, colour 3 and background.
    // Index 0 is automatic and n from 1 to 16 is palette entry n - 1, so 11 is 0x0000FF and 3 is
    // 0x008000, the values checked below.
    EXPECT_EQ(editor.formatLine(), "Default,10 0 0 11 3 0 25");
    EXPECT_EQ(document.formatLine(), "1 0 0 0 1 1 1 1 0 0 0 8 25");
    EXPECT_EQ(editor.valid, 1);
    EXPECT_EQ(document.valid, 1);

    // "Default" is the stock fixed-pitch font, as both fonts, measured.
    EXPECT_EQ(editor.regularFont, kit::stockFont(16, kit::screenDpi()));
    EXPECT_EQ(editor.boldFont, editor.regularFont);
    EXPECT_GT(editor.averageCharWidth, 0);
    EXPECT_GT(editor.charHeight, 0);
    EXPECT_EQ(editor.colors[qEditorOptions::text], 0x000000u);
    EXPECT_EQ(editor.colors[qEditorOptions::color2], 0x0000FFu);
    EXPECT_EQ(editor.colors[qEditorOptions::color3], 0x008000u);
    EXPECT_EQ(editor.colors[qEditorOptions::background], 0xFFFFFFu);

    // New documents take the group's colours and switches.
    EXPECT_EQ(documentOptions().colors.field, (qRgb{128, 128, 128}));
    EXPECT_EQ(documentOptions().colors.marker, (qRgb{255, 0, 0}));
    EXPECT_TRUE(documentOptions().unitsInch);
}

TEST_F(OptionGroups, DefaultColoursStepAsideFromTheScreensBackground) {
    struct Case {
        std::uint32_t background;
        const char* editor;
        const char* document;
        // This colour has no place in the written line, so it is compared by itself.
        std::uint32_t fourth;
    };
    // A default equal to the screen's background would be invisible. On 0x0000FF colour 2 goes
    // from index 11 to 9, on 0x008000 colour 3 goes from 3 to 9, on 0x808080 the field goes from 8
    // to 15, and on 0xFF0000 the fourth colour turns green. The other defaults stay.
    const Case cases[] = {
        {0x0000FF, "Default,10 0 0 9 3 0 25", "1 0 0 0 1 1 1 1 0 0 0 8 25", 0xFF0000},
        {0x008000, "Default,10 0 0 11 9 0 25", "1 0 0 0 1 1 1 1 0 0 0 8 25", 0xFF0000},
        {0x808080, "Default,10 0 0 11 3 0 25", "1 0 0 0 1 1 1 1 0 0 0 15 25", 0xFF0000},
        {0xFF0000, "Default,10 0 0 11 3 0 25", "1 0 0 0 1 1 1 1 0 0 0 8 25", 0x00FF00},
    };
    for (const Case& c : cases) {
        // Must come before the two groups are made, since they choose their default colours from
        // it.
        kit::setSysColorForTesting(kit::syscolor::window, c.background);
        qEditorOptions editor;
        qDocumentOptions document;
        EXPECT_EQ(editor.formatLine(), c.editor) << std::hex << c.background;
        EXPECT_EQ(document.formatLine(), c.document) << std::hex << c.background;
        EXPECT_EQ(document.fourthColor, c.fourth);
        EXPECT_EQ(editor.colors[qEditorOptions::background], c.background);
        EXPECT_EQ(document.backgroundColor, c.background);
    }
}

TEST_F(OptionGroups, DesktopLinesAreReadAndWrittenBack) {
    struct Case {
        const char* line;
        const char* written;
    };
    // Reading stops at the first thing that is no 32-bit number: 12.5 leaves 12 as the left edge
    // and stops at ".5", while 99999999999 stores nothing at all. Four decorations of 0 are kept
    // and written, which is not the same as having none; a single one of -20 or 401 drops all
    // four.
    const Case cases[] = {
        // Program bar hidden, status bar shown, maximised, the rectangle
        // 10,20 to 310,220; the header option always reads back as 0.
        {"0 0 1 1 1 10 20 300 200 0", "0 0 1 0 1 10 20 300 200 0"},
        {"1 7 0 0 0 -5 -6 800 600 9", "1 7 0 0 0 -5 -6 800 600 9"},
        // Tabs and runs of blanks between the numbers.
        {"\t0  0 1\t0 0   1 2 3 4 5", "0 0 1 0 0 1 2 3 4 5"},
        {"+1 0 1 0 0 0 0 640 480 0", "1 0 1 0 0 0 0 640 480 0"},
        // Trailing values missing: the fields read so far change, the rest
        // keep their defaults; what is not a number ends the reading.
        {"0 0 0", "0 0 0 0 1 0 0 0 0 0"},
        {"0 1 x 1 0 3 3 3 3 3", "0 1 1 0 1 0 0 0 0 0"},
        {"0 0 1 0 0 12.5 7 1 1 1", "0 0 1 0 0 12 0 0 0 0"},
        {"0 0 1 0 0 99999999999 7 1 1 1", "0 0 1 0 0 0 0 0 0 0"},
        // A rectangle without its width and height keeps its size.
        {"1 0 1 0 0 100 50", "1 0 1 0 0 100 50 0 0 0"},
        // The window manager's decorations round the frame after the ten
        // values: all four kept, or none.
        {"1 0 1 0 0 680 260 1200 300 0 1 20 1 5", "1 0 1 0 0 680 260 1200 300 0 1 20 1 5"},
        {"1 0 1 0 0 680 260 1200 300 0 0 0 0 0", "1 0 1 0 0 680 260 1200 300 0 0 0 0 0"},
        {"1 0 1 0 0 680 260 1200 300 0 1 20 1", "1 0 1 0 0 680 260 1200 300 0"},
        {"1 0 1 0 0 680 260 1200 300 0 1 -20 1 5", "1 0 1 0 0 680 260 1200 300 0"},
        {"1 0 1 0 0 680 260 1200 300 0 1 20 1 401", "1 0 1 0 0 680 260 1200 300 0"},
        {"", "1 0 1 0 1 0 0 0 0 0"},
    };
    for (const Case& c : cases) {
        // A new group for each line, because a short line leaves the remaining fields alone and
        // they must show the defaults, not the values of the case before.
        qDesktopOptions desktop;
        desktop.readLine(c.line);
        EXPECT_EQ(desktop.formatLine(), c.written) << '"' << c.line << '"';
        // These four stay fixed whatever the line says, even for the first case, whose fourth
        // value is 1.
        EXPECT_EQ(desktop.headerOption, 0);
        EXPECT_EQ(desktop.reservedB, 1);
        EXPECT_EQ(desktop.reservedC, 0);
        EXPECT_EQ(desktop.reservedE, 1);
    }

    qDesktopOptions desktop;
    desktop.readLine("0 0 1 1 1 10 20 300 200 0");
    EXPECT_EQ(desktop.programBarShown, 0);
    EXPECT_EQ(desktop.statusBarShown, 1);
    EXPECT_EQ(desktop.frameMaximised, 1);
    EXPECT_EQ((kit::Rect{desktop.frameLeft, desktop.frameTop, desktop.frameRight, desktop.frameBottom}),
              (kit::Rect{10, 20, 310, 220}));
    // Moving the maximised frame keeps the remembered rectangle.
    desktop.setFrame(true, kit::Rect{-4, -4, 1028, 772});
    EXPECT_EQ((kit::Rect{desktop.frameLeft, desktop.frameTop, desktop.frameRight, desktop.frameBottom}),
              (kit::Rect{10, 20, 310, 220}));
    // An unmaximised frame replaces the remembered rectangle. The line holds width and height
    // where the fields hold edges: 670 - 30 = 640 and 520 - 40 = 480.
    desktop.setFrame(false, kit::Rect{30, 40, 670, 520});
    EXPECT_EQ(desktop.frameMaximised, 0);
    EXPECT_EQ(desktop.formatLine(), "0 0 1 0 0 30 40 640 480 0");
}

// The right and bottom edges are sums that must fit 32 bits. 2147483000 + 1000 and 2147483647 + 1
// pass the upper end, -2147483648 - 1 and -2147483648 - 5 the lower. Such a line opens the frame
// maximised, although its fifth value is 0, over a remembered 640 x 480 at the origin.
TEST_F(OptionGroups, ARectangleBeyondTheIntegerRangeCountsAsOffScreen) {
    for (const char* line : {"1 0 1 0 0 2147483000 0 1000 100 0", "1 0 1 0 0 0 2147483647 10 1 0",
                             "1 0 1 0 0 -2147483648 0 -1 100 0", "1 0 1 0 0 -10 -2147483648 5 -5 0"}) {
        qDesktopOptions desktop;
        desktop.readLine(line);
        EXPECT_EQ(desktop.frameMaximised, 1) << line;
        EXPECT_EQ((kit::Rect{desktop.frameLeft, desktop.frameTop, desktop.frameRight, desktop.frameBottom}),
                  (kit::Rect{0, 0, 640, 480}))
            << line;
    }
    // The full range itself still fits.
    qDesktopOptions desktop;
    // The right edge is -2147483648 + 2147483647 = -1, so both edges fit, and so does the width
    // when it is worked out again for writing.
    desktop.readLine("1 0 1 0 0 -2147483648 0 2147483647 10 0");
    // Written as a difference because 2147483648 without its sign doesn't fit an int.
    EXPECT_EQ(desktop.frameLeft, -2147483647 - 1);
    EXPECT_EQ(desktop.frameRight, -1);
    EXPECT_EQ(desktop.formatLine(), "1 0 1 0 0 -2147483648 0 2147483647 10 0");
}

TEST_F(OptionGroups, EditorLinesSetFontsByThePixelHeightRule) {
    // One editor goes through all the cases in order, so a refused line must leave what the last
    // accepted one set.
    qEditorOptions editor;
    std::unique_ptr<kit::Display> screen = kit::RasterDisplay::screenInfo();
    const int dpi = screen->dpiY();
    struct Case {
        std::string line;
        bool accepted;
        // The size after the line, not the one in it: the last case is refused and expects the 12
        // of the case before, and the first expects the default 10.
        int size;
    };
    // Sizes from 4 to 127 are taken. The face must be there, be shorter than 80 characters and end
    // in a comma; blanks before the size do no harm.
    const Case cases[] = {
        {"Courier New,3 0 0 11 3 0 25", false, 10},     {"Courier New,4 0 0 11 3 0 25", true, 4},
        {"Courier New,127 0 0 11 3 0 25", true, 127},   {"Courier New,128 0 0 11 3 0 25", false, 127},
        {"Courier New 12 0 0 11 3 0 25", false, 127},   {"Courier New;12 0 0 11 3 0 25", false, 127},
        {",12 0 0 11 3 0 25", false, 127},              {"Courier New,", false, 127},
        {"Courier New,x 0", false, 127},                {"Courier New,  12  0  0 11 3 0 25", true, 12},
        {std::string(80, 'F') + ",12 0", false, 12},
    };
    for (const Case& c : cases) {
        const std::string before = editor.formatLine();
        const std::string after = readEditor(editor, c.line);
        EXPECT_EQ(editor.size, c.size) << c.line;
        if (!c.accepted) {
            // A refused line changes nothing, not only the font: its bold switch and colours are
            // dropped with it.
            EXPECT_EQ(after, before) << c.line;
            continue;
        }
        EXPECT_EQ(editor.faceName, "Courier New");
        ASSERT_NE(editor.regularFont, nullptr);
        EXPECT_EQ(editor.regularFont->request().face, "Courier New");
        // Points become pixels by dpi / 72, rounded to the nearest, and are asked for as a
        // negative height. At 96 dpi, 12 points are 16 pixels, and 4 points are 5.33, so 5.
        EXPECT_EQ(editor.regularFont->request().height, -static_cast<int>(dpi * c.size / 72.0 + 0.5)) << c.line;
        EXPECT_EQ(editor.regularFont->request().weight, 400);
        EXPECT_EQ(editor.boldFont, editor.regularFont);
    }

    // 79 characters of face name are taken whole.
    const std::string longFace(79, 'F');
    readEditor(editor, longFace + ",11 0 0 11 3 0 25");
    EXPECT_EQ(editor.faceName, longFace);

    // Back to "Default", 10, not bold: the stock font again; "Default" at
    // another size is the stock face made at that size.
    readEditor(editor, "Default,10 0 0 11 3 0 25");
    // The pointers are compared: at size 10 the shared stock font itself is used and none is made.
    EXPECT_EQ(editor.regularFont, kit::stockFont(16, dpi));
    readEditor(editor, "Default,12 0 0 11 3 0 25");
    EXPECT_EQ(editor.faceName, "Default");
    EXPECT_EQ(editor.regularFont->request().face, kit::stockFont(16, dpi)->request().face);
    // 12 * 96 / 72 = 16, so this number holds for a screen of 96 dpi.
    EXPECT_EQ(editor.regularFont->request().height, -16);

    // A bold font that measures as the regular one is the second font.
    readEditor(editor, "Courier New,12 1 0 11 3 0 25");
    ASSERT_NE(editor.boldFont, nullptr);
    EXPECT_EQ(editor.bold, 1);
    // Whether the bold font measures the same depends on the fonts of the machine, so both
    // outcomes pass. The bold switch stays 1 and is written in either case.
    if (editor.boldFont != editor.regularFont) {
        EXPECT_EQ(editor.boldFont->request().weight, 700);
    }
    EXPECT_EQ(editor.formatLine(), "Courier New,12 1 0 11 3 0 25");

    // When the font cannot be made, nothing changes.
    const kit::Font* kept = editor.regularFont;
    kit::failFontCreationForTesting(true);
    // Asks for another face, size and weight, so that a field set before the font was made would
    // show in the checks below.
    EXPECT_FALSE(editor.setFont(*screen, "Liberation Serif", 20, 0));
    kit::failFontCreationForTesting(false);
    EXPECT_EQ(editor.regularFont, kept);
    EXPECT_EQ(editor.faceName, "Courier New");
    EXPECT_EQ(editor.size, 12);
}

TEST_F(OptionGroups, EditorColoursFollowTheirIndexes) {
    struct Case {
        const char* line;
        const char* written;
        // Text, colour 2, colour 3 and background, in the order of the indexes in the line.
        std::uint32_t colors[4];
    };
    // Each index 17 takes the next three numbers as red, green and blue, so 10 20 30 is 0x0A141E.
    // Colours are set from left to right and stop at the first incomplete one: with "17 9 3 0" the
    // text colour fails and the 9 is never used, while with "0 9 17 0 1 2" colour 2 has already
    // become 9.
    const Case cases[] = {
        // Palette colours; automatic ones from the screen.
        {"Default,10 0 9 13 4 16 25", "Default,10 0 9 13 4 16 25", {0xFF0000, 0xFF00FF, 0x000080, 0xFFFFFF}},
        {"Default,10 0 0 0 0 0 7", "Default,10 0 0 0 0 0 7", {0x000000, 0x000000, 0x000000, 0xFFFFFF}},
        // A custom text colour travels right after the indexes.
        {"Default,10 0 17 11 3 0 10 20 30 25", "Default,10 0 17 11 3 0 10 20 30 25",
         {0x0A141E, 0x0000FF, 0x008000, 0xFFFFFF}},
        {"Default,10 0 17 11 17 17 1 2 3 4 5 6 7 8 9 25", "Default,10 0 17 11 17 17 1 2 3 4 5 6 7 8 9 25",
         {0x010203, 0x0000FF, 0x040506, 0x070809}},
        // Past 17: text and background automatic, colours 2 and 3 keep
        // their colour under its palette index.
        {"Default,10 0 18 18 99 18 25", "Default,10 0 0 11 3 0 25", {0x000000, 0x0000FF, 0x008000, 0xFFFFFF}},
        // Index 17 without its three numbers: that colour and all later
        // fields stay as they were.
        {"Default,10 0 17 9 3 0", "Default,10 0 0 11 3 0 25", {0x000000, 0x0000FF, 0x008000, 0xFFFFFF}},
        {"Default,10 0 0 9 17 0 1 2", "Default,10 0 0 9 3 0 25", {0x000000, 0xFF0000, 0x008000, 0xFFFFFF}},
        // Indexes missing at the end keep theirs.
        {"Default,10 0 5 9", "Default,10 0 5 9 3 0 25", {0x808000, 0xFF0000, 0x008000, 0xFFFFFF}},
        // Below 0 is automatic.
        {"Default,10 0 -3 11 3 -1 25", "Default,10 0 0 11 3 0 25", {0x000000, 0x0000FF, 0x008000, 0xFFFFFF}},
    };
    for (const Case& c : cases) {
        // A new editor each time, as several cases expect the default colours to be kept.
        qEditorOptions editor;
        EXPECT_EQ(readEditor(editor, c.line), c.written) << c.line;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(editor.colors[i], c.colors[i]) << c.line << " colour " << i;
    }

    // A malformed line keeps the colours too.
    qEditorOptions editor;
    readEditor(editor, "Default,10 0 17 11 3 0 10 20 30 25");
    // Size 200 is over the limit of 127, which refuses the line before its valid colour indexes
    // count.
    EXPECT_EQ(readEditor(editor, "Default,200 0 9 9 9 9 1"), "Default,10 0 17 11 3 0 10 20 30 25");
    EXPECT_EQ(editor.colors[0], 0x0A141Eu);
}

TEST_F(OptionGroups, DocumentLinesAreReadAndWrittenBack) {
    struct Case {
        const char* line;
        const char* written;
    };
    // The ninth value is the units; the next three are the indexes of text, background and field.
    // In "17 0 17 1 2 3 4 5 6" the background takes no numbers, so 1 2 3 go to the text and 4 5 6
    // to the field. A custom colour cut short leaves itself and what follows at the defaults.
    const Case cases[] = {
        {"0 1 1 1 0 0 0 0 1 9 16 2 30", "0 1 1 1 0 0 0 0 1 9 16 2 30"},
        // Units other than 0 and 1 are inches.
        {"1 0 0 0 1 1 1 1 5 0 0 8 25", "1 0 0 0 1 1 1 1 0 0 0 8 25"},
        {"1 0 0 0 1 1 1 1 -1 0 0 8 25", "1 0 0 0 1 1 1 1 0 0 0 8 25"},
        // Custom colours in the order text, background, field.
        {"1 0 0 0 1 1 1 1 0 17 0 17 1 2 3 4 5 6 25", "1 0 0 0 1 1 1 1 0 17 0 17 1 2 3 4 5 6 25"},
        // Past 17: text and background automatic, the field colour under
        // its palette index.
        {"1 0 0 0 1 1 1 1 0 40 40 40 25", "1 0 0 0 1 1 1 1 0 0 0 8 25"},
        // Missing and broken values.
        {"0 1", "0 1 0 0 1 1 1 1 0 0 0 8 25"},
        {"1 0 0 0 1 1 1 1 0 17 0 8 1 2", "1 0 0 0 1 1 1 1 0 0 0 8 25"},
        {"1 0 0 0 1 1 1 1 1 0 0 8 twenty", "1 0 0 0 1 1 1 1 1 0 0 8 25"},
    };
    for (const Case& c : cases) {
        qDocumentOptions document;
        document.readLine(c.line);
        EXPECT_EQ(document.formatLine(), c.written) << c.line;
    }

    qDocumentOptions document;
    // Background index 11 is a palette colour and takes none of the six numbers: 10 20 30 make the
    // text 0x0A141E, and 40 50 60 the field 0x28323C.
    document.readLine("0 1 1 1 0 0 0 0 1 17 11 17 10 20 30 40 50 60 25");
    EXPECT_EQ(document.textColor, 0x0A141Eu);
    EXPECT_EQ(document.backgroundColor, 0x0000FFu);
    EXPECT_EQ(document.fieldColor, 0x28323Cu);
    // readLine alone has to bring the shared options up to date, since apply() has not been called
    // yet.
    const qDocOptions& model = documentOptions();
    EXPECT_FALSE(model.rulerShown);
    EXPECT_TRUE(model.marginsView);
    EXPECT_FALSE(model.unitsInch);
    EXPECT_EQ(model.colors.text, (qRgb{10, 20, 30}));
    EXPECT_EQ(model.colors.background, (qRgb{0, 0, 255}));
    EXPECT_EQ(model.colors.field, (qRgb{40, 50, 60}));

    // The system colours changed: text and background follow them,
    // automatic again.
    kit::setSysColorForTesting(kit::syscolor::windowText, 0x102030);
    kit::setSysColorForTesting(kit::syscolor::window, 0xF0E0D0);
    // The custom text colour and the palette background are both given up for index 0, while the
    // custom field colour and the switches stay.
    document.apply();
    EXPECT_EQ(document.formatLine(), "0 1 1 1 0 0 0 0 1 0 0 17 40 50 60 25");
    EXPECT_EQ(documentOptions().colors.text, (qRgb{0x10, 0x20, 0x30}));
    EXPECT_EQ(documentOptions().colors.background, (qRgb{0xF0, 0xE0, 0xD0}));
    // A new group starts from its own defaults, not from what the other group left in the shared
    // options.
    qDocumentOptions fresh;
    EXPECT_EQ(fresh.formatLine(), "1 0 0 0 1 1 1 1 0 0 0 8 25");
}

TEST_F(OptionGroups, GroupsTravelThroughTheSettingsFileWholeHoweverLong) {
    // The line of a long face with four custom colours passes the 128
    // characters a fixed buffer would have held.
    const std::string face(79, 'M');
    // 79 characters of face and 77 after it make 156. Each part is near its largest: the longest
    // face, the largest size, four custom colours and the top of the 32-bit range.
    const std::string editorLine =
        face + ",127 1 17 17 17 17 255 255 255 128 128 128 192 192 192 100 101 102 2147483647";
    ASSERT_GT(editorLine.size(), 128u);
    {
        qPelInfo info = settings();
        info.lastFiles.add("/home/ann/Orbit.cvp");
        info.lastPrograms.add("/home/ann/Orbit.cvp");
        qDesktopOptions desktop;
        desktop.readLine("0 0 1 0 0 10 20 300 200 0");
        qEditorOptions editor;
        readEditor(editor, editorLine);
        ASSERT_EQ(editor.formatLine(), editorLine);
        qDocumentOptions document;
        document.readLine("1 0 0 0 1 1 1 1 1 17 17 17 1 2 3 4 5 6 7 8 9 -2147483648");
        // The expected bytes below follow the order of these four calls: first the two lists, then
        // the desktop, editor and document sections.
        info.save();
        desktop.save(info);
        editor.save(info);
        document.save(info);
    }
    // The whole file is compared, so an extra blank line, a cut value or a bare "\n" would show.
    EXPECT_EQ(readFile(), "[lastfiles]\r\n/home/ann/Orbit.cvp\r\n[programs]\r\n/home/ann/Orbit.cvp\r\n"
                          "[desktop]\r\n0 0 1 0 0 10 20 300 200 0\r\n[editor]\r\n" +
                              editorLine +
                              "\r\n[document]\r\n1 0 0 0 1 1 1 1 1 17 17 17 1 2 3 4 5 6 7 8 9 -2147483648\r\n");

    // Opened after the saves, with new groups, so the values can't come from the objects that
    // wrote them.
    const qPelInfo info = settings();
    qDesktopOptions desktop;
    qEditorOptions editor;
    qDocumentOptions document;
    desktop.load(info);
    editor.load(info);
    document.load(info);
    EXPECT_EQ(desktop.formatLine(), "0 0 1 0 0 10 20 300 200 0");
    EXPECT_EQ(editor.formatLine(), editorLine);
    // The last of the four custom colours, 100 101 102, is 0x64 0x65 0x66: a line cut at 128
    // characters would have lost it.
    EXPECT_EQ(editor.colors[qEditorOptions::background], 0x646566u);
    EXPECT_EQ(document.formatLine(), "1 0 0 0 1 1 1 1 1 17 17 17 1 2 3 4 5 6 7 8 9 -2147483648");

    // Empty and absent values keep the defaults.
    writeFile("[desktop]\r\n\r\n[editor]\r\n[document]\r\n");
    const qPelInfo empty = settings();
    qDesktopOptions d2;
    qEditorOptions e2;
    qDocumentOptions n2;
    d2.load(empty);
    e2.load(empty);
    n2.load(empty);
    EXPECT_EQ(d2.formatLine(), "1 0 1 0 1 0 0 0 0 0");
    EXPECT_EQ(e2.formatLine(), "Default,10 0 0 11 3 0 25");
    EXPECT_EQ(n2.formatLine(), "1 0 0 0 1 1 1 1 0 0 0 8 25");
}

TEST_F(OptionGroups, ThePaletteIsTheSixteenColoursWithTheirNames) {
    const std::pair<std::uint32_t, const char*> expected[16] = {
        {0x000000, "Black"},        {0x800000, "Dark Red"},     {0x008000, "Dark Green"},  {0x000080, "Dark Blue"},
        {0x808000, "Dark Yellow"},  {0x800080, "Dark Megenta"}, {0x008080, "Dark Cyan"},   {0x808080, "Dark Gray"},
        {0xFF0000, "Light Red"},    {0x00FF00, "Light Green"},  {0x0000FF, "Light Blue"},  {0xFFFF00, "Light Yellow"},
        {0xFF00FF, "Light Magenta"}, {0x00FFFF, "Light Cyan"},  {0xC0C0C0, "Light Gray"},  {0xFFFFFF, "White"},
    };
    qColorPalette palette;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(theColorPalette[i].color, expected[i].first);
        EXPECT_STREQ(theColorPalette[i].name, expected[i].second);
        // Indexes run from 1 because 0 means automatic, so entry i is found as i + 1.
        EXPECT_EQ(palette.indexOf(expected[i].first), i + 1);
        EXPECT_EQ(palette.colorAt(i + 1), expected[i].first);
    }
    // Finding the sixteen palette colours must leave the custom colour alone.
    EXPECT_EQ(palette.custom, 0u);
    EXPECT_EQ(palette.indexOf(0xC0C0C0), 15);
    // The fourth byte is not compared.
    EXPECT_EQ(palette.indexOf(0x7FC0C0C0), 15);
    // A lookup can change the palette object: a colour that is not among the sixteen is stored as
    // the custom one and answered with 17.
    EXPECT_EQ(palette.indexOf(0x010203), 17);
    EXPECT_EQ(palette.custom, 0x010203u);
    palette.automatic = 0x123456;
    EXPECT_EQ(palette.colorAt(0), 0x123456u);
    EXPECT_EQ(palette.colorAt(-4), 0x123456u);
    EXPECT_EQ(palette.colorAt(17), 0x010203u);
    // Past 17 the palette still gives the custom colour. The line readers treat such an index
    // differently: they fall back to automatic or to a palette index.
    EXPECT_EQ(palette.colorAt(18), 0x010203u);
}

}  // namespace
