#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "values/support/text_input.h"

namespace {

std::vector<double> numbersIn(const char* text) {
    qTextInput in(text);
    std::vector<double> out;
    while (in.skipToNumber()) {
        double x = -1.0;
        in.readNumber(&x);
        out.push_back(x);
        if (out.size() > 50) break;  // a scanner that stops advancing
    }
    EXPECT_TRUE(in.endOfInput());
    return out;
}

TEST(InputReader, NumbersAreFoundAndReadByTheTokenRules) {
    struct Case { const char* text; std::vector<double> numbers; };
    const Case cases[] = {
        {"1 2.5 -3", {1, 2.5, -3}},
        {"-.5", {-0.5}},
        {"+.25 .5", {0.25, 0.5}},
        {"x=3.5", {3.5}},
        {"abc-5", {-5}},          // the word is skipped whole, the sign stays
        {"x2 7", {7}},            // so is a word with digits in it
        {"--5 +-6", {-5, -6}},    // a sign without a digit after it is skipped
        {"- 5", {5}},
        {"5-3", {5, -3}},
        {"1,5", {1, 5}},
        {"1e3 2E-2 3e+1", {1000, 0.02, 30}},
        {"1.5.25", {1.5, 0.25}},  // one decimal point per number
        {"1e5.5", {1e5, 0.5}},    // no point after the exponent
        {"7east 2", {7, 2}},      // "7e" is the token, "ast" a word
        {"3\r\n\r\n  4\n", {3, 4}},
        {"1e999 -1e999", {HUGE_VAL, -HUGE_VAL}},
        {"", {}},
        {"no numbers here.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numbersIn(c.text), c.numbers);
    }
}

TEST(InputReader, UnderflowAndNegativeZeroKeepTheirSign) {
    std::vector<double> v = numbersIn("1e-999 -1e-999 -0");
    ASSERT_EQ(v.size(), 3u);
    for (double x : v) EXPECT_EQ(x, 0.0);
    EXPECT_FALSE(std::signbit(v[0]));
    EXPECT_TRUE(std::signbit(v[1]));
    EXPECT_TRUE(std::signbit(v[2]));
}

TEST(InputReader, DigitsAreFoundOneCharacterAtATime) {
    struct Case { const char* text; std::string digits; };
    const Case cases[] = {
        {"yes 1", "1"},
        {"0 7", "07"},
        {"a-1 b2 .3\nno\n45", "1345"},  // "b2" is a word; signs and points are single characters
        {"none", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qTextInput in(c.text);
        std::string got;
        while (in.skipToDigit() && got.size() < 50) {
            char ch = 'x';
            in.readChar(&ch);
            got += ch;
        }
        EXPECT_EQ(got, c.digits);
        EXPECT_TRUE(in.endOfInput());
    }
}

// Scripts of reader calls on one text, with what each call gives and the
// end-of-input flag after it (the flag is sticky).
enum class Op { Word, Rest, Char, Blanks, BlanksAcrossLines, NextLine, ReadNumber };

struct Step {
    Op op;
    const char* text;  // expected text (one character for Char)
    double number;     // expected number for ReadNumber
    bool endOfInput;
};

struct Script {
    const char* name;
    const char* text;
    std::vector<Step> steps;
};

TEST(InputReader, WordsLinesCharactersAndTheEndOfInputFlag) {
    const Script scripts[] = {
        {"words stay on their line", "  alpha  beta\n\n  gamma\n",
         {{Op::Blanks, "", 0, false},
          {Op::Word, "alpha", 0, false},
          {Op::Blanks, "", 0, false},
          {Op::Word, "beta", 0, false},
          {Op::Blanks, "", 0, false},
          {Op::Word, "", 0, true}}},
        {"blanks across lines", "  alpha\n\n \t gamma",
         {{Op::Blanks, "", 0, false},
          {Op::Word, "alpha", 0, false},
          {Op::BlanksAcrossLines, "", 0, false},
          {Op::Word, "gamma", 0, false},
          {Op::BlanksAcrossLines, "", 0, false},
          {Op::Rest, "", 0, true}}},  // past the last line
        {"rest of line and empty lines", "first line\n\nthird  \r\nlast",
         {{Op::Rest, "first line", 0, false},
          {Op::Rest, "", 0, false},  // an empty line is no end of input
          {Op::Rest, "third  ", 0, false},
          {Op::Word, "last", 0, false},
          {Op::Rest, "", 0, true}}},  // nothing left of a non-empty line
        {"characters up to the line end", "ab\nc",
         {{Op::Char, "a", 0, false},
          {Op::Char, "b", 0, false},
          {Op::Char, "0", 0, true},  // the line end reads as the digit 0
          {Op::NextLine, "", 0, true},
          {Op::Char, "c", 0, true}}},
        {"a number at the line end", "12 x",
         {{Op::ReadNumber, "", 12, false},
          {Op::Blanks, "", 0, false},
          {Op::ReadNumber, "", 0, true}}},  // nothing taken at "x"
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        qTextInput in(s.text);
        int n = 0;
        for (const Step& step : s.steps) {
            SCOPED_TRACE(testing::Message() << "step " << n++);
            qString text = "unchanged";
            double x = -1.0;
            char c = 'x';
            switch (step.op) {
            case Op::Word: in.readWord(&text); EXPECT_EQ(text, step.text); break;
            case Op::Rest: in.readRestOfLine(&text); EXPECT_EQ(text, step.text); break;
            case Op::Char: in.readChar(&c); EXPECT_EQ(c, step.text[0]); break;
            case Op::Blanks: in.skipInputBlanks(0); break;
            case Op::BlanksAcrossLines: in.skipInputBlanks(1); break;
            case Op::NextLine: in.nextInputLine(); break;
            case Op::ReadNumber: in.readNumber(&x); EXPECT_EQ(x, step.number); break;
            }
            EXPECT_EQ(in.endOfInput(), step.endOfInput);
        }
    }
}

TEST(InputReader, RewindStartsAgainWithTheFlagClear) {
    qTextInput in("4\n5");
    double x = 0;
    while (in.skipToNumber()) in.readNumber(&x);
    ASSERT_TRUE(in.endOfInput());
    in.rewind();
    EXPECT_FALSE(in.endOfInput());
    EXPECT_EQ(in.readLine(), 0u);
    ASSERT_EQ(in.skipToNumber(), 1);
    in.readNumber(&x);
    EXPECT_EQ(x, 4.0);
}

}  // namespace
