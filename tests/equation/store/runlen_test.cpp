// The run arrays against a plain vector of one value per character: random
// edits must give the same characters and keep the run rules; the stored
// form round-trips and its counts are checked before anything is made.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "equation/store/runlen.h"

namespace {

// Flattens the runs into one int per character, so that qRunLen of char and of short can be
// compared with the same plain vector. Run boundaries are lost here on purpose; keepsRules and
// runsOf look at those.
template <class T>
std::vector<int> expand(const qRunLen<T>& a) {
    std::vector<int> v;
    for (int i = 0; i < a.count(); ++i)
        for (int k = 0; k < a.run(i).length; ++k) v.push_back(a.run(i).value);
    return v;
}

// The run rules: no empty run, none past 255, equal neighbours only behind a
// full run, and the slots past the count zero.
template <class T>
::testing::AssertionResult keepsRules(const qRunLen<T>& a) {
    for (int i = 0; i < a.count(); ++i) {
        if (a.run(i).length == 0) return ::testing::AssertionFailure() << "empty run " << i;
        // Runs {1, 255}, {1, 45} pass because the first is full, while {1, 200}, {1, 100} fail
        // because they should have been merged into 255 and 45.
        if (i > 0 && a.run(i).value == a.run(i - 1).value && a.run(i - 1).length != 255)
            return ::testing::AssertionFailure() << "equal neighbours at " << i;
    }
    // This reads slots from count up to capacity, which hold no characters, so a value left behind
    // by a shrinking edit shows up here.
    for (int i = a.count(); i < a.capacity(); ++i)
        if (a.run(i).value != 0 || a.run(i).length != 0) return ::testing::AssertionFailure() << "dirty slot " << i;
    return ::testing::AssertionSuccess();
}

// Text of the runs for failure messages. A char value is printed as its number, so two runs read
// like "7x255 7x45 ".
template <class T>
std::string show(const qRunLen<T>& a) {
    std::string s;
    for (int i = 0; i < a.count(); ++i)
        s += std::to_string(a.run(i).value) + "x" + std::to_string(a.run(i).length) + " ";
    return s;
}

// Applies each random edit to the run array and to the vector, then compares both. It returns void
// because the ASSERT macros leave the function with a bare return. The seed fixes the whole
// sequence, so a reported step can be reproduced.
template <class T>
void randomModel(unsigned seed) {
    std::mt19937 rng(seed);
    qRunLen<T> a;
    std::vector<int> model;
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 3000; ++step) {
        const T value = static_cast<T>(pick(3) - 1);  // few values, so runs meet and merge
        const int op = pick(4);
        const int size = static_cast<int>(model.size());
        const std::string before = show(a);
        // An empty model always takes the insertion, so the other branches can call pick(size)
        // without a modulo by zero.
        if (op == 0 || size == 0) {
            const int pos = pick(size + 1);
            // One insertion in four may be long enough to need several runs: 599 characters take
            // 255, 255 and 89. A count of 0 also occurs and must still return 1.
            const int n = pick(4) == 0 ? pick(600) : pick(8);
            ASSERT_EQ(a.insert(pos, value, n), 1);
            model.insert(model.begin() + pos, static_cast<std::size_t>(n), value);
        } else if (op == 1) {
            const int pos = pick(size);
            // The count stays between 1 and what is left after pos: with size 10 and pos 7,
            // pick(3) gives 0 to 2, so n is 1 to 3.
            const int n = 1 + pick(std::min(size - pos, 300));
            ASSERT_EQ(a.setRange(pos, value, n), 1);
            std::fill(model.begin() + pos, model.begin() + pos + n, value);
        } else if (op == 2) {
            const int pos = pick(size);
            const int n = 1 + pick(std::min(size - pos, 300));
            int offset = 0;
            // erase takes a run index and an offset inside that run, not a character position, so
            // locate translates first; the vector is cut by position.
            const int run = a.locate(pos, offset);
            a.erase(run, offset, n);
            model.erase(model.begin() + pos, model.begin() + pos + n);
        } else {
            // A split followed by the insertion that fills the new run.
            const int pos = pick(size);
            int offset = 0;
            const int run = a.locate(pos, offset);
            // Nothing has been edited yet, so skipping the checks below loses nothing.
            if (offset == 0 || a.run(run).value == value) continue;
            // split leaves a run of length 0 at pos, which breaks the run rules until the
            // insertion fills it. The checks therefore come only after both calls.
            ASSERT_EQ(a.split(run, offset, value), 1);
            ASSERT_EQ(a.insert(pos, value, 1), 1);
            model.insert(model.begin() + pos, value);
        }
        ASSERT_EQ(expand(a), model) << "step " << step << " op " << op;
        ASSERT_TRUE(keepsRules(a)) << "step " << step << " op " << op << ": " << before << "-> " << show(a);
        if (!model.empty()) {
            const int pos = pick(static_cast<int>(model.size()));
            ASSERT_EQ(a.valueAt(pos), model[static_cast<std::size_t>(pos)]);
        }
        // The position just past the last character reads as 0, also when the array is empty.
        ASSERT_EQ(a.valueAt(static_cast<int>(model.size())), 0);
    }
}

