// Moves of a text position over encoded paragraph text: the designed edge
// cases, and a property over random encodings (well formed and damaged):
// walking forward and walking back both end, stay inside the paragraph,
// move every time and take the same number of steps.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/encoding/numbers.h"
#include "document/para/textmoves.h"

using namespace doctext;

namespace {

struct Text {
    std::vector<std::uint8_t> b;
    Para para(bool spec = true) const { return {b.data(), static_cast<std::int32_t>(b.size()), spec}; }
};

Text make(std::initializer_list<int> list) {
    Text t;
    for (int v : list) t.b.push_back(static_cast<std::uint8_t>(v));
    return t;
}

int fwd(const Text& t, int pos) {
    stepForward(t.para(), pos);
    return pos;
}
int back(const Text& t, int pos) {
    stepBack(t.para(), pos);
    return pos;
}

}  // namespace

TEST(TextMoves, EndsOfTheParagraph) {
    Text t = make({'a', 'b'});
    EXPECT_EQ(fwd(t, 2), 3);
    EXPECT_EQ(fwd(t, 7), 3);
    int pos = 0;
    wordBack(t.para(), pos);
    EXPECT_EQ(pos, -1);
    pos = 2;
    wordForward(t.para(), pos);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(back(t, 0), -1);
}

TEST(TextMoves, StepBackLandsOnObjectsAndUnderscoreMarkers) {
    // a, object 0, b
    Text obj = make({'a', 21, 32, 32, 0, 'b'});
    EXPECT_EQ(back(obj, 5), 1);  // from just after the object code onto it
    EXPECT_EQ(fwd(obj, 1), 5);   // and forward over it as one unit
    // x, marker "_z", y: from the marker's end byte onto the '_'
    Text mk = make({'x', 15, '_', 'z', 0, 'y'});
    EXPECT_EQ(back(mk, 4), 2);
    // with '-' the position goes before the marker
    Text dash = make({'x', 15, '-', 'z', 0, 'y'});
    EXPECT_EQ(back(dash, 4), 1);
}

TEST(TextMoves, MarkersOfOneDashOrUnderscoreAreOneUnit) {
    Text t = make({'x', 16, '-', 0, 'y'});
    EXPECT_EQ(fwd(t, 1), 3);  // stops on the marker's 0
    EXPECT_EQ(fwd(t, 3), 5);
    Text text = make({'x', 16, 'a', 'b', 0, 'y'});
    EXPECT_EQ(fwd(text, 1), 3);  // other texts step character by character
    EXPECT_EQ(fwd(text, 3), 4);
}

TEST(TextMoves, AttributeCodesAreSteppedOverWhole) {
    // Bold on: the style byte 0x1A is the page-number code's byte.
    Text t = make({'a', 3, 0x1A, 0, 'b', 'c'});
    EXPECT_EQ(fwd(t, 1), 5);
    EXPECT_EQ(back(t, 5), 1);
    int pos = 4;
    backOverAttributeCodes(t.para(), pos);
    EXPECT_EQ(pos, 1);
    pos = 1;
    qCharAttr attr;
    EXPECT_EQ(readAttributeCodes(t.para(), pos, attr), 'b');
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(attr.style, 0x1A);
    EXPECT_EQ(attr.font, qCharAttr::kInherit);
}

TEST(TextMoves, ReadAttributeCodesDecodesEveryField) {
    Text t = make({1, 35, 0, 2, 42, 0, 3, 0x2A, 0, 4, encodeOffset(-3), 0, 5, 255, 0});
    int pos = 0;
    qCharAttr a;
    EXPECT_EQ(readAttributeCodes(t.para(), pos, a), 0);
    EXPECT_EQ(pos, 15);
    EXPECT_EQ(a.font, 3);
    EXPECT_EQ(a.size, 10);
    EXPECT_EQ(a.style, 0x2A);
    EXPECT_EQ(a.offset, -3);
    EXPECT_EQ(a.color, 223);
    pos = 0;
    Text plain = make({'q'});
    EXPECT_EQ(readAttributeCodes(plain.para(), pos, a), 'q');
    EXPECT_EQ(pos, 0);
}

TEST(TextMoves, SkipCodeOfACodeThatDoesNotFitIsANoOpByte) {
    // The code runs past the paragraph: it is one no-op byte, not a jump to
    // the end (the bytes after it stay reachable).
    Text t = make({'a', 9, 'b', 'c'});
    int pos = 1;
    skipCode(t.para(), pos);
    EXPECT_EQ(pos, 2);
    Text whole = make({9, 33, 33, 33, 33, 0, 'x'});
    pos = 0;
    skipCode(whole.para(), pos);
    EXPECT_EQ(pos, 6);
    pos = 6;
    skipCode(whole.para(), pos);  // a character: no move
    EXPECT_EQ(pos, 6);
    pos = 7;
    skipCode(whole.para(), pos);
    EXPECT_EQ(pos, 8);
}

