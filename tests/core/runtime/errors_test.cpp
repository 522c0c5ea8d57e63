/*
 * Pins down the error table: a text for each code from 0 to 37, one shared text for codes outside
 * that range, and the narrow band of codes that count as fatal.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/runtime/errors.h"

TEST(ErrorTable, TextsOfCodes) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "Numeric overflow"},
        {4, "Numeric error"},
        {5, "Argument must be monotonic (increasing or decreasing)"},
        {7, "Degree must be an integer - smaller than the number of data points"},
        {16, "Kind error"},
        {27, "Function didn't return a value"},
        {32, "User Break"},
        {36, "Memory allocation failed"},
        {37, "Stack error"},
        {-1, "Unknown error"},
        {38, "Unknown error"},
    };
    for (const auto& c : cases) EXPECT_STREQ(errorText(c.code), c.text) << c.code;
    // Checked while compiling, so renumbering one of these constants stops the build.
    static_assert(errMemory == 36 && errStack == 37 && errType == 25);
}

TEST(ErrorTable, EveryCodeHasItsOwnText) {
    std::set<std::string> texts;
    for (int code = 1; code <= 37; ++code) {
        EXPECT_STRNE(errorText(code), "") << code;
        texts.insert(errorText(code));
    }
    // The set drops duplicates, so 37 entries mean no two codes share a text.
    EXPECT_EQ(texts.size(), 37u);
}

TEST(ErrorTable, CodesAbove32EndTheRun) {
    EXPECT_FALSE(isFatalError(0));
    EXPECT_FALSE(isFatalError(32));
    EXPECT_TRUE(isFatalError(33));
    EXPECT_TRUE(isFatalError(37));
    // 38 lies past the last code, so it is not fatal although it is above 32.
    EXPECT_FALSE(isFatalError(38));
}
