// The stored form of equations: bytes spelled out by hand, equations of
// every class and template made by the builder and read and written back
// byte for byte by the writer, and damaged bytes, which must leave the
// writer invalid without crashing, leaking or allocating past their size.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/runtime/heap.h"
#include "tests/equation/fixture.h"

namespace {

using eqtest::bytesOf;
using eqtest::tapeOf;
using Bytes = std::vector<std::uint8_t>;

// The equation "x": one group around one letter of the function class with
// the automatic-italic style, every attribute one run, the default fields.
const Bytes kGoldenX = {
    0x03, 0x00, 0x00, 0x00,                    // len 3
    0x1E, 0x78, 0x1F,                          // characters: open, 'x', close
    0x00, 0x7A, 0x00,                          // classes: ignored, 'z', ignored
    0x01, 0x00, 0x00, 0x00, 0x03,              // nudgesX: one run, 0 x 3
    0x01, 0x00, 0x00, 0x00, 0x03,              // nudgesY
    0x01, 0x00, 0x64, 0x00, 0x03,              // sizes: 100 percent
    0x01, 0x00, 0xFF, 0xFF, 0x03,              // fonts: -1, the class decides
    0x01, 0x00, 0x01, 0x03,                    // styles: automatic italic
    0x01, 0x00, 0x00, 0x03,                    // styleClasses
    0x01, 0x00, 0x00, 0x03,                    // embellishments 0..3
    0x01, 0x00, 0x00, 0x03,                    //
    0x01, 0x00, 0x00, 0x03,                    //
    0x01, 0x00, 0x00, 0x03,                    //
    0x0C, 0x00, 0x14, 0x00, 0x02, 0x03, 0x05,  // size 12, gap 20, zoom 2, flags 3, word limit 5
    0x00, 0x00, 0x02, 0x00,                    // base fonts 0 and 2
};

class EquationData : public eqtest::EquationTest {};

Bytes written(qEqWriter& w) {
    qTape out(0);
    w.writeData(out);
    return bytesOf(out);
}

TEST_F(EquationData, TheLetterXMatchesItsBytesSpelledOut) {
    EXPECT_EQ(tools::equationBytes("{x}"), kGoldenX);
    auto tape = tapeOf(kGoldenX);
    auto w = writerFor(*tape);
    ASSERT_TRUE(w->isValid());
    EXPECT_EQ(w->length(), 3);
    EXPECT_EQ(written(*w), kGoldenX);
    EXPECT_EQ(tools::dumpEquation(kGoldenX).find("{x}") != std::string::npos, true);
    EXPECT_EQ(tools::equationBytes(tools::dumpEquation(kGoldenX)), kGoldenX);
}

// Every class, every template code, array dimensions, per-character
// attributes and runs longer than 255.
std::vector<std::string> fixtures() {
    std::vector<std::string> all = {
        "!size=10 !gap=30 !zoom=1 !flags=1 !limit=6 !fontA=1 !fontB=3 {<c=y>ab<c=z>sin<c={>Jv<c=|>a<c=x>+<c=}>\\x02<c=~>\\x09<c=127>\\xE5<c=5>q}",
        "{<e=1.2.3.4>a<e=8>b<e=>c<nx=-7 ny=12>d<nx=0 ny=0 s=58 f=2 st=6 sc=9>e}",
        "{\\T29:1/2x3 {a}{b}{c}{d}{e}{f}}",
        "{\\T30:5/30x31 {a}}",  // dimension bytes that read as group bytes
        "{" + std::string(300, 'a') + "<st=3>" + std::string(255, 'b') + "}",
    };
    for (int code = 0; code <= 30; ++code) {
        if (code == 29 || code == 30) continue;
        all.push_back("{a{\\T" + std::to_string(code) + ":" + std::to_string(code % 5) + " {x}{y}{z}}b}");
    }
    return all;
}

TEST_F(EquationData, BuilderFixturesReadAndWriteByteExact) {
    for (const std::string& notation : fixtures()) {
        const Bytes bytes = tools::equationBytes(notation);
        auto tape = tapeOf(bytes);
        auto w = writerFor(*tape);
        EXPECT_TRUE(w->isValid()) << notation;
        const Bytes out = written(*w);
        std::size_t at = 0;
        while (at < out.size() && at < bytes.size() && out[at] == bytes[at]) ++at;
        EXPECT_EQ(out, bytes) << notation << " differs at " << at << " of " << bytes.size();
        EXPECT_EQ(tools::equationBytes(tools::dumpEquation(bytes)), bytes) << notation;
    }
}

TEST_F(EquationData, FieldsFlagsAndCaches) {
    const Bytes bytes = tools::equationBytes("!flags=252 {ab}");
    auto tape = tapeOf(bytes);
    auto w = writerFor(*tape);
    ASSERT_TRUE(w->isValid());
    EXPECT_EQ(w->autoSpacing, 0);
    EXPECT_EQ(w->followDocumentSize, 0);
    EXPECT_EQ(w->inkTops.total(), 4);
    EXPECT_EQ(w->inkTops.valueAt(2), 0);
    // Bits other than the two switches are kept; the switches are written
    // from the writer's state.
    w->autoSpacing = 1;
    w->inkTops.setRange(1, 77, 1);  // caches are not stored
    const Bytes out = written(*w);
    ASSERT_EQ(out.size(), bytes.size());
    EXPECT_EQ(out[out.size() - 6], 253);
    Bytes expected = bytes;
    expected[expected.size() - 6] = 253;
    EXPECT_EQ(out, expected);
}

TEST_F(EquationData, FontBookkeeping) {
    // Fonts 1 (Arial) and 3 (Courier New), base fonts -1 (raised to 0) and 2.
    const Bytes bytes = tools::equationBytes("!fontA=-1 {<f=1>a<f=3>b<f=-1>c}");
    {
        auto tape = tapeOf(bytes);
        qEqWriter light(*tape, doc.get());
        ASSERT_TRUE(light.readWhole());
        for (int i = 0; i < 4; ++i) doc->fontTable.item(i)->inUse = 0;
        light.markUsedFonts();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(doc->fontTable.item(i)->inUse, 1) << i;
        EXPECT_EQ(light.baseFontId(), eqtest::kTimes);
    }
    // The same table: nothing changes. Another order: indexes follow the
    // faces; a face the target lacks becomes -1.
    qFontTable target;
    target.appendFont("Courier New", eqtest::kCourier);
    target.appendFont("Times New Roman", eqtest::kTimes);
    target.appendFont("Symbol", eqtest::kSymbol);
    target.appendFont("Arial2", 9);
    auto tape = tapeOf(bytes);
    engine->remapFonts(*tape, doc.get(), doc->fontTable, doc->fontTable);
    EXPECT_EQ(bytesOf(*tape), bytes);
    engine->remapFonts(*tape, doc.get(), target, doc->fontTable);
    auto w = writerFor(*tape);
    ASSERT_TRUE(w->isValid());
    EXPECT_EQ(w->fonts.valueAt(1), -1);  // Arial is not in the target
    EXPECT_EQ(w->fonts.valueAt(2), 0);   // Courier New moved to 0
    EXPECT_EQ(w->fonts.valueAt(3), -1);
}

TEST_F(EquationData, AHugeLengthIsRefusedBeforeAnyAllocation) {
    Bytes bytes = kGoldenX;
    for (std::uint32_t len : {0x7FFFFFFFu, 0xFFFFFFFFu, 60u}) {
        std::memcpy(bytes.data(), &len, 4);
        qEqWriter probe(qTape(0), doc.get());
        heap::resetCounters();
        qTape data(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        EXPECT_FALSE(probe.readData(data)) << len;
        EXPECT_EQ(heap::attempts(), 0u) << len;
    }
}

// Damaged bytes: each prefix and many single-byte changes of a rich
// equation. Whatever the engine makes of them, it must not crash, leak or
// rewrite them when they are invalid; valid ones write back what they read.
TEST_F(EquationData, DamagedBytesAreValidOrLeftAlone) {
    const Bytes rich = tools::equationBytes(
        "{<c=z>a<c=x>=<c=z>{\\T4:0 {b<e=1>c<e=>}{<nx=3>d}}<c=y>e\\x0F<c=}>\\x02<c=~>\\x09{\\T29:1/1x2 {f}{g}}}");
    std::vector<Bytes> cases;
    for (std::size_t n = 0; n < rich.size(); ++n) cases.emplace_back(rich.begin(), rich.begin() + static_cast<long>(n));
    std::mt19937 rng(7);
    for (int k = 0; k < 600; ++k) {
        Bytes b = rich;
        b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        cases.push_back(b);
    }
    for (const Bytes& b : cases) {
        const std::int64_t live = heap::liveBlocks();
        {
            auto tape = tapeOf(b);
            qEqExtents e;
            e.screenWidth = -99;
            engine->computeExtent(*tape, doc.get(), e);
            std::int32_t w = -1, h = -1, base = -1;
            const int measured = engine->measure(*tape, doc.get(), w, h, base);
            engine->drawScaled(*tape, doc.get(), &screen, 3, 4);
            auto check = writerFor(*tape);
            if (!check->isValid()) {
                EXPECT_EQ(measured, 0);
                EXPECT_EQ(e.screenWidth, -99);
                EXPECT_EQ(w, -1);
                EXPECT_EQ(bytesOf(*tape), b);
            } else {
                EXPECT_EQ(measured, 1);
                qTape out(0);
                check->writeData(out);
                auto again = writerFor(out);
                qTape out2(0);
                again->writeData(out2);
                EXPECT_EQ(bytesOf(out), bytesOf(out2));
            }
        }
        screen.clearLog();
        EXPECT_EQ(heap::liveBlocks(), live);
    }
}

TEST_F(EquationData, MalformedTreesAreIncomplete) {
    const struct {
        const char* name;
        Bytes characters;
    } cases[] = {
        {"a close with nothing open", {30, 'a', 31, 31}},
        {"a group left open", {30, 30, 'a', 31}},
        {"bytes after the root", {30, 'a', 31, 'b'}},
        {"a group after the root", {30, 31, 30, 31}},
        {"first byte not an open", {'a', 30, 31}},
        {"only a close", {31}},
        {"array dimensions past the end", {30, 0, 2}},
    };
    for (const auto& c : cases) {
        Bytes bytes = tools::equationBytes(std::string(c.characters.size(), 'q'));
        for (std::size_t i = 0; i < c.characters.size(); ++i) bytes[4 + i] = c.characters[i];
        if (std::string(c.name) == "array dimensions past the end") bytes[4 + 3 + 1] = 32 + 29;
        auto tape = tapeOf(bytes);
        auto w = writerFor(*tape);
        EXPECT_TRUE(w->readWhole()) << c.name;
        EXPECT_FALSE(w->isValid()) << c.name;
        EXPECT_TRUE(!w->groups || !w->groups->complete) << c.name;
    }
    // Nesting: 256 groups deep is a tree, 257 is not.
    for (int depth : {256, 257}) {
        const Bytes bytes = tools::equationBytes(std::string(static_cast<std::size_t>(depth), '{') + "a" +
                                                 std::string(static_cast<std::size_t>(depth), '}'));
        auto tape = tapeOf(bytes);
        auto w = writerFor(*tape);
        EXPECT_EQ(w->isValid(), depth == 256) << depth;
    }
}

TEST_F(EquationData, EveryFailedAllocationLeavesAnInvalidWriter) {
    const Bytes bytes = tools::equationBytes("{a{\\T4:0 {b}{c}}" + std::string(300, 'd') + "}");
    for (std::uint64_t n = 0;; ++n) {
        auto tape = tapeOf(bytes);
        const std::int64_t live = heap::liveBlocks();
        bool valid;
        {
            heap::FailureGuard fail(n);
            qEqWriter w(*tape, engine->templates(), doc.get());
            valid = w.isValid();
            if (valid) {
                heap::clearFailure();
                qTape out(0);
                w.writeData(out);
                EXPECT_EQ(bytesOf(out), bytes) << n;
            }
        }
        EXPECT_EQ(heap::liveBlocks(), live) << n;
        if (valid) break;
        ASSERT_LT(n, 10000u);
    }
}

}  // namespace
