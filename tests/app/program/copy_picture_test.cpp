// Copy of every kind of object in the examples' Reports, as a person selects
// one and copies it: beside its metafile the clipboard holds a PNG that a
// desktop program reads, the metafile's frame at twice the screen's
// resolution, the object drawn on it whole (nothing of it on the PNG's
// edges), and for the graph its rising line where the window draws it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "document/embed/object.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf_player.h"
#include "kit/window/clipboard.h"
#include "objects/graph/graph.h"
#include "objects/value/valuetext.h"
#include "tests/app/shell_fixture.h"
#include "tools/listing/bytewriter.h"

namespace {

using shelltest::ShellTest;

constexpr std::uint32_t kRed = 0xFF0000;
// How far (window pixels) a red pixel of one picture may lie from the
// other's: the gap between two dashes of the rising line.
constexpr int kDashReach = 6;

std::string exampleListing(const std::string& name) {
    std::string listing = shelltest::readFile(PELMOR_TEST_DATA "/../../examples/" + name + ".lst");
    // The pictures the example embeds lie in its folder.
    const std::string folder = std::string(PELMOR_TEST_DATA) + "/../../examples/";
    for (std::size_t at = listing.find("embed=pictures/"); at != std::string::npos;
         at = listing.find("embed=pictures/", at + folder.size()))
        listing.insert(at + 6, folder);
    return listing;
}

// The pure red pixels of a bitmap inside the rectangle, as (x, y).
std::vector<std::pair<int, int>> redIn(const kit::Bitmap& b, const qPxRect& r) {
    std::vector<std::pair<int, int>> out;
    for (int y = std::max(r.top, 0); y <= r.bottom && y < b.height(); ++y)
        for (int x = std::max(r.left, 0); x <= r.right && x < b.width(); ++x) {
            std::uint32_t c = 0;
            if (b.pixel(x, y, &c) && (c & 0xFFFFFF) == kRed) out.emplace_back(x, y);
        }
    return out;
}

// Whether every pixel of the bitmap's edge rows and columns is of the
// colour: nothing drawn reaches the edge, where a drawing larger than its
// picture would be cut.
bool blankEdges(const kit::Bitmap& b, std::uint32_t colour) {
    auto blank = [&](int x, int y) {
        std::uint32_t c = 0;
        return b.pixel(x, y, &c) && (c & 0xFFFFFF) == colour;
    };
    for (int x = 0; x < b.width(); ++x)
        if (!blank(x, 0) || !blank(x, b.height() - 1)) return false;
    for (int y = 0; y < b.height(); ++y)
        if (!blank(0, y) || !blank(b.width() - 1, y)) return false;
    return true;
}

int colours(const kit::Bitmap& b) {
    std::vector<std::uint32_t> seen;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            std::uint32_t c = 0;
            b.pixel(x, y, &c);
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
            if (seen.size() > 2) return 3;
        }
    return static_cast<int>(seen.size());
}

class CopyPicture : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
    }

    // Selects the Report's object as a click on it does and copies it; the
    // PNG on the clipboard, read back (empty when there is none).
    kit::Bitmap copied(qProgram& p, qObject& o) {
        settleDocuments(p);
        qAppDocument& doc = document(p.report());
        doc.caret.selectedObject = &o;
        o.select();
        clip.clear();
        doc.copyToClipboard();
        settleDocuments(p);
        o.deselect();
        doc.caret.selectedObject = nullptr;
        EXPECT_TRUE(clip.hasMetafile());
        kit::Bitmap b;
        std::string png;
        if (clip.get("image/png", png))
            b.loadFromBytes(reinterpret_cast<const unsigned char*>(png.data()), png.size());
        return b;
    }

    kit::MemoryClipboard clip;
    kit::ScopedClipboard useClip{clip};
};

// A variable text showing a string whose letters reach below the baseline.
const char* const kDescenders =
    "report \"Say \\o0 and go.\"\n"
    "reportobject value ref=word width=8\n"
    "program\n"
    "  global said string const = \"gjpqy\"\n"
    "  proc MAIN main\n"
    "    var word string\n"
    "    STATEMENT_LINE 0\n"
    "    PUSH_GLOBAL said\n"
    "    ASSIGN word\n"
    "    PAUSE\n"
    "    END_BODY\n"
    "  endproc\n"
    "end\n";

