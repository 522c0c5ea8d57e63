// Layout on the recording display with the fixed ink, numbers worked out by
// hand. At 96 dpi and 12 points a design value v at level 0 is
// (1600 v + 5000) / 10000 device units: the wide gap (24) 4, the narrow gap
// (8) 1, the italic correction (10) 2, the font of 100 percent 16 pixels:
// ascent 15, descent 4, internal leading 3, every byte 8 wide, height 19.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "equation/layout/walk.h"
#include "tests/equation/fixture.h"

namespace {

using eqtest::tapeOf;

class EquationLayout : public eqtest::EquationTest {
protected:
    struct Box {
        std::int32_t width = -1, height = -1, baseline = -1;
    };
    Box measured(const std::string& notation) {
        auto tape = tapeOf(tools::equationBytes(notation));
        Box b;
        EXPECT_EQ(engine->measure(*tape, doc.get(), b.width, b.height, b.baseline), 1) << notation;
        return b;
    }
    // A laid-out writer (screen pass, margins 0).
    std::unique_ptr<qEqWriter> laidOut(const qTape& tape) {
        auto w = writerFor(tape);
        EXPECT_TRUE(w->isValid());
        w->zoom = 1;
        w->prepareSizeTables();
        EXPECT_TRUE(w->groups->layout(*w, 0, 0));
        return w;
    }
};

TEST_F(EquationLayout, WidthsOfSpacingItalicsAndSpecialItems) {
    const struct {
        const char* notation;
        int width;
    } cases[] = {
        {"{a<c=x>+<c=z>b}", 32},             // 8, gap 4, 8, gap 4, 8
        {"!flags=2 {a<c=x>+<c=z>b}", 24},    // no automatic spacing
        {"{<c=x>-<c=z>a}", 16},              // a leading minus is no operator
        {"{a<c=x>=-<c=z>b}", 40},            // 8 4 8 4 8, none after the minus
        {"{f}", 10},                         // italic f keeps its correction (2)
        {"{B}", 10},                         //
        {"{a}", 8},                          // none after a lower-case letter in class z
        {"{2}", 8},                          //
        {"{<c=y st=2>a}", 10},               // class y: any italic letter
        {"{}", 6},                           // an empty group: a third of the height
        {"{a<c=5>q<c=z>b}", 16},             // a character of class 5 takes no room
        {"{a<c=~>\\x09<c=z>b}", 24},         // the tab at 8 goes to the next step, 16
        {"!flags=1 !size=0 {a<c=~>\\x09<c=z>b}", 20},  // a step of 0 does not advance (bytes of 10)
        {"{a<c=}>\\x01\\x02\\x03\\x04}", 8 + 1 + 2 + 4 + 8},
        {"{a{b}}", 17},                      // the narrow gap (1) before a group
        {"{a<c=x>+<c=z>{b}}", 32},           // the wide gap after an operator
    };
    for (const auto& c : cases) EXPECT_EQ(measured(c.notation).width, c.width) << c.notation;
    // Height and baseline: the box is the character height (ascent less the
    // leading) over the descent.
    const Box x = measured("{x}");
    EXPECT_EQ(x.height, 16);
    EXPECT_EQ(x.baseline, 12);
}

TEST_F(EquationLayout, FunctionNamesAreUpright) {
    const struct {
        const char* word;
        int limit;
        bool italic;
    } cases[] = {
        {"sin", 5, false}, {"sinx", 5, true}, {"cosine", 5, false}, {"acosh", 5, false},
        {"acosh", 6, false}, {"abcde", 5, false}, {"abcde", 6, true}, {"x", 5, true},
        {"lim", 5, false}, {"Tanh", 5, false},
    };
    for (const auto& c : cases) {
        auto tape = tapeOf(tools::equationBytes("!limit=" + std::to_string(c.limit) + " {" + c.word + "}"));
        auto w = laidOut(*tape);
        for (int i = 1; i <= static_cast<int>(std::strlen(c.word)); ++i)
            EXPECT_EQ((w->styles.valueAt(i) & eqstyle::italic) != 0, c.italic) << c.word << " " << c.limit;
    }
}

TEST_F(EquationLayout, ScaledRoundsHalfUpThenTowardZero) {
    auto tape = tapeOf(tools::equationBytes("{x}"));
    auto w = writerFor(*tape);
    w->zoom = 1;
    const struct {
        int level, value, expected;
    } cases[] = {
        {0, 100, 16}, {0, 45, 7}, {0, -45, -6}, {0, -3, 0}, {0, -10, -1}, {1, 100, 9},
        {2, 100, 7}, {3, 100, 7}, {9, -45, -2}, {0, 24, 4}, {1, 12, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(w->scaled(c.level, c.value), c.expected) << c.level << " " << c.value;
    EXPECT_EQ(w->scaledFull(50), 8);
    EXPECT_EQ(w->sizeInDevice(), 16);
    EXPECT_EQ(w->arrowGap(0), 4);
    EXPECT_EQ(w->arrowGap(1), 1);
    // Sizes from the data cannot wrap.
    w->size = 32767;
    w->zoom = 127;
    EXPECT_EQ(w->scaled(0, 2147483647), 2147483647);
    EXPECT_EQ(w->scaled(0, -2147483647 - 1), -2147483647 - 1);
}

TEST_F(EquationLayout, LevelThreeIsLevelTwo) {
    auto tape = tapeOf(tools::equationBytes("{x}"));
    auto w = laidOut(*tape);
    for (std::uint8_t glyph : {0xD5, 0xE5, 0xF2, 0x88, 0x98, 0xB7, 0xA2}) {
        qEqRect two{1, 2, 3, 4}, three{5, 6, 7, 8};
        w->glyphBox(glyph, 2, two);
        w->glyphBox(glyph, 3, three);
        EXPECT_EQ(two, three);
    }
    EXPECT_EQ(w->axisAt(3), w->axisAt(2));
    // The axis at level 0: the minus sign's ink rows -30 % and -25 % of
    // E 16 (-4 and -4) from the baseline: the middle -4.
    EXPECT_EQ(w->axisAt(0), -4);
    // The sum sign at level 0 (Symbol at 150 percent, E 24): left 1, top
    // -19, right 10, bottom 4 from the baseline.
    qEqRect sum;
    w->glyphBox(0xE5, 0, sum);
    EXPECT_EQ(sum, (qEqRect{1, -19, 10, 4}));
    qEqRect other{9, 9, 9, 9};
    w->glyphBox('a', 0, other);
    EXPECT_EQ(other, (qEqRect{9, 9, 9, 9}));
}

TEST_F(EquationLayout, AnchorsAndMoves) {
    qEqGroup g;
    const struct {
        int anchor;
        std::int32_t dx, dy;
    } cases[] = {
        {0, 90, 180}, {1, 69, 180}, {2, 90, 139}, {3, 69, 139}, {4, 80, 180},
        {5, 90, 160}, {6, 80, 139}, {7, 69, 160}, {8, 80, 160}, {9, 100, 200},
    };
    for (const auto& c : cases) {
        g.bounds = qEqRect{10, 20, 31, 61};  // centres (10 + 31) / 2 = 20 and (20 + 61) / 2 = 40
        g.baseline = 50;
        std::int32_t x = 100, y = 200;
        g.alignAt(x, y, c.anchor);
        EXPECT_EQ(x, c.dx) << c.anchor;
        EXPECT_EQ(y, c.dy) << c.anchor;
        EXPECT_EQ(g.bounds, (qEqRect{10 + c.dx, 20 + c.dy, 31 + c.dx, 61 + c.dy})) << c.anchor;
        EXPECT_EQ(g.baseline, 50 + c.dy) << c.anchor;
    }
}

TEST_F(EquationLayout, GroupNudgesMoveTheGroupAndGrowItsParent) {
    // b's group: 2 right (8 quarter units at zoom 1) and 1 up.
    auto tape = tapeOf(tools::equationBytes("{a<nx=8 ny=4>{<nx=0 ny=0>b}}"));
    auto w = laidOut(*tape);
    const qEqGroup* root = w->groups->root;
    const qEqGroup* inner = root->firstChild;
    EXPECT_EQ(inner->bounds, (qEqRect{11, -1, 19, 15}));
    EXPECT_EQ(inner->baseline, 11);
    EXPECT_EQ(root->bounds, (qEqRect{0, -1, 19, 16}));
    EXPECT_EQ(root->baseline, 12);
}

TEST_F(EquationLayout, RunsShareAttributes) {
    qEqCharInfo a, b;
    a.cls = b.cls = eqclass::function;
    a.character = 'a';
    b.character = 'b';
    EXPECT_TRUE(compareCharInfo(a, b));
    b.style = eqstyle::italic;
    EXPECT_FALSE(compareCharInfo(a, b));
    a.style = eqstyle::automatic;
    b.style = eqstyle::automatic | eqstyle::italic;
    EXPECT_TRUE(compareCharInfo(a, b));  // the automatic bit lets italic differ
    b.nudgeX = 1;
    EXPECT_FALSE(compareCharInfo(a, b));
    b.nudgeX = 0;
    b.size = 58;
    EXPECT_FALSE(compareCharInfo(a, b));
    b.size = a.size;
    a.cls = b.cls = eqclass::textB;
    a.character = 'a';
    b.character = 'J';
    EXPECT_TRUE(compareCharInfo(a, b));
    b.character = 'B';
    EXPECT_FALSE(compareCharInfo(a, b));
}

TEST_F(EquationLayout, EmbellishmentsRaiseTheBox) {
    // a's ink top: -50 % of 16 is 8 above the baseline, 15 - 8 = 7 below the
    // cell top, less the leading 3: inkTop 4. Code 1 (circumflex, ink rows
    // -12 and -9 at E 16: height 3) and the gap 2 need 5: one more than 4.
    EXPECT_EQ(measured("{<e=1>a}").height, 17);
    // Three codes: the circumflex 3 + 2, the dot (rows -5 and -4) 1 + 2,
    // the tilde (rows -11 and -9) 2 + 2: 12, 8 more than 4.
    EXPECT_EQ(measured("{<e=1.3.2>a}").height, 16 + 8);
    // A blank has no ink: the whole stack (5) above its top.
    EXPECT_EQ(measured("{<c=y e=1>\\x20}").height, 16 + 5);
}

TEST_F(EquationLayout, WalksReadABoundedNumberOfCharacters) {
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "{a<c=x>=<c=z>";
    deep += "b" + std::string(200, '}');
    const std::string flat = "{" + std::string(600, 'a') + "}";  // 30000 dots wide on the printer
    for (const std::string& notation : {deep, flat}) {
        auto tape = tapeOf(tools::equationBytes(notation));
        qEqExtents e;
        engine->computeExtent(*tape, doc.get(), e);
        EXPECT_GT(e.screenWidth, 0) << notation.size();
        EXPECT_LE(engine->lastCharsRead(), static_cast<std::uint64_t>(qEqWriter::kReadBudget) * engine->lastLength());
        engine->drawScaled(*tape, doc.get(), &screen, 0, 0);
        EXPECT_LE(engine->lastCharsRead(), static_cast<std::uint64_t>(qEqWriter::kReadBudget) * engine->lastLength());
    }
}

int itemLength(const std::string& item) {
    const auto bytes = tools::equationBytes("{" + item + "}");
    std::uint32_t len = 0;
    std::memcpy(&len, bytes.data(), 4);
    return static_cast<int>(len) - 2;
}

// measureTo against a fresh measure of the group cut at the position: the
// group's right edge then is where the walk stood. It reads the group's own
// characters only.
TEST_F(EquationLayout, MeasureToMatchesAFreshMeasure) {
    std::mt19937 rng(11);
    const std::string kSpace = "<c=} st=0>\\x03";
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> items;
        const int n = 2 + static_cast<int>(rng() % 6);
        for (int i = 0; i < n; ++i) {
            switch (rng() % 4) {
            case 0: items.push_back("<c=y st=0>ab"); break;
            case 1: items.push_back("<c=x st=0>+"); break;
            case 2: items.push_back(kSpace); break;
            default: items.push_back("{<c=y st=0>c{<c=x>=}d}"); break;
            }
        }
        std::string whole = "{";
        for (const auto& it : items) whole += it;
        whole += "}";
        auto tape = tapeOf(tools::equationBytes(whole));
        auto w = laidOut(*tape);
        qEqGroup* root = w->groups->root;
        int pos = 1;
        bool anyBefore = false;  // a prefix of spaces alone measures as an empty group
        int own = 0;             // the root's own characters before the position
        std::string cut = "{";
        for (int k = 0; k <= n; ++k) {
            if (anyBefore) {
                auto cutTape = tapeOf(tools::equationBytes(cut + "}"));
                auto fresh = laidOut(*cutTape);
                const qEqGroup* r = fresh->groups->root;
                const std::uint64_t reads = w->charsRead();
                const std::int32_t x = root->measureTo(*w, pos, 1);
                EXPECT_LE(w->charsRead() - reads, static_cast<std::uint64_t>(3 * own + 8)) << cut;
                EXPECT_EQ(x, r->bounds.right - r->originX + 4) << cut;  // mode 1 adds the wide gap
            }
            if (k == n) break;
            const std::string& item = items[static_cast<std::size_t>(k)];
            cut += item;
            pos += itemLength(item);
            own += item[0] == '{' ? 1 : (item == "<c=y st=0>ab" ? 2 : 1);
            if (item != kSpace) anyBefore = true;
        }
    }
}

}  // namespace
