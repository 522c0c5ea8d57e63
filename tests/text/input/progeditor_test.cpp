// The input-file editor: a new editor, its options and the host's insert
// mode and status texts, the selection rules, Copy, Cut and Paste through
// the in-memory clipboard (the mended Cut, over-long lines, bytes of every
// value, random pastes), the end-of-line mark, and the read position over
// its own lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "input_view_fixture.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/window/clipboard.h"
#include "text/editor/blockdisp.h"
#include "values/file/inputreader.h"

namespace {

using edtest::Caret;
using edtest::caretOf;
using edtest::setText;
using edtest::textOf;

class ProgEditorTest : public InputViewTest {
protected:
    const std::string path = ::testing::TempDir() + "/progeditor_file.txt";

    void write(const std::string& bytes) {
        qFileStream out(path.c_str(), 'w');
        out.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_TRUE(out.close());
    }
    std::string read() {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The bytes as the input file of the view, opened as the window opens it.
    void open(const std::string& bytes) {
        write(bytes);
        editor->clearAll();
        qFileStream in(path.c_str(), 'r');
        ASSERT_EQ(editor->loadText(in), 1);
    }
    // The input file saved, as the window saves it; its bytes.
    std::string save() {
        {
            qFileStream out(path.c_str(), 'w');
            EXPECT_EQ(editor->saveText(out), 1);
            EXPECT_TRUE(out.close());
        }
        return read();
    }
    // What the user does in the view: keys as run() takes them and the
    // commands Undo, Redo, DeleteLine, SelectAll and Paste, with '|'
    // between keys and commands.
    void act(const std::string& actions) {
        for (std::size_t at = 0; at <= actions.size();) {
            std::size_t bar = actions.find('|', at);
            if (bar == std::string::npos) bar = actions.size();
            std::string part = actions.substr(at, bar - at);
            part.erase(0, part.find_first_not_of(' '));
            part.erase(part.find_last_not_of(' ') + 1);
            if (part == "Undo")
                command(cmd::undo);
            else if (part == "Redo")
                command(cmd::redo);
            else if (part == "DeleteLine")
                command(cmd::deleteLine);
            else if (part == "SelectAll")
                command(cmd::selectAll);
            else if (part == "Paste")
                command(cmd::paste);
            else
                run(part);
            at = bar + 1;
        }
    }
};

// The next number the reader finds (0 when there is none).
double nextNumber(qInputReader& r) {
    double x = 0;
    EXPECT_EQ(r.skipToNumber(), 1);
    r.readNumber(&x);
    return x;
}

TEST_F(ProgEditorTest, ANewEditorHoldsOneEmptyLineAndTakesTheHostsOptions) {
    EXPECT_EQ(textOf(*editor), (Lines{""}));
    EXPECT_FALSE(editor->isModified());
    EXPECT_FALSE(editor->canUndo());
    EXPECT_EQ(editor->undoSteps().lastIndex, 25);
    EXPECT_EQ(editor->marginPointer, 0);
    const int w = editor->charWidth;
    EXPECT_EQ(std::vector<int>(editor->glyphOffsets, editor->glyphOffsets + 7),
              (std::vector<int>{0, w, 2 * w, 3 * w, 4 * w, 5 * w, 10 * w}));
    // A deeper ring from the options; the text stays unmodified.
    host.options.undoDepth = 3;
    editor->applyOptions();
    EXPECT_EQ(editor->undoSteps().lastIndex, 3);
    EXPECT_FALSE(editor->isModified());
    run("\"a\" <Left> \"b\" <Left> \"c\" <Left> \"d\" <Left> \"e\"");
    EXPECT_EQ(textOf(*editor), (Lines{"edcba"}));
    for (int i = 0; i < 20 && editor->canUndo(); ++i) editor->undo();
    EXPECT_EQ(textOf(*editor), (Lines{"ba"}));  // the ring of 3 kept the last three steps
}

TEST_F(ProgEditorTest, InsertModeIsTheHostsAndTheStatusBarShowsTheCaret) {
    setText(*editor, {"abc", "defgh"});
    run("<Down> <End>");
    EXPECT_EQ(host.position, "2:6");
    EXPECT_EQ(host.message, "Editor");
    run("C-<End> <Down>");
    EXPECT_EQ(host.position, "3:6");  // the line after the last
    // Insert toggles the application's flag: the editor types over.
    run("C-<Home> <Ins>");
    EXPECT_EQ(host.insert, 0);
    EXPECT_EQ(host.insertShown, "Overwrite");
    run("\"XY\"");
    EXPECT_EQ(textOf(*editor), (Lines{"XYc", "defgh"}));
    host.insert = 1;  // another editor switched it back
    run("\"Z\"");
    EXPECT_EQ(textOf(*editor), (Lines{"XYZc", "defgh"}));
}

TEST_F(ProgEditorTest, SelectionsAreHeldToTheText) {
    setText(*editor, {"abcdef", "gh", "", "ijk"});
    struct Case {
        int startLine, startCol, endLine, endCol;
        edtest::Sel stored;
    } cases[] = {
        {1, 1, 3, 2, {1, 1, 3, 2}},
        {-3, 4, 1, 1, {0, 0, 1, 1}},                   // before the first line: its start
        {1, 5, 3, 2, {2, 0, 3, 2}},                    // beyond the line's end: the next line
        {1, 1, 1, 0, {0, 0, 0, 0}},                    // an end column of 0 on one line: nothing
        {0, 3, 2, -4, {0, 3, 2, 0}},
        {3, 1, 1, 2, {0, 0, 0, 0}},                    // the end before the start: nothing
        {0, 0, 2147483600, 7, {0, 0, 2147483548, 0}},  // beyond the last line the bounds allow
    };
    for (const Case& c : cases) {
        select(c.startLine, c.startCol, c.endLine, c.endCol);
        const edtest::Sel got = editor->hasSelection()
                                    ? edtest::Sel{editor->selStartLine, editor->selStartCol, editor->selEndLine,
                                                  editor->selEndCol}
                                    : edtest::Sel{0, 0, 0, 0};
        EXPECT_EQ(got, c.stored) << c.startLine << "," << c.startCol << " " << c.endLine << "," << c.endCol;
        editor->clearSelection();
    }
    // The end of every fully selected line counts as selected.
    select(0, 2, 3, 1);
    struct Row {
        int line, from, to;
    } rows[] = {{0, 2, 7}, {1, 0, 3}, {2, 0, 1}, {3, 0, 1}, {4, 0, 0}};
    for (const Row& r : rows) {
        int from = -1, to = -1;
        editor->selectedColumns(r.line, from, to);
        EXPECT_EQ(from, r.from) << r.line;
        EXPECT_EQ(to, r.to) << r.line;
    }
}

TEST_F(ProgEditorTest, CopyGathersTheSelectionWithCrLfBetweenLines) {
    setText(*editor, {"zero", "abcdef", "ghij", "klmno"});
    select(1, 2, 3, 3);
    EXPECT_TRUE(editor->copy());
    EXPECT_EQ(clipboardText(), "cdef\r\nghij\r\nklm");
    select(2, 1, 2, 3);
    EXPECT_TRUE(editor->copy());
    EXPECT_EQ(clipboardText(), "hi");
    editor->selectAll();
    EXPECT_TRUE(editor->copy());
    EXPECT_EQ(clipboardText(), "zero\r\nabcdef\r\nghij\r\nklmno\r\n");
    // Nothing selected: nothing copied.
    editor->clearSelection();
    EXPECT_FALSE(editor->copy());
    EXPECT_EQ(clipboardText(), "zero\r\nabcdef\r\nghij\r\nklmno\r\n");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ProgEditorTest, CutDeletesOnlyWhatReachedTheClipboard) {
    const Lines text{"alpha", "beta", "gamma"};
    setText(*editor, text);
    // A clipboard that takes nothing: the text stays.
    clip.refuse(true);
    select(0, 1, 1, 2);
    editor->cut();
    EXPECT_EQ(textOf(*editor), text);
    clip.refuse(false);
    // No memory for the copy: "Insufficient memory", nothing copied, the
    // text stays.
    clip.setText("before");
    {
        heap::FailureGuard fail(0);
        editor->cut();
    }
    EXPECT_EQ(textOf(*editor), text);
    EXPECT_EQ(clipboardText(), "before");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Insufficient memory");
    // Only part of it fits: the lines that fit are copied, the message says
    // so, and the text stays.
    qProgEditor::copyLimit = 16;
    editor->selectAll();
    editor->cut();
    EXPECT_EQ(clipboardText(), "alpha\r\nbeta\r\n");
    EXPECT_EQ(textOf(*editor), text);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, "Text is too long!\nOnly part of it copied to clipboard.");
    EXPECT_EQ(boxes.shown()[1].caption, "Editor");
    // All of it goes: the selection is deleted, one undo step.
    qProgEditor::copyLimit = 2147483647;
    select(0, 1, 1, 2);
    editor->cut();
    EXPECT_EQ(clipboardText(), "lpha\r\nbe");
    EXPECT_EQ(textOf(*editor), (Lines{"ata", "gamma"}));
    editor->undo();
    EXPECT_EQ(textOf(*editor), text);
}

TEST_F(ProgEditorTest, PasteSplitsTheClipboardTextIntoLines) {
    struct Case {
        Lines before;
        Caret at;
        std::string clipboard;
        Lines after;
        Caret caret;
    } cases[] = {
        {{"xyz"}, {0, 2}, "ab\r\ncd", {"xyab", "cdz"}, {1, 2}},
        {{"xyz"}, {0, 0}, "ab\n", {"ab", "xyz"}, {1, 0}},
        {{"xyz"}, {0, 1}, "a\rb\n\nc", {"xa", "b", "", "cyz"}, {3, 1}},
        {{"xyz"}, {0, 3}, "1\t2\x01", {"xyz1\t2"}, {0, 7}},  // a tab stays, a control becomes a blank (and goes)
        // Bytes 128-255 are kept, in the last piece too.
        {{""}, {0, 0}, "caf\xe9\r\n\xff\x80", {"caf\xe9", "\xff\x80"}, {1, 2}},
        {{"end"}, {1, 0}, "new", {"end", "new"}, {1, 3}},  // on the line after the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        setText(*editor, c.before);
        editor->placeCaret(c.at.line, c.at.col);
        clip.clear();
        clip.setText(c.clipboard);
        editor->paste();
        EXPECT_EQ(textOf(*editor), c.after);
        EXPECT_EQ(caretOf(*editor), c.caret);
        // One undo step.
        editor->undo();
        EXPECT_EQ(textOf(*editor), c.before);
    }
    // A character the code page lacks becomes a blank.
    setText(*editor, {""});
    clip.clear();
    clip.put("text/plain", "a\xe4\xb8\x80z\xe2\x82\xac");  // a, U+4E00, z, the euro sign
    editor->paste();
    EXPECT_EQ(textOf(*editor), (Lines{"a z\x80"}));
    // Pasting over a selection replaces it.
    setText(*editor, {"one two three"});
    select(0, 4, 0, 7);
    clip.setText("2");
    editor->paste();
    EXPECT_EQ(textOf(*editor), (Lines{"one 2 three"}));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ProgEditorTest, AnOverlongPastedLineIsCutAtTheLimit) {
    const int limit = editor->maxLineLength();
    ASSERT_EQ(limit, 32667);
    clip.setText(std::string(40000, 'q') + "\r\nnext");
    editor->paste();
    const Lines text = textOf(*editor);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0], std::string(static_cast<std::size_t>(limit - 1), 'q'));
    EXPECT_EQ(text[1], "next");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Long line(s) truncated");
    EXPECT_EQ(boxes.shown()[0].caption, "Editor");
}

