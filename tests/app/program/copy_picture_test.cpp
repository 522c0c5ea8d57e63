// Copy of every kind of object in the examples' Reports, as a person selects
// one and copies it: beside its metafile the clipboard holds a PNG that a
// desktop program reads, the metafile's frame at twice the screen's
// resolution, the object drawn on it whole (nothing of it on the PNG's
// edges), and for the graph its rising line where the window draws it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "document/embed/object.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"
#include "kit/window/clipboard.h"
#include "objects/graph/graph.h"
#include "objects/value/valuetext.h"
#include "tests/app/shell_fixture.h"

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

// The graph's PNG is the graph: at least 200 x 100 pixels, and each pixel of
// its rising line in the window's drawing has one of the PNG's red pixels
// near its place at the PNG's scale, and each of those near the window's
// line.
TEST_F(CopyPicture, TheGraphsLineLiesWhereTheWindowDrawsIt) {
    qProgram* p = open(assemble("graph.cvx", exampleListing("graph")));
    ASSERT_NE(p, nullptr);
    send(cmd::run);
    runToRest(*p);
    auto* g = dynamic_cast<qGraph*>(p->report()->model().objects.liveObject(0));
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->cacheBitmap, nullptr);
    const kit::Bitmap window = *g->cacheBitmap;
    const std::vector<std::pair<int, int>> shown = redIn(window, g->dataRect);
    const qPxRect legend = g->legendRect;
    ASSERT_GT(shown.size(), 50u);
    const kit::Bitmap b = copied(*p, *g);
    ASSERT_GE(b.width(), 200);
    ASSERT_GE(b.height(), 100);
    EXPECT_GT(colours(b), 1);
    const double sx = static_cast<double>(b.width()) / window.width();
    const double sy = static_cast<double>(b.height()) / window.height();
    const std::vector<std::pair<int, int>> pasted = redIn(b, {0, 0, b.width() - 1, b.height() - 1});
    ASSERT_FALSE(pasted.empty());
    auto near = [](const std::vector<std::pair<int, int>>& in, double x, double y, double reach) {
        return std::any_of(in.begin(), in.end(), [&](const std::pair<int, int>& q) {
            return std::abs(q.first - x) <= reach && std::abs(q.second - y) <= reach;
        });
    };
    for (const auto& [x, y] : shown) {
        if (x >= legend.left && x <= legend.right && y >= legend.top && y <= legend.bottom) continue;
        EXPECT_TRUE(near(pasted, x * sx, y * sy, 2 * kDashReach)) << "window pixel " << x << "," << y;
    }
    const std::vector<std::pair<int, int>> all = redIn(window, {0, 0, window.width() - 1, window.height() - 1});
    // The line is dashed, and a dash of either may fall in a gap of the
    // other's, never farther from the line than that.
    for (const auto& [x, y] : pasted) EXPECT_TRUE(near(all, x / sx, y / sy, kDashReach)) << "pasted pixel " << x << "," << y;
}

}  // namespace
