// The engine's operations on the recording displays with the fixed ink:
// extents on the screen and the 600-dpi printer, the size the equation
// follows, centring, what a refused or unready engine leaves alone, and the
// drawing calls with their numbers worked out by hand.
#include <gtest/gtest.h>

#include "core/runtime/heap.h"
#include "fixture.h"

namespace {

using eqtest::bytesOf;
using eqtest::tapeOf;

class Engine : public eqtest::EquationTest {
protected:
    std::string drawn(const std::string& notation, kit::RecordingDisplay& on, int x = 0, int y = 0) {
        auto tape = tapeOf(tools::equationBytes(notation));
        on.clearLog();
        engine->drawScaled(*tape, doc.get(), &on, x, y);
        return on.logText();
    }
};

TEST_F(Engine, ExtentsOnTheScreenAndThePrinter) {
    auto tape = tapeOf(tools::equationBytes("{x}"));
    qEqExtents e;
    engine->computeExtent(*tape, doc.get(), e);
    // Screen: E 16, the italic x from -12 to 4 about the baseline, 8 wide;
    // margins of a twentieth of a millimetre are 0 pixels.
    EXPECT_EQ(e.screenWidth, 8);
    EXPECT_EQ(e.screenHeight, 16);
    EXPECT_EQ(e.screenBaseline, 12);
    // Printer, 600 dpi: E 100 (ascent 95, leading 20, descent 25, 50 wide),
    // margins of 1 dot: the box from (1, 1) to (51, 101), baseline 1 + 75.
    EXPECT_EQ(e.printerWidth, 52);
    EXPECT_EQ(e.printerHeight, 102);
    EXPECT_EQ(e.printerBaseline, 76);
    EXPECT_EQ(e.baseSize, 12);
    EXPECT_EQ(e.follows, 1);
}

TEST_F(Engine, TheSizeFollowsTheDocumentOnce) {
    const auto bytes = tools::equationBytes("{x}");
    auto tape = tapeOf(bytes);
    doc->currentTextSize = 10;
    qEqExtents e;
    engine->computeExtent(*tape, doc.get(), e);
    auto expected = bytes;
    expected[expected.size() - 11] = 10;  // only the stored size changes
    EXPECT_EQ(bytesOf(*tape), expected);
    EXPECT_EQ(e.baseSize, 10);
    EXPECT_EQ(e.screenWidth, 6);  // 10 points: E 13, bytes 6 wide
    const std::uint8_t* buffer = tape->buffer();
    engine->computeExtent(*tape, doc.get(), e);
    EXPECT_EQ(tape->buffer(), buffer);  // not written again
    // An equation that does not follow keeps its size.
    auto fixed = tapeOf(tools::equationBytes("!flags=1 {x}"));
    const auto before = bytesOf(*fixed);
    engine->computeExtent(*fixed, doc.get(), e);
    EXPECT_EQ(bytesOf(*fixed), before);
    EXPECT_EQ(e.screenWidth, 8);
    EXPECT_EQ(e.follows, 0);
}

TEST_F(Engine, EmptyUnreadyOrRefusedDoesNothing) {
    std::int32_t w = -1, h = -1, b = -1;
    qTape empty(0);
    EXPECT_EQ(engine->measure(empty, doc.get(), w, h, b), 0);
    EXPECT_EQ(w, -1);

    auto tape = tapeOf(tools::equationBytes("{x}"));
    const auto bytes = bytesOf(*tape);
    {
        // The writer's block refused.
        heap::FailureGuard fail(0);
        EXPECT_EQ(engine->measure(*tape, doc.get(), w, h, b), 0);
        screen.clearLog();
        engine->drawScaled(*tape, doc.get(), &screen, 0, 0);
        EXPECT_TRUE(screen.log().empty());
    }
    EXPECT_EQ(w, -1);
    // An engine whose template table could not be made is not ready.
    std::unique_ptr<qEqEditor> unready;
    {
        heap::FailureGuard fail(0);
        unready = std::make_unique<qEqEditor>();
    }
    EXPECT_FALSE(unready->isReady());
    unready->setFont();
    unready->setInkForTesting(&ink);
    EXPECT_EQ(unready->measure(*tape, doc.get(), w, h, b), 0);
    qEqExtents e;
    e.screenWidth = -5;
    doc->currentTextSize = 9;
    unready->computeExtent(*tape, doc.get(), e);
    EXPECT_EQ(e.screenWidth, -5);
    EXPECT_EQ(bytesOf(*tape), bytes);
    screen.clearLog();
    unready->draw(*tape, doc.get(), 0, 0);
    EXPECT_TRUE(screen.log().empty());
    EXPECT_EQ(unready->idle(), 0);
    EXPECT_TRUE(engine->isReady());
}

TEST_F(Engine, DrawCentresWithoutClamping) {
    kit::RecordingDisplay narrow(kit::displaykind::window, 96, 10, 40);
    doc->drawDisplay = &narrow;
    auto tape = tapeOf(tools::equationBytes("{<c=y st=0>abc}"));
    engine->draw(*tape, doc.get(), 0, 0);
    // 24 wide, 16 high in a 10 x 40 display: top-left at (-7, 12), the
    // baseline 12 lower, the cell's top 15 above the baseline.
    EXPECT_NE(narrow.logText().find("text -7 9 \"abc\""), std::string::npos) << narrow.logText();
    doc->drawDisplay = &screen;
}

TEST_F(Engine, PlaceholdersShowOnTheScreenOnly) {
    // The empty group: 6 x 16 placed 9 right of a's start after the narrow
    // gap; inset by an eighth of its width (0) and a quarter of its height.
    EXPECT_NE(drawn("{a{}}", screen).find("fillrect 9 4 15 12 solid 000000"), std::string::npos) << screen.logText();
    EXPECT_EQ(drawn("{a{}}", printer).find("fillrect"), std::string::npos);
}

TEST_F(Engine, TheDrawingOfALetter) {
    // The default font pushed; the reference glyphs measured at the three
    // levels (the symbol face at 150 and 100 percent, the first text face at
    // 100): 24, 16; 14, 9; 10, 7 pixels; the layout: the letter's word in
    // italic, the least extent in the plain face; then the drawing, the
    // cell's top 15 above the baseline 20 + 12.
    EXPECT_EQ(drawn("{x}", screen, 10, 20),
              "font push \"MS Sans Serif\" 16 400\n"
              "font replace \"Symbol\" -24 400\n"
              "font replace \"Times New Roman\" -16 400\n"
              "font replace \"Symbol\" -24 400\n"
              "font replace \"Times New Roman\" -16 400\n"
              "font replace \"Symbol\" -16 400\n"
              "font replace \"Symbol\" -14 400\n"
              "font replace \"Times New Roman\" -9 400\n"
              "font replace \"Symbol\" -9 400\n"
              "font replace \"Symbol\" -10 400\n"
              "font replace \"Times New Roman\" -7 400\n"
              "font replace \"Symbol\" -7 400\n"
              "font replace \"Times New Roman\" -16 400 italic\n"
              "font replace \"Times New Roman\" -16 400\n"
              "bkmode 1\n"
              "font replace \"Times New Roman\" -16 400 italic\n"
              "text 10 17 \"x\"\n"
              "bkmode 2\n"
              "font pop\n");
}

// The lines after the layout, from the drawing's "bkmode 1" on.
std::vector<std::string> drawingLines(const kit::RecordingDisplay& d) {
    std::vector<std::string> lines;
    bool on = false;
    for (const std::string& line : d.log()) {
        if (line == "bkmode 1") on = true;
        if (on && line.rfind("font", 0) != 0) lines.push_back(line);
    }
    return lines;
}

TEST_F(Engine, ComposedSignsAndAccentsAreDrawnWhereTheirInkSays) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* notation;
        Lines lines;
    } cases[] = {
        // Minus over plus: the plus's ink top 7 below its cell top, the
        // minus's ink bottom 11; the sign gap (1) raised to 2: the minus's
        // cell 2 + 11 - 7 above the plus's, both at the baseline 12 less 15.
        {"{<c=| f=2>\\x13}", {"bkmode 1", "text 0 -3 \"+\"", "text 0 -9 \"-\"", "bkmode 2"}},
        // Three dots on the axis (-4): the dot's ink middle 11 down and 3
        // across its cell, at 8 / 2 across; 2 apart (the ellipsis, 8 wide,
        // over 4).
        {"{<c=| f=2>\\x15}",
         {"bkmode 1", "text 1 -3 \"\\xD7\"", "text 1 -1 \"\\xD7\"", "text 1 -5 \"\\xD7\"", "bkmode 2"}},
        // The double and triple primes in the symbol class, drawn as the
        // text classes draw them: the prime repeated at steps of its ink
        // width (3) and a half (at least 1).
        {"{<c=| f=2>\\x0f}", {"bkmode 1", "text 0 -3 \"\\xA2\"", "text 4 -3 \"\\xA2\"", "bkmode 2"}},
        {"{<c=| f=2>\\x10}",
         {"bkmode 1", "text 0 -3 \"\\xA2\"", "text 4 -3 \"\\xA2\"", "text 8 -3 \"\\xA2\"", "bkmode 2"}},
        {"{<c=y>\\x10}",
         {"bkmode 1", "text 0 -3 \"\\xA2\"", "text 4 -3 \"\\xA2\"", "text 8 -3 \"\\xA2\"", "bkmode 2"}},
        // A bar over a: centred on a's ink (3), 6 wide (5 / 4 of the
        // tilde's ink, 5), 1 high (2 / 3 of 2), on the stack's foot: a's ink
        // top 4 below the cell's leading, less the gap 2.
        {"{<c=y st=0 e=6>a}",
         {"bkmode 1", "text 0 -3 \"a\"", "pen push solid 0 000000", "brush push solid 000000", "rect 0 1 6 2",
          "brush pop", "pen pop", "bkmode 2"}},
        // An arrow: a bar 3 long from 3 - 25 / 8, the head from 0 to 2 with
        // its tip 2 to the right, at 1.
        {"{<c=y st=0 e=7>a}",
         {"bkmode 1", "text 0 -3 \"a\"", "pen push solid 0 000000", "brush push solid 000000", "rect 0 1 3 2",
          "polygon 3 3 0 3 2 5 1", "brush pop", "pen pop", "bkmode 2"}},
    };
    for (const auto& c : cases) {
        drawn(c.notation, screen);
        EXPECT_EQ(drawingLines(screen), c.lines) << c.notation << "\n" << screen.logText();
    }
}

}  // namespace