TEST_F(ProgEditorTest, RandomBytesPastedKeepEveryLineWithinTheLimit) {
    makeEditor(0, 40);
    std::mt19937 random(22);
    for (int round = 0; round < 150; ++round) {
        std::string bytes(random() % 200, '\0');
        for (char& b : bytes) b = static_cast<char>(random() % 256);
        clip.clear();
        clip.put("text/plain", bytes);  // not even valid UTF-8
        const int lines = editor->lineCount();
        editor->placeCaret(static_cast<int>(random() % static_cast<unsigned>(lines + 1)), static_cast<int>(random() % 45));
        if (random() % 4 == 0) editor->selectAll();
        editor->paste();
        for (int i = 0; i < editor->lineCount(); ++i) ASSERT_LE(editor->lineLength(i), 40) << round;
        if (editor->lineCount() > 2000) setText(*editor, {""});
    }
}

TEST_F(ProgEditorTest, TheEndOfLineMarkIsTheGlyphStripsArrow) {
    editor->charWidth = 8;
    editor->lineHeight = 16;
    editor->selTextColour = 0xFFFFFF;
    editor->selBackColour = 0x000000;
    kit::Bitmap bitmap(100, 16, 0x808080);
    kit::RasterDisplay display(bitmap);
    editor->drawSelectedLineEnd(display, 80, 0);
    std::string rows;
    for (int y = 0; y < 16; ++y) {
        for (int x = 80; x < 88; ++x) {
            std::uint32_t rgb = 0;
            bitmap.pixel(x, y, &rgb);
            rows += rgb == 0xFFFFFF ? '#' : rgb == 0 ? '.' : '?';
        }
        rows += '\n';
    }
    EXPECT_EQ(rows,
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "......#.\n"
              "......#.\n"
              "...#..#.\n"
              "..##..#.\n"
              ".######.\n"
              "..##....\n"
              "...#....\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n");
    // Nothing outside the cell.
    std::uint32_t rgb = 0;
    bitmap.pixel(79, 9, &rgb);
    EXPECT_EQ(rgb, 0x808080u);
    bitmap.pixel(88, 9, &rgb);
    EXPECT_EQ(rgb, 0x808080u);
}

