#include "core/draw/fontserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<int> ages(const qFontServer& cache) {
    std::vector<int> result;
    for (int i = 0; i < cache.count(); ++i) result.push_back(cache.entry(i).age);
    return result;
}

std::vector<int> sizes(const qFontServer& cache) {
    std::vector<int> result;
    for (int i = 0; i < cache.count(); ++i) result.push_back(cache.entry(i).size);
    return result;
}

class FontServer : public ::testing::Test {
protected:
    void SetUp() override { cache.setDisplay(&faces); }
    kit::FaceList faces{{"DejaVu Sans", "DejaVu Sans Mono", "Liberation Serif"}};
    qFontServer cache;
};

TEST_F(FontServer, KeepsTheEightMostRecentlyUsedFonts) {
    std::vector<kit::Font*> made;
    for (int size = 10; size < 18; ++size) made.push_back(cache.getFont(0, size, 0x20, 0));
    EXPECT_EQ(ages(cache), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    // A repeated request makes no font and becomes the most recently used.
    EXPECT_EQ(cache.getFont(0, 10, 0x20, 0), made[0]);
    EXPECT_EQ(ages(cache), (std::vector<int>{7, 0, 1, 2, 3, 4, 5, 6}));

    // The ninth font takes the place of the least recently used (size 11).
    kit::Font* ninth = cache.getFont(0, 18, 0x20, 0);
    ASSERT_NE(ninth, nullptr);
    EXPECT_EQ(cache.count(), 8);
    EXPECT_EQ(sizes(cache), (std::vector<int>{10, 18, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(ages(cache), (std::vector<int>{6, 7, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(cache.entry(1).font.get(), ninth);
    for (int i : {0, 2, 3, 4, 5, 6, 7}) EXPECT_EQ(cache.entry(i).font.get(), made[i]);

    // The evicted request is made anew, in place of size 12.
    EXPECT_NE(cache.getFont(0, 11, 0x20, 0), nullptr);
    EXPECT_EQ(sizes(cache), (std::vector<int>{10, 18, 11, 13, 14, 15, 16, 17}));
    EXPECT_EQ(ages(cache), (std::vector<int>{5, 6, 7, 0, 1, 2, 3, 4}));
}

TEST_F(FontServer, TheStyleByteChoosesWeightItalicAndUnderlineAndKeysTheEntry) {
    struct Case {
        std::uint8_t style;
        int weight;
        bool italic, underline;
    };
    const Case cases[] = {
        {0x00, 700, true, true}, {0x20, 400, true, true}, {0x2A, 400, false, false},
        {0x2B, 400, false, false},  // the other bits are part of the key only
        {0x08, 700, false, true},   {0x02, 700, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        const kit::Font* font = cache.getFont(2, -14, c.style, 0);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->request().face, "Liberation Serif");
        EXPECT_EQ(font->request().height, -14);  // the character height |size|
        EXPECT_EQ(font->request().weight, c.weight);
        EXPECT_EQ(font->request().italic, c.italic);
        EXPECT_EQ(font->request().underline, c.underline);
    }
    EXPECT_EQ(cache.count(), 6);
}

TEST_F(FontServer, RequestsThatCannotBeServedLeaveTheCacheAlone) {
    cache.getFont(0, 12, 0x20, 0);
    const std::vector<int> before = ages(cache);

    EXPECT_EQ(cache.getFont(-1, 12, 0x20, 0), nullptr);
    EXPECT_EQ(cache.getFont(3, 12, 0x20, 0), nullptr);  // past the face list
    kit::failFontCreationForTesting(true);
    EXPECT_EQ(cache.getFont(1, 12, 0x20, 0), nullptr);
    kit::failFontCreationForTesting(false);
    EXPECT_EQ(ages(cache), before);

    qFontServer unbound;
    EXPECT_EQ(unbound.getFont(0, 12, 0x20, 0), nullptr);
    EXPECT_EQ(unbound.count(), 0);
}

TEST_F(FontServer, RebindingRenumbersTheFacesAndKeepsTheFonts) {
    kit::Font* serif = cache.getFont(2, 12, 0x20, 0);
    kit::Font* mono = cache.getFont(1, 12, 0x20, 0);

    // The face is found by the start of an item's text, ignoring case.
    kit::FaceList printer{{"Liberation Sans", "liberation serif", "DejaVu Sans Mono Bold"}};
    cache.setDisplay(&printer);
    EXPECT_EQ(cache.entry(0).index, 1);
    EXPECT_EQ(cache.entry(1).index, 2);
    EXPECT_EQ(cache.getFont(1, 12, 0x20, 0), serif);
    EXPECT_EQ(cache.getFont(2, 12, 0x20, 0), mono);
    EXPECT_EQ(cache.count(), 2);

    // A face the new list lacks never matches again and ages out.
    kit::FaceList other{{"DejaVu Serif"}};
    cache.setDisplay(&other);
    EXPECT_EQ(cache.entry(0).index, -1);
    EXPECT_EQ(cache.entry(1).index, -1);
    for (int size = 1; size <= 7; ++size) ASSERT_NE(cache.getFont(0, size, 0, 0), nullptr);
    EXPECT_EQ(cache.count(), 8);
    EXPECT_EQ(cache.entry(0).index, 0);  // the least recently used went first
    EXPECT_EQ(cache.entry(1).index, -1);
}

}  // namespace
