// A table's picture on raster pixels at 10 pixels a millimetre (254 dpi),
// where every length of the picture is a whole number worked out by hand
// from its millimetres: frame, shadow and its colour, the double rules, the
// header rule, row and vertical lines, one body row for a row count of 0
// and a cell cut at its column. Then the kept drawing on a recording
// window: drawn once, copied after, and left alone by a refresh of changed
// objects while nothing changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "objects/draw_fixture.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "objects/table/table.h"
#include "values/var/var_support.h"

namespace {

using vartest::VarPtr;

constexpr kit::Color kWhite = kit::rgb(255, 255, 255);
constexpr kit::Color kBlack = kit::rgb(0, 0, 0);
constexpr kit::Color kGrey = kit::rgb(128, 128, 128);
constexpr kit::Color kSilver = kit::rgb(192, 192, 192);

// Two columns of 10 "0" widths of 2 mm, the headers empty: each column is
// px(20.25) = 203 pixels with vertical lines.
struct RasterTable {
    RasterTable() : bitmap(400, 300, kWhite), raster(bitmap) {
        initDefaultFonts(doc.fontTable);
        doc.setScreenDpi(254, 254);
        doc.setPrinterDpi(600, 600);
        doc.colorTable.setEntry(0, 0, 0, 0);
        doc.colorTable.setEntry(1, 255, 255, 255);
        doc.drawDisplay = &raster;
        qVar* data[2] = {nullptr, nullptr};
        table = std::make_unique<qTable>(&doc, true);
        table->setColumns(data, nullptr, 2);
        for (int c = 0; c < 2; ++c) {
            table->columns[c].width = 10;
            table->columns[c].header.clear();
        }
        table->charWidth = 2.0;
        table->frameKind = 1;
        table->rowCount = 4;
        table->tableFlags = qTable::verticalLines | qTable::rowLines | qTable::shadow;
    }
    void paint() { table->paint(0, 0, 400, 300, raster); }
    kit::Color at(int x, int y) const {
        kit::Color c = 0;
        EXPECT_TRUE(raster.pixel(x, y, &c)) << x << "," << y;
        return c;
    }
    qDocInfo doc;
    kit::Bitmap bitmap;
    kit::RasterDisplay raster;
    std::unique_ptr<qTable> table;
};

// The rows of the column x that hold ink, from top to bottom.
std::vector<int> inkRows(const RasterTable& t, int x, int from, int to) {
    std::vector<int> rows;
    for (int y = from; y < to; ++y)
        if (t.at(x, y) != kWhite) rows.push_back(y);
    return rows;
}

TEST(TablePixels, FrameShadowRulesAndLines) {
    RasterTable t;
    t.paint();
    // Frame 1 mm = 10 pixels; shadow 10 pixels: inner box (10, 10, 380, 280).
    for (auto [x, y] : {std::pair{0, 0}, {389, 9}, {5, 150}, {385, 150}, {200, 285}, {0, 289}})
        EXPECT_EQ(t.at(x, y), kBlack) << x << "," << y;
    EXPECT_EQ(t.at(390, 150), kGrey);       // the shadow at the right
    EXPECT_EQ(t.at(200, 295), kGrey);       // and below
    EXPECT_EQ(t.at(395, 5), kWhite);        // the corners beside it stay paper
    EXPECT_EQ(t.at(5, 295), kWhite);
    EXPECT_EQ(t.at(11, 11), kWhite);        // the inset inside the frame

    // Down a column clear of the vertical lines (x = 100): the double rules
    // at 25 and 30 and at 259 and 264 (0.1 mm = 1 pixel); the header rule of
    // 0.3125 mm = 4 pixels at 62 + U, U the height of the headers' union (an
    // empty header measures one line); the row lines of 0.25 mm = 3 pixels
    // at bodyTop + k x rowH, bodyTop = 64 + U and rowH = (259 - bodyTop) / 4.
    const qPxRect u = t.table->headerUnion();
    const int U = u.bottom - u.top;
    ASSERT_GT(U, 20);
    const int rule = 62 + U, bodyTop = 64 + U, rowH = (259 - bodyTop) / 4;
    std::vector<int> expected{25, 30, rule - 2, rule - 1, rule, rule + 1};
    for (int k = 1; k <= 3; ++k)
        for (int d : {-1, 0, 1}) expected.push_back(bodyTop + k * rowH + d);
    expected.push_back(259);
    expected.push_back(264);
    EXPECT_EQ(inkRows(t, 100, 11, 279), expected);
    // The double rules span x 26 .. 363.
    EXPECT_EQ(t.at(26, 25), kBlack);
    EXPECT_EQ(t.at(363, 25), kBlack);
    EXPECT_EQ(t.at(24, 25), kWhite);
    EXPECT_EQ(t.at(365, 25), kWhite);

    // Vertical lines of 3 pixels at 27, 27 + 203 = 230 and 362, from the
    // upper double rule's gap (31) to the body's end (258).
    for (int x : {27, 230, 362}) {
        EXPECT_EQ(t.at(x, 150), kBlack) << x;
        EXPECT_EQ(t.at(x, 40), kBlack) << x;
    }
    for (int x : {22, 32, 225, 235, 357}) EXPECT_EQ(t.at(x, 140), kWhite) << x;
}

TEST(TablePixels, ShadowColourFollowsTheDocument) {
    RasterTable t;
    // Grey text on black paper: the shadow is silver.
    t.doc.colorTable.setEntry(0, 128, 128, 128);
    t.doc.colorTable.setEntry(1, 0, 0, 0);
    t.paint();
    EXPECT_EQ(t.at(395, 150), kSilver);
    EXPECT_EQ(t.at(5, 150), kGrey);  // the frame in the text colour
    // Grey paper under black text: a black shadow.
    t.doc.colorTable.setEntry(0, 0, 0, 0);
    t.doc.colorTable.setEntry(1, 128, 128, 128);
    t.paint();
    EXPECT_EQ(t.at(395, 150), kBlack);
}

TEST(TablePixels, NoRowsIsOneRowAndCellsAreCutAtTheirColumn) {
    RasterTable t;
    t.table->rowCount = 0;
    t.table->tableFlags = qTable::verticalLines | qTable::rowLines;  // no shadow: inner box (10, 10, 390, 290)
    VarPtr text = vartest::make(kTypeString, {1});
    vartest::setStr(*text, {0}, std::string(60, 'W').c_str());
    t.table->columns[0].variable = text.get();
    t.table->columns[0].width = 3;
    t.paint();
    // One body row: no row lines between the header rule and the lower
    // double rule (body from 64 + U, U the headers' height, to 269).
    const qPxRect u = t.table->headerUnion();
    const int bodyTop = 64 + (u.bottom - u.top);
    EXPECT_TRUE(inkRows(t, 300, bodyTop, 269).empty());
    // A row count of 0 shows no cell; with one row the string is drawn.
    // The first column is px(6.25) = 63 pixels from x 25 + 3: its text is
    // clipped at x + c - vlw - 1 = 28 + 63 - 3 - 1 = 87; the vertical line
    // after it covers 89 .. 91 and the second column is empty.
    t.table->rowCount = 1;
    t.paint();
    bool inked = false;
    for (int y = bodyTop; y < 269; ++y) {
        for (int x = 31; x < 87; ++x) inked = inked || t.at(x, y) != kWhite;
        for (int x : {87, 88}) EXPECT_EQ(t.at(x, y), kWhite) << x << "," << y;
        EXPECT_EQ(t.at(90, y), kBlack) << y;
        for (int x = 94; x < 290; ++x) EXPECT_EQ(t.at(x, y), kWhite) << x << "," << y;
    }
    EXPECT_TRUE(inked);
    t.table->columns[0].variable = nullptr;

    // The layout counts a row count of 0 as one row.
    t.table->layout();
    const double none = t.table->height;
    t.table->rowCount = 1;
    t.table->layout();
    EXPECT_GT(none, 0);
    EXPECT_EQ(t.table->height, none);
}

// --- the kept drawing on a window ------------------------------------------------------------------

struct WindowTable {
    WindowTable() {
        qVar* data[1] = {values.get()};
        table = std::make_unique<qTable>(&owner.doc, true);
        table->setColumns(data, nullptr, 1);
        table->layout();
        info.owner = &owner.doc;
        info.update = {0, 0, 2000, 2000};
    }
    std::vector<std::string> draw(bool changedOnly) {
        owner.display.clearLog();
        info.changedOnly = changedOnly ? 1 : 0;
        table->draw(10, 10 + table->screenHeightPx, table->screenWidthPx, table->screenHeightPx, 0, info, 0);
        return owner.display.log();
    }
    DrawOwner owner;
    VarPtr values = [] {
        VarPtr v = vartest::realVector({1, 2, 3});
        v->flags = 0x01;
        return v;
    }();
    std::unique_ptr<qTable> table;
    qDrawInfo info;
};

TEST(TableDraw, KeptDrawingIsCopiedAndARefreshDrawsOnlyAChangedTable) {
    WindowTable w;
    const int width = w.table->screenWidthPx, height = w.table->screenHeightPx;
    const std::string size = std::to_string(width) + " " + std::to_string(height);
    std::vector<std::string> log = w.draw(false);
    EXPECT_EQ(countPrefix(log, "bmp1: open " + size), 1);
    EXPECT_GT(countPrefix(log, "bmp1: text"), 2);
    EXPECT_EQ(countPrefix(log, "blt 10 10 " + size + " bmp1 0 0"), 1);
    EXPECT_FALSE(w.table->isChanged());
    kit::Bitmap* kept = w.table->cacheBitmap;
    ASSERT_NE(kept, nullptr);
    const int fontsMade = w.owner.doc.objectFonts.realised();
    EXPECT_GT(fontsMade, 0);

    // Painted again unchanged: the kept drawing is copied, nothing drawn.
    log = w.draw(false);
    for (const std::string& l : log) EXPECT_TRUE(l.rfind("bmp2: open", 0) == 0 || l.rfind("blt", 0) == 0) << l;
    EXPECT_EQ(countPrefix(log, "blt"), 1);
    // A refresh of changed objects while nothing changed: nothing at all.
    EXPECT_TRUE(w.draw(true).empty());
    // A store marks the variable: the refresh repaints the kept drawing
    // and copies it.
    w.values->flags |= qVar::VAR_CHANGED;
    w.table->markDataChanged();
    EXPECT_TRUE(w.table->isChanged());
    log = w.draw(true);
    w.table->clearDataChanged();
    EXPECT_GT(countPrefix(log, "bmp3: text"), 2);
    EXPECT_EQ(countPrefix(log, "blt"), 1);
    EXPECT_EQ(w.table->cacheBitmap, kept);
    EXPECT_EQ(w.values->flags & qVar::VAR_CHANGED, 0);
    // Every cell was measured and drawn again in the fonts the first
    // drawing made.
    EXPECT_EQ(w.owner.doc.objectFonts.realised(), fontsMade);
}

TEST(TableDraw, PrinterGetsTheTableAtItsPlace) {
    DrawOwner owner(kit::displaykind::printer, 600);
    VarPtr values = vartest::realVector({7});
    qVar* data[1] = {values.get()};
    qTable t(&owner.doc, true);
    t.setColumns(data, nullptr, 1);
    t.layout();
    qDrawInfo info;
    info.owner = &owner.doc;
    t.draw(100, 900, 300, 200, 0, info, 0);
    EXPECT_EQ(t.cacheBitmap, nullptr);
    const std::vector<std::string> log = owner.display.log();
    EXPECT_EQ(countPrefix(log, "bmp"), 0);
    EXPECT_EQ(countPrefix(log, "blt"), 0);
    // The background of the box (100, 700, 400, 900) first, then the cell.
    ASSERT_FALSE(log.empty());
    EXPECT_NE(std::find_if(log.begin(), log.end(), [](const std::string& l) {
                  return l.rfind("fillrect 100 700 400 900", 0) == 0;
              }),
              log.end());
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("text ", 0) == 0 && l.find("\"7\"") != std::string::npos; }), 1);
}

}  // namespace
