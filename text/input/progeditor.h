// The input-file editor: the text editor set up for a program's input data.
// It adds Cut, Copy and Paste of plain text through the kit clipboard, the
// application-wide insert mode, the caret's "line:column" in the status bar,
// the editor options (fonts and undo depth), the end-of-line mark of
// selected lines, loading and saving the input file, and the read position
// through which a running program reads its input (qInputText: the
// interpreter sees the editor only through that interface).
//
// A new editor holds one empty line. The reader reads the editor's own line
// records in place; it never changes the text, and the view is read-only
// while a program runs, so its position stays valid during a run.
#pragma once

#include <cstdint>

#include "editorhost.h"
#include "text/editor/texteditor.h"
#include "values/file/lineinputreader.h"

class qProgEditor : public qTextEditor, public qInputText {
public:
    // maxLines, maxLineLength: 0 for the store's limits.
    qProgEditor(kit::Window& parent, qEditorHost& host, int maxLines = 0, int maxLineLength = 0);
    ~qProgEditor() override;

    // --- the clipboard ---------------------------------------------------------------
    // Copies the selection as lines ending in CR LF (the last one only when
    // its end is selected). True when the whole selection reached the
    // clipboard.
    bool copy();
    // Copy, then the selection is deleted, but only when the whole of it
    // reached the clipboard: a failed or partial copy leaves the text.
    void cut();
    // Inserts the clipboard's text at the caret (in place of a selection),
    // a line per line of the text; a TAB stays a TAB, other bytes below 32
    // become blanks, characters the code page lacks too; a line that would
    // pass the line length limit is cut there ("Long line(s) truncated").
    void paste();
    int clipboardHasText();

    // The copy takes at most this many bytes (lines beyond it are left out,
    // "Text is too long!"); tests lower it.
    static std::int64_t copyLimit;

    // --- options ---------------------------------------------------------------------
    // The host's editor options again: fonts and undo depth.
    void applyOptions();
    virtual void noteOptionsChanged() {}

    // --- the editor's slots ------------------------------------------------------------
    int getInsertMode() override;
    void setInsertMode(int on) override;
    void caretMoved() override;
    int lineStartColumn(int) override { return 0; }
    void drawSelectedLineEnd(kit::Display& display, int x, int y) override;
    void selectedColumns(int textLine, int& from, int& to) override;
    void setTextSelection(int startCol, int startLine, int endCol, int endLine) override;
    int insertLine(int line, const char* text, int len) override;
    int insertLineAfter(int line, const char* text, int len) override;
    int joinLines(int line, int col, int from) override;
    // The view enables its Paste button here.
    virtual void updatePasteButton() {}                                          // 89
    int loadText(qFileStream& in) override;

    // --- the program's input -------------------------------------------------------------
    qInputReader& inputReader() override { return reader_; }
    void rewindInput() override { reader_.rewind(); }
    void seekInput(std::int32_t line, std::int32_t column) override { reader_.seekInput(line, column); }
    bool atLastLineEnd() const override { return reader_.atLastLineEnd(); }
    bool atLineEnd() const override { return reader_.atLineEnd(); }
    std::int32_t inputLine() const { return static_cast<std::int32_t>(reader_.readLine()); }
    std::int32_t inputCol() const { return static_cast<std::int32_t>(reader_.readColumn()); }
    bool inputEnded() const { return reader_.endOfInput(); }

    // x offsets of the glyph cells 0-5 and 10 (the end-of-line mark) for the
    // current character width.
    std::int32_t glyphOffsets[7] = {};

protected:
    qEditorHost& host;

private:
    // The reader's view of the editor's lines: their records, read in place.
    class Lines : public qLineInputReader {
    public:
        explicit Lines(qProgEditor& editor) : editor_(editor) {}

    protected:
        std::uint32_t lineCount() const override;
        std::string_view lineText(std::uint32_t n) const override;

    private:
        qProgEditor& editor_;
    };

    void computeGlyphOffsets();
    // The application's glyph strip, made for this editor's cells and
    // colours on a bitmap like `reference`; whether the present one is.
    void makeGlyphStrip(kit::Display& reference);
    bool glyphStripFits() const;
    // Gathers the selection into one buffer and puts it on the clipboard;
    // true when all of it went.
    bool copySelection();

    Lines reader_{*this};
    // The largest line of the selection the bounds allow.
    std::int32_t selMaxLine_ = 0;
};
