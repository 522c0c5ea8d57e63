// Copy of every kind of object in the examples' Reports, as a person selects
// one and copies it: beside its metafile the clipboard holds a PNG that a
// desktop program reads, the object's box at twice the screen's
// resolution, something drawn on it, and for the graph its rising line
// where the window draws it.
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

TEST_F(CopyPicture, EveryObjectOfTheExamplesGoesAsAPngOfItsBox) {
    struct Case {
        const char* example;
        std::string kinds;  // the type letters of the Report's objects, in order
        bool run;
    } cases[] = {
        {"graph", "G", true},          {"image", "I", true},        {"table", "TXXX", true},
        {"equations", "EEEEEEE", false}, {"pictures", "PPP", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.example);
        startFrame();
        qProgram* p = open(assemble(std::string(c.example) + ".cvx", exampleListing(c.example)));
        ASSERT_NE(p, nullptr);
        if (c.run) {
            send(cmd::run);
            runToRest(*p);
        }
        qObjectList& objects = p->report()->model().objects;
        const int dpi = p->report()->model().docInfo.screen()->dpiX();
        std::string kinds;
        for (int i = 0; i < objects.count(); ++i) {
            qObject* o = objects.liveObject(i);
            if (!o) continue;
            kinds += o->getTypeId();
            SCOPED_TRACE(std::string("object ") + o->getTypeId() + " " + std::to_string(i));
            const kit::Bitmap b = copied(*p, *o);
            ASSERT_FALSE(b.isEmpty());
            if (o->clipboardBitmap()) {
                // A bitmap picture offers its own pixels.
                EXPECT_EQ(b.width(), o->clipboardBitmap()->width());
                EXPECT_EQ(b.height(), o->clipboardBitmap()->height());
            } else {
                EXPECT_EQ(b.width(), static_cast<int>(std::ceil(o->width * 2 * dpi / 25.4)));
                EXPECT_EQ(b.height(), static_cast<int>(std::ceil(o->height * 2 * dpi / 25.4)));
                EXPECT_EQ(b.dotsPerInch(), 2 * dpi);
            }
            EXPECT_GT(colours(b), 1);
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
