/*
 * Checks that the scratch text cuts what overflows it and starts empty when fetched again.
 */
#include <gtest/gtest.h>

#include <string>

#include "values/formatscratch.h"

namespace {

TEST(FormatScratch, HoldsThirtyTwoThousandCharactersWithTheNulAndStartsEmpty) {
    numformat::BoundedText& t = formatScratch();
    EXPECT_TRUE(t.write(std::string(31000, 'a')));
    // Of the 1000 characters 999 are stored: 31000 + 999 = 31999, leaving the NUL its place.
    EXPECT_FALSE(t.write(std::string(1000, 'b')));  // one character too many
    EXPECT_TRUE(t.full());
    EXPECT_EQ(t.length(), 31999u);
    EXPECT_EQ(t.view().back(), 'b');
    EXPECT_EQ(t.text()[31999], '\0');

    numformat::BoundedText& again = formatScratch();
    EXPECT_EQ(again.length(), 0u);
    EXPECT_FALSE(again.full());
}

}  // namespace