TEST(RunLen, RandomEditsMatchAPlainVector) {
    for (unsigned seed : {1u, 2u, 3u}) {
        randomModel<char>(seed);
        randomModel<short>(seed + 100);
    }
}

// Builds an array from (value, length) pairs through insert at the end.
qRunLen<short>* build(std::initializer_list<std::pair<int, int>> runs) {
    // The caller owns the result. Since insert merges, equal neighbouring pairs stay separate only
    // when the first is a full 255.
    auto* a = new qRunLen<short>;
    for (auto [v, n] : runs) a->insert(a->total(), static_cast<short>(v), n);
    return a;
}

// Keeps the run boundaries that expand drops: {7, 250}, {7, 10} and {7, 255}, {7, 5} hold the same
// characters but differ here.
std::vector<std::pair<int, int>> runsOf(const qRunLen<short>& a) {
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < a.count(); ++i) v.emplace_back(a.run(i).value, a.run(i).length);
    return v;
}

TEST(RunLen, EdgeCases) {
    using Runs = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int, int>> start;
        void (*act)(qRunLen<short>&);
        Runs expected;
    } cases[] = {
        {"300 into empty", {}, [](qRunLen<short>& a) { a.insert(0, 7, 300); }, {{7, 255}, {7, 45}}},
        {"10 onto a 250 run", {{7, 250}}, [](qRunLen<short>& a) { a.insert(250, 7, 10); }, {{7, 255}, {7, 5}}},
        {"setRange same value", {{1, 5}, {2, 5}}, [](qRunLen<short>& a) { EXPECT_EQ(a.setRange(6, 2, 3), 1); },
         {{1, 5}, {2, 5}}},
        {"setRange middle", {{1, 9}}, [](qRunLen<short>& a) { a.setRange(3, 2, 3); }, {{1, 3}, {2, 3}, {1, 3}}},
        {"erase between equals", {{1, 4}, {2, 3}, {1, 5}},
         [](qRunLen<short>& a) { a.erase(1, 0, 3); }, {{1, 9}}},
        {"erase between full", {{1, 200}, {2, 3}, {1, 100}},
         [](qRunLen<short>& a) { a.erase(1, 0, 3); }, {{1, 255}, {1, 45}}},
        {"split at the end of a run", {{1, 4}, {2, 3}},
         [](qRunLen<short>& a) { EXPECT_EQ(a.split(0, 4, 9), 1); }, {{1, 4}, {9, 0}, {2, 3}}},
        {"split inside a run", {{1, 4}},
         [](qRunLen<short>& a) { EXPECT_EQ(a.split(0, 1, 9), 1); }, {{1, 1}, {9, 0}, {1, 3}}},
        {"insert past the end", {{1, 4}}, [](qRunLen<short>& a) { EXPECT_EQ(a.insert(5, 1, 1), 0); }, {{1, 4}}},
        {"setRange at the end", {{1, 4}}, [](qRunLen<short>& a) { EXPECT_EQ(a.setRange(4, 2, 1), 0); }, {{1, 4}}},
        {"zero counts", {{1, 4}},
         [](qRunLen<short>& a) {
             // A count of zero or less succeeds and changes nothing, unlike a position out of
             // range, which returns 0.
             EXPECT_EQ(a.insert(2, 5, 0), 1);
             EXPECT_EQ(a.setRange(2, 5, -1), 1);
         },
         {{1, 4}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<qRunLen<short>> a(build(c.start));
        c.act(*a);
        EXPECT_EQ(runsOf(*a), c.expected) << c.name;
    }
    qRunLen<char> empty;
    EXPECT_EQ(empty.valueAt(0), 0);
    EXPECT_FALSE(empty.ownsRuns());
}

TEST(RunLen, FailedGrowthChangesNothing) {
    std::unique_ptr<qRunLen<short>> a(build({{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    ASSERT_EQ(a->capacity(), 4);
    const auto before = runsOf(*a);
    // Set only after the array is built and full, because building it allocates too.
    heap::FailureGuard fail(0);
    // Position 2 lies inside {1, 4}, which would become {1, 2}, {9, 1}, {1, 2}: six runs where
    // four fit.
    EXPECT_EQ(a->insert(2, 9, 1), 0);  // needs two slots
    EXPECT_EQ(a->insertRun(0, 9), 0);
    EXPECT_EQ(a->grow(), 0);
    EXPECT_EQ(runsOf(*a), before);
    EXPECT_EQ(a->capacity(), 4);
}

TEST(RunLen, StreamFormRoundTripsAndIsChecked) {
    std::unique_ptr<qRunLen<short>> a(build({{-2, 3}, {300, 255}, {300, 1}}));
    qTape tape(0);
    a->write(tape);
    // A 16-bit count, low byte first, then value and length for each run: -2 is FE FF, 300 is 2C
    // 01, and the length is one byte. That makes 2 + 3 * 3 = 11 bytes.
    const std::vector<std::uint8_t> expected = {3, 0, 0xFE, 0xFF, 3, 0x2C, 0x01, 255, 0x2C, 0x01, 1};
    ASSERT_EQ(tape.position(), expected.size());
    EXPECT_EQ(std::vector<std::uint8_t>(tape.buffer(), tape.buffer() + tape.position()), expected);

    qTape view(tape.buffer(), tape.position());
    qRunLen<short> back;
    ASSERT_TRUE(back.read(view));
    EXPECT_EQ(runsOf(back), runsOf(*a));
    EXPECT_EQ(back.capacity(), 7);  // count + 4

    // Filled beforehand, so that a refused read can be seen to leave the old contents in place.
    qRunLen<char> c;
    c.insert(0, 'a', 2);
    struct Bad {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } bad[] = {
        {"count 0", {0, 0}},
        {"negative count", {0xFF, 0xFF, 1, 1}},
        {"count past the bytes", {3, 0, 1, 1, 2, 2}},
        {"count too large", {0xFC, 0x7F}},  // 32764
        {"short count", {1}},
    };
    for (const Bad& b : bad) {
        std::vector<std::uint8_t> bytes = b.bytes;
        qTape in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // Reset after the test's own vectors are made, so the count covers just the read.
        heap::resetCounters();
        EXPECT_FALSE(c.read(in)) << b.name;
        EXPECT_EQ(heap::attempts(), 0u) << b.name;
        EXPECT_EQ(expand(c), (std::vector<int>{'a', 'a'})) << b.name;
    }
}

}  // namespace