TEST_F(ProgEditorTest, EveryNewEditorMakesTheGlyphStripAnewAndEveryEditorCopiesFromIt) {
    ASSERT_NE(theBlockDisp, nullptr);
    EXPECT_EQ(theBlockDisp->cellWidth(), editor->charWidth);
    EXPECT_EQ(theBlockDisp->cellHeight(), editor->lineHeight);
    EXPECT_EQ(theBlockDisp->selectedMarkColor(), editor->selTextColour);
    EXPECT_EQ(theBlockDisp->selectedBackgroundColor(), editor->selBackColour);
    // A pixel of the first strip's arrow cell, marked.
    const int cellX = editor->glyphOffsets[6];
    theBlockDisp->display().fillRect({cellX, 0, cellX + 1, 1}, kit::Brush::solid(0x123456));

    // A second editor replaces the strip: the mark is gone.
    qEditor second(*child, host, 0, 0);
    ASSERT_NE(theBlockDisp, nullptr);
    kit::Color c = 0;
    theBlockDisp->display().pixel(cellX, 0, &c);
    EXPECT_EQ(c & 0xFFFFFF, editor->selBackColour & 0xFFFFFF);

    // The first editor copies its mark out of the new strip.
    theBlockDisp->display().fillRect({cellX, 0, cellX + 1, 1}, kit::Brush::solid(0x654321));
    const qBlockDisp* strip = theBlockDisp;
    kit::Bitmap bitmap(3 * editor->charWidth, editor->lineHeight, 0x808080);
    kit::RasterDisplay display(bitmap);
    editor->drawSelectedLineEnd(display, editor->charWidth, 0);
    EXPECT_EQ(theBlockDisp, strip);
    bitmap.pixel(editor->charWidth, 0, &c);
    EXPECT_EQ(c & 0xFFFFFF, 0x654321u);
}