// Every object but a bitmap picture goes as its metafile's frame (its size
// and the margin around it) at twice the screen's resolution with a blank
// pixel all round, drawn whole: a variable text in a line, with its feet
// and its letters' descenders; a table with both lines of its double rules
// at the top and the bottom; an equation in a line, whose glyphs reach its
// box's edges; a graph's box. A bitmap picture offers its own pixels.
TEST_F(CopyPicture, EveryObjectOfTheExamplesGoesAsAPngHoldingItWhole) {
    struct Case {
        const char* name;
        std::string listing;
        std::string kinds;  // the type letters of the Report's objects, in order
        bool run;
    } cases[] = {
        {"graph", exampleListing("graph"), "G", true},
        {"image", exampleListing("image"), "I", true},
        {"table", exampleListing("table"), "TXXX", true},
        {"equations", exampleListing("equations"), "EEEEEEE", false},
        {"pictures", exampleListing("pictures"), "PPP", false},
        {"descenders", kDescenders, "X", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFrame();
        qProgram* p = open(assemble(std::string(c.name) + ".cvx", c.listing));
        ASSERT_NE(p, nullptr);
        if (c.run) {
            send(cmd::run);
            runToRest(*p);
        }
        qObjectList& objects = p->report()->model().objects;
        qDocInfo& info = p->report()->model().docInfo;
        const int dpi = info.screen()->dpiX();
        const qColorEntry& back = info.colorTable.colourOf(1);
        const std::uint32_t background = static_cast<std::uint32_t>(back.red) << 16 | back.green << 8 | back.blue;
        std::string kinds;
        for (int i = 0; i < objects.count(); ++i) {
            qObject* o = objects.liveObject(i);
            if (!o) continue;
            kinds += o->getTypeId();
            SCOPED_TRACE(std::string("object ") + o->getTypeId() + " " + std::to_string(i));
            if (auto* value = dynamic_cast<qText*>(o); value && std::string(c.name) == "descenders") {
                EXPECT_EQ(value->valueText, "gjpqy");
            }
            const kit::Bitmap b = copied(*p, *o);
            ASSERT_FALSE(b.isEmpty());
            EXPECT_GT(colours(b), 1);
            if (o->clipboardBitmap()) {
                // A bitmap picture offers its own pixels.
                EXPECT_EQ(b.width(), o->clipboardBitmap()->width());
                EXPECT_EQ(b.height(), o->clipboardBitmap()->height());
                continue;
            }
            // The frame in hundredths of a millimetre: a stored metafile's
            // at the object's size, a drawing's with a margin of 10 around.
            const int margin = o->metafilePicture ? 0 : 20;
            const double frameX = std::floor(o->width * 100 + 0.5) + margin;
            const double frameY = std::floor(o->height * 100 + 0.5) + margin;
            EXPECT_EQ(b.width(), static_cast<int>(std::ceil(frameX * 2 * dpi / 2540)) + 2);
            EXPECT_EQ(b.height(), static_cast<int>(std::ceil(frameY * 2 * dpi / 2540)) + 2);
            EXPECT_EQ(b.dotsPerInch(), 2 * dpi);
            EXPECT_TRUE(blankEdges(b, background));
        }
        EXPECT_EQ(kinds, c.kinds);
    }
}

// Whether each red pixel of the window's drawing `window` has one of the
// picture's red pixels near its place at the picture's scale, and each of
// those one of the window's near it (the line is dashed, and a dash of
// either may fall in a gap of the other's, never farther from the line
// than that): the picture is the window's drawing at another size, its
// proportions kept. Red pixels inside `skip` (the legend's) are left out
// of the first test.
void expectRedWhereTheWindowHasIt(const kit::Bitmap& window, const qPxRect& area, const qPxRect& skip,
                                  const kit::Bitmap& b) {
    const std::vector<std::pair<int, int>> shown = redIn(window, area);
    ASSERT_GT(shown.size(), 50u);
    const double sx = static_cast<double>(b.width()) / window.width();
    const double sy = static_cast<double>(b.height()) / window.height();
    const std::vector<std::pair<int, int>> pasted = redIn(b, {0, 0, b.width() - 1, b.height() - 1});
    ASSERT_FALSE(pasted.empty());
    auto near = [](const std::vector<std::pair<int, int>>& in, double x, double y, double reach) {
        return std::any_of(in.begin(), in.end(), [&](const std::pair<int, int>& q) {
            return std::abs(q.first - x) <= reach && std::abs(q.second - y) <= reach;
        });
    };
    int far = 0;
    for (const auto& [x, y] : shown) {
        if (x >= skip.left && x <= skip.right && y >= skip.top && y <= skip.bottom) continue;
        if (!near(pasted, x * sx, y * sy, 2 * kDashReach) && ++far <= 5) ADD_FAILURE() << "window pixel " << x << "," << y;
    }
    const std::vector<std::pair<int, int>> all = redIn(window, {0, 0, window.width() - 1, window.height() - 1});
    for (const auto& [x, y] : pasted)
        if (!near(all, x / sx, y / sy, kDashReach) && ++far <= 10) ADD_FAILURE() << "pasted pixel " << x << "," << y;
    EXPECT_EQ(far, 0);
}

// The graph's PNG is the graph: at least 200 x 100 pixels, and its rising
// line lies where the window draws it.
TEST_F(CopyPicture, TheGraphsLineLiesWhereTheWindowDrawsIt) {
    qProgram* p = open(assemble("graph.cvx", exampleListing("graph")));
    ASSERT_NE(p, nullptr);
    send(cmd::run);
    runToRest(*p);
    auto* g = dynamic_cast<qGraph*>(p->report()->model().objects.liveObject(0));
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->cacheBitmap, nullptr);
    // The window's drawing and its rectangles, before the copy lays the
    // graph out in the picture's units.
    const kit::Bitmap window = *g->cacheBitmap;
    const qPxRect data = g->dataRect, legend = g->legendRect;
    const kit::Bitmap b = copied(*p, *g);
    ASSERT_GE(b.width(), 200);
    ASSERT_GE(b.height(), 100);
    EXPECT_GT(colours(b), 1);
    expectRedWhereTheWindowHasIt(window, data, legend, b);
}


