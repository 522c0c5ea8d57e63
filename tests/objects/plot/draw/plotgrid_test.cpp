// Grid lines on a recording display: spans of widths 1 to 4, the lines
// left out at the frame, the axis line's offset at the top, the start
// value, the background rule of colour 2, minor lines and their pen, dashes
// and an image's mirrored rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "objects/plot/draw/plotgrid.h"
#include "objects/plot_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Millimetres that make 1, 2, 3 and 4 units at 3.78 units per mm.
constexpr float kWidthMm[] = {0.1f, 0.5f, 0.75f, 1.0f};

}  // namespace

TEST(PlotGrid, VerticalLinesOfWidthsOneToFour) {
    // Majors at 0, 80, ... 400 units from the left; the first and the last
    // stand on the axis lines and are left out. Lines of even width stand
    // one unit right; all run clear of the axis lines (w0 = 1).
    struct Case {
        int width, at, top, bottom;
    } cases[] = {{1, 0, 51, 350}, {2, 1, 52, 349}, {3, 0, 52, 349}, {4, 1, 53, 348}};
    for (const Case& c : cases) {
        PlotFixture f;
        f.xAxes.gridFlags = qGraphAxes::majorGrid;
        f.layout.majorGridWidth = kWidthMm[c.width - 1];
        plotdraw::drawHorizontalAxisGrid(f.view);
        Lines expected{"pen push solid " + std::to_string(c.width) + " 808080", "brush push solid 808080"};
        for (int x : {180, 260, 340, 420}) {
            expected.push_back("moveto " + std::to_string(x + c.at) + " " + std::to_string(c.top));
            expected.push_back("lineto " + std::to_string(x + c.at) + " " + std::to_string(c.bottom));
        }
        expected.insert(expected.end(), {"pen pop", "brush pop"});
        EXPECT_EQ(f.owner.display.log(), expected) << "width " << c.width;
    }
}

TEST(PlotGrid, FrameTopAndStartValue) {
    // An axis line of 3 units at the top: the lines start 2 units below it.
    PlotFixture f;
    f.xAxes.gridFlags = qGraphAxes::majorGrid;
    f.layout.axisLineWidth = 0.75f;
    plotdraw::drawHorizontalAxisGrid(f.view);
    EXPECT_EQ(f.log({"moveto"}).front(), "moveto 180 52");
    f.layout.axisLineWidth = 0.25f;

    // A line within one unit of an axis line standing inside the area is
    // left out (the axis line is there); the one at the data area's edge
    // is drawn now.
    f.view.axisLineRect.left = 259;
    plotdraw::drawHorizontalAxisGrid(f.view);
    EXPECT_EQ(f.log({"moveto"}), (Lines{"moveto 100 51", "moveto 180 51", "moveto 340 51", "moveto 420 51"}));
    f.view.axisLineRect.left = 100;

    // 0.5 to 4.5 with step 1 on 400 units: an automatic range starts at its
    // minimum, a user range at the first whole step.
    f.xAxes.scale.minimum = 0.5L;
    f.xAxes.scale.maximum = 4.5L;
    f.xAxes.scale.step = 1;
    f.view.xPixelsPerUnit = 100;
    plotdraw::drawHorizontalAxisGrid(f.view);
    EXPECT_EQ(f.log({"moveto"}), (Lines{"moveto 200 51", "moveto 300 51", "moveto 400 51"}));
    f.xAxes.scale.flags = 0;
    plotdraw::drawHorizontalAxisGrid(f.view);
    EXPECT_EQ(f.log({"moveto"}), (Lines{"moveto 150 51", "moveto 250 51", "moveto 350 51", "moveto 450 51"}));

    // No step, or no grid flag: nothing.
    f.xAxes.scale.step = 0;
    plotdraw::drawHorizontalAxisGrid(f.view);
    f.xAxes.scale.step = 1;
    f.xAxes.gridFlags = 0;
    plotdraw::drawHorizontalAxisGrid(f.view);
    EXPECT_TRUE(f.owner.display.log().empty());
}

