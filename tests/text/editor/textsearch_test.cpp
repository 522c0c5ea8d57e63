/*
 * Runs tables of small texts through the text search, the word-start moves and the splitting of a
 * line into runs, comparing exact positions and pieces. Each table row gives the text or line, the
 * start and the expected result, and a loop applies the call under test to it. The search and word
 * calls take their position by reference and overwrite it, so the helpers and loops hand them
 * copies. The run reader is a small state machine: begin must succeed before next or nextPlain is
 * asked for pieces.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/editor/textsearch.h"
#include "text/store/lineruns.h"
#include "text/store/store_helpers.h"

namespace {

constexpr int limit = qTextStream::lineLimit;

// Equality covers all three fields, so a failed search is also checked for its position: the
// expected line and col are then the start values, unchanged.
struct Hit {
    int found, line, col;
    friend bool operator==(const Hit&, const Hit&) = default;
};

// Lets gtest print both hits readably when a comparison fails; it has to be in the same namespace
// as Hit to be found.
std::ostream& operator<<(std::ostream& o, const Hit& h) {
    return o << "{" << h.found << ", " << h.line << ", " << h.col << "}";
}

// line and col are copies that findTextIn moves to the hit. The call is a statement of its own, so
// the Hit is built from the moved values. The length is passed explicitly, so an empty text goes
// in as length 0.
Hit search(qTextStream& store, const std::string& what, qSearchOptions o, int line, int col) {
    int found = findTextIn(store, qCharClasses::standard(), what.data(), int(what.size()), o, limit, line, col);
    return {found, line, col};
}

struct SearchCase {
    const char* what;
    Lines text;
    std::string find;
    bool whole, matchCase, up;
    int line, col;
    Hit expect;
};

// Down accepts a hit that begins at or after the start column, up one that ends at or before it:
// in "012345678abc" the hit at 9 ends at 12, past column 10, so it is refused. Whole-word checks
// look beyond the start column too: in "foo foox" from column 7, the "foo" at 4 ends at 7 but an
// 'x' follows, so the hit at 0 is taken.
TEST(TextSearch, HitsFollowTheWordCaseAndDirectionRules) {
    const Lines five = {"", "", "", "", "0123456abc"};
    const Lines nineAt = {"", "", "", "", "012345678abc"};
    const SearchCase cases[] = {
        {"two letters at column 0 from column 0", {"abxab"}, "ab", 0, 1, 0, 0, 0, {1, 0, 0}},
        {"down from a column finds the next hit", {"abxab"}, "ab", 0, 1, 0, 0, 1, {1, 0, 3}},
        {"down continues on later lines", {"x", "yy", "zab"}, "ab", 0, 1, 0, 0, 1, {1, 2, 1}},
        {"down does not wrap", {"ab", "x"}, "ab", 0, 1, 0, 1, 0, {0, 1, 0}},
        {"up: a hit ending at the start column", five, "abc", 0, 1, 1, 4, 10, {1, 4, 7}},
        {"up: a hit ending past the start column is not taken", nineAt, "abc", 0, 1, 1, 4, 10, {0, 4, 10}},
        {"up goes to earlier lines, last hit first", {"ab ab", "x"}, "ab", 0, 1, 1, 1, 1, {1, 0, 3}},
        {"up from the line after the last starts at its end", {"x", "abab"}, "ab", 0, 1, 1, 2, 0, {1, 1, 2}},
        {"down from the line after the last finds nothing", {"ab"}, "ab", 0, 1, 0, 1, 0, {0, 1, 0}},
        {"a start column past the end is the end", {"ab", "ab"}, "ab", 0, 1, 1, 0, 99, {1, 0, 0}},
        {"case off finds upper case", {"xxABC"}, "abc", 0, 0, 0, 0, 0, {1, 0, 2}},
        {"case off finds mixed case", {"aBc"}, "ABC", 0, 0, 0, 0, 0, {1, 0, 0}},
        {"case on finds only the exact text", {"ABC aBc abc"}, "abc", 0, 1, 0, 0, 0, {1, 0, 8}},
        {"bytes above 127 are not folded", {"\xe9t"}, "\xc9t", 0, 0, 0, 0, 0, {0, 0, 0}},
        {"bytes above 127 match exactly", {"x\xe9t"}, "\xe9T", 0, 0, 0, 0, 0, {1, 0, 1}},
        {"whole word: not before a letter", {"foobar"}, "foo", 1, 1, 0, 0, 0, {0, 0, 0}},
        {"whole word: not after a letter", {"barfoo"}, "foo", 1, 1, 0, 0, 0, {0, 0, 0}},
        {"whole word: '_' is a word character", {"foo_1"}, "foo", 1, 1, 0, 0, 0, {0, 0, 0}},
        {"whole word: '$' is a word character", {"$foo"}, "foo", 1, 1, 0, 0, 0, {0, 0, 0}},
        {"whole word: '%' is a word character", {"foo%"}, "foo", 1, 1, 0, 0, 0, {0, 0, 0}},
        {"whole word: a digit is a word character", {"9foo"}, "foo", 1, 1, 0, 0, 0, {0, 0, 0}},
        {"whole word: '-' separates", {"foo-bar"}, "foo", 1, 1, 0, 0, 0, {1, 0, 0}},
        {"whole word: after a blank at the line end", {"x foo"}, "foo", 1, 1, 0, 0, 0, {1, 0, 2}},
        {"whole word: a byte above 127 separates", {"\xe9" "foo\xe9"}, "foo", 1, 1, 0, 0, 0, {1, 0, 1}},
        {"whole word: the next hit is taken", {"foox foo"}, "foo", 1, 1, 0, 0, 0, {1, 0, 5}},
        {"whole word up: the character at the start column counts", {"foo foox"}, "foo", 1, 1, 1, 0, 7, {1, 0, 0}},
        {"whole word up: a blank at the start column", {"ab foo x"}, "foo", 1, 1, 1, 0, 6, {1, 0, 3}},
        {"text longer than every line", {"ab", "abc"}, "abcd", 0, 1, 0, 0, 0, {0, 0, 0}},
        {"an empty text is never found", {"ab"}, "", 0, 1, 0, 0, 0, {0, 0, 0}},
    };
    for (const SearchCase& c : cases) {
        qTextStream store(1, 1);
        fill(store, c.text);
        EXPECT_EQ(search(store, c.find, {c.whole, c.matchCase, c.up}, c.line, c.col), c.expect) << c.what;
    }
}

TEST(TextSearch, AnEmptyStoreHoldsNothing) {
    qTextStream store(1, 1);
    EXPECT_EQ(search(store, "a", {}, 0, 0), (Hit{0, 0, 0}));
    EXPECT_EQ(search(store, "a", {false, false, true}, 3, 0), (Hit{0, 3, 0}));
}

// next and prev are the expected return values, nextCol and prevCol the column afterwards. Where
// nothing is found the column stays as given, even when it lies outside the line, such as 99 or
// -1.
struct WordCase {
    const char* line;
    int col;
    int next, nextCol;
    int prev, prevCol;
};

// Characters of neither class are skipped like blanks: from column 0 of "x  ,, y" the next start
// is 6, not the comma at 3. In "a+=b" the operator run is a token, so the starts are 0, 1 and 3.
// Column -1 lets a word at column 0 count as the next one.
TEST(WordStarts, TokensAreWordRunsAndOperatorRuns) {
    const WordCase cases[] = {
        // line, col -> next (found, col), prev (found, col)
        {"abc def", 0, 1, 4, 0, 0},
        {"abc def", 1, 1, 4, 1, 0},
        {"abc def", 4, 0, 4, 1, 0},
        {"abc def", 6, 0, 6, 1, 4},
        {"abc def", 7, 0, 7, 1, 4},
        {"abc def", 99, 0, 99, 1, 4},
        {"a+=b", 0, 1, 1, 0, 0},
        {"a+=b", 1, 1, 3, 1, 0},
        {"a+=b", 3, 0, 3, 1, 1},
        {"x  ,, y", 0, 1, 6, 0, 0},
        {"x  ,, y", 3, 1, 6, 1, 0},
        {"  word", -1, 1, 2, 0, -1},
        {"word", -1, 1, 0, 0, -1},
        {",,", -1, 0, -1, 0, -1},
        {"", 0, 0, 0, 0, 0},
        {"", -1, 0, -1, 0, -1},
        {"\xe9t\xe9 x", 0, 1, 1, 0, 0},  // bytes above 127 are neither class
    };
    for (const WordCase& c : cases) {
        qTextStream store(1, 1);
        fill(store, {c.line});
        int col = c.col;
        EXPECT_EQ(nextWordStartIn(store, qCharClasses::standard(), 0, col), c.next) << c.line << " @" << c.col;
        EXPECT_EQ(col, c.nextCol) << c.line << " @" << c.col;
        // The forward call may have moved col, so the backward call needs the start column again.
        col = c.col;
        EXPECT_EQ(prevWordStartIn(store, qCharClasses::standard(), 0, col), c.prev) << c.line << " @" << c.col;
        EXPECT_EQ(col, c.prevCol) << c.line << " @" << c.col;
    }
}

// The runs of a line as "kind:text" items.
std::string runsOf(qTextStream& store, int line, int startCol, int from, int to, int want = 1000) {
    // A new reader for each call keeps the cases independent although they share one store.
    qLineRuns runs;
    std::string out;
    if (!runs.begin(store, qCharClasses::standard(), line, startCol, from, to)) return "none";
    int kind, len = want;
    bool ahead;
    while (const char* p = runs.next(kind, len, ahead)) {
        out += (out.empty() ? "" : " ") + std::to_string(kind) + ":" + std::string(p, len);
        // len goes in as the longest run allowed and comes back as the length found. Without the
        // reset, the "01" of the first case would cap the next run at two characters and cut "234"
        // short.
        len = want;
    }
    return out;
}

// The selection runs from from up to but not including to, so 2 and 5 select "234", and equal ends
// select nothing. Selected runs come back as kind 4, the others as 0. A double blank in an
// expected string is the run's own trailing blank plus the separator added by runsOf.
TEST(LineRuns, SelectionControlCharactersAndWordsBreakRuns) {
    qTextStream store(0, 1);
    fill(store, {"0123456789", "ab cd+ef", "a\tb", "", "x y"});
    struct Case {
        int line, startCol, from, to, want;
        const char* runs;
    } cases[] = {
        {0, 0, 2, 5, 1000, "0:01 4:234 0:56789"},
        {0, 3, 2, 5, 1000, "4:34 0:56789"},
        {0, 5, 2, 5, 1000, "0:56789"},
        {0, 0, 0, 0, 1000, "0:0123456789"},
        {0, 0, 0, 32667, 1000, "4:0123456789"},  // a middle line of a selection
        {0, 0, 0, 10, 1000, "4:0123456789"},
        {0, 0, 2, 5, 3, "0:01 4:234 0:567 0:89"},  // len limits each run
        {1, 0, 0, 0, 1000, "0:ab  0:cd+ 0:ef"},      // plain runs break before words
        {1, 0, 0, 8, 1000, "4:ab cd+ef"},           // selected runs do not
        {2, 0, 0, 0, 1000, "0:a 0:\t 0:b"},
        {2, 0, 1, 3, 1000, "0:a 4:\t 4:b"},
        {3, 0, 0, 5, 1000, "none"},
        {0, 10, 0, 0, 1000, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runsOf(store, c.line, c.startCol, c.from, c.to, c.want), c.runs)
            << c.line << " from " << c.startCol << " sel " << c.from << "-" << c.to;
}

TEST(LineRuns, SelectionAheadEndsWithTheLastSelectedRun) {
    qTextStream store(0, 1);
    fill(store, {"0123456789"});
    qLineRuns runs;
    ASSERT_TRUE(runs.begin(store, qCharClasses::standard(), 0, 0, 2, 5));
    int kind, len = 100;
    bool ahead = false;
    std::string seen;
    while (runs.next(kind, len, ahead)) {
        seen += ahead ? "y" : "n";
        len = 100;
    }
    // The runs are "01", "234" and "56789": the flag is still set for the selected run itself and
    // clears only on the run after it.
    EXPECT_EQ(seen, "yyn");
    // The painter's plain path continues where the runs stopped.
    ASSERT_TRUE(runs.begin(store, qCharClasses::standard(), 0, 4, 0, 0));
    // The limit of 100 exceeds the six characters left from column 4, so the run ends at the end
    // of the line and len comes back as 6.
    len = 100;
    const char* p = runs.nextPlain(kind, len);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p, len), "456789");
    EXPECT_EQ(kind, 0);
}

}  // namespace
