// The picture check of numeric edit fields: every text a user passes
// through while typing a number passes, and what the picture cannot hold
// does not.
#include <gtest/gtest.h>

#include <string>

#include "kit/controls/picture.h"

namespace {

TEST(PictureFormat, TheDefaultNumberPictureTakesNumbersAsTheyAreTyped) {
    const kit::PictureFormat number("9999999999999'.'9999999999999");
    struct Case {
        std::string text;
        bool passes;
    };
    const Case cases[] = {
        {"", true},
        {"1", true},
        {"12", true},
        {"12.", true},
        {"12.5", true},
        {".5", true},
        {".", true},
        {"1234567890123.1234567890123", true},  // every place filled
        {"1234567890123", true},
        {"12345678901234", false},  // a 14th digit before the point
        {"1.12345678901234", false},  // a 14th digit after it
        {"1.2.3", false},
        {"-1", false},
        {"1e5", false},
        {"nan", false},
        {"inf", false},
        {"0x1A", false},
        {" 1", false},
        {"12,5", false},
    };
    for (const Case& c : cases) EXPECT_EQ(number.matches(c.text), c.passes) << '"' << c.text << '"';
}

TEST(PictureFormat, LiteralsStandForThemselvesAndLongTextsNeverPass) {
    // A quoted run, and a digit inside quotes that is no digit place.
    const kit::PictureFormat date("99'/9'99");
    EXPECT_TRUE(date.matches("12/9"));
    EXPECT_TRUE(date.matches("1/9"));
    EXPECT_TRUE(date.matches("/9"));
    EXPECT_TRUE(date.matches("12/941"));
    EXPECT_FALSE(date.matches("12/8"));   // the quoted 9 is itself
    EXPECT_FALSE(date.matches("12/9412"));
    EXPECT_FALSE(date.matches("129"));    // the literals may not be left out

    std::string many(400, '9');
    const kit::PictureFormat wide(many);
    EXPECT_TRUE(wide.matches(std::string(256, '1')));
    EXPECT_FALSE(wide.matches(std::string(257, '1')));
}

}  // namespace
