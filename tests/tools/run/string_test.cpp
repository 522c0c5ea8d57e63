// String built-ins run through the executor: results against Python's own
// string operations and "%G" (tools/numref/builtins.py), the editing
// statements on variables, and the checks with the stack they leave.
#include <cfenv>
#include <limits>
#include <string>
#include <vector>

#include "kit/system/system.h"
#include "tests/tools/run/builtin_rows.h"

namespace {

using rows::Row;
using rows::Value;

// The reference table is a function-local static, so it is built on the first call and shared by
// every later one. Operands and expected results both come from it.
const Value& at(const std::string& key) {
    static const rows::Reference reference({"string"});
    return reference(key);
}

// Builds the variable declarations that all three tests put in front of their ops. Rows refer to
// these variables by name, so renaming or dropping one breaks the rows that use it.
std::string declarations() {
    std::string d;
    // Pairs of program variable and reference key. These operands must come from the same table as
    // results such as "s.words.len", or the two would no longer belong together.
    const std::pair<const char*, const char*> fromReference[] = {
        {"words", "s.words"},     {"starts", "s.starts"},     {"numbers", "s.numbers"},
        {"cnumbers", "s.cnumbers"}, {"numtexts", "s.numtexts"},
    };
    for (const auto& [name, key] : fromReference) d += rows::declare(name, at(key));
    d += rows::declare("hello", rows::text("hello")) + rows::declare("ell", rows::text("l")) +
         rows::declare("zed", rows::text("z")) + rows::declare("b", rows::text("b")) +
         rows::declare("ac", rows::text("ac")) + rows::declare("abc", rows::text("abc")) +
         rows::declare("word", rows::text("ab")) + rows::declare("pair", rows::textValue({"a", "bcd"})) +
         rows::declare("wordsm", rows::textValue({"a", "b", "c", "d"}, {2, 2})) +
         rows::declare("lulls", rows::textValue({"hello", "yellow", "lull"})) +
         rows::declare("ellw", rows::textValue({"l", "w"})) +
         rows::declare("lullm", rows::textValue({"ab", "lb", "lull", "al"}, {2, 2})) +
         rows::declare("ellm", rows::textValue({"b", "l"}, {1, 2})) +
         rows::declare("zero", rows::scalar(0)) + rows::declare("one", rows::scalar(1)) +
         rows::declare("two", rows::scalar(2)) + rows::declare("three", rows::scalar(3)) +
         rows::declare("five", rows::scalar(5)) + rows::declare("onept7", rows::scalar(1.7)) +
         rows::declare("mtwo", rows::scalar(-2)) + rows::declare("half", rows::scalar(0.5)) +
         rows::declare("huge", rows::scalar(1e12)) + rows::declare("len1e7", rows::scalar(1e7)) +
         rows::declare("nan", rows::scalar(std::numeric_limits<double>::quiet_NaN())) +
         rows::declare("z12", rows::complexScalar({1, 2})) + rows::declare("m22", rows::real({1, 2, 3, 4}, {2, 2})) +
         rows::declare("pos2", rows::real({1, 0})) + rows::declare("ins2", rows::textValue({"X", "Y"})) +
         rows::declare("flag", rows::boolScalar(true)) + "    var u real\n";
    // The edited variables are declared without a value and filled by setup. FunctionsMatchPython
    // passes no setup and uses none of them.
    for (const char* target : {"ts", "ts3", "tw", "tp"}) d += std::string("    var ") + target + " unset\n";
    return d;
}

// Ops are postfix, with the target after the colon: ts becomes "ac", ts3 "abc", tw "hello" and tp
// the vector "a", "bcd". The editing results are worked out from these values.
const char* const setup = "ac ASSIGN:ts abc ASSIGN:ts3 hello ASSIGN:tw pair ASSIGN:tp";

TEST(StringRun, FunctionsMatchPython) {
    // With :1 SUBSTRING takes a start and a count, so 1 and 3 cut "ell" from "hello"; without it
    // the text runs from the start to its end, so 3 gives "lo". FIND_STRING pairs elements by
    // index, not by row or column: in lullm "ab" is searched for "b" (1) and "lb" for "l" (0), and
    // the other two have no pattern (-1).
    rows::runGood(declarations(), {
        {"words STRING_LENGTH", at("s.words.len")},
        {"pair STRING_LENGTH", rows::real({1, 3})},
        {"hello STRING_LENGTH", rows::scalar(5)},
        {"words UPPER_CASE", at("s.words.upper")},
        {"words LOWER_CASE", at("s.words.lower")},
        {"words ell FIND_STRING", at("s.words.find.l")},
        {"hello ell FIND_STRING", rows::scalar(2)},
        {"hello zed FIND_STRING", rows::scalar(-1)},
        // A text without a pattern of its own is not searched: absent,
        // though the pattern before it starts this one.
        {"lulls ellw FIND_STRING", rows::real({2, 5, -1})},
        {"lullm ellm FIND_STRING", rows::real({1, 0, -1, -1}, {2, 2})},
        {"words one two SUBSTRING:1", at("s.words.sub.1.2")},
        {"words three SUBSTRING", at("s.words.sub.3")},
        {"words starts SUBSTRING", at("s.words.sub.starts")},
        {"hello one three SUBSTRING:1", rows::text("ell")},
        // Positions count from 0 whatever the index origin.
        {"SET_INDEX_BASE:0 hello one three SUBSTRING:1", rows::text("ell")},
        {"hello three SUBSTRING", rows::text("lo")},
        {"numbers NUMBER_TO_STRING", at("s.numbers.g")},
        {"cnumbers NUMBER_TO_STRING", at("s.cnumbers.g")},
        {"half NUMBER_TO_STRING", rows::text("0.5")},
        {"z12 NUMBER_TO_STRING", rows::text("1 + 2i")},
        {"numtexts STRING_TO_NUMBER", at("s.numtexts.value")},
    });
}

TEST(StringRun, EditingStatementsChangeTheVariable) {
    const std::string d = declarations();
    // An insert position past the end appends: 5 turns "ac" into "acb". A new length pads with
    // spaces, drops its fraction (1.7 keeps one character, not two) and gives an empty text when
    // negative. Deleting 2 characters from position 1 of "hello" leaves "hlo".
    const struct {
        const char* ops;
        const char* target;
        Value want;
    } cases[] = {
        {"ts one b INSERT_STRING", "ts", rows::text("abc")},
        {"ts five b INSERT_STRING", "ts", rows::text("acb")},
        {"tp pos2 ins2 INSERT_STRING", "tp", rows::textValue({"aX", "Ybcd"})},
        {"ts3 five STRING_LENGTH:1", "ts3", rows::text("abc  ")},
        {"ts3 onept7 STRING_LENGTH:1", "ts3", rows::text("a")},
        {"ts3 mtwo STRING_LENGTH:1", "ts3", rows::text("")},
        {"tw one two DELETE_SUBSTRING:1", "tw", rows::text("hlo")},
        {"tw two DELETE_SUBSTRING", "tw", rows::text("he")},
    };
    for (const auto& c : cases) {
        // Each case gets its own Row with setup, because the three ts3 cases all expect to start
        // from "abc" and not from the previous edit.
        Row row(d, c.ops, setup);
        rows::expectStatement(row, c.target, c.want, 0, c.ops);
    }
}

TEST(StringRun, Checks) {
    const std::string d = declarations();
    // Each row gives the ops, the error code, the operand blamed and the names left on the stack.
    // A failed function leaves its first operand where the result would be, so later ops still
    // find one entry.
    rows::runBad(d, {
        {"one STRING_LENGTH", 25, "one", {"one"}},
        {"u UPPER_CASE", 26, "u", {"u"}},
        {"flag LOWER_CASE", 25, "flag", {"flag"}},
        {"hello NUMBER_TO_STRING", 25, "hello", {"hello"}},
        {"one STRING_TO_NUMBER", 25, "one", {"one"}},
        {"words wordsm FIND_STRING", 8, "wordsm", {"words"}},
        {"hello one FIND_STRING", 25, "one", {"hello"}},
        {"one ell FIND_STRING", 25, "one", {"one"}},
        {"hello word SUBSTRING", 25, "word", {"hello"}},
        // The count is tested first.
        {"one one word SUBSTRING:1", 25, "word", {"one"}},
        {"one one SUBSTRING", 25, "one", {"one"}},
        {"words m22 SUBSTRING", 8, "m22", {"words"}},
        {"words one m22 SUBSTRING:1", 8, "m22", {"words"}},
        {"hello u SUBSTRING", 26, "u", {"hello"}},
        // The statements remove their operands whatever happens.
        {"ts word DELETE_SUBSTRING", 25, "word", {}},
        {"ts one word DELETE_SUBSTRING:1", 25, "word", {}},
        {"ts word ell INSERT_STRING", 25, "word", {}},
        {"ts one one INSERT_STRING", 25, "one", {}},
        {"words m22 ins2 INSERT_STRING", 8, "m22", {}},
        {"ts3 word STRING_LENGTH:1", 25, "word", {}},
        {"one five STRING_LENGTH:1", 25, "one", {}},
        {"ts3 huge STRING_LENGTH:1", 28, "huge", {}},
        {"ts3 nan STRING_LENGTH:1", 28, "nan", {}},
        {"_ ell FIND_STRING", 37, "", {}},
    }, setup);
    // A NaN length is refused without a status flag left for a later check.
    std::feclearexcept(FE_ALL_EXCEPT);
    Row nanRow(d, "ts3 nan STRING_LENGTH:1", setup);
    EXPECT_EQ(nanRow.code(), 28);
    // An ordered comparison with a NaN, or converting it to an integer, raises FE_INVALID. The
    // flags were cleared before the run, so a flag found here would come from it.
    EXPECT_EQ(std::fetestexcept(FE_INVALID), 0);
    // A length that memory cannot hold leaves the text as it was.
    kit::setAvailableMemoryForTesting(1 << 20);
    // The limit of 1,048,576 bytes has to be in place before the Row is made and is lifted
    // straight after, so that it does not affect the expectations below.
    Row row(d, "ts3 len1e7 STRING_LENGTH:1", setup);
    kit::setAvailableMemoryForTesting(-1);
    rows::expectFailure(row, 36, "len1e7", {}, "ten million characters in 1 MB");
    // The variable itself is read back, since the error code alone would not show a text that was
    // emptied or partly lengthened before the refusal.
    rows::expectValue(rows::valueOf(row.var("ts3")), rows::text("abc"), 0, "ts3 after the refusal");
}

}  // namespace
