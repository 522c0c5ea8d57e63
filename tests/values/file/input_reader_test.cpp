#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/controlbytes.h"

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
        {"abc-5", {5}},           // the word is skipped whole with the character ending it
        {"abc\n-5", {-5}},        // a line end ends the word: the sign stays
        {"x = -5", {-5}},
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
// end-of-input flag after it: a number, a word and the rest of a line set or
// clear it, a character only sets it, the moves leave it.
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
        {"a failed read, then good ones", "x 7\nab\n\nlast",
         {{Op::ReadNumber, "", 0, true},
          {Op::Char, "x", 0, true},  // a character leaves the flag set
          {Op::Blanks, "", 0, true},
          {Op::ReadNumber, "", 7, false},
          {Op::Word, "", 0, true},  // at the line end
          {Op::NextLine, "", 0, true},
          {Op::Word, "ab", 0, false},
          {Op::Rest, "", 0, true},  // nothing left of "ab"
          {Op::Rest, "", 0, false},  // the empty line
          {Op::Char, "l", 0, false},
          {Op::Rest, "ast", 0, false},
          {Op::Char, "0", 0, true}}},  // past the last line
        // The lines keep a file's TABs and control bytes; a program reads a
        // TAB as a blank and the others as '~', so VT and FF split no word.
        {"tabs and control bytes", "a\tb\x0b" "c\x01" "d\te\t\n\tx\ty\x1a" "z\t\x7f",
         {{Op::Word, "a", 0, false},
          {Op::Blanks, "", 0, false},
          {Op::Word, "b~c~d", 0, false},
          {Op::Char, " ", 0, false},
          {Op::Char, "e", 0, false},
          {Op::Rest, " ", 0, false},
          {Op::Char, " ", 0, false},
          {Op::Rest, "x y~z ~", 0, false}}},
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

// The position of the reader as (line, column).
std::pair<std::uint32_t, std::uint32_t> at(const qTextInput& in) { return {in.readLine(), in.readColumn()}; }
using Position = std::pair<std::uint32_t, std::uint32_t>;

// A NUL is a byte of a line like any other control byte: it reads as '~'
// inside a word and in the rest of a line, and splits no word.
TEST(InputReader, ANulReadsAsATilde) {
    qTextInput in(std::string_view("a\0b c\t\0\n\0\n", 10));
    qString text;
    in.readWord(&text);
    EXPECT_EQ(text, "a~b");
    in.skipInputBlanks(0);
    in.readWord(&text);
    EXPECT_EQ(text, "c");
    in.readRestOfLine(&text);
    EXPECT_EQ(text, " ~");
    char c = 'x';
    in.readChar(&c);
    EXPECT_EQ(c, '~');
    EXPECT_FALSE(in.endOfInput());
}