// The listing of a Report holding one object, `statement`, and a program
// whose vectors x, a rising y1 and a falling y2 it shows.
std::string oneObjectReport(const std::string& statement) {
    auto vector = [](std::initializer_list<double> values) {
        tools::ByteWriter w;
        for (double v : values) w.f64(v);
        return tools::hexText(w.bytes);
    };
    return "report \"\\o0\"\n" + statement + "\nprogram\n  proc MAIN main\n    var x real const dims=5 data=" +
           vector({0, 1, 2, 3, 4}) + "\n    var y1 real const dims=5 data=" + vector({0, 10, 20, 30, 40}) +
           "\n    var y2 real const dims=5 data=" + vector({40, 30, 20, 10, 0}) +
           "\n    STATEMENT_LINE 0\n    PAUSE\n    END_BODY\n  endproc\nend\n";
}

// The numbers of an SVG's attribute `name`, in the order they stand.
std::vector<double> svgNumbers(const std::string& svg, const std::string& name) {
    std::vector<double> out;
    const std::string mark = " " + name + "=\"";
    for (std::size_t at = svg.find(mark); at != std::string::npos; at = svg.find(mark, at + 1))
        out.push_back(std::atof(svg.c_str() + at + mark.size()));
    return out;
}

// The glyphs wmf2svg writes, one text element each, placed by the
// translation of its transform.
struct SvgGlyph {
    char c;
    double x, y;
};
std::vector<SvgGlyph> svgGlyphs(const std::string& svg) {
    std::vector<SvgGlyph> out;
    const std::string mark = "transform=\"matrix(";
    for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
        const std::size_t m = svg.find(mark, at), close = svg.find("</text>", at);
        if (m == std::string::npos || close == std::string::npos || m > close || close < 1) continue;
        std::istringstream numbers(svg.substr(m + mark.size(), svg.find(')', m) - m - mark.size()));
        double v[6] = {};
        for (double& n : v) numbers >> n;
        out.push_back({svg[close - 1], v[4], v[5]});
    }
    return out;
}