TEST_F(ProgEditorTest, TheReaderReadsTheEditorsOwnLines) {
    const std::string path = ::testing::TempDir() + "/progeditor_input.txt";
    {
        qFileStream out(path.c_str(), 'w');
        const std::string bytes = "1.5 -2e1\r\ncaf\xe9 \xa0\xff\r\n\r\nx-5 7\r\n";
        out.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_TRUE(out.close());
    }
    qFileStream in(path.c_str(), 'r');
    ASSERT_EQ(editor->loadText(in), 1);
    EXPECT_EQ(textOf(*editor), (Lines{"1.5 -2e1", "caf\xe9 \xa0\xff", "", "x-5 7"}));
    qInputText& text = *editor;
    text.rewindInput();
    qInputReader& r = text.inputReader();
    EXPECT_EQ(nextNumber(r), 1.5);
    EXPECT_EQ(nextNumber(r), -20);
    r.nextInputLine();
    qString line;
    r.readRestOfLine(&line);
    EXPECT_EQ(line, "caf\xe9 \xa0\xff");
    EXPECT_FALSE(editor->inputEnded());
    EXPECT_EQ(nextNumber(r), 5);  // "x-" went with the word
    EXPECT_EQ(editor->inputLine(), 3);
    EXPECT_EQ(editor->inputCol(), 3);
    text.seekInput(3, 100);
    EXPECT_TRUE(text.atLastLineEnd());
    EXPECT_EQ(r.skipToNumber(), 0);
    EXPECT_TRUE(editor->inputEnded());
    text.rewindInput();
    EXPECT_FALSE(editor->inputEnded());
    EXPECT_EQ(editor->inputLine(), 0);
    // The reader never changes the text, nor the caret.
    EXPECT_EQ(textOf(*editor), (Lines{"1.5 -2e1", "caf\xe9 \xa0\xff", "", "x-5 7"}));
    EXPECT_EQ(caretOf(*editor), (Caret{0, 0}));
}

