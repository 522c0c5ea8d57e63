/*
 * Checks which pixels a kit::Region holds when built from a rectangle or a polygon, and how
 * regions combine. Rectangle results are compared with values worked out by hand, while the star
 * is also drawn into a bitmap and every pixel there is compared with the region's answer. Regions
 * compare by value, so a combined result can be checked against a plain rectangle with one
 * equality.
 */
#include "kit/draw/region.h"

#include <gtest/gtest.h>

#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"

namespace {

TEST(Region, RectanglesHoldThePixelsTheirFillCovers) {
    // The right and bottom edges are left out: this holds columns 2 to 5 and rows 3 to 4, so (5,4)
    // is inside while (6,4) and (5,5) are not.
    const kit::Region r(kit::Rect{2, 3, 6, 5});
    EXPECT_EQ(r.bounds(), (kit::Rect{2, 3, 6, 5}));
    EXPECT_TRUE(r.contains(2, 3));
    EXPECT_TRUE(r.contains(5, 4));
    EXPECT_FALSE(r.contains(6, 4));
    EXPECT_FALSE(r.contains(5, 5));
    EXPECT_EQ(r.rectCount(), 1);
    EXPECT_TRUE(kit::Region(kit::Rect{4, 4, 4, 9}).isEmpty());
    // Edges in the wrong order (left 5, right 2) give an empty region; they are not swapped.
    EXPECT_TRUE(kit::Region(kit::Rect{5, 4, 2, 9}).isEmpty());
    EXPECT_EQ(kit::Region().bounds(), kit::Rect{});
    EXPECT_EQ(kit::Region().rectCount(), 0);
}

TEST(Region, PolygonsHoldThePixelsAPolygonFillCovers) {
    const kit::Point star[] = {{10, 1}, {14, 18}, {1, 7}, {19, 7}, {5, 18}};
    for (const int mode : {kit::polyfill::alternate, kit::polyfill::winding}) {
        SCOPED_TRACE(mode);
        const kit::Region region = kit::Region::polygon(star, 5, mode);
        kit::Bitmap bitmap(20, 20, 0xFFFFFF);
        kit::RasterDisplay display(bitmap);
        // Without an outline, the black pixels are those of the fill alone, which is what the
        // region must match.
        display.pushPen(kit::Pen::null());
        display.pushBrush(kit::Brush::solid(0));
        display.setPolyFillMode(mode);
        display.polygon(star, 5);
        int inside = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                // Starts as neither black nor white, so a read that stored nothing would not pass
                // for a filled pixel.
                std::uint32_t c = 1;
                bitmap.pixel(x, y, &c);
                EXPECT_EQ(region.contains(x, y), c == 0) << x << "," << y;
                inside += region.contains(x, y);
            }
        // The pentagram's centre is filled only by the winding rule.
        EXPECT_EQ(region.contains(10, 10), mode == kit::polyfill::winding);
        // The comparison above would also hold if both sides were empty; this makes sure the star
        // really covers something.
        EXPECT_GT(inside, 60);
    }
    const kit::Point square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_EQ(kit::Region::polygon(square, 4), kit::Region(kit::Rect{0, 0, 4, 4}));
    EXPECT_EQ(kit::Region::polygon(square, 4).rectCount(), 1);
    EXPECT_TRUE(kit::Region::polygon(square, 2).isEmpty());
    EXPECT_TRUE(kit::Region::polygon(nullptr, 4).isEmpty());
}

TEST(Region, CombinesByIntersectionUnionAndSymmetricDifference) {
    const kit::Region a(kit::Rect{0, 0, 4, 4}), b(kit::Rect{2, 2, 6, 6});
    EXPECT_EQ(a.intersected(b), kit::Region(kit::Rect{2, 2, 4, 4}));
    const kit::Region u = a.united(b);
    EXPECT_EQ(u.bounds(), (kit::Rect{0, 0, 6, 6}));
    EXPECT_TRUE(u.contains(5, 5));
    // Inside the bounds of the union but in neither square: the bounds may be larger than the
    // region.
    EXPECT_FALSE(u.contains(5, 0));
    const kit::Region x = a.xored(b);
    EXPECT_TRUE(x.contains(0, 0));
    EXPECT_TRUE(x.contains(5, 5));
    EXPECT_FALSE(x.contains(3, 3));
    // Applying b a second time undoes the first, and the result must equal the single rectangle
    // again however it was cut up on the way.
    EXPECT_EQ(x.xored(b), a);
    EXPECT_EQ(a.translated(2, 2), kit::Region(kit::Rect{2, 2, 6, 6}));
    // The two share the edge x = 4, which belongs to the second only, so no pixel is common.
    EXPECT_TRUE(a.intersected(kit::Region(kit::Rect{4, 0, 8, 4})).isEmpty());

    kit::Region moved = a;
    kit::Region taken = std::move(moved);
    EXPECT_EQ(taken, a);
    moved = b;  // a moved-from region takes a new value
    EXPECT_EQ(moved, b);
}

}  // namespace
