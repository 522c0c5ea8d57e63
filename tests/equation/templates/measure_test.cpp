// The templates on the recording display with the fixed ink, numbers worked
// out by hand (fixture.h and layout/measure_test.cpp give the metrics).
//
// At 96 dpi and 12 points a design value v is (1600 v + 5000) / 10000 device
// units at level 0 and (928 v + 5000) / 10000 at level 1 (58 percent),
// truncated: gaps 10 -> 2 (level 1: 1), 20 -> 3 (2), 50 -> 8, 60 -> 10 (6),
// 66 -> 11, 12 -> 2 (1), 6 -> 1, 4 -> 1, 24 -> 4, -45 -> -6, 25 -> 4.
// A one-letter group is {0, -12, 8, 4} at level 0 (E 16) and {0, -7, 4, 2}
// at level 1 (E 9: leading 1, descent 2, ascent 8, 4 wide). The axis at
// level 0 is -4. The symbol face at 100 percent is E 16 (height 19, 8 wide),
// at 150 percent E 24 (ascent 22, 12 wide). The big operators' fixed ink
// {1, -19, 10, 4} centred on the axis is {1, -15, 10, 8}: 9 wide.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/runtime/heap.h"
#include "equation/templates/table.h"
#include "tests/equation/fixture.h"