TEST_F(ProgEditorTest, TheLongestLinesTokensReadWhole) {
    // A line of 32667 characters may be one word, one number or one rest of
    // a line; each reads whole from the editor's lines.
    const std::size_t longest = 32667;
    std::string number = "-7.25";
    number.append(longest - number.size(), '0');
    setText(*editor, {std::string(longest, 'w'), number, "  " + std::string(longest - 2, '\xe9')});
    ASSERT_EQ(editor->lineLength(0), 32667);
    qInputReader& r = editor->inputReader();
    editor->rewindInput();
    qString got;
    r.readWord(&got);
    EXPECT_EQ(got, std::string(longest, 'w'));
    ASSERT_EQ(r.skipToNumber(), 1);
    double x = 0;
    r.readNumber(&x);
    EXPECT_EQ(x, -7.25);
    EXPECT_EQ(editor->inputCol(), 32667);
    r.nextInputLine();
    r.readRestOfLine(&got);
    EXPECT_EQ(got, "  " + std::string(longest - 2, '\xe9'));
    EXPECT_FALSE(editor->inputEnded());
    EXPECT_TRUE(editor->atLastLineEnd());
}

// Writing the text out marks nothing: the save that writes it may still
// fail. Its saver's note, once the file holds the text, does.
TEST_F(ProgEditorTest, OnlyTheSaversNoteMarksTheTextUnmodified) {
    run("\"abc\"");
    EXPECT_TRUE(editor->isModified());
    const std::string path = ::testing::TempDir() + "/progeditor_saved.txt";
    {
        qFileStream out(path.c_str(), 'w');
        ASSERT_EQ(editor->saveText(out), 1);
        ASSERT_TRUE(out.close());
    }
    EXPECT_TRUE(editor->isModified());
    EXPECT_TRUE(host.modified);
    editor->noteTextSaved();
    EXPECT_FALSE(editor->isModified());
    EXPECT_FALSE(host.modified);
    run("\"d\"");
    EXPECT_TRUE(editor->isModified());
    EXPECT_TRUE(host.modified);
    editor->undo();
    EXPECT_FALSE(editor->isModified());
    EXPECT_FALSE(host.modified);
}