// Objects wider than a metafile holds at 100 units a millimetre (some 327
// mm) go whole in both forms: a table of twelve columns of the default
// width and a graph of 400 x 150 mm. The PNG is the object and its margin
// at twice the screen's resolution, nothing on its edges and the object's
// right edge drawn near its own; the placeable metafile states coarser
// units per inch, its box and those units give the object's size, read
// back by the system's reader its drawing is the PNG's, and libwmf's
// wmf2svg, reading it as another program does, places the last column's
// header and the graph's right title inside the picture, at its
// proportions. The graph keeps its proportions: its line lies where the
// window draws it.
TEST_F(CopyPicture, ATwelveColumnTableAndA400mmGraphGoWholeInBothForms) {
    std::string table = "reportobject table";
    for (int c = 1; c <= 12; ++c) table += " col=x header=\"c" + std::to_string(c) + "\"";
    table += " rows=5";
    struct Case {
        const char* name;
        std::string statement;
        double minWidth;         // mm
        const char* rightText;   // drawn near the object's right edge
    } cases[] = {
        {"table", table, 340, "c12"},
        {"graph",
         "reportobject graph y=y2 x=x legend=\"falling\" y=y1 x=x legend=\"rising\" title.top=\"Wide\" "
         "title.right=\"edge\" size=400,150",
         399.9, "edge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFrame();
        qProgram* p = open(assemble(std::string(c.name) + ".cvx", oneObjectReport(c.statement)));
        ASSERT_NE(p, nullptr);
        send(cmd::run);
        runToRest(*p);
        qObject* o = p->report()->model().objects.liveObject(0);
        ASSERT_NE(o, nullptr);
        ASSERT_GE(o->width, c.minWidth);
        qDocInfo& info = p->report()->model().docInfo;
        const int dpi = info.screen()->dpiX();
        const kit::Bitmap window = o->cacheBitmap ? *o->cacheBitmap : kit::Bitmap();
        const qPxRect dataRect = o->getTypeId() == 'G' ? static_cast<qGraph*>(o)->dataRect : qPxRect{};
        const qPxRect legendRect = o->getTypeId() == 'G' ? static_cast<qGraph*>(o)->legendRect : qPxRect{};

        const kit::Bitmap b = copied(*p, *o);
        ASSERT_FALSE(b.isEmpty());
        const double frameX = std::floor(o->width * 100 + 0.5) + 20, frameY = std::floor(o->height * 100 + 0.5) + 20;
        EXPECT_NEAR(b.width(), frameX * 2 * dpi / 2540 + 2, 1.01);
        EXPECT_NEAR(b.height(), frameY * 2 * dpi / 2540 + 2, 1.01);
        EXPECT_TRUE(blankEdges(b, 0xFFFFFF));
        // The object's right edge (the table's frame, the graph's box)
        // within a millimetre of the PNG's.
        int lastInk = -1;
        for (int y = 0; y < b.height(); ++y)
            for (int x = b.width() - 1; x > lastInk; --x) {
                std::uint32_t colour = 0;
                b.pixel(x, y, &colour);
                if ((colour & 0xFFFFFF) != 0xFFFFFF) lastInk = x;
            }
        EXPECT_GE(lastInk, b.width() - 2 - 2 * dpi / 25.4);

        std::string wmf;
        ASSERT_TRUE(clip.metafile(wmf));
        kit::Metafile m;
        kit::PlaceableHeader h;
        std::string why;
        ASSERT_TRUE(kit::readPlaceable(reinterpret_cast<const std::uint8_t*>(wmf.data()), wmf.size(), &m, &why, &h))
            << why;
        EXPECT_LT(h.unitsPerInch, 2540);
        const double unitMm = 25.4 / h.unitsPerInch;
        // (Within the half unit of a side's rounding and the unit of the
        // margin's.)
        EXPECT_NEAR((h.right - h.left) * unitMm, frameX / 100, 1.5 * unitMm);
        EXPECT_NEAR((h.bottom - h.top) * unitMm, frameY / 100, 1.5 * unitMm);
        kit::Bitmap played(b.width(), b.height(), 0xFFFFFF);
        {
            kit::RasterDisplay display(played);
            display.pushBrush(kit::Brush::solid(0xFFFFFF));
            ASSERT_TRUE(kit::drawMetafile(display, m, {1, 1, b.width() - 1, b.height() - 1}, &why)) << why;
            display.popBrush();
        }
        played.setDotsPerInch(b.dotsPerInch());
        std::vector<std::uint8_t> pngCopied, pngPlayed;
        ASSERT_TRUE(b.pngBytes(&pngCopied) && played.pngBytes(&pngPlayed));
        EXPECT_TRUE(pngCopied == pngPlayed) << "the metafile read back is not the PNG's drawing";

        const std::string file = path(std::string(c.name) + ".wmf"), svgFile = path(std::string(c.name) + ".svg");
        shelltest::writeFile(file, wmf);
        ASSERT_EQ(std::system(("wmf2svg -o '" + svgFile + "' '" + file + "' 2>/dev/null").c_str()), 0) << "wmf2svg";
        const std::string svg = shelltest::readFile(svgFile);
        const std::vector<double> width = svgNumbers(svg, "width"), height = svgNumbers(svg, "height");
        ASSERT_FALSE(width.empty());
        ASSERT_FALSE(height.empty());
        EXPECT_NEAR(width[0] / height[0], frameX / frameY, 0.01 * frameX / frameY);
        // The text at the right edge, its place inside the picture.
        const std::vector<SvgGlyph> glyphs = svgGlyphs(svg);
        std::string texts;
        for (const SvgGlyph& g : glyphs) texts += g.c;
        const std::size_t at = texts.find(c.rightText);
        ASSERT_NE(at, std::string::npos) << texts;
        const SvgGlyph& last = glyphs[at + std::strlen(c.rightText) - 1];
        EXPECT_GT(last.x, 0.85 * width[0]);
        EXPECT_LT(last.x, width[0]);

        if (o->getTypeId() == 'G' && !window.isEmpty()) expectRedWhereTheWindowHasIt(window, dataRect, legendRect, b);
    }
}

}  // namespace