// A line holding control bytes reads as the same line with each byte
// replaced by the character a program reads for it: every word, number,
// character and rest of a line, the positions and the end-of-input flag.
// Random lines and random reads, with a fixed seed.
TEST(InputReader, ControlBytesReadAsTheCharactersTheyStandFor) {
    std::mt19937 random(96);
    const char alphabet[] = {'a', 'Z', 'e', '7', '0', '.', '-', '+', ' ', ' ', '\t', '\0', '\x01', '\x0b',
                             '\x0c', '\r', '\x1f', '\x7f', '\xe9'};
    for (int round = 0; round < 300; ++round) {
        std::string raw;
        for (int line = 0, lines = 1 + static_cast<int>(random() % 4); line < lines; ++line) {
            if (line > 0) raw += '\n';
            for (int n = static_cast<int>(random() % 24); n > 0; --n) raw += alphabet[random() % sizeof alphabet];
            if (!raw.empty() && raw.back() == '\r') raw.back() = 'a';  // a CR last would join the line end
        }
        std::string shown;
        for (const char ch : raw) shown += ch == '\n' ? '\n' : readAsChar(ch);
        SCOPED_TRACE(testing::PrintToString(raw));
        qTextInput a(raw), b(shown);
        for (int step = 0; step < 30; ++step) {
            const unsigned op = random() % 8;
            SCOPED_TRACE(testing::Message() << "step " << step << ", op " << op);
            qString wa = "?", wb = "?";
            double xa = -1, xb = -1;
            char ca = '?', cb = '?';
            switch (op) {
            case 0: a.readWord(&wa); b.readWord(&wb); break;
            case 1: a.readRestOfLine(&wa); b.readRestOfLine(&wb); break;
            case 2: a.readChar(&ca); b.readChar(&cb); break;
            case 3: a.skipInputBlanks(0); b.skipInputBlanks(0); break;
            case 4: a.skipInputBlanks(1); b.skipInputBlanks(1); break;
            case 5: EXPECT_EQ(a.skipToNumber(), b.skipToNumber()); break;
            case 6: EXPECT_EQ(a.skipToDigit(), b.skipToDigit()); break;
            case 7: a.readNumber(&xa); b.readNumber(&xb); break;
            }
            ASSERT_EQ(wa, wb);
            ASSERT_EQ(ca, cb);
            ASSERT_EQ(std::isnan(xa) ? 0.0 : xa, std::isnan(xb) ? 0.0 : xb);
            ASSERT_EQ(at(a), at(b));
            ASSERT_EQ(a.endOfInput(), b.endOfInput());
            ASSERT_EQ(a.atLastLineEnd(), b.atLastLineEnd());
        }
    }
}

TEST(InputReader, NumberStartsAndTokensStopWhereTheRulesSay) {
    struct Skip { const char* text; int found; Position stop; };
    const Skip skips[] = {
        {"abc 12", 1, {0, 4}},
        {"x-5", 1, {0, 2}},
        {".5", 1, {0, 0}},
        {"-.5", 1, {0, 0}},  // the sign stays with the number
        {"no digits\nat all", 0, {2, 0}},
        {"word\n\n+3", 1, {2, 0}},
    };
    for (const Skip& c : skips) {
        SCOPED_TRACE(c.text);
        qTextInput in(c.text);
        EXPECT_EQ(in.skipToNumber(), c.found);
        EXPECT_EQ(at(in), c.stop);
        EXPECT_EQ(in.endOfInput(), c.found == 0);
    }
    struct Read { const char* text; double value; std::uint32_t stop; bool ended; };
    const Read reads[] = {
        {"1.5e-3x", 0.0015, 6, false},
        {"1.2.3", 1.2, 3, false},
        {"-", 0.0, 1, false},  // a lone sign is a token worth 0
        {"-.5", -0.5, 3, false},
        {"e5", 0.0, 2, false},  // an exponent without a mantissa converts to 0
        {"x", 0.0, 0, true},
        {"", 0.0, 0, true},
    };
    for (const Read& c : reads) {
        SCOPED_TRACE(c.text);
        qTextInput in(c.text);
        double x = -1.0;
        in.readNumber(&x);
        EXPECT_EQ(x, c.value);
        EXPECT_EQ(in.readColumn(), c.stop);
        EXPECT_EQ(in.endOfInput(), c.ended);
    }
}

