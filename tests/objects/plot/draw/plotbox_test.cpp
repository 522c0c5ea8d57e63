// The box, its border and shadow, and the titles of a plot on a recording
// display: exact calls and coordinates.
#include <gtest/gtest.h>

#include "objects/plot/draw/plotbox.h"
#include "objects/plot_fixture.h"

namespace {
using Lines = std::vector<std::string>;
}

// The border grows outward from the box: 3 units around 10 20 110 80 reach 7 17 113 83, with the
// top and bottom strips taking the corners. The shadow lies outside the border, its right strip at
// 113 to 117, but starts at the box's own edge plus the shadow width: 20 + 4 = 24 down the right,
// 10 + 4 = 14 along the bottom.
TEST(PlotBox, BorderShadowAndCorners) {
    struct Case {
        const char* what;
        int kind, border, shadow;
        // Red, green and blue bytes for colour table entries 0 (text) and 1 (background), from
        // which the expected shadow colours follow.
        std::uint8_t text[3], paper[3];
        Lines log;
    } cases[] = {
        {"no border, no shadow", kit::displaykind::window, 0, 0, {0, 0, 0}, {255, 255, 255}, {"rect 10 20 110 80"}},
        {"border 3 in the text colour", kit::displaykind::window, 3, 0, {0, 0, 0}, {255, 255, 255},
         {"rect 10 20 110 80", "pen replace solid 0 000000", "brush replace solid 000000", "rect 7 17 113 20",
          "rect 7 80 113 83", "rect 7 20 10 80", "rect 110 20 113 80"}},
        {"grey shadow on a printer: no corners", kit::displaykind::printer, 3, 4, {0, 0, 0}, {255, 255, 255},
         {"rect 10 20 110 80", "pen replace solid 0 000000", "brush replace solid 000000", "rect 7 17 113 20",
          "rect 7 80 113 83", "rect 7 20 10 80", "rect 110 20 113 80", "pen replace solid 0 808080",
          "brush replace solid 808080", "rect 113 24 117 87", "rect 14 83 117 87"}},
        {"corners into the kept bitmap, in the background", kit::displaykind::bitmap, 0, 4, {0, 0, 0},
         {255, 255, 255},
         {"rect 10 20 110 80", "pen replace solid 0 808080", "brush replace solid 808080", "rect 110 24 114 84",
          "rect 14 80 114 84", "pen replace solid 0 ffffff", "brush replace solid ffffff", "rect 10 80 14 84",
          "rect 110 20 114 24"}},
        {"grey background: black shadow", kit::displaykind::printer, 0, 4, {0, 0, 0}, {128, 128, 128},
         {"rect 10 20 110 80", "pen replace solid 0 000000", "brush replace solid 000000", "rect 110 24 114 84",
          "rect 14 80 114 84"}},
        {"grey text on black: light grey shadow", kit::displaykind::printer, 0, 4, {128, 128, 128}, {0, 0, 0},
         {"rect 10 20 110 80", "pen replace solid 0 c0c0c0", "brush replace solid c0c0c0", "rect 110 24 114 84",
          "rect 14 80 114 84"}},
    };
    for (const Case& c : cases) {
        // The display kind is fixed when the fixture is built, so each case needs its own.
        PlotFixture f(c.kind);
        f.owner.doc.colorTable.setEntry(0, c.text[0], c.text[1], c.text[2]);
        f.owner.doc.colorTable.setEntry(1, c.paper[0], c.paper[1], c.paper[2]);
        f.view.outerRect = {10, 20, 110, 80};
        f.view.borderWidth = c.border;
        f.view.shadowWidth = c.shadow;
        // The box itself is filled with the pen and brush already selected; border and shadow then
        // replace them, which is why the log shows "replace" and no push. Clearing the log keeps
        // these two pushes out of the comparison.
        f.owner.display.pushPen(kit::Pen::solid(0xFFFFFF));
        f.owner.display.pushBrush(kit::Brush::solid(0xFFFFFF));
        f.owner.display.clearLog();
        plotdraw::drawPlotBox(f.view);
        EXPECT_EQ(f.owner.display.log(), c.log) << c.what;
    }
}

// The data area's centre is (150, 90), and each title is centred on it along its own direction.
// "Time" is 24 wide, so it starts at 150 - 12 = 138, and 15 above the lower title line, at 175.
// "Volts" is 30 long and runs upward, so it starts below the middle at 90 + 15 = 105; "Amps" runs
// downward from 90 - 12 = 78.
TEST(PlotTitles, AnchorsAtTheThreeEscapements) {
    // Title font: 10 pt bold, 6 units a byte, 15 high. Data area 200 x 100
    // at (50, 40); the titles stand at (10, 10, 290, 190).
    PlotFixture f;
    f.view.dataRect = {50, 40, 250, 140};
    f.view.innerRect = {10, 10, 290, 190};
    f.owner.doc.colorTable.setEntry(3, 255, 0, 0);
    f.layout.titleFont.color = 3;
    f.titles.text[qGraphTitles::left] = "Volts";
    f.titles.text[qGraphTitles::right] = "Amps";
    f.titles.text[qGraphTitles::bottom] = "Time";
    // The \sp code splits the title into two runs: the 2 is set in a smaller font at the title
    // line, 10, and the base text moves down to 12 to make room for it.
    f.titles.text[qGraphTitles::top] = "Top\\sp2";
    f.titles.flags = qGraphTitles::leftShown | qGraphTitles::rightShown | qGraphTitles::bottomShown |
                     qGraphTitles::topShown;
    plotdraw::drawTitles(f.view);
    EXPECT_EQ(textsWithFonts(f.owner.display),
              (Lines{"text 10 105 \"Volts\" @ \"Times New Roman\" -13 700 esc 900",
                     "text 290 78 \"Amps\" @ \"Times New Roman\" -13 700 esc 2700",
                     "text 138 175 \"Time\" @ \"Times New Roman\" -13 700",
                     "text 139 12 \"Top\" @ \"Times New Roman\" -13 700",
                     "text 157 10 \"2\" @ \"Times New Roman\" -8 700"}));
    // One colour and one background mode serve all four titles, and both are put back afterwards,
    // so later drawing does not inherit the red or the transparent mode.
    EXPECT_EQ(linesOf(f.owner.display, {"textcolor", "bkmode"}),
              (Lines{"textcolor ff0000", "bkmode 1", "bkmode 2", "textcolor 000000"}));

    // Written horizontally, the side titles are centred on the data area's
    // height; a shown title without text, and titles not shown, draw nothing.
    f.owner.display.clearLog();
    // Assigned rather than added to, so the top title is off although its text is still set.
    f.titles.flags = qGraphTitles::leftShown | qGraphTitles::rightShown | qGraphTitles::leftHorizontal |
                     qGraphTitles::rightHorizontal | qGraphTitles::bottomShown;
    f.titles.text[qGraphTitles::left] = "V";
    f.titles.text[qGraphTitles::bottom] = "";
    plotdraw::drawTitles(f.view);
    // The 15 high line at 82 straddles the middle, 90. "Amps" ends at the right title line: 290 -
    // 24 = 266. The space in "text " keeps textcolor calls out of the list.
    EXPECT_EQ(linesOf(f.owner.display, {"text "}), (Lines{"text 10 82 \"V\"", "text 266 82 \"Amps\""}));
}