TEST(PlotGrid, HorizontalLinesColoursAndMinorLines) {
    PlotFixture f;
    // Colour 2 that equals the layout's background draws in the document's
    // background colour.
    f.yAxes.gridFlags = qGraphAxes::majorGrid;
    f.layout.background = 2;
    plotdraw::drawVerticalAxisGrid(f.view);
    EXPECT_EQ(f.log({"pen", "brush", "moveto", "lineto"}),
              (Lines{"pen push solid 1 ffffff", "brush push solid ffffff", "moveto 101 200", "lineto 500 200",
                     "pen pop", "brush pop"}));
    f.layout.background = 1;

    // Minor lines of another colour: their own pen and brush, pushed around
    // the minors of each major (at most two of each per call). One minor
    // per step of 2 (40 units), to two units short of the right axis line.
    f.owner.doc.colorTable.setEntry(3, 255, 0, 0);
    f.xAxes.gridFlags = qGraphAxes::majorGrid | qGraphAxes::minorGrid;
    f.layout.minorGridColor = 3;
    plotdraw::drawHorizontalAxisGrid(f.view);
    const Lines log = f.log({"pen push", "brush push", "moveto"});
    Lines pushes, moves;
    for (const std::string& l : log) (l.rfind("moveto", 0) == 0 ? moves : pushes).push_back(l);
    EXPECT_EQ(moves, (Lines{"moveto 140 51", "moveto 180 51", "moveto 220 51", "moveto 260 51", "moveto 300 51",
                            "moveto 340 51", "moveto 380 51", "moveto 420 51", "moveto 460 51"}));
    std::set<std::string> distinct(pushes.begin(), pushes.end());
    EXPECT_EQ(distinct, (std::set<std::string>{"pen push solid 1 808080", "brush push solid 808080",
                                               "pen push solid 1 ff0000", "brush push solid ff0000"}));

    // The same colour and type: the minors take the major pen, its width.
    f.layout.minorGridColor = 2;
    f.layout.minorGridWidth = 0.5f;
    plotdraw::drawHorizontalAxisGrid(f.view);
    EXPECT_EQ(f.log({"pen push"}), (Lines{"pen push solid 1 808080"}));

    // Subdivision 1: no minor lines.
    f.xAxes.scale.subdivisions = 1;
    plotdraw::drawHorizontalAxisGrid(f.view);
    EXPECT_EQ(f.log({"moveto"}).size(), 4u);
}

TEST(PlotGrid, DashedLinesAndImages) {
    PlotFixture f;
    f.xAxes.gridFlags = qGraphAxes::majorGrid;
    f.layout.majorGridType = 1;  // dashes of 5 and gaps of 5 (unit 1)
    plotdraw::drawHorizontalAxisGrid(f.view);
    Lines log = f.log({"pen", "brush", "moveto", "lineto"});
    EXPECT_EQ(log[0], "pen push solid 1 808080");
    EXPECT_EQ(Lines(log.begin() + 1, log.begin() + 5),
              (Lines{"moveto 180 51", "lineto 180 56", "moveto 180 61", "lineto 180 66"}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "brush push solid 808080"), 0);

    // An image draws solid lines as filled rectangles across the whole
    // extent, and mirrors the vertical lines in orientation 2.
    f.layout.majorGridType = 0;
    f.view.image = true;
    f.view.orientation = 2;
    f.layout.majorGridWidth = 0.5f;  // 2 units: [t - 0, t + 2), mirrored about 600
    plotdraw::drawHorizontalAxisGrid(f.view);
    EXPECT_EQ(f.log({"pen", "brush", "rect"}),
              (Lines{"pen push solid 0 808080", "brush push solid 808080", "rect 418 51 420 350",
                     "rect 338 51 340 350", "rect 258 51 260 350", "rect 178 51 180 350", "pen pop", "brush pop"}));
}
