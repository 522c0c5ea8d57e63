/*
 * Runs chosen edits on the store and checks the answer, the text and the exact records they leave
 * in the history. A test typically fills a store, calls its editing slots, reads the outcome back
 * through linesOf and opsOf, and then undoes and redoes it. The starting text is expected to leave
 * no history, so the first record belongs to the edit under test. Edits without a beginStep
 * between them are undone together, and several tests rely on that to take back more than one
 * record with a single undo.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "store_helpers.h"

namespace {

using Op = std::tuple<int, int, int, int>;  // kind, line, col, count

// Lists the records oldest first. As the rows below show, kind 1 overwrites characters, 2 inserts
// them, 3 inserts lines, 4 deletes characters, 5 deletes lines, and 6 gives a piece of a cut line
// its line end. Kinds 3 and 5 count lines and have column 0; 1, 2 and 4 count characters.
std::vector<Op> opsOf(qTextStream& store) {
    std::vector<Op> ops;
    store.undoRecorder()->ops().forEach(
        [&](const qOpRecord& r) { ops.emplace_back(r.kind, int(r.line), int(r.col), int(r.count)); });
    return ops;
}

std::string tenLines(int i) { return "line" + std::to_string(i) + "-abcdef"; }

// The lines all differ, so lines restored in a wrong order show up in the comparison.
Lines numbered(int n) {
    Lines l;
    for (int i = 0; i < n; ++i) l.push_back(tenLines(i));
    return l;
}

// Rows fill this by position. ops is the full list of records expected, and an empty one means the
// edit must leave nothing to undo. A row that gives joined has to spell out tooLong before it.
struct EditCase {
    const char* what;
    int trim, split;
    Lines start;
    std::function<int(qTextStream&)> edit;
    int result;
    Lines after;
    std::vector<Op> ops;
    int tooLong = 0;
    // The lines that are pieces of a cut line joined to the next (their
    // noLineEnd mark), before and after the edit.
    std::vector<int> joined = {};
    std::vector<int> joinedAfter = {};
};

std::vector<int> joinedOf(qTextStream& store) {
    std::vector<int> lines;
    for (int i = 0; i < store.lineCount(); ++i)
        if (store.lineRecord(i)->noLineEnd) lines.push_back(i);
    return lines;
}

// Every row: the edit's answer, the text, the recorded operations; then the
// edit undone gives the starting text and redone the edited text exactly,
// the line ends that join the pieces of a cut line included.
TEST(TextStream, EditsRecordAndReplayExactly) {
    const Lines five = {"l0", "l1", "l2", "0123456789", "l4"};
    // Each line repeats a letter of its own, so a result shows where its characters came from:
    // deleting from (2,3) to (5,4) has to leave ccc and ff, joined as cccff.
    const Lines six = {"aaaaaa", "bbbbbb", "cccccc", "dddddd", "eeeeee", "ffffff", "gg"};
    // "ab cdefgh ij" cut in three pieces, and a line after it.
    const Lines cut = {"ab ", "cdefgh", " ij", "next"};
    // Some counts need working out. Overwriting column 3 of "a  b  " with a blank gives an
    // overwrite of count 0, and trimming then deletes the blanks of columns 1, 2, 4 and 5, four
    // from column 1. Splitting "ab cd  " at column 3 deletes five characters from column 2,
    // because the blank ending the first half goes too. A join is recorded as inserted text and a
    // deleted line. The refused insertions after the last line aim at a length of 32668: column
    // 32667 plus one, 32660 plus 8, and 32668 itself.
    const EditCase cases[] = {
        {"LF at column 0 of line 3 inserts an empty line before it", 1, 1, five,
         [](qTextStream& s) { return s.insertChar(3, 0, '\n'); }, 1,
         {"l0", "l1", "l2", "", "0123456789", "l4"}, {{3, 3, 0, 1}}},
        {"LF at column 5 of a 10-character line moves 5-9 to a new line", 1, 1, five,
         [](qTextStream& s) { return s.insertChar(3, 5, '\n'); }, 1,
         {"l0", "l1", "l2", "01234", "56789", "l4"}, {{3, 4, 0, 1}, {4, 3, 5, 5}}},
        {"text ending in LF at column 0 becomes a line before", 1, 1, five,
         [](qTextStream& s) { return s.insertChars(1, 0, "new\n", 4); }, 1,
         {"l0", "new", "l1", "l2", "0123456789", "l4"}, {{3, 1, 0, 1}}},
        {"text ending in LF in the middle splits after it", 0, 1, five,
         [](qTextStream& s) { return s.insertChars(3, 4, "xy\n", 3); }, 1,
         {"l0", "l1", "l2", "0123xy", "456789", "l4"}, {{3, 4, 0, 1}, {4, 3, 4, 6}, {2, 3, 4, 2}}},
        {"appending text at the line count", 0, 1, {"a"},
         [](qTextStream& s) { return s.insertChars(1, 2, "xy\n", 3); }, 1, {"a", "  xy"},
         {{3, 1, 0, 1}, {2, 1, 0, 4}}},
        {"a blank typed at the end of a trimmed line leaves nothing", 1, 1, {"abc"},
         [](qTextStream& s) { return s.insertChar(0, 3, ' '); }, 1, {"abc"}, {}},
        {"a letter past the end of a trimmed line fills blanks, recorded with it", 1, 1, {"abc"},
         [](qTextStream& s) { return s.insertChar(0, 5, 'x'); }, 1, {"abc  x"}, {{2, 0, 3, 3}}},
        {"the gap is recorded where blanks are kept", 0, 1, {"abc"},
         [](qTextStream& s) { return s.insertChar(0, 5, 'x'); }, 1, {"abc  x"}, {{2, 0, 3, 3}}},
        {"deleting at the end of a line joins the next", 1, 1, {"ab", "cd", "e"},
         [](qTextStream& s) { return s.deleteChars(0, 2, 1); }, 1, {"abcd", "e"}, {{2, 0, 2, 2}, {5, 1, 0, 1}}},
        {"deleting at the end of the last non-empty line is refused", 1, 1, {"ab", "cd"},
         [](qTextStream& s) { return s.deleteChars(1, 2, 1); }, 0, {"ab", "cd"}, {}},
        {"deleting on an empty last line removes it", 1, 1, {"ab", ""},
         [](qTextStream& s) { return s.deleteChars(1, 0, 1); }, 1, {"ab"}, {{5, 1, 0, 1}}},
        {"a join past the line limit reports and changes nothing", 1, 1,
         {std::string(32000, 'a'), std::string(1000, 'b')}, [](qTextStream& s) { return s.joinLines(0, 0, 0); }, 0,
         {std::string(32000, 'a'), std::string(1000, 'b')}, {}, 1},
        {"deleteRange from (2,3) to (5,4)", 1, 1, six,
         [](qTextStream& s) { return s.deleteRange(2, 3, 5, 4); }, 1, {"aaaaaa", "bbbbbb", "cccff", "gg"},
         {{4, 2, 3, 3}, {5, 3, 0, 2}, {4, 3, 0, 4}, {2, 2, 3, 2}, {5, 3, 0, 1}}},
        {"deleteRange of whole lines", 1, 1, six, [](qTextStream& s) { return s.deleteRange(1, 0, 3, 0); }, 1,
         {"aaaaaa", "dddddd", "eeeeee", "ffffff", "gg"}, {{5, 1, 0, 2}}},
        {"insertText without LF goes into the line", 1, 1, {"abcd"},
         [](qTextStream& s) { return s.insertText(0, 2, "XY"); }, 1, {"abXYcd"}, {{2, 0, 2, 2}}},
        {"insertText with lines", 1, 1, {"abcd", "z"},
         [](qTextStream& s) { return s.insertText(0, 2, "X\nY\nZ"); }, 1, {"abXcd", "Y", "Zz"},
         {{2, 0, 2, 1}, {3, 1, 0, 1}, {2, 2, 0, 1}}},
        {"overwriting a blank at the end trims and shortens the record", 1, 1, {"ab"},
         [](qTextStream& s) { return s.replaceChar(0, 1, ' '); }, 1, {"a"}, {{1, 0, 1, 0}}},
        // The line's own blanks at its end: whatever the edit, trimming them
        // is recorded, and undo gives them back.
        {"overwriting before blanks at the end keeps the overwrite whole", 1, 1, {"ab  "},
         [](qTextStream& s) { return s.replaceChar(0, 0, 'Z'); }, 1, {"Zb"}, {{1, 0, 0, 1}, {4, 0, 2, 2}}},
        {"overwriting the letter before blanks with a blank", 1, 1, {"ab  "},
         [](qTextStream& s) { return s.replaceChar(0, 1, ' '); }, 1, {"a"}, {{1, 0, 1, 0}, {4, 0, 1, 2}}},
        {"overwriting a letter between blanks with a blank", 1, 1, {"a  b  "},
         [](qTextStream& s) { return s.replaceChar(0, 3, ' '); }, 1, {"a"}, {{1, 0, 3, 0}, {4, 0, 1, 4}}},
        {"inserting before blanks at the end leaves them", 1, 1, {"ab  "},
         [](qTextStream& s) { return s.insertChar(0, 0, 'x'); }, 1, {"xab  "}, {{2, 0, 0, 1}}},
        {"a blank inserted after blanks at the end", 1, 1, {"ab  "},
         [](qTextStream& s) { return s.insertChar(0, 4, ' '); }, 1, {"ab"}, {{4, 0, 2, 2}}},
        {"text ending in blanks inserted at the end of blanks", 1, 1, {"ab 	 "},
         [](qTextStream& s) { return s.insertChars(0, 5, "c  ", 3); }, 1, {"ab 	 c"}, {{2, 0, 5, 1}}},
        {"deleting in a line with blanks at the end", 1, 1, {"ab  "},
         [](qTextStream& s) { return s.deleteChars(0, 0, 1); }, 1, {"b"}, {{4, 0, 0, 1}, {4, 0, 1, 2}}},
        {"deleting the letter before one blank takes the blank with it", 1, 1, {"ab "},
         [](qTextStream& s) { return s.deleteChars(0, 1, 1); }, 1, {"a"}, {{4, 0, 1, 2}}},
        {"splitting a line whose halves end in blanks", 1, 1, {"ab cd  "},
         [](qTextStream& s) { return s.insertChar(0, 3, '\n'); }, 1, {"ab", "cd"}, {{3, 1, 0, 1}, {4, 0, 2, 5}}},
        {"joining a line of blanks to a line ending in blanks", 1, 1, {"ab ", "  "},
         [](qTextStream& s) { return s.deleteChars(0, 3, 1); }, 1, {"ab"}, {{4, 0, 2, 1}, {5, 1, 0, 1}}},
        {"overwriting past the end inserts", 1, 1, {"ab"}, [](qTextStream& s) { return s.replaceChar(0, 3, 'x'); },
         1, {"ab x"}, {{2, 0, 2, 2}}},
        {"an LF byte of a line stays a character when joined", 0, 1, {"ab", "c\n"},
         [](qTextStream& s) { return s.joinLines(0, 0, 0); }, 1, {"abc\n"}, {{2, 0, 2, 2}, {5, 1, 0, 1}}},
        {"without splitting an LF is a character", 0, 0, {"ab"},
         [](qTextStream& s) { return s.insertChars(0, 1, "x\n", 2); }, 1, {"ax\nb"}, {{2, 0, 1, 2}}},
        // Past the limit on the line after the last: no line is added.
        {"a character past the limit after the last line", 1, 1, {"a"},
         [](qTextStream& s) { return s.insertChar(1, 32667, 'x'); }, 0, {"a"}, {}, 1},
        {"characters past the limit after the last line", 1, 1, {"a"},
         [](qTextStream& s) { return s.insertChars(1, 32660, "xyzxyzxy", 8); }, 0, {"a"}, {}, 1},
        {"insertLine too long keeps the empty line", 0, 1, {"a"},
         [](qTextStream& s) { return s.insertLine(1, std::string(32668, 'q').c_str(), 32668); }, 0, {"a", ""},
         {{3, 1, 0, 1}}, 1},
        // A line coming between two pieces gives the first its line end;
        // undo joins them again.
        {"LF inside the first piece of a cut line", 1, 1, cut,
         [](qTextStream& s) { return s.insertChar(0, 1, '\n'); }, 1, {"a", "b", "cdefgh", " ij", "next"},
         {{6, 0, 0, 1}, {3, 1, 0, 1}, {4, 0, 1, 2}}, 0, {0, 1}, {2}},
        {"text with a line end inserted into the first piece", 1, 1, cut,
         [](qTextStream& s) { return s.insertChars(0, 1, "xy\n", 3); }, 1, {"axy", "b", "cdefgh", " ij", "next"},
         {{6, 0, 0, 1}, {3, 1, 0, 1}, {4, 0, 1, 2}, {2, 0, 1, 2}}, 0, {0, 1}, {2}},
        {"the middle piece removed", 1, 1, cut, [](qTextStream& s) { return s.deleteLine(1), 1; }, 1,
         {"ab ", " ij", "next"}, {{6, 0, 0, 1}, {5, 1, 0, 1}}, 0, {0, 1}, {}},
        {"a range across two pieces deleted", 1, 1, cut,
         [](qTextStream& s) { return s.deleteRange(0, 1, 1, 2); }, 1, {"aefgh", " ij", "next"},
         {{4, 0, 1, 2}, {4, 1, 0, 2}, {2, 0, 1, 4}, {6, 0, 0, 1}, {5, 1, 0, 1}}, 0, {0, 1}, {}},
        {"pieces removed upward, each giving the one before its line end", 1, 1, {"p0 ", "p1 ", "p2 ", "p3 ", "p4"},
         [](qTextStream& s) { return s.deleteLine(3), s.deleteLine(2), 1; }, 1, {"p0 ", "p1 ", "p4"},
         {{6, 2, 0, 1}, {5, 3, 0, 1}, {6, 1, 0, 1}, {5, 2, 0, 1}}, 0, {0, 1, 2, 3}, {0}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        CountingStore store(c.trim, c.split);
        // A new store for every row, so neither records nor report counters carry over.
        fill(store, c.start);
        // The marks are set directly on the lines after fill, so they belong to the starting state
        // and not to the history. Where an edit gives a piece its line end, the rows expect kind 6
        // ahead of the line record; undo goes backwards and so brings the lines back first and the
        // join last.
        for (int line : c.joined) store.lineRecord(line)->noLineEnd = true;
        EXPECT_EQ(c.edit(store), c.result);
        EXPECT_EQ(show(linesOf(store)), show(c.after));
        EXPECT_EQ(joinedOf(store), c.joinedAfter);
        EXPECT_EQ(opsOf(store), c.ops);
        EXPECT_EQ(store.tooLong, c.tooLong);
        EXPECT_TRUE(indexIsSound(*store.lineIndex()));
        // With nothing recorded, the checks below would fail, since they expect undo to answer 1.
        if (c.ops.empty()) {
            EXPECT_EQ(store.canUndo(), 0);
            continue;
        }
        // Closes the step. All records of a row form one step, so a single undo has to take them
        // back and leave canUndo at 0.
        store.beginStep();
        EXPECT_EQ(store.undo(), 1);
        EXPECT_EQ(show(linesOf(store)), show(c.start));
        EXPECT_EQ(joinedOf(store), c.joined);
        EXPECT_EQ(store.canUndo(), 0);
        EXPECT_EQ(store.redo(), 1);
        EXPECT_EQ(show(linesOf(store)), show(c.after));
        EXPECT_EQ(joinedOf(store), c.joinedAfter);
        EXPECT_EQ(store.canRedo(), 0);
        // A second undo shows that redo left a complete history behind it, and not just the right
        // text.
        EXPECT_EQ(store.undo(), 1);
        EXPECT_EQ(show(linesOf(store)), show(c.start));
        EXPECT_EQ(joinedOf(store), c.joined);
    }
}

TEST(TextStream, TypingMergesIntoOneRecord) {
    qTextStream store(1, 1);
    fill(store, {"abc"});
    // Types d to h at columns 3 to 7. Each character lands right behind the one before, so the
    // record keeps column 3 and its count grows to 5.
    for (int col = 3; col <= 7; ++col) ASSERT_EQ(store.insertChar(0, col, char('d' + col - 3)), 1);
    EXPECT_EQ(opsOf(store), (std::vector<Op>{{2, 0, 3, 5}}));
    // Not at the next column: a new record, which takes the blank that
    // fills the gap too.
    ASSERT_EQ(store.insertChar(0, 9, 'z'), 1);
    // The line has 8 characters by now, so column 9 leaves a gap of one at column 8; the new
    // record starts there and counts the blank and the z.
    EXPECT_EQ(opsOf(store), (std::vector<Op>{{2, 0, 3, 5}, {2, 0, 8, 2}}));
    // No beginStep came between the two records, so one undo removes both.
    store.undo();
    EXPECT_EQ(linesOf(store), Lines{"abc"});
}

TEST(TextStream, BackspaceAndDeleteKeepTheirTextInLineOrder) {
    for (bool backward : {true, false}) {
        SCOPED_TRACE(backward ? "backspace" : "delete");
        qTextStream store(1, 1);
        fill(store, {"abcdefgh"});
        // Backspace takes f, e and d at columns 5, 4 and 3; delete takes d, e and f, each at
        // column 3. Both have to end in the same record, so backspacing moves the record's column
        // down while delete leaves it.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(store.deleteChars(0, backward ? 5 - i : 3, 1), 1);
        EXPECT_EQ(linesOf(store), Lines{"abcgh"});
        EXPECT_EQ(opsOf(store), (std::vector<Op>{{4, 0, 3, 3}}));
        // Backspaced characters have to go in front of those already kept. Appended, they would
        // read "fed", and undo would put them back reversed.
        EXPECT_EQ(lineText(*store.undoRecorder()->undoTexts().top()), "def");
        store.undo();
        EXPECT_EQ(linesOf(store), Lines{"abcdefgh"});
        store.redo();
        EXPECT_EQ(linesOf(store), Lines{"abcgh"});
    }
}

TEST(TextStream, OverwritingKeepsTheOldCharactersInOneRecord) {
    qTextStream store(1, 1);
    fill(store, {"abcdef"});
    // Each overwrite is at the next column, so the record stays at column 1 and counts 3. After
    // the undo the text no longer holds XYZ, so the history has to keep the new characters for
    // redo as well as the old ones for undo.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(store.replaceChar(0, 1 + i, char('X' + i)), 1);
    EXPECT_EQ(linesOf(store), Lines{"aXYZef"});
    EXPECT_EQ(opsOf(store), (std::vector<Op>{{1, 0, 1, 3}}));
    store.undo();
    EXPECT_EQ(linesOf(store), Lines{"abcdef"});
    store.redo();
    EXPECT_EQ(linesOf(store), Lines{"aXYZef"});
}

TEST(TextStream, DeletingLinesUpwardMergesAndUndoRestoresTheirOrder) {
    qTextStream store(1, 1);
    fill(store, numbered(12));
    for (int line : {9, 8, 7}) store.deleteLine(line);
    EXPECT_EQ(opsOf(store), (std::vector<Op>{{5, 7, 0, 3}}));
    store.undo();
    EXPECT_EQ(linesOf(store), numbered(12));
}

TEST(TextStream, AvailabilityFollowsTheHistory) {
    qTextStream store(1, 1);
    EXPECT_EQ(store.canUndo(), 0);
    EXPECT_EQ(store.canRedo(), 0);
    fill(store, {"abc"});
    // Each insertion is closed as a step of its own: the text goes from abc to xabc to yxabc, and
    // the two undos take it back the same way.
    store.insertChar(0, 0, 'x');
    store.beginStep();
    store.insertChar(0, 0, 'y');
    store.beginStep();
    store.undo();
    EXPECT_EQ(store.canRedo(), 1);
    store.undo();
    EXPECT_EQ(store.canUndo(), 0);
    EXPECT_EQ(linesOf(store), Lines{"abc"});
    // Brings back the x only, so the step with the y is still there to be redone when the z is
    // typed.
    store.redo();
    store.insertChar(0, 0, 'z');  // discards what could be redone
    EXPECT_EQ(store.canRedo(), 0);
    // The texts kept for redo are held apart from the records, so they are checked separately:
    // canRedo alone would not show that they are gone.
    EXPECT_TRUE(store.undoRecorder()->redoTexts().empty());
    EXPECT_EQ(linesOf(store), Lines{"zxabc"});
    // The step of the x was closed before it was undone, so the z did not join it and two undos
    // are needed to reach abc.
    store.undo();
    EXPECT_EQ(linesOf(store), Lines{"xabc"});
    store.undo();
    EXPECT_EQ(linesOf(store), Lines{"abc"});
}

// A kept 0xFF character is a text like any other, not a step marker.
TEST(TextStream, ADeletedFFCharacterIsNotAMarker) {
    qTextStream store(0, 1);
    // The literal is cut in two because b is a hex digit and "\xffb" would be read as one escape.
    // q is no hex digit, so "\xffq" below needs no cut.
    fill(store, {"a\xff" "b", "c"});
    store.deleteChars(0, 1, 1);
    store.beginStep();
    // The deletion above needs its 0xFF kept for undo; this overwrite needs one kept for redo, so
    // both directions meet the byte.
    store.replaceChar(1, 0, '\xff');
    store.beginStep();
    store.insertChar(1, 1, 'q');
    store.beginStep();
    EXPECT_EQ(linesOf(store), (Lines{"ab", "\xffq"}));
    for (int i = 0; i < 3; ++i) store.undo();
    EXPECT_EQ(linesOf(store), (Lines{"a\xff" "b", "c"}));
    for (int i = 0; i < 3; ++i) store.redo();
    EXPECT_EQ(linesOf(store), (Lines{"ab", "\xffq"}));
}

// A NUL byte (the end of a document's in-text code) is kept when deleted
// or overwritten singly.
TEST(TextStream, ADeletedNulCharacterComesBack) {
    qTextStream store(0, 1);
    // The length is given because a string built from the bare literal would end at the NUL.
    fill(store, {std::string("a\0b", 3)});
    store.deleteChars(0, 1, 1);
    store.beginStep();
    // The line is "ab" now, so this replaces the a. The NUL deleted above has to survive for undo,
    // and the one written here for redo.
    store.replaceChar(0, 0, '\0');
    store.beginStep();
    EXPECT_EQ(linesOf(store), Lines{std::string("\0b", 2)});
    store.undo();
    store.undo();
    EXPECT_EQ(linesOf(store), Lines{std::string("a\0b", 3)});
    store.redo();
    store.redo();
    EXPECT_EQ(linesOf(store), Lines{std::string("\0b", 2)});
}

// The count field is 16 bits: a long run of merged line insertions starts a
// new record before it would wrap.
TEST(TextStream, MoreThan32767MergedLinesDoNotWrap) {
    qTextStream store(1, 1);
    const int n = 32767 + 5;
    for (int i = 0; i < n; ++i) ASSERT_EQ(store.insertLine(i, "x", 1), 1);
    EXPECT_EQ(opsOf(store), (std::vector<Op>{{3, 0, 0, 32767}, {3, 32767, 0, 5}}));
    // Both records are in the same open step, so one undo removes every line.
    store.undo();
    EXPECT_EQ(store.lineCount(), 0);
    store.redo();
    EXPECT_EQ(store.lineCount(), n);
    // Closes the step of the insertions. Without it the deletions would go into the same step, and
    // the undo below would take both back and end with 0 lines instead of n.
    store.beginStep();
    // Going from the last line up keeps the numbers valid and lets the deletions merge as in the
    // upward test, again with more lines than one record may count.
    for (int i = n - 1; i >= 0; --i) store.deleteLine(i);
    EXPECT_EQ(store.lineCount(), 0);
    store.beginStep();
    store.undo();
    EXPECT_EQ(store.lineCount(), n);
    EXPECT_TRUE(indexIsSound(*store.lineIndex()));
}

// Operations of a subclass's own kinds reach it through slots 7 and 8 with
// their kept text.
TEST(TextStream, SubclassKindsReplayThroughTheHooks) {
    // Writes down what reaches the two hooks. The kind arrives counted from opFirstCustom:
    // recorded as opFirstCustom + 2, it is seen as 2.
    struct Store : qTextStream {
        Store() : qTextStream(0, 1) {}
        void noteUndoStep(int kind, int line, int col, qEditLine* text, int count) override {
            seen.push_back("undo " + std::to_string(kind) + " " + std::to_string(line) + " " + lineText(*text));
        }
        void noteRedoStep(int kind, int line, int col, qEditLine* text, int count) override {
            seen.push_back("redo " + std::to_string(kind) + " " + std::to_string(line) + " " + lineText(*text));
        }
        std::vector<std::string> seen;
    } store;
    fill(store, {"abc"});
    qEditLine* line = store.lineRecord(0);
    // Keeps "abc" as the text of the operation recorded next. The same text has to reach the undo
    // hook and, after that, the redo hook.
    store.undoRecorder()->saveChars(*line, 0, 3);
    store.undoRecorder()->record(opFirstCustom + 2, 0, 0, 3);
    store.beginStep();
    store.undo();
    store.redo();
    EXPECT_EQ(store.seen, (std::vector<std::string>{"undo 2 0 abc", "redo 2 0 abc"}));
}

TEST(TextStream, OutOfRangeAnswersZeroWithoutReports) {
    CountingStore store(1, 1);
    fill(store, {"abc"});
    // Column 3 is just behind the last character, which is already out of range for reading
    // although text may be inserted there.
    EXPECT_EQ(store.textAt(0, 3), nullptr);
    EXPECT_EQ(store.textAt(-1, 0), nullptr);
    EXPECT_EQ(store.charAt(1, 0), 0);
    EXPECT_EQ(store.lineLength(5), 0);
    EXPECT_EQ(store.insertChar(2, 0, 'x'), 0);
    EXPECT_EQ(store.insertChars(-1, 0, "ab", 2), 0);
    EXPECT_EQ(store.insertChars(0, 0, "", 0), 0);
    EXPECT_EQ(store.deleteChars(3, 0, 1), 0);
    // The only line has no next line to join.
    EXPECT_EQ(store.joinLines(0, 0, 0), 0);
    EXPECT_EQ(store.deleteRange(4, 0, 5, 0), 0);
    EXPECT_EQ(store.replaceChar(0, -2, 'x'), 0);
    store.deleteLine(7);
    EXPECT_EQ(linesOf(store), Lines{"abc"});
    // One sum covers the three report counters: an edit out of range is refused silently, unlike
    // one that runs into a limit.
    EXPECT_EQ(store.tooLong + store.tooMany + store.noMemory, 0);
}

TEST(TextStream, LimitsReportThroughTheirSlots) {
    CountingStore store(1, 1);
    store.setMaxLines(2);
    store.setMaxLineLength(5);
    fill(store, {"abcd", "e"});
    // Two lines already fill the store, so the insertion is refused though its place is valid.
    EXPECT_EQ(store.insertLine(0, "x", 1), 0);
    EXPECT_EQ(store.tooMany, 1);
    // "abcd" and two more would make 6 characters against a limit of 5, and neither is inserted.
    // The single x then fits exactly, and the y is one too many, which makes two reports.
    EXPECT_EQ(store.insertChars(0, 1, "xy", 2), 0);
    EXPECT_EQ(store.insertChar(0, 4, 'x'), 1);
    EXPECT_EQ(store.insertChar(0, 4, 'y'), 0);
    EXPECT_EQ(store.tooLong, 2);
    EXPECT_EQ(linesOf(store), (Lines{"abcdx", "e"}));
    EXPECT_EQ(store.reportStatus(7), 1);
    EXPECT_EQ(store.reportStatus(-1), 0);
}

TEST(TextStream, EquationWriterRecordsNothing) {
    qTextStream store(0, 0);
    // Suspended before the first edit, so the history stays empty from the start.
    store.undoRecorder()->suspendRecording();
    ASSERT_EQ(store.insertChars(0, 0, "ab\ncd", 5), 1);
    ASSERT_EQ(store.insertChars(1, 0, "xy", 2), 1);
    store.replaceChar(0, 1, '\n');
    // The overwrite turned the line into a, LF, LF, c, d; deleting two characters leaves LF, c, d.
    store.deleteChars(0, 0, 2);
    EXPECT_EQ(linesOf(store), (Lines{"\ncd", "xy"}));
    EXPECT_EQ(store.canUndo(), 0);
    // Without records there is no open step to close, hence the 0.
    EXPECT_EQ(store.beginStep(), 0);
    EXPECT_TRUE(store.undoRecorder()->undoTexts().empty());
}

}  // namespace
