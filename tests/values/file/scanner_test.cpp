#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "values/file/datafile.h"
#include "values/file/scanners.h"

namespace {

// Every number the scanner and reader find in the text, in order.
std::vector<double> numbersIn(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> out;
    while (skipToNextNumber(in)) {
        double x = -1.0;
        if (!readNumber(in, &x)) break;
        out.push_back(x);
        if (out.size() > 50) break;  // a scanner that stops advancing
    }
    return out;
}

TEST(SkipToNextNumber, FindsNumbersBySignsPointsAndWholeWords) {
    struct Case {
        const char* text;
        std::vector<double> numbers;
    };
    const Case cases[] = {
        {"x=3.5", {3.5}},
        {"abc-5", {5}},  // the minus sign ends the word and goes with it
        {"--5", {5}},
        {"+-5", {5}},
        {"-.5", {-0.5}},  // a sign before a point keeps its number negative
        {"+.25 .5 -.75", {0.25, 0.5, -0.75}},
        {"--.5", {0.5}},  // the second sign went with the first
        {"-.x 7", {7}},
        {"1 2.5 -3", {1, 2.5, -3}},
        {"x2 7", {7}},  // a word with digits in it is still a word
        {"5-3", {5, -3}},
        {"1,5;6", {1, 5, 6}},
        {"1e3 2E-2 3e+1", {1000, 0.02, 30}},
        {"1.5.25", {1.5, 0.25}},
        {"7east 2", {7, 2}},  // "7e" is the number, "ast" a word
        {"1.5-0.25i", {1.5, -0.25}},
        {"3\r\n\r\n  4\n", {3, 4}},
        {"", {}},
        {"no numbers here.", {}},
        {"end-", {}},
        {"trailing .", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numbersIn(c.text), c.numbers);
    }
}

TEST(SkipToNextNumber, LeavesTheStreamAtTheNumbersFirstCharacter) {
    std::istringstream in("word -.5e1 rest");
    ASSERT_EQ(skipToNextNumber(in), 1);
    EXPECT_EQ(in.peek(), '-');
    double x = 0;
    ASSERT_EQ(readNumber(in, &x), 1);
    EXPECT_EQ(x, -5.0);
    EXPECT_EQ(in.peek(), ' ');
    EXPECT_EQ(skipToNextNumber(in), 0);
    EXPECT_TRUE(in.eof());
}

TEST(SkipToNextDigit, TakesSignsAndPointsAsSingleCharacters) {
    struct Case {
        const char* text;
        int found;
        char digit;
    };
    const Case cases[] = {
        {"yes 1", 1, '1'}, {"-7", 1, '7'}, {".5", 1, '5'}, {"abc9 4", 1, '4'}, {"true", 0, 0}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        ASSERT_EQ(skipToNextDigit(in), c.found);
        if (c.found) { EXPECT_EQ(in.peek(), c.digit); }
    }
}

TEST(ReadNumber, ExtremesReadAsTheNearestDouble) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1e400", DBL_MAX},
        {"-1e400", -DBL_MAX},
        {"1e99999", DBL_MAX},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"2.2250738585072014e-308", 2.2250738585072014e-308},
        {"1.7976931348623157e308", DBL_MAX},
        {"0.1", 0.1},
        {"5e", 5.0},
        {"-2e+", -2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double x = -1;
        std::istringstream in(c.text);
        ASSERT_EQ(readNumber(in, &x), 1);
        EXPECT_EQ(x, c.value);
    }
    // Too small for a subnormal: a zero that keeps its sign.
    for (const char* text : {"1e-400", "-1e-400", "-1e-99999"}) {
        double x = -1;
        std::istringstream in(text);
        ASSERT_EQ(readNumber(in, &x), 1);
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(std::signbit(x), text[0] == '-') << text;
    }
    // An overflowing number does not stop the numbers after it.
    EXPECT_EQ(numbersIn("1e400 2"), (std::vector<double>{DBL_MAX, 2}));
}

TEST(ReadNumber, WithoutDigitsNothingIsRead) {
    double x = 42;
    std::istringstream in("-.e5");
    EXPECT_EQ(readNumber(in, &x), 0);
    EXPECT_EQ(x, 42);
}

// A sign and a point that straddle the edge of a file buffer's block: the
// buffer cannot give both back, so the scanner moves the position back.
TEST(SkipToNextNumber, KeepsTheSignAcrossAFileBufferEdge) {
    const auto folder = std::filesystem::temp_directory_path() / "pelmor-scanner-test";
    std::filesystem::create_directories(folder);
    const auto path = folder / "edge.txt";
    for (std::size_t blanks : {4093u, 4094u, 4095u}) {
        SCOPED_TRACE(blanks);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << std::string(blanks, ' ') << "-.5 x";
        }
        qDataFile file(path.string(), false);
        file.open();
        ASSERT_EQ(skipToNextNumber(file.stream()), 1);
        double x = 0;
        ASSERT_EQ(readNumber(file.stream(), &x), 1);
        EXPECT_EQ(x, -0.5);
        EXPECT_EQ(skipToNextNumber(file.stream()), 0);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
