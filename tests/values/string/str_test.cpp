/*
 * Checks the single text value by building one, running an operation with small argument doubles
 * and comparing the bytes it holds afterwards. The first tests cover editing, comparison, truth
 * tests, masks and concatenation; later ones cover cloning under failed allocation, the tape and
 * stream forms, words taken from given text or input, and data files in text and binary mode. Two
 * rules recur: numeric positions are cut to integers and clamped, and a result that held old text
 * must be wholly replaced. Tests that write a file close or destroy the writer before reading the
 * file back.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "values/file/datafile.h"
#include "values/string/str.h"
#include "values/string/strarray.h"
#include "values/support/string_doubles.h"
#include "values/support/text_input.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A null count is handed on as a null argument, which asks for the text from start to its end. The
// pointer lets a case tell "no count" from any numeric count.
std::string substringOf(const char* text, double start, const double* count) {
    qStr src(text), result;
    qTestNumbers s(start);
    if (count) {
        qTestNumbers c(*count);
        result.substringFrom(&src, &s, &c, nullptr, nullptr, nullptr);
    } else {
        result.substringFrom(&src, &s, nullptr, nullptr, nullptr, nullptr);
    }
    return result.getString();
}

}  // namespace

TEST(Str, SubstringClampsStartAndCount) {
    struct Case { double start; bool hasCount; double count; const char* expected; };
    // A start is cut to an integer, so 2.9 acts as 2 and gives cdef. A negative start becomes 0,
    // but a negative count gives an empty text. That is why a start of 100 returns nothing while
    // 1e300, which no 32-bit integer holds and which counts as negative, returns the whole text.
    const Case cases[] = {
        {2, false, 0, "cdef"},     {2.9, false, 0, "cdef"}, {-3, false, 0, "abcdef"},
        {6, false, 0, ""},         {100, false, 0, ""},     {2, true, 100, "cdef"},
        {2, true, -1, ""},         {1, true, 2, "bc"},      {0, true, 6, "abcdef"},
        {5, true, 1, "f"},         {kNaN, false, 0, "abcdef"},  // NaN counts as negative
        {1, true, 3e9, ""},  // beyond 32 bits counts as negative
        {kInf, false, 0, "abcdef"}, {-kInf, false, 0, "abcdef"}, {1e300, false, 0, "abcdef"},
        {1, true, kInf, ""},        {1, true, -1e300, ""},       {1, true, kNaN, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.count);
        EXPECT_EQ(substringOf("abcdef", c.start, c.hasCount ? &c.count : nullptr), c.expected);
    }
    EXPECT_EQ(substringOf("", 0, nullptr), "");
}

TEST(Str, PositionsThatNoIntegerHoldsLeaveNoStatusBehind) {
    // Text operations report no errors, so a NaN position or count must not
    // leave the invalid-operation flag for the next operation's check.
    std::feclearexcept(FE_ALL_EXCEPT);
    // The NaN start acts as 0 and the NaN count as negative, so the result is empty.
    EXPECT_EQ(substringOf("abcdef", kNaN, &kNaN), "");
    qStr s("abc"), inserted("XY");
    qTestNumbers at(kNaN);
    s.insertText(&at, &inserted, nullptr, nullptr, nullptr);
    EXPECT_EQ(s.getString(), "XYabc");
    // Floating-point status flags stay raised until cleared, so this one check covers both the
    // substring and the insertion above.
    EXPECT_EQ(std::fetestexcept(FE_INVALID), 0);
}

TEST(Str, SubstringWritesItsWholeResult) {
    // A recycled result that held text still ends up empty for a start past
    // the end.
    qStr src("abc"), result("stale");
    qTestNumbers start(3);
    result.substringFrom(&src, &start, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(result.getString(), "");
    // The source may be the result itself.
    qStr self("abcdef");
    qTestNumbers one(1), two(2);
    // The text must be read before the destination is overwritten: from position 1, two characters
    // of abcdef give bc.
    self.substringFrom(&self, &one, &two, nullptr, nullptr, nullptr);
    EXPECT_EQ(self.getString(), "bc");
}

TEST(Str, InsertDeleteAndLengthClampToTheText) {
    struct Insert { const char* text; double at; const char* expected; };
    // A position past the end appends and a negative one inserts at the front; 1.7 is cut to 1,
    // between a and b.
    for (const Insert& c : {Insert{"abc", 10, "abcXY"}, Insert{"abc", -1, "XYabc"}, Insert{"abc", 1.7, "aXYbc"},
                            Insert{"abc", 3, "abcXY"}, Insert{"", 0, "XY"}}) {
        qStr s(c.text), inserted("XY");
        qTestNumbers at(c.at);
        s.insertText(&at, &inserted, nullptr, nullptr, nullptr);
        EXPECT_EQ(s.getString(), c.expected) << c.text << " at " << c.at;
    }

    struct Delete { double at; bool hasCount; double count; const char* expected; };
    // No count deletes up to the end. A negative start moves to 0 without shortening the count, so
    // -2 with count 1 still removes one character, the a. A negative count removes nothing.
    for (const Delete& c : {Delete{0, false, 0, ""}, Delete{2, true, 2, "abef"}, Delete{6, false, 0, "abcdef"},
                            Delete{6, true, 1, "abcdef"}, Delete{-2, true, 1, "bcdef"}, Delete{4, true, 100, "abcd"},
                            Delete{1, true, -1, "abcdef"}, Delete{3, false, 0, "abc"}}) {
        qStr s("abcdef");
        qTestNumbers at(c.at), count(c.count);
        s.deleteText(&at, c.hasCount ? &count : nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(s.getString(), c.expected) << c.at << " " << c.count;
    }

    struct Length { const char* text; double length; const char* expected; };
    // Growing pads with blanks, shrinking cuts the tail. NaN and -4 both act as length 0, and 2.9
    // keeps two characters.
    for (const Length& c : {Length{"ab", 5, "ab   "}, Length{"abc", 0, ""}, Length{"abc", kNaN, ""},
                            Length{"abcdef", 2.9, "ab"}, Length{"ab", -4, ""}, Length{"", 1, " "}}) {
        qStr s(c.text);
        qTestNumbers length(c.length);
        s.setTextLength(&length, nullptr, nullptr);
        EXPECT_EQ(s.getString(), c.expected) << c.text << " to " << c.length;
    }
}

TEST(Str, ComparisonsAreByteWiseShorterFirst) {
    // The operands are std::string rather than char pointers so that the case with embedded NULs
    // keeps its three bytes and differs only after the NUL.
    struct Case { std::string a, b; int order; };
    const Case cases[] = {
        {"abc", "abd", -1}, {"ab", "abc", -1}, {"Z", "a", -1}, {"", "a", -1}, {"", "", 0},
        {"abc", "abc", 0},  {"abc", "abc ", -1}, {"\xC8", "z", 1},  // byte 200 after every ASCII byte
        {std::string("a\0b", 3), std::string("a\0c", 3), -1},        // all bytes count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        qStr a(c.a), b(c.b);
        const int o = c.order;
        EXPECT_EQ(a.isLess(&b), o < 0);
        EXPECT_EQ(a.isLessOrEqual(&b), o <= 0);
        EXPECT_EQ(a.isGreater(&b), o > 0);
        EXPECT_EQ(a.isGreaterOrEqual(&b), o >= 0);
        EXPECT_EQ(a.isEqual(&b), o == 0);
        EXPECT_EQ(a.isNotEqual(&b), o != 0);
        // A single text has just one element, so the index 3 must make no difference to the
        // answer.
        EXPECT_EQ(b.isLessAt(&a, 3), o > 0);  // the index form, reversed
        // For a single text, containing a value comes down to being equal to it.
        EXPECT_EQ(a.containsValue(&b, nullptr), o == 0);
    }
}

// An empty text plays the part of zero and a non-empty one that of a positive number. No text is
// negative, so the non-positive test agrees with the zero test, and the non-negative test holds
// for both values.
TEST(Str, TruthTestsAskWhetherTheTextIsEmpty) {
    qStr empty, full("x");
    EXPECT_EQ(empty.isZeroAt(0), 1);
    EXPECT_EQ(empty.isNonPositiveAt(0), 1);
    EXPECT_EQ(empty.isPositiveAt(0), 0);
    EXPECT_EQ(empty.isNonZeroAt(0), 0);
    EXPECT_EQ(full.isPositiveAt(0), 1);
    EXPECT_EQ(full.isNonZeroAt(0), 1);
    EXPECT_EQ(full.isZeroAt(0), 0);
    for (const qStr* s : {&empty, &full}) {
        EXPECT_EQ(s->isNonNegativeAt(0), 1);
        EXPECT_EQ(s->isNegativeAt(0), 0);
    }
    EXPECT_EQ(empty.getReal(), 0.0L);  // a text is no number
}

TEST(Str, MasksDecideByTheirFirstElementAndSense) {
    struct Case { std::uint8_t mask; int sense; bool assigned; };
    // An element is selected when its mask value differs from the sense: mask 1 with sense 0 and
    // mask 0 with sense 1 assign, the two equal pairs leave the old text.
    for (const Case& c : {Case{1, 0, true}, Case{1, 1, false}, Case{0, 0, false}, Case{0, 1, true}}) {
        qStr s("old"), src("new");
        qTestBools mask{c.mask};
        s.assignFrom(&src, nullptr, &mask, c.sense);
        EXPECT_EQ(s.getString(), c.assigned ? "new" : "old") << int(c.mask) << " " << c.sense;

        qStr cleared("text");
        cleared.clearByMask(nullptr, &mask, c.sense);  // the flag reads as a sense
        EXPECT_EQ(cleared.getString(), c.assigned ? "" : "text");
    }
    qStr s("old"), src("new");
    // Without a mask the sense has no effect: the assignment happens even with sense 1.
    s.assignFrom(&src, nullptr, nullptr, 1);
    EXPECT_EQ(s.getString(), "new");
    qTestNumbers number(5);
    // The old text must not survive a source that has none; new becomes the empty text.
    s.assignFrom(&number, nullptr, nullptr, 0);  // a source without text
    EXPECT_EQ(s.getString(), "");
}

TEST(Str, ConcatenationAllowsItselfAsOperand) {
    qStr a("ab"), b("cd"), r("stale");
    r.addFrom(&a, &b, nullptr, nullptr);
    EXPECT_EQ(r.getString(), "abcd");
    // Here the destination is also both operands, so abcd must be read twice before it is
    // replaced. Writing the first half straight into the destination would change the second
    // operand.
    r.addFrom(&r, &r, nullptr, nullptr);
    EXPECT_EQ(r.getString(), "abcdabcd");
    a.addInPlace(&a, nullptr);
    EXPECT_EQ(a.getString(), "abab");
    qStr empty;
    empty.addInPlace(&b, nullptr);
    EXPECT_EQ(empty.getString(), "cd");
}

// A sum holds the room sumRoom() says for its length, whatever room the
// value held before: the fast paths decide by it whether a variable's own
// room is a new sum's.
TEST(Str, ASumHoldsTheRoomSumRoomSays) {
    // An empty string's capacity is the room a string has inside the object itself, before it
    // needs the heap.
    EXPECT_EQ(qStr::shortRoom, qString().capacity());
    for (std::size_t n : {0, 1, 15, 16, 20, 29, 30, 31, 45, 100, 3000}) {
        // Splits n so that the two lengths add up to it: 16 gives 5 and 11, while 0 and 1 give an
        // empty left operand.
        const qString left(n / 3, 'a'), right(n - n / 3, 'b');
        EXPECT_EQ(qStr::sum(left, right).capacity(), qStr::sumRoom(n)) << n;
        // The result starts with room for at least 5000 characters. Its capacity can match
        // sumRoom(n) for these smaller sums only if the old room is given up rather than reused.
        qStr a(left), b(right), r(qString(5000, 'x'));
        r.addFrom(&a, &b, nullptr, nullptr);
        EXPECT_EQ(r.getString(), left + right) << n;
        EXPECT_EQ(r.getString().capacity(), qStr::sumRoom(n)) << n;
    }
}

TEST(Str, CaseChangesOnlyAsciiLetters) {
    // The characters {, @ and [ sit directly beside the ASCII letter ranges and would expose a
    // range that is one too wide. The bytes E4 and C4 are above ASCII and must pass through
    // unchanged in both directions.
    qStr src("aZ9\xE4\xC4 z{@["), up, low;
    up.toUpperFrom(&src, nullptr);
    low.toLowerFrom(&src, nullptr);
    EXPECT_EQ(up.getString(), "AZ9\xE4\xC4 Z{@[");
    EXPECT_EQ(low.getString(), "az9\xE4\xC4 z{@[");
}

TEST(Str, CopiesAndOutsideWritesStopAtTheFirstNul) {
    // The explicit length keeps the embedded NUL and the xx behind it, giving five bytes.
    qStr s(std::string("hi\0xx", 5));
    int err = 0;
    std::unique_ptr<qData> copy(s.clone(nullptr, &err));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "hi");
    EXPECT_EQ(s.getString().size(), 5u);
    // Until this call the original still holds five bytes, though its clone was already cut to hi.
    // Syncing shortens the value itself to the text before the first NUL.
    s.syncLength(nullptr);
    EXPECT_EQ(s.getString(), "hi");

    qStr written("abcde");
    // Writing through the storage pointer changes characters but not the recorded length, so
    // syncLength must follow before the text is read as hi.
    char* chars = static_cast<char*>(written.getStorage());
    chars[0] = 'h';
    chars[1] = 'i';
    chars[2] = '\0';
    written.syncLength(nullptr);
    EXPECT_EQ(written.getString(), "hi");
    qStr noNul("abcde");
    noNul.syncLength(nullptr);
    EXPECT_EQ(noNul.getString(), "abcde");
}

TEST(Str, FactoriesReportAllocationFailure) {
    qStr s("text");
    for (int which = 0; which < 2; ++which) {
        int err = 0;
        // The guard makes the first allocation fail and lasts for one pass only, so the factory
        // call after the loop can succeed.
        heap::FailureGuard failing(0);
        qData* made = which == 0 ? s.newOfSameType(nullptr, &err) : s.clone(nullptr, &err);
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(err, 36);
    }
    int err = 0;
    std::unique_ptr<qData> fresh(s.newOfSameType(nullptr, &err));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getString(), "");
    EXPECT_EQ(err, 0);
}

TEST(Str, StorageFormsRoundTrip) {
    qStr s("p\xE9lmor"), back("stale");
    // byteSize counts five bytes on top of the six characters, while the tape form takes 2 + 6 + 1
    // = 9. The two figures are not interchangeable.
    EXPECT_EQ(s.byteSize(nullptr), 6u + 5u);
    qTape tape(0);
    s.writeToTape(nullptr, tape);
    // u16 length, the bytes, a NUL.
    ASSERT_EQ(tape.position(), 9u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tape.buffer()), 9), std::string("\x06\x00p\xE9lmor\x00", 9));
    qTape reader(tape.buffer(), tape.position());
    back.readFromTape(nullptr, reader);
    EXPECT_EQ(back.getString(), s.getString());

    ScratchFolder folder;
    const std::string path = (folder / "s.bin").string();
    {
        qFileStream out(path.c_str(), 'w');
        EXPECT_EQ(s.writeToFileStream(nullptr, out), 1);
        // The writer is closed before the file is opened again, so that buffered bytes have
        // reached the disk.
        out.close();
    }
    qFileStream in(path.c_str(), 'r');
    qStr read;
    EXPECT_EQ(read.readFromFileStream(nullptr, in), 1);
    EXPECT_EQ(read.getString(), s.getString());
    EXPECT_EQ(read.readFromFileStream(nullptr, in), 0);  // nothing more
}

TEST(Str, WordsOfAGivenText) {
    qStr s("untouched");
    std::uint32_t offset = 0;
    qStr text("  one\ttwo  ");
    // The offset is both input and output: a call skips white space, takes one word and leaves the
    // offset just behind it. Over this 11-byte text it goes from 0 to 5, then 9, then 11.
    s.parseTextAt(nullptr, &text, &offset);
    EXPECT_EQ(s.getString(), "one");
    EXPECT_EQ(offset, 5u);
    s.parseTextAt(nullptr, &text, &offset);
    EXPECT_EQ(s.getString(), "two");
    EXPECT_EQ(offset, 9u);
    s.parseTextAt(nullptr, &text, &offset);  // inside the trailing blanks
    EXPECT_EQ(s.getString(), "");
    EXPECT_EQ(offset, 11u);
    s.setString("kept");
    s.parseTextAt(nullptr, &text, &offset);  // at the end: nothing changes
    EXPECT_EQ(s.getString(), "kept");
    EXPECT_EQ(offset, 11u);

    // Unlike parseTextAt, this takes the given text whole, with its outer blanks and without
    // splitting it into words.
    s.parseText(nullptr, " the whole text ");
    EXPECT_EQ(s.getString(), " the whole text ");
}

TEST(Str, FormattedTextIsPaddedNeverCut) {
    struct Case { const char* text; int width; const char* expected; };
    // Width 0 adds a single blank as a separator, so even the empty text gives one character. A
    // positive width pads up to that width, and a text that fills or exceeds it gets no separator.
    for (const Case& c : {Case{"ab", 0, "ab "}, Case{"abcdef", 3, "abcdef"}, Case{"ab", 5, "ab   "},
                          Case{"", 0, " "}, Case{"abc", 3, "abc"}}) {
        qStr s(c.text);
        std::ostringstream out;
        s.formatToStream(nullptr, out, &c.width, nullptr);
        EXPECT_EQ(out.str(), c.expected) << c.text << " in " << c.width;

        // The text form must append behind what is already there, with the same characters as the
        // stream form.
        qStr into(">");
        s.formatIntoText(nullptr, &into, 4, c.width, 0, nullptr);
        EXPECT_EQ(into.getString(), std::string(">") + c.expected);
    }
}

TEST(Str, RunTimeInputGivesWordsAndRestsOfLines) {
    qTextInput input("  first second\n\n  third word here\nlast");
    qStr s;
    s.readFromInput(nullptr, &input);
    EXPECT_EQ(s.getString(), "first");
    // The element index is ignored by a single text; reading simply goes on with the next word.
    s.readElementFromInput(9, &input);
    EXPECT_EQ(s.getString(), "second");
    s.readFromInput(nullptr, &input);  // across the empty line
    EXPECT_EQ(s.getString(), "third");
    // The word read stopped right behind third, so the rest of the line keeps its leading blank.
    s.readStringFromInput(nullptr, &input);
    EXPECT_EQ(s.getString(), " word here");
    s.readStringFromInput(nullptr, &input);
    EXPECT_EQ(s.getString(), "last");
    // Reading the final line does not report the end yet; only the next read, which finds nothing,
    // does.
    EXPECT_FALSE(input.endOfInput());
    s.readFromInput(nullptr, &input);
    EXPECT_EQ(s.getString(), "");
    EXPECT_TRUE(input.endOfInput());
}

// --- data files -------------------------------------------------------------

namespace {

// The name is relative to the scratch folder, so the directory is set before the file is touched.
// With truncate the file starts empty and ready for writing, otherwise it is opened for reading
// what is there.
std::unique_ptr<qDataFile> openedFile(const ScratchFolder& folder, const char* name, bool binary, bool truncate) {
    auto file = std::unique_ptr<qDataFile>(new qDataFile(name, binary));
    file->setDirectory(folder.text());
    if (truncate)
        file->clear();
    else
        file->open();
    return file;
}

}  // namespace

TEST(Str, TextDataFileWordsEndAtWhiteSpace) {
    ScratchFolder folder;
    folder.write("w.txt", "  hello\tworld\r\n\r\nnext");
    auto file = openedFile(folder, "w.txt", false, false);
    qStr s;
    // The run of CR and LF bytes between world and next yields no empty words. The fourth read
    // finds the end and must replace the old word with an empty text.
    const char* expected[] = {"hello", "world", "next", ""};
    for (const char* word : expected) {
        s.readFromFile(nullptr, file.get());
        EXPECT_EQ(s.getString(), word);
    }
    EXPECT_TRUE(file->atEnd());

    // The white-space byte that ends a word is consumed: the line feed here.
    folder.write("l.txt", "word\nline two\n");
    auto lines = openedFile(folder, "l.txt", false, false);
    s.readFromFile(nullptr, lines.get());
    // Had the word read left its line feed behind, this would return an empty line instead of line
    // two.
    s.readLineFromFile(nullptr, lines.get());
    EXPECT_EQ(s.getString(), "line two");
}

TEST(Str, DataFileLinesTurnControlAndHighBytesIntoBlanks) {
    ScratchFolder folder;
    // The literal is split after E9 because a hex escape takes as many hex digits as follow it,
    // and the c would be read as one of them.
    const std::string onDisk = "a\tb\xE9" "c\x7F\r\nsecond\n";
    folder.write("l.txt", onDisk);
    folder.write("l.bin", onDisk);
    qStr s;
    auto text = openedFile(folder, "l.txt", false, false);
    s.readLineFromFile(nullptr, text.get());
    EXPECT_EQ(s.getString(), "a b c\x7F");
    s.readLineFromFile(nullptr, text.get());
    EXPECT_EQ(s.getString(), "second");
    s.readLineFromFile(nullptr, text.get());
    EXPECT_EQ(s.getString(), "");  // end of file

    auto binary = openedFile(folder, "l.bin", true, false);
    s.readLineFromFile(nullptr, binary.get());
    EXPECT_EQ(s.getString(), "a b c\x7F ");  // the CR stays and becomes a blank
}

TEST(Str, ALongLineIsCutAndOneByteSkipped) {
    ScratchFolder folder;
    folder.write("long.txt", std::string(31999, 'a') + "bc\nnext\n");
    auto file = openedFile(folder, "long.txt", false, false);
    qStr s;
    s.readLineFromFile(nullptr, file.get());
    EXPECT_EQ(s.getString(), std::string(31999, 'a'));
    // The first read returned 31999 bytes and dropped the b that followed. This one goes on with
    // c, still on the same line, and not with next.
    s.readLineFromFile(nullptr, file.get());
    EXPECT_EQ(s.getString(), "c");
}

TEST(Str, BinaryRecordsTakeTheTextsLength) {
    ScratchFolder folder;
    folder.write("r.bin", "abcdefgh\nxy");
    auto file = openedFile(folder, "r.bin", true, false);
    qStr s;
    qTestNumbers three(3);
    // A binary read takes as many bytes as the text currently holds, so the length has to be set
    // first: 3 gives abc, then def.
    s.setTextLength(&three, nullptr, nullptr);
    s.readFromFile(nullptr, file.get());
    EXPECT_EQ(s.getString(), "abc");
    s.readElementFromFile(0, file.get());
    EXPECT_EQ(s.getString(), "def");
    s.readFromFile(nullptr, file.get());  // stops before the line feed
    // Only two bytes precede the line feed. The length stays 3, with a NUL behind gh.
    EXPECT_EQ(s.getString(), std::string("gh\0", 3));
    s.syncLength(nullptr);
    EXPECT_EQ(s.getString(), "gh");
    EXPECT_EQ(file->stream().get(), '\n');  // the line feed stayed in the input
}

TEST(Str, DataFileRoundTripsKeepCrLfOnDisk) {
    ScratchFolder folder;
    {
        auto file = openedFile(folder, "t.txt", false, true);
        qStr("one\ntwo").writeToFile(nullptr, file.get(), 0, nullptr);
        qStr("x").writeElementToFile(0, file.get(), 4, nullptr);
        qStr("end\n").writeToFile(nullptr, file.get(), 5, nullptr);
    }
    // Width 0 adds one blank after two, x is padded to four characters, and end with its line feed
    // counts as four of five, leaving one blank. A line feed counts as one character for the width
    // although it becomes CR LF on disk.
    EXPECT_EQ(folder.bytes("t.txt"), "one\r\ntwo x   end\r\n ");
    {
        auto file = openedFile(folder, "t.txt", false, false);
        qStr s;
        s.readLineFromFile(nullptr, file.get());
        EXPECT_EQ(s.getString(), "one");
        s.readLineFromFile(nullptr, file.get());
        EXPECT_EQ(s.getString(), "two x   end");
    }
    {
        auto file = openedFile(folder, "b.bin", true, true);
        qStr("one\ntwo").writeToFile(nullptr, file.get(), 5, nullptr);  // no padding in binary
        qStr("\r\n").writeElementToFile(0, file.get(), 0, nullptr);
    }
    EXPECT_EQ(folder.bytes("b.bin"), "one\ntwo\r\n");
    auto file = openedFile(folder, "b.bin", true, false);
    qStr s;
    qTestNumbers nine(9);
    s.setTextLength(&nine, nullptr, nullptr);
    s.readFromFile(nullptr, file.get());
    // The record stops at the line feed after one. A NUL follows those three bytes and five of the
    // blanks that setTextLength put there remain: 3 + 1 + 5 = 9.
    EXPECT_EQ(s.getString(), std::string("one\0     ", 9));
}