TEST(InputReader, SeekClampsThePositionAndAtEndTellsTheEndOfTheText) {
    // Lines: "first", "", "0123456789", "last".
    struct Case { std::int32_t line, column; Position to; bool atEnd; };
    const Case cases[] = {
        {2, 100, {3, 0}, false},  // beyond the line: the next line's start
        {2, 10, {2, 10}, false},  // at the line's end
        {2, 3, {2, 3}, false},
        {-5, -7, {0, 0}, false},
        {1, 1, {2, 0}, false},
        {3, 4, {3, 4}, true},    // the last line's end
        {3, 99, {4, 0}, true},
        {4, 0, {4, 0}, true},
        {2147483647, 5, {4, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << ", " << c.column);
        qTextInput in("first\n\n0123456789\nlast");
        qInputText& text = in;
        text.seekInput(c.line, c.column);
        EXPECT_EQ(at(in), c.to);
        EXPECT_EQ(text.atLastLineEnd(), c.atEnd);
        EXPECT_FALSE(in.endOfInput());
    }
    // The seek keeps the flag; a rewind clears it.
    qTextInput in("1");
    qInputText& text = in;
    EXPECT_EQ(in.skipToNumber(), 1);
    EXPECT_FALSE(text.atLastLineEnd());
    double x = 0;
    in.readNumber(&x);
    EXPECT_TRUE(text.atLastLineEnd());
    EXPECT_EQ(in.skipToNumber(), 0);
    text.seekInput(0, 0);
    EXPECT_TRUE(in.endOfInput());
    EXPECT_EQ(&text.inputReader(), static_cast<qInputReader*>(&in));
    text.rewindInput();
    EXPECT_FALSE(in.endOfInput());
    // An empty text has no line: it is at its end wherever the seek goes.
    qTextInput none("");
    EXPECT_TRUE(none.atLastLineEnd());
    none.seekInput(-1, 3);
    EXPECT_EQ(at(none), (Position{0, 0}));
    EXPECT_TRUE(none.atLastLineEnd());
    // A text of one empty line is at its end at that line's start already.
    qTextInput one("\n");
    EXPECT_TRUE(one.atLastLineEnd());
    one.seekInput(-1, 3);
    EXPECT_EQ(at(one), (Position{1, 0}));
    EXPECT_TRUE(one.atLastLineEnd());
}

// The input ends at the end of its last line, or past it: an empty last
// line ends it at its start, as the line end before it does.
TEST(InputReader, TheInputEndsWhereItsLastLineEnds) {
    struct Case {
        const char* text;
        Position position;
        bool atEnd;
    };
    const Case cases[] = {
        {"a\n\n", {0, 1}, false},
        {"a\n\n", {1, 0}, true},  // the empty last line's start
        {"a\n\n", {2, 0}, true},
        {"a\n\n\n", {1, 0}, false},  // an empty line with one after it
        {"a\n\n\n", {2, 0}, true},
        {"a\nb", {1, 0}, false},
        {"a\nb", {1, 1}, true},
        {"a\nb\n", {1, 1}, true},  // a final line end makes no line
        {"a\r\n\r\n", {1, 0}, true},
        {"\n", {0, 0}, true},
        {"\n", {1, 0}, true},
        {"", {0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(c.text)) << " at " << c.position.first
                                        << ", " << c.position.second);
        qTextInput in(c.text);
        qInputText& text = in;
        text.seekInput(static_cast<std::int32_t>(c.position.first), static_cast<std::int32_t>(c.position.second));
        ASSERT_EQ(at(in), c.position);
        EXPECT_EQ(text.atLastLineEnd(), c.atEnd);
    }
}

TEST(InputReader, TokensOfTheLongestLineReadWhole) {
    // A line of the input text holds up to 32667 characters, and so may one
    // word, number or rest of a line.
    constexpr std::size_t longest = 32667;
    const std::string word(longest, 'w');
    std::string number = "2.5";
    number.append(longest - number.size(), '0');
    const std::string text = word + "\n" + number + "\n  " + std::string(longest - 2, 'r');
    qTextInput in(text);
    qString got;
    in.readWord(&got);
    EXPECT_EQ(got.size(), longest);
    EXPECT_EQ(got, word);
    EXPECT_FALSE(in.endOfInput());
    ASSERT_EQ(in.skipToNumber(), 1);
    double x = 0;
    in.readNumber(&x);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(at(in), (Position{1, longest}));
    in.nextInputLine();
    in.readRestOfLine(&got);
    EXPECT_EQ(got.size(), longest);
    EXPECT_EQ(got.substr(0, 3), "  r");
    EXPECT_FALSE(in.endOfInput());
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