namespace {

using eqtest::tapeOf;

// A box relative to its instance: x from the instance's left edge, y from
// its baseline.
struct Rel {
    std::int32_t left, top, right, bottom;
    friend bool operator==(const Rel&, const Rel&) = default;
};

std::ostream& operator<<(std::ostream& o, const Rel& r) {
    return o << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

class Templates : public eqtest::EquationTest {
protected:
    std::unique_ptr<qTape> tape;

    std::unique_ptr<qEqWriter> laidOut(const std::string& notation) {
        tape = tapeOf(tools::equationBytes(notation));
        auto w = writerFor(*tape);
        EXPECT_TRUE(w->isValid()) << notation;
        w->zoom = 1;
        w->prepareSizeTables();
        EXPECT_TRUE(w->groups->layout(*w, 0, 0)) << notation;
        return w;
    }
    // The group at a path of child indices from the root.
    static qEqGroup* at(qEqWriter& w, std::initializer_list<int> path) {
        qEqGroup* g = w.groups->root;
        for (int i : path) {
            g = g->firstChild;
            for (int k = 0; k < i && g; ++k) g = g->next;
            if (!g) return nullptr;
        }
        return g;
    }
    static Rel rel(const qEqGroup* g, const qEqGroup* instance) {
        return Rel{g->bounds.left - instance->bounds.left, g->bounds.top - instance->baseline,
                   g->bounds.right - instance->bounds.left, g->bounds.bottom - instance->baseline};
    }
    std::string drawLog(qEqWriter& w) {
        screen.clearLog();
        w.groups->root->draw(w);
        return screen.logText();
    }
};

// Each case: the equation, the path of the instance, the instance's box and
// its operands' boxes in slot order.
struct Placement {
    const char* notation;
    std::initializer_list<int> instance;
    Rel box;
    std::initializer_list<Rel> operands;
};

#define CHECK_PLACEMENTS(cases)                                                          \
    for (const Placement& c : cases) {                                                   \
        auto w = laidOut(c.notation);                                                    \
        const qEqGroup* inst = at(*w, c.instance);                                       \
        ASSERT_NE(inst, nullptr) << c.notation;                                          \
        EXPECT_EQ(rel(inst, inst), c.box) << c.notation;                                 \
        const qEqGroup* op = inst->firstChild;                                           \
        int slot = 0;                                                                    \
        for (const Rel& r : c.operands) {                                                \
            ASSERT_NE(op, nullptr) << c.notation << " slot " << slot;                    \
            EXPECT_EQ(rel(op, inst), r) << c.notation << " slot " << slot;               \
            op = op->next;                                                               \
            ++slot;                                                                      \
        }                                                                                \
    }

TEST_F(Templates, RowsFencesAndBraKets) {
    const Placement cases[] = {
        // Two rows: gap 3; the rows stacked from 0 (baselines 12 and 31) and
        // lifted by the floor of their mean, 21.
        {"{\\T1:0 {a}{c}}", {}, {0, -21, 8, 14}, {{0, -21, 8, -5}, {0, -2, 8, 14}}},
        // One row keeps its own baseline whatever the variant.
        {"{\\T1:3 {ccc}}", {}, {0, -12, 24, 4}, {{0, -12, 24, 4}}},
        // Centred and right-aligned rows of widths 8 and 24.
        {"{\\T1:2 {a}{ccc}}", {}, {0, -21, 24, 14}, {{8, -21, 16, -5}, {0, -2, 24, 14}}},
        {"{\\T1:3 {a}{ccc}}", {}, {0, -21, 24, 14}, {{16, -21, 24, -5}, {0, -2, 24, 14}}},
        // Three rows: the middle row's baseline is the template's.
        {"{\\T1:0 {a}{c}{c}}", {}, {0, -31, 8, 23}, {{0, -31, 8, -15}, {0, -12, 8, 4}, {0, 7, 8, 23}}},
        // Parentheses (0x11): pad 3, half above and below, symmetric about
        // the axis; 18 high is not above the symbol height 19, so the text
        // face at 100 percent gives "(" and ")" 8 wide.
        {"{\\T2:17 {a}}", {}, {0, -13, 24, 5}, {{8, -12, 16, 4}}},
        // 0x16: a parenthesis and a single bar (delimiter width 8 / 3).
        {"{\\T2:22 {a}}", {}, {0, -13, 18, 5}, {{8, -12, 16, 4}}},
        // Around a fraction (-22 to 16): parentheses make it symmetric
        // (down 21 below the axis, so the top goes to -25) and tall (42 >
        // 25): the pieces are 8 wide.
        {"{\\T2:17 {{\\T4:1 {a}{c}}}}", {}, {0, -25, 28, 17}, {{8, -22, 20, 16}}},
        // 0x02: a right bracket only, no symmetry.
        {"{\\T2:2 {{\\T4:1 {a}{c}}}}", {}, {0, -23, 20, 17}, {{0, -22, 12, 16}}},
        // A kind outside 0..6 takes no room.
        {"{\\T2:7 {a}}", {}, {0, -13, 8, 5}, {{0, -12, 8, 4}}},
        // Bra-ket: pad 3 below, symmetric (-15 .. 7, 22 high); the text face
        // at 117 percent (E 19, height 22, "(" 9 wide); bar gap 8.
        {"{\\T3:0 {a}{c}}", {}, {0, -15, 42, 7}, {{9, -12, 17, 4}, {25, -12, 33, 4}}},
        // Angle brackets: (22 + 8) / 8 = 3 wide.
        {"{\\T3:1 {a}{c}}", {}, {0, -15, 30, 7}, {{3, -12, 11, 4}, {19, -12, 27, 4}}},
    };
    CHECK_PLACEMENTS(cases);
}

TEST_F(Templates, RowsAlignOnTheFirstEquals) {
    auto w = laidOut("{\\T1:4 {a<c=x>=<c=z>c}{aa<c=x>=<c=z>c}{cc}}");
    qEqGroup* inst = at(*w, {});
    qEqGroup* r0 = at(*w, {0});
    qEqGroup* r1 = at(*w, {1});
    qEqGroup* r2 = at(*w, {2});
    const std::int32_t x0 = r0->findAlignX(*w, '=', 1), x1 = r1->findAlignX(*w, '=', 1);
    ASSERT_GE(x0, 0);
    EXPECT_EQ(x1 - x0, 8);  // "aa" is one letter wider
    EXPECT_EQ(r2->findAlignX(*w, '=', 1), -1);
    // The "=" signs share one x; the row without one starts there.
    EXPECT_EQ(rel(r0, inst).left, 8);
    EXPECT_EQ(rel(r1, inst).left, 0);
    EXPECT_EQ(rel(r2, inst).left, x1);
}

TEST_F(Templates, NestedAlignmentStaysWithinTheReadBudget) {
    std::string eq = "{a}";
    for (int depth = 0; depth < 12; ++depth)
        eq = "{\\T1:4 {a<c=x>=<c=z>{" + eq + "}}{b<c=x>=<c=z>c}}";
    auto t = tapeOf(tools::equationBytes("{" + eq + "}"));
    qEqExtents e;
    engine->computeExtent(*t, doc.get(), e);
    EXPECT_GT(e.screenWidth, 0);
    EXPECT_LE(engine->lastCharsRead(), static_cast<std::uint64_t>(qEqWriter::kReadBudget) * engine->lastLength());
    engine->drawScaled(*t, doc.get(), &screen, 0, 0);
    EXPECT_LE(engine->lastCharsRead(), static_cast<std::uint64_t>(qEqWriter::kReadBudget) * engine->lastLength());
}

TEST_F(Templates, FractionsAndRoots) {
    const Placement cases[] = {
        // Stacked: gap 2, numerator bottom at -6, denominator top at 0;
        // overhang 2 on each side of the wider (8 + 4 = 12).
        {"{\\T4:1 {a}{c}}", {}, {0, -22, 12, 16}, {{2, -22, 10, -6}, {2, 0, 10, 16}}},
        // A wide denominator: the numerator centred over it.
        {"{\\T4:1 {a}{ccc}}", {}, {0, -22, 28, 16}, {{10, -22, 18, -6}, {2, 0, 26, 16}}},
        // Small fraction: operands and every spacing at level 1 (gap 1,
        // overhang 1), the axis at level 0.
        {"{\\T5:1 {a}{c}}", {}, {0, -14, 6, 7}, {{1, -14, 5, -5}, {1, -2, 5, 7}}},
        // Slanted: a 2, slash gap 2 (half 1), overhang 2. Numerator bottom at
        // -2, denominator top at -6. L = max(2 + 7, 1 + 8) = 9, R = max(7 + 2,
        // 8 + 1) = 9; the denominator at L + 1.
        {"{\\T4:2 {a}{c}}", {}, {0, -18, 18, 10}, {{0, -18, 8, -2}, {10, -6, 18, 10}}},
        // A narrow numerator under a tall denominator is pushed right until
        // it ends half a slash gap before the slash: L = 2 + floor((35 - 2) /
        // 2) = 18 against 1 + 8.
        {"{\\T4:2 {a}{\\T1:0 {c}{c}}}", {}, {0, -18, 27, 29}, {{9, -18, 17, -2}, {19, -6, 27, 29}}},
        // In line: H 16 / 4 + gap 2 after the numerator, nothing vertical.
        {"{\\T4:3 {a}{c}}", {}, {0, -12, 22, 4}, {{0, -12, 8, 4}, {14, -12, 22, 4}}},
        // Variant 0 arranges nothing; the extent stays as given (empty, so
        // the instance takes the empty group's box, a third of 19 wide).
        {"{\\T4:0 {a}{c}}", {}, {0, -12, 6, 4}, {{0, -12, 8, 4}, {0, -12, 8, 4}}},
        // Square root: 2 x 2 above the radicand, radical 11 wide, then 8 / 5.
        {"{\\T7:0 {a}}", {}, {0, -16, 20, 4}, {{12, -12, 20, 4}}},
        // An index as narrow as 3/8 of the radical (half width 2 = 3 x 11 /
        // 16) sits over the hook; its bottom 9 x 20 / 20 above the bottom.
        {"{\\T6:0 {c}{a}}", {}, {0, -16, 20, 4}, {{0, -14, 4, -5}, {12, -12, 20, 4}}},
        // Half width 6: off = 6 - 2 = 4, the radical and radicand shift 4.
        {"{\\T6:0 {ccc}{a}}", {}, {0, -16, 24, 4}, {{0, -14, 12, -5}, {16, -12, 24, 4}}},
        // Half width 10 > 11 - 3 - 2: off = 3 + 20 - 11 = 12, x = 23.
        {"{\\T6:0 {ccccc}{a}}", {}, {0, -16, 32, 4}, {{0, -14, 20, -5}, {24, -12, 32, 4}}},
    };
    CHECK_PLACEMENTS(cases);
    // What the draws read back: the slash's x and the radical's shift.
    auto w = laidOut("{\\T4:2 {a}{c}}");
    EXPECT_EQ(w->inkTops.valueAt(0), 9);
    w = laidOut("{\\T6:0 {ccc}{a}}");
    EXPECT_EQ(w->inkTops.valueAt(0), 4);
}

TEST_F(Templates, ScriptsAndPartsUnderAndOver) {
    const Placement cases[] = {
        // After a plain letter: a superscript rises 6, a subscript drops 4
        // (italic kerns are 0 at this size).
        {"{a{\\T8:1 {c}}}", {0}, {0, -13, 4, 4}, {{0, -13, 4, -4}}},
        {"{a{\\T8:0 {c}}}", {0}, {0, -12, 4, 6}, {{0, -3, 4, 6}}},
        // After a group its centre goes to the group's top (-12 - (-3)).
        {"{{a}{\\T8:1 {c}}}", {1}, {0, -16, 4, 4}, {{0, -16, 4, -7}}},
        // Tall scripts (three rows, -18 .. 13) stop at the axis.
        {"{a{\\T8:1 {\\T1:0 {c}{c}{c}}}}", {0}, {0, -35, 4, 4}, {{0, -35, 4, -4}}},
        {"{a{\\T8:0 {\\T1:0 {c}{c}{c}}}}", {0}, {0, -12, 4, 27}, {{0, -4, 4, 27}}},
        // An instance that is the root is placed as after a plain letter.
        {"{\\T8:1 {c}}", {}, {0, -13, 4, 4}, {{0, -13, 4, -4}}},
        // Both scripts, each by its own rule; the wider gives the right.
        {"{a{\\T9:0 {c}{cc}}}", {0}, {0, -13, 8, 6}, {{0, -13, 4, -4}, {0, -3, 8, 6}}},
        // Under: main first, the part below centred, 1 under it.
        {"{\\T10:0 {a}{ccc}}", {}, {0, -12, 12, 14}, {{2, -12, 10, 4}, {0, 5, 12, 14}}},
        // Over: the part above touches the main operand.
        {"{\\T11:0 {c}{a}}", {}, {0, -21, 8, 4}, {{2, -21, 6, -12}, {0, -12, 8, 4}}},
        {"{\\T12:0 {c}{a}{c}}", {}, {0, -21, 8, 14}, {{2, -21, 6, -12}, {0, -12, 8, 4}, {2, 5, 6, 14}}},
    };
    CHECK_PLACEMENTS(cases);
    // A larger size shows the kerns after an italic letter: superscript
    // kern 2 -> 1, subscript kern -8 -> -4 at 48 points; none after an
    // upright letter.
    const struct {
        const char* notation;
        int left;
    } kerns[] = {
        {"!size=48 {a{\\T8:1 {c}}}", 1},
        {"!size=48 {a{\\T8:0 {c}}}", -4},
        {"!size=48 {<c=y st=0>a<c=z>{\\T8:1 {c}}}", 0},
        {"!size=48 {<c=y st=0>a<c=z>{\\T8:0 {c}}}", 0},
    };
    for (const auto& k : kerns) {
        auto w = laidOut(k.notation);
        EXPECT_EQ(rel(at(*w, {0, 0}), at(*w, {0})).left, k.left) << k.notation;
    }
}

TEST_F(Templates, BigOperators) {
    const Placement cases[] = {
        // Sum (0xE5): sign 9 wide from -15 to 8, the operand a double gap
        // (2 x 2) after it.
        {"{\\T13:229 {a}}", {}, {0, -16, 21, 9}, {{13, -12, 21, 4}}},
        // As an integral sign (0xF2) the gap is single.
        {"{\\T13:242 {a}}", {}, {0, -16, 19, 9}, {{11, -12, 19, 4}}},
        // A narrow lower limit is centred under the sign, 1 below it.
        {"{\\T14:229 {a}{c}}", {}, {0, -15, 21, 18}, {{13, -12, 21, 4}, {2, 9, 6, 18}}},
        // Under an integral sign it sits a quarter of the sign (2) left.
        {"{\\T14:242 {a}{c}}", {}, {0, -15, 19, 18}, {{11, -12, 19, 4}, {0, 9, 4, 18}}},
        // A wider limit (20): the sign is centred over it (shift 5); the
        // limit is below the operand, so the operand follows the sign.
        {"{\\T14:229 {a}{ccccc}}", {}, {0, -15, 26, 18}, {{18, -12, 26, 4}, {0, 9, 20, 18}}},
        // When the limit reaches the operand's height, the operand follows
        // the limit (20 + 2).
        {"{\\T14:229 {{\\T4:1 {a}{c}}}{ccccc}}", {}, {0, -22, 34, 18}, {{22, -22, 34, 16}, {0, 9, 20, 18}}},
        // Subscript limit: its top at 8 - 2 x 9 / 3 = 2, right of the sign
        // by half a gap.
        {"{\\T15:229 {a}{c}}", {}, {0, -15, 24, 11}, {{16, -12, 24, 4}, {10, 2, 14, 11}}},
        // Limits over and under, centred on the sign; over it by 1.
        {"{\\T16:229 {c}{a}{c}}", {}, {0, -25, 21, 18}, {{2, -25, 6, -16}, {13, -12, 21, 4}, {2, 9, 6, 18}}},
        // An integral sign puts them a quarter of the sign right and left.
        {"{\\T16:242 {c}{a}{c}}", {}, {0, -25, 19, 18}, {{4, -25, 8, -16}, {11, -12, 19, 4}, {0, 9, 4, 18}}},
        // Script limits: the superscript's bottom at -15 + 6, the
        // subscript's top at 2.
        {"{\\T17:229 {c}{a}{c}}", {}, {0, -18, 24, 11}, {{10, -18, 14, -9}, {16, -12, 24, 4}, {10, 2, 14, 11}}},
        {"{\\T17:242 {c}{a}{c}}", {}, {0, -18, 25, 11}, {{11, -18, 15, -9}, {17, -12, 25, 4}, {6, 2, 10, 11}}},
    };
    CHECK_PLACEMENTS(cases);
    // The draw reads the sign's origin back: -box left, plus the shift.
    auto w = laidOut("{\\T14:229 {a}{ccccc}}");
    EXPECT_EQ(w->inkTops.valueAt(0), 4);
}

TEST_F(Templates, Integrals) {
    // k signs 12 wide each: the ink of the string is 12 (k - 1) + 9; gap 2.
    const Placement cases[] = {
        {"{\\T18:1 {a}}", {}, {0, -15, 19, 8}, {{11, -12, 19, 4}}},
        {"{\\T18:3 {a}}", {}, {0, -15, 43, 8}, {{35, -12, 43, 4}}},
        // Counts outside 1..10 are laid out as the nearest.
        {"{\\T18:0 {a}}", {}, {0, -15, 19, 8}, {{11, -12, 19, 4}}},
        {"{\\T18:20 {a}}", {}, {0, -15, 127, 8}, {{119, -12, 127, 4}}},
        // Limit under two signs (21): (21 - 4) / 2 - 9 / 4 = 6.
        {"{\\T19:2 {a}{c}}", {}, {0, -15, 31, 18}, {{23, -12, 31, 4}, {6, 9, 10, 18}}},
        // A limit wider than the sign (28 against 9): the sign centred (9).
        {"{\\T19:1 {a}{ccccccc}}", {}, {0, -15, 28, 18}, {{20, -12, 28, 4}, {0, 9, 28, 18}}},
        // The subscript limit tucks under the last sign at half its ink.
        {"{\\T20:2 {a}{c}}", {}, {0, -15, 32, 11}, {{24, -12, 32, 4}, {18, 2, 22, 11}}},
        // Limits over and under: a quarter (2) right and left of centre.
        {"{\\T21:1 {c}{a}{c}}", {}, {0, -25, 19, 18}, {{4, -25, 8, -16}, {11, -12, 19, 4}, {0, 9, 4, 18}}},
        {"{\\T22:1 {c}{a}{c}}", {}, {0, -18, 25, 11}, {{11, -18, 15, -9}, {17, -12, 25, 4}, {7, 2, 11, 11}}},
        // The contour integrals measure as their bases.
        {"{\\T23:2 {a}}", {}, {0, -15, 31, 8}, {{23, -12, 31, 4}}},
        {"{\\T24:2 {a}{c}}", {}, {0, -15, 31, 18}, {{23, -12, 31, 4}, {6, 9, 10, 18}}},
        {"{\\T25:2 {a}{c}}", {}, {0, -15, 32, 11}, {{24, -12, 32, 4}, {18, 2, 22, 11}}},
    };
    CHECK_PLACEMENTS(cases);
    // The sign count is laid out clamped; the stored byte is left alone.
    auto w = laidOut("{\\T18:20 {a}}");
    EXPECT_EQ(w->byteAt(1), 20);
}

TEST_F(Templates, ArrowsLinesAndArrays) {
    const Placement cases[] = {
        // Over-arrow: label bottom at -4 - 2; body 4 + 2 x 10, end gaps 4.
        {"{\\T26:0 {c}}", {}, {0, -15, 32, 4}, {{14, -15, 18, -6}}},
        // Under-arrow: label top at -4 + 2 x 1; the ascent 15 above.
        {"{\\T27:0 {c}}", {}, {0, -15, 32, 7}, {{14, -2, 18, 7}}},
        // Lines 0x21: room for a double line over (0 + 6 -> 1), a single
        // under (6 -> 1).
        {"{\\T28:33 {a}}", {}, {0, -13, 8, 5}, {{0, -12, 8, 4}}},
        // A 2 x 2 array, columns 24 and 16 wide, gap 10; rows 3 apart, the
        // baseline midway (floor) between the rows' baselines 12 and 31.
        {"{\\T29:1/2x2 {a}{cc}{ccc}{c}}", {}, {0, -21, 50, 14},
         {{0, -21, 8, -5}, {34, -21, 50, -5}, {0, -2, 24, 14}, {34, -2, 42, 14}}},
        {"{\\T29:2/2x2 {a}{cc}{ccc}{c}}", {}, {0, -21, 50, 14},
         {{8, -21, 16, -5}, {34, -21, 50, -5}, {0, -2, 24, 14}, {38, -2, 46, 14}}},
        {"{\\T29:3/2x2 {a}{cc}{ccc}{c}}", {}, {0, -21, 50, 14},
         {{16, -21, 24, -5}, {34, -21, 50, -5}, {0, -2, 24, 14}, {42, -2, 50, 14}}},
        // Other variants leave the cells at their row starts.
        {"{\\T29:0/2x2 {a}{cc}{ccc}{c}}", {}, {0, -21, 24, 14},
         {{0, -21, 8, -5}, {0, -21, 16, -5}, {0, -2, 24, 14}, {0, -2, 8, 14}}},
        // Three rows: the middle row's baseline is the array's.
        {"{\\T29:1/3x1 {a}{c}{c}}", {}, {0, -31, 8, 23}, {{0, -31, 8, -15}, {0, -12, 8, 4}, {0, 7, 8, 23}}},
        // The small array: cells and column gap (6) at level 1.
        {"{\\T30:1/1x2 {a}{c}}", {}, {0, -12, 14, 4}, {{0, -7, 4, 2}, {10, -7, 14, 2}}},
    };
    CHECK_PLACEMENTS(cases);
    // Alignment on "=": a column is its widest part left of the sign plus
    // its widest right of it; a cell without one is placed as if its sign
    // were at its left edge.
    auto w = laidOut("{\\T29:4/3x1 {a<c=x>=<c=z>c}{aa<c=x>=<c=z>c}{cc}}");
    qEqGroup* inst = at(*w, {});
    const std::int32_t x1 = at(*w, {1})->findAlignX(*w, '=', 1);
    EXPECT_EQ(rel(at(*w, {0}), inst).left, 8);
    EXPECT_EQ(rel(at(*w, {1}), inst).left, 0);
    EXPECT_EQ(rel(at(*w, {2}), inst).left, x1);
    EXPECT_EQ(rel(inst, inst).right, std::max(x1 + 16, static_cast<std::int32_t>(at(*w, {1})->bounds.right -
                                                                                  at(*w, {1})->bounds.left)));
}

// Damaged instances keep the extent they were given (the empty group's box
// then) and draw nothing of their own or of their operands.
TEST_F(Templates, DamagedInstancesMeasureEmptyAndDrawNothing) {
    const char* const damaged[] = {
        "{\\T4:1 {a}}",            "{\\T6:0 {a}}",           "{\\T3:0 {a}}",         "{\\T16:229 {a}{c}}",
        "{\\T22:1 {a}{c}}",        "{\\T29:1/2x2 {a}{c}{c}}", "{\\T29:1/0x2 {a}{c}}", "{\\T30:1/2x0 {a}{c}}",
        "{\\T12:0 {a}}",           "{\\T9:0 {a}}",
    };
    for (const char* notation : damaged) {
        auto w = laidOut(notation);
        const qEqGroup* inst = at(*w, {});
        EXPECT_EQ(rel(inst, inst), (Rel{0, -12, 6, 4})) << notation;
        const std::string log = drawLog(*w);
        EXPECT_EQ(log.find("text "), std::string::npos) << notation << "\n" << log;
        EXPECT_EQ(log.find("lineto"), std::string::npos) << notation << "\n" << log;
    }
}

// The loops that step by a glyph's measure advance at the smallest size
// (a face 1 unit high, its bytes 0 wide), and counts of 0 divide nothing.
TEST_F(Templates, StepsAlwaysAdvance) {
    for (const char* notation : {"!size=1 {\\T2:17 {\\T1:0 {a}{a}{a}{a}}}", "!size=1 {\\T3:0 {\\T1:0 {a}{a}{a}{a}}{a}}",
                                 "!size=1 {\\T2:51 {\\T1:0 {a}{a}{a}{a}}}", "!size=1 {\\T26:0 {c}}",
                                 "!size=1 {\\T26:172 {c}}", "!size=1 {\\T26:174 {c}}", "{\\T23:0 {a}}",
                                 "{\\T25:99 {a}{c}}"}) {
        auto w = laidOut(notation);
        EXPECT_NE(drawLog(*w).find("text "), std::string::npos) << notation;
    }
}

// Every pen and brush a template pushes it pops, on every code.
TEST_F(Templates, PensAndBrushesAreBalanced) {
    for (int code = 1; code <= 30; ++code) {
        for (int variant : {0, 1, 2, 3, 4, 5, 0x11, 0x22, 0x35, 0x46, 0x64, 0xAC, 0xAE, 0xE5, 0xF2}) {
            std::string n = "{a{\\T" + std::to_string(code) + ":" + std::to_string(variant) +
                            (code >= 29 ? "/1x3" : "") + " {x}{\\T1:0 {y}{y}{y}}{z}}b}";
            auto w = laidOut(n);
            const std::string log = drawLog(*w);
            auto count = [&](const std::string& what) {
                int k = 0;
                for (std::size_t p = log.find(what); p != std::string::npos; p = log.find(what, p + 1)) ++k;
                return k;
            };
            EXPECT_EQ(count("pen push"), count("pen pop")) << n;
            EXPECT_EQ(count("brush push"), count("brush pop")) << n;
        }
    }
}

// Whole draw logs, each worked out by hand from the placements above with
// the instance's top-left at (0, 0).
TEST_F(Templates, DrawLogs) {
    const struct {
        const char* notation;
        const char* log;
    } cases[] = {
        // Baseline 22, axis 18: the bar inset by 0 + 2 at both ends.
        {"{\\T4:1 {a}{c}}",
         "font replace \"Times New Roman\" -16 400 italic\n"
         "text 2 -3 \"a\"\ntext 2 19 \"c\"\n"
         "pen push solid 1 000000\nmoveto 2 18\nlineto 10 18\npen pop\n"},
        // Bottom 20, overbar at 0: hook from (0, 11 + 2) to (2, 11), the long
        // stroke from x2 = 0 + 2 + 3 up to x0 + 11 and on to the right edge,
        // the heavy stroke (15 / 8 of 1) back down to the knee.
        {"{\\T7:0 {a}}",
         "font replace \"Times New Roman\" -16 400 italic\n"
         "text 12 1 \"a\"\n"
         "pen push solid 1 000000\nmoveto 0 13\nlineto 2 11\nmoveto 5 20\nlineto 11 0\nlineto 20 0\npen pop\n"
         "pen push solid 1 000000\nmoveto 5 20\nlineto 2 11\npen pop\n"},
        // Baseline 16: the sign's origin at -1, its cell top 16 - 4 + 8 - 22.
        {"{\\T13:229 {a}}",
         "font replace \"Times New Roman\" -16 400 italic\n"
         "text 13 1 \"a\"\n"
         "font replace \"Symbol\" -24 400\n"
         "text -1 -2 \"\\xE5\"\n"},
        // 56 high: pieces every 14 (3/4 of 19) from the top, the last
        // extension ending at 42, the overlap to 47 cleared with the
        // display's brush, the bottom piece at 56 - 19.
        {"{\\T2:17 {\\T1:0 {a}{a}{a}}}",
         "font replace \"Symbol\" -16 400\n"
         "text 0 0 \"\\xE6\"\ntext 0 14 \"\\xE7\"\ntext 0 28 \"\\xE7\"\n"
         "fillrect 0 42 8 47 solid ffffff\ntext 0 37 \"\\xE8\"\n"
         "font replace \"Times New Roman\" -16 400 italic\n"
         "text 8 -2 \"a\"\ntext 8 17 \"a\"\ntext 8 36 \"a\"\n"
         "font replace \"Symbol\" -16 400\n"
         "text 16 0 \"\\xF6\"\ntext 16 14 \"\\xF7\"\ntext 16 28 \"\\xF7\"\n"
         "fillrect 16 42 24 47 solid ffffff\ntext 16 37 \"\\xF8\"\n"},
        // Right arrow: the head at 28 - 8, extenders from the end gap 4.
        {"{\\T26:174 {c}}",
         "font replace \"Times New Roman\" -9 400 italic\n"
         "text 14 -1 \"c\"\n"
         "font replace \"Symbol\" -16 400\n"
         "text 20 0 \"\\xAE\"\ntext 4 0 \"\\xBE\"\ntext 12 0 \"\\xBE\"\n"},
        // Two contour signs: the ring d = 12 - 1 high on the axis (15 - 4),
        // from c - d to the string's end.
        {"{\\T23:2 {a}}",
         "font replace \"Times New Roman\" -16 400 italic\n"
         "text 23 0 \"a\"\n"
         "font replace \"Symbol\" -24 400\n"
         "text -1 -3 \"\\xF2\\xF2\"\n"
         "pen push solid 1 000000\nbrush push null\nellipse 1 6 24 17\nbrush pop\npen pop\n"},
        // The slash through (9, 14): one across for two up.
        {"{\\T4:2 {a}{c}}",
         "font replace \"Times New Roman\" -16 400 italic\n"
         "text 0 -3 \"a\"\ntext 10 9 \"c\"\n"
         "pen push solid 1 000000\nmoveto 2 26\nlineto 16 0\npen pop\n"},
        // Bra-ket, 22 high: parentheses at 117 percent, the bar a quarter of
        // the symbol height in from each end, at 17 + 8 / 2.
        {"{\\T3:0 {a}{c}}",
         "font replace \"Times New Roman\" -16 400 italic\n"
         "text 9 0 \"a\"\ntext 25 0 \"c\"\n"
         "font replace \"Symbol\" -16 400\nfont replace \"Times New Roman\" -19 400\n"
         "text 0 -3 \"(\"\ntext 33 -3 \")\"\n"
         "pen push solid 1 000000\nmoveto 21 4\nlineto 21 18\npen pop\n"},
    };
    for (const auto& c : cases) {
        auto w = laidOut(c.notation);
        EXPECT_EQ(drawLog(*w), c.log) << c.notation;
    }
}

// Shared codes draw as their base: the small fraction as the fraction, the
// contour integrals' signs as the multiple integrals', the under-arrow's
// heads as the over-arrow's; level 3 lays out as level 2.
TEST_F(Templates, SharedCodesAndDeepLevels) {
    auto signs = [&](const char* n) {
        auto w = laidOut(n);
        const std::string log = drawLog(*w);
        return log.substr(0, log.find("pen push"));
    };
    EXPECT_EQ(signs("{\\T24:2 {a}{c}}"), signs("{\\T19:2 {a}{c}}"));
    EXPECT_EQ(signs("{\\T25:2 {a}{c}}"), signs("{\\T20:2 {a}{c}}"));
    EXPECT_NE(signs("{\\T24:2 {a}{c}}").find("\\xF2\\xF2"), std::string::npos);
    // Fraction inside two small arrays (level 2) and three (level 3).
    auto deep = [&](int levels) {
        std::string n = "{\\T4:1 {a}{c}}";
        for (int i = 0; i < levels; ++i) n = "{\\T30:1/1x1 {" + n + "}}";
        auto w = laidOut(n);
        qEqGroup* g = w->groups->root;
        for (int i = 0; i < levels; ++i) g = g->firstChild->firstChild;
        return std::vector<Rel>{rel(g, g), rel(g->firstChild, g), rel(g->firstChild->next, g)};
    };
    EXPECT_EQ(deep(3), deep(2));
}

}  // namespace