// A tab-separated file opened, one field typed over and saved: the other
// tabs, the empty field and the file's line ends stay; a running program
// reads each TAB as a blank, as before the file's tabs were kept.
TEST_F(ProgEditorTest, AFieldEditedInATabbedFileKeepsTheOtherTabs) {
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end == std::string("\n") ? "LF" : "CR LF");
        const std::string e = end;
        open("col1\tcol2\tcol3" + e + "1.5\t\t333.125\t" + e);
        // 333.125 becomes 334.125: the field starts at cell 8 of the screen,
        // so a click at cell 10 lands on its third digit.
        run("click(10,1) <Del> \"4\"");
        EXPECT_EQ(textOf(*editor), (Lines{"col1\tcol2\tcol3", "1.5\t\t334.125\t"}));
        EXPECT_EQ(save(), "col1\tcol2\tcol3" + e + "1.5\t\t334.125\t" + e);

        qInputReader& r = editor->inputReader();
        editor->rewindInput();
        qString got;
        r.readRestOfLine(&got);
        EXPECT_EQ(got, "col1 col2 col3");
        EXPECT_EQ(nextNumber(r), 1.5);
        EXPECT_EQ(nextNumber(r), 334.125);
        r.readRestOfLine(&got);
        EXPECT_EQ(got, " ");
        editor->clearAll();
    }
}

// Rows of a spreadsheet on the clipboard (tab-separated, CR LF) pasted into a
// tab-separated input file: every tab comes in and is saved, and the rows
// take the file's line ends. A row copied from the file and pasted before
// itself is the same row again. Undo takes each paste back whole.
TEST_F(ProgEditorTest, PastedRowsKeepTheirTabs) {
    const std::string rows = "X1\t9.5\t0.5\r\nX2\t\t0.25\r\nX3\t8\t\t\r\n";
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end == std::string("\n") ? "LF" : "CR LF");
        const std::string e = end;
        const std::string header = "name\tx\ty" + e;
        const std::string file = header + "A\t1\t2" + e;
        open(file);
        // On the line after the last.
        run("click(0,2)");
        clip.setText(rows);
        ASSERT_EQ(command(cmd::paste), 1);
        const std::string pasted = file + "X1\t9.5\t0.5" + e + "X2\t\t0.25" + e + "X3\t8\t\t" + e;
        EXPECT_EQ(save(), pasted);
        run("C-<Home> <Down> S-<Down>");
        ASSERT_EQ(command(cmd::copy), 1);
        EXPECT_EQ(clipboardText(), "A\t1\t2\r\n");
        run("C-<Home> <Down>");
        ASSERT_EQ(command(cmd::paste), 1);
        EXPECT_EQ(save(), header + "A\t1\t2" + e + pasted.substr(header.size()));
        ASSERT_EQ(command(cmd::undo), 1);
        EXPECT_EQ(save(), pasted);
        command(cmd::undo);  // brings the caret to the end of the first paste
        command(cmd::undo);
        EXPECT_EQ(save(), file);
    }
    // The Tab key still types blanks up to the next stop.
    open("a\tb\n");
    run("<End> <Tab> \"c\"");
    EXPECT_EQ(save(), "a\tb   c\n");
    EXPECT_TRUE(boxes.shown().empty());
}