TEST(TextMoves, Words) {
    // "ab cd" with a tab and an attribute code inside the second word
    Text t = make({'a', 'b', ' ', 'c', 1, 33, 0, 'd', 9, 32, 32, 32, 32, 0, 'e'});
    int pos = 0;
    wordForward(t.para(), pos);
    EXPECT_EQ(pos, 3);
    wordForward(t.para(), pos);
    EXPECT_EQ(pos, 14);  // the tab ends the word; the gap after it is passed
    pos = 8;
    wordBack(t.para(), pos);
    EXPECT_EQ(pos, 3);
    pos = 3;
    wordBack(t.para(), pos);
    EXPECT_EQ(pos, 0);
    pos = 15;
    wordBack(t.para(), pos);
    EXPECT_EQ(pos, 14);  // just after the tab's end byte
    pos = 0;
    skipBlanksAndWord(t.para(), pos);
    EXPECT_EQ(pos, 2);
    // Paragraphs without specification (separators) are left alone.
    pos = 2;
    wordBack(t.para(false), pos);
    EXPECT_EQ(pos, 2);
}

TEST(TextMoves, ToFieldStartAndPastCodeEnd) {
    Text t = make({'a', 1, 33, 0, 23, 33, 32, 0, 'b'});
    int pos = 6;  // inside the figure-number code
    toFieldStart(t.para(), pos);
    EXPECT_EQ(pos, 1);  // its first byte, then back over the attribute code
    pos = 7;            // on its end byte
    toFieldStart(t.para(), pos);
    EXPECT_EQ(pos, 1);
    pos = 8;  // after it: not inside
    toFieldStart(t.para(), pos);
    EXPECT_EQ(pos, 8);
    pos = 5;
    pastCodeEnd(t.para(), pos);
    EXPECT_EQ(pos, 8);
    pos = 5;
    pastCodeEnd(t.para(false), pos);
    EXPECT_EQ(pos, 5);
}

namespace {

// A random paragraph: characters, blanks, every code, markers with the
// texts that matter, no-ops, codes cut short, and raw bytes.
Text randomText(std::mt19937& rng, bool garbage) {
    Text t;
    auto& b = t.b;
    const int pieces = static_cast<int>(rng() % 14);
    auto num = [&] {
        NumberBytes n = encodeNumber(static_cast<int>(rng() % 60000) - 100);
        b.push_back(n.low);
        b.push_back(n.high);
    };
    for (int i = 0; i < pieces; ++i) {
        switch (rng() % (garbage ? 16 : 14)) {
            case 0: b.push_back(static_cast<std::uint8_t>('a' + rng() % 26)); break;
            case 1: b.push_back(' '); break;
            case 2: b.push_back(static_cast<std::uint8_t>(11 + rng() % 3)); break;
            case 3:
                b.push_back(static_cast<std::uint8_t>(1 + rng() % 5));
                b.push_back(static_cast<std::uint8_t>(1 + rng() % 255));
                b.push_back(0);
                break;
            case 4:
                b.push_back(9);
                num();
                num();
                b.push_back(0);
                break;
            case 5: {
                static const char* texts[] = {"", "-", "_", "ab", "-x", "_y", "?"};
                b.push_back(static_cast<std::uint8_t>(15 + rng() % 4));
                for (const char* c = texts[rng() % 7]; *c; ++c) b.push_back(static_cast<std::uint8_t>(*c));
                b.push_back(0);
                break;
            }
            case 6: b.push_back(21); num(); b.push_back(0); break;
            case 7: b.push_back(22); num(); num(); b.push_back(0); break;
            case 8: b.push_back(static_cast<std::uint8_t>(23 + rng() % 3)); num(); b.push_back(0); break;
            case 9: b.push_back(26); b.push_back(0); break;
            case 10: b.push_back(27); b.push_back(static_cast<std::uint8_t>(33 + rng() % 6)); b.push_back(0); break;
            case 11: b.push_back(0); break;
            case 12: b.push_back(static_cast<std::uint8_t>(std::vector<int>{6, 7, 8, 10, 14, 19, 20, 28, 31}[rng() % 9])); break;
            case 13: b.push_back(static_cast<std::uint8_t>(1 + rng() % 27)); break;  // a code cut short (or not)
            default: b.push_back(static_cast<std::uint8_t>(rng() % 256)); break;
        }
    }
    return t;
}

std::string dump(const Text& t) {
    std::string s;
    for (auto v : t.b) s += std::to_string(v) + " ";
    return s;
}

}  // namespace

TEST(TextMovesProperty, ForwardAndBackWalksEndAndTakeEqualSteps) {
    std::mt19937 rng(20260513);
    for (int round = 0; round < 20000; ++round) {
        const bool garbage = round % 2 == 1;
        Text t = randomText(rng, garbage);
        const int len = static_cast<int>(t.b.size());
        int pos = 0, steps = 0, last = -1;
        std::vector<int> forward;
        while (pos <= len) {
            forward.push_back(pos);
            last = pos;
            stepForward(t.para(), pos);
            ASSERT_GT(pos, last);
            ASSERT_LE(pos, len + 1);
            ++steps;
        }
        ASSERT_EQ(pos, len + 1);
        int backSteps = 0;
        pos = len;
        while (pos >= 0) {
            last = pos;
            stepBack(t.para(), pos);
            ASSERT_LT(pos, last);
            ASSERT_GE(pos, -1);
            ++backSteps;
        }
        ASSERT_EQ(backSteps, steps) << "round " << round << " length " << len;
        // Words end too.
        for (int w = 0, guard = 0; w <= len; ++guard) {
            int before = w;
            wordForward(t.para(), w);
            ASSERT_GT(w, before) << dump(t);
            ASSERT_LT(guard, len + 2);
        }
        for (int w = len, guard = 0; w >= 0; ++guard) {
            int before = w;
            wordBack(t.para(), w);
            ASSERT_LT(w, before) << dump(t);
            ASSERT_LT(guard, len + 2);
        }
    }
}