// A line ending in blanks, edited in the view: the edit trims the blanks,
// Undo gives the line back as it was, Redo as the edit left it. Each case:
// the keys ("Ins" for overwrite mode; "paste" pastes "x\ty"), the file
// saved after them.
TEST_F(ProgEditorTest, UndoGivesBackTheLineWithItsBlanks) {
    const std::string file = "ab  \nc \n";
    const struct {
        const char* keys;
        const char* saved;
    } cases[] = {
        {"<Ins> \"Z\"", "Zb\nc \n"},           // overwrite
        {"<Ins> <Right> \" \"", "a\nc \n"},     // overwrite with a blank
        {"<Ins> <Right> \"Z\"", "aZ\nc \n"},
        {"\"x\"", "xab  \nc \n"},               // an insertion before the end trims nothing
        {"<End> \"x\"", "ab  x\nc \n"},
        {"<Del>", "b\nc \n"},
        {"<Right> <BS>", "b\nc \n"},
        {"<Right> <Enter>", "a\nb\nc \n"},
        {"<End> <Del>", "ab  c\n"},              // joined: the line's own blanks stay
        {"<Down> <BS>", "ab  c\n"},
        {"<End> <Tab>", "ab\nc \n"},             // blanks typed at the end go, and the line's with them
        {"paste", "x\tyab  \nc \n"},
        {"<End> paste", "ab  x\ty\nc \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        host.insert = 1;
        open(file);
        editor->placeCaret(0, 0);
        std::string keys = c.keys;
        const bool pasting = keys.size() >= 5 && keys.compare(keys.size() - 5, 5, "paste") == 0;
        if (pasting) keys.resize(keys.size() - 5);
        run(keys);
        if (pasting) {
            clip.setText("x\ty");
            command(cmd::paste);
        }
        EXPECT_EQ(save(), c.saved);
        command(cmd::undo);
        EXPECT_EQ(save(), file);
        command(cmd::redo);
        EXPECT_EQ(save(), c.saved);
    }
}

// The last line ends as the file's last line ended, whichever line is last
// when the file is saved; a line end the user typed stays. Each case: the
// file, what the user does in the view ('|' between keys and the commands
// Undo, Redo, DeleteLine and SelectAll), the file saved.
TEST_F(ProgEditorTest, TheLastLineEndsAsTheFileEnded) {
    const struct {
        const char* file;
        const char* actions;
        const char* saved;
    } cases[] = {
        {"a\nbc", "<Down> <End> <Enter>", "a\nbc\n"},
        {"a\nbc", "<Down> <End> <Enter> | Undo", "a\nbc"},
        {"a\nbc", "<Down> <End> <Enter> | Undo | Redo", "a\nbc\n"},
        {"a\nbc", "<Down> <End> <Enter> <Up> <End> <Del>", "a\nbc"},
        {"a\nbc", "<Down> <End> <Enter> <BS>", "a\nbc"},
        {"a\nbc", "<Down> <End> <Enter> \"d\"", "a\nbc\nd"},
        {"a\nbc", "<Down> <End> <Enter> \"d\" | DeleteLine", "a\nbc"},
        {"a\nbc", "<Down> <End> <Enter> \"d\" | DeleteLine | Undo", "a\nbc\nd"},
        {"a\nbc", "<Down> <Home> <Enter>", "a\n\nbc"},
        {"a\nbc", "<Down> <End> <Left> <Enter>", "a\nb\nc"},
        {"a\nbc", "<Down> <End> <Left> <Enter> | Undo", "a\nbc"},
        {"a\nbc", "<Down> | DeleteLine", "a"},
        {"a\nbc", "<Down> | DeleteLine | Undo", "a\nbc"},
        {"a\nbc", "<Down> <Home> <BS>", "abc"},
        {"a\nbc", "<Down> <Home> <BS> | Undo", "a\nbc"},
        {"a\nbc", "SelectAll | <Del> \"x\"", "x"},
        {"a\nbc", "SelectAll | <Del> \"x\" | Undo | Undo", "a\nbc"},
        {"a\nbc\n", "<Down> <End> <Enter>", "a\nbc\n\n"},
        {"a\nbc\n", "<Down> <End> <Enter> | Undo", "a\nbc\n"},
        {"a\nbc\n", "SelectAll | <Del> \"x\"", "x\n"},
        {"a\r\nbc", "<Down> <End> <Enter> \"d\"", "a\r\nbc\r\nd"},
        {"a\r\nbc", "<Down> <End> <Enter> \"d\" | Undo", "a\r\nbc\r\n"},
        {"a\r\nbc", "<Down> <End> <Enter> \"d\" | Undo | Undo", "a\r\nbc"},
        // Delete Line is one step, wherever on the line the caret stands:
        // one Undo gives the line back.
        {"a\r\nb\r\nc", "C-<End> | DeleteLine", "a\r\nb"},
        {"a\r\nb\r\nc", "C-<End> | DeleteLine | Undo", "a\r\nb\r\nc"},
        {"a\r\nb\r\nc", "C-<End> | DeleteLine | Undo | Redo", "a\r\nb"},
        {"a\r\nbb\r\nc", "<Down> <End> | DeleteLine | Undo", "a\r\nbb\r\nc"},
        {"a\r\nbb\r\nc", "<Down> <End> | DeleteLine | Undo | Redo", "a\r\nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.actions);
        host.insert = 1;
        open(c.file);
        editor->placeCaret(0, 0);
        act(c.actions);
        EXPECT_EQ(save(), c.saved);
    }
}

// Long texts compared: their sizes and where they first differ.
::testing::AssertionResult sameBytes(const std::string& saved, const std::string& expected) {
    if (saved == expected) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < saved.size() && at < expected.size() && saved[at] == expected[at]) ++at;
    const auto around = [&](const std::string& s) {
        const std::size_t from = at > 20 ? at - 20 : 0;
        return "\"" + s.substr(from, 40) + "\"";
    };
    return ::testing::AssertionFailure() << saved.size() << " bytes saved, " << expected.size()
                                         << " expected; from byte " << at << " on: " << around(saved) << ", expected "
                                         << around(expected);
}

// A line longer than the view's limit shows as pieces cut after a blank and
// is saved as one line. An edit that puts a line between two pieces gives
// the first its line end; Undo gives the file back as it was, the pieces
// joined, and Redo the edit again. Each case: the file, what the user does
// (as in the test above; Paste pastes "x", CR LF, "y"), the file saved.
TEST_F(ProgEditorTest, UndoJoinsThePiecesOfALongLineAgain) {
    std::string words;
    while (words.size() < 40000) words += "word ";
    // The view's pieces: up to the last blank before 32,667 bytes, the rest.
    const std::string p0 = words.substr(0, 32665), p1 = words.substr(32665);
    const std::string one = words + "\n";  // 40,001 bytes
    const std::string two = words + "\n9.5\n";
    // The part of the first piece after "wo", without its blank at the end.
    const std::string tail = p0.substr(2, p0.size() - 3);
    const struct {
        std::string what, file, actions, saved;
    } cases[] = {
        {"Enter in the first piece", one, "<Right> <Right> <Enter>", "wo\n" + tail + "\n" + p1 + "\n"},
        {"a paste with a line break in the first piece", one, "<Right> <Right> | Paste",
         "wox\ny" + tail + "\n" + p1 + "\n"},
        {"Delete Line of a piece", two, "<Down> | DeleteLine", p0 + "\n9.5\n"},
        // What is left of the second piece joins the first; the edit trims
        // the blank at the line's end.
        {"a selection across the pieces deleted", two, "<Right> <Right> <Right> <Right> <Right> S-<Down> <Del>",
         p1.substr(0, p1.size() - 1) + "\n9.5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.insert = 1;
        open(c.file);
        ASSERT_EQ(editor->lineCount(), c.file == one ? 2 : 3);
        editor->placeCaret(0, 0);
        clip.setText("x\r\ny");
        act(c.actions);
        EXPECT_TRUE(sameBytes(save(), c.saved));
        command(cmd::undo);
        EXPECT_TRUE(sameBytes(save(), c.file));
        command(cmd::redo);
        EXPECT_TRUE(sameBytes(save(), c.saved));
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ProgEditorTest, LineOverridesOfTheStore) {
    setText(*editor, {"a", "b"});
    EXPECT_EQ(editor->insertLine(-4, "first", 5), 1);
    EXPECT_EQ(editor->insertLineAfter(-1, "zero", 4), 1);
    EXPECT_EQ(editor->insertLineAfter(99, "last", 4), 1);
    EXPECT_EQ(editor->insertLineAfter(1, "after", 5), 1);
    EXPECT_EQ(textOf(*editor), (Lines{"zero", "first", "after", "a", "b", "last"}));
    // Joining on the last line has nothing to join.
    EXPECT_EQ(editor->joinLines(5, 0, 0), 1);
    EXPECT_EQ(editor->lineCount(), 6);
}

}  // namespace
