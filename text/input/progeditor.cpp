/*
 * Edits a program's input text on top of the generic text editor and lets the running program read
 * the same lines in place. Positions passed to the overrides are brought into range before
 * qTextEditor acts on them, while the host supplies the options, the insert mode and the status
 * display. Copy gathers the selection into one buffer for the clipboard, cut builds on copy's
 * result, and paste feeds the clipboard back line by line as one undo step. The glyph strip is
 * shared by the editors, so its cells and colours are checked before it is drawn from.
 */
#include "progeditor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/runtime/heap.h"
#include "core/text/messages.h"
#include "kit/dialogs/message.h"
#include "kit/draw/display.h"
#include "kit/window/clipboard.h"
#include "text/editor/blockdisp.h"
#include "text/store/opmanager.h"

namespace {

constexpr const char* editorCaption = "Editor";
constexpr std::int64_t largestCopy = 2147483647;

}  // namespace

std::int64_t qProgEditor::copyLimit = largestCopy;

// Order matters here: the glyph offsets and the strip need the character width the base
// constructor has set up, and the undo marks are set only once the ring has its depth.
qProgEditor::qProgEditor(kit::Window& parent, qEditorHost& editorHost, int maxLines, int maxLineLength)
    : qTextEditor(parent, maxLines, maxLineLength, editorHost.editorOptions().font, editorHost.editorOptions().font2),
      host(editorHost) {
    marginPointer = 0;
    computeGlyphOffsets();
    makeGlyphStrip(display());
    undoRing.setLastIndex(host.editorOptions().undoDepth);
    undoRing.markA = undoRing.markB = undoRing.current;
    // An empty selection also gives selMaxLine_ its value, so this has to run before a real
    // selection is checked against that bound.
    setTextSelection(0, 0, 0, 0);
    reader_.rewind();
    // A new editor holds one empty line, which is no edit of the user's.
    if (qOpManager* recorder = undoRecorder()) recorder->suspendRecording();
    insertLine(0, nullptr, 0);
    if (qOpManager* recorder = undoRecorder()) recorder->resumeRecording();
    syncLineCount();
}

qProgEditor::~qProgEditor() = default;

// Offsets follow the character width and must be computed again whenever the font changes. A width
// of 8 gives 0, 8, 16, 24, 32 and 40 for the first six entries and 80 for the end-of-line mark.
void qProgEditor::computeGlyphOffsets() {
    for (int k = 0; k < 6; ++k) glyphOffsets[k] = k * charWidth;
    glyphOffsets[6] = 10 * charWidth;
}

// The fonts come first because they decide the cell size that the offsets and the strip test then
// use. The undo history survives a change of fonts; only a different depth discards it.
void qProgEditor::applyOptions() {
    const qEditorOptionValues options = host.editorOptions();
    setFonts(options.font, options.font2);
    computeGlyphOffsets();
    if (!glyphStripFits()) makeGlyphStrip(display());
    const std::int32_t depth = std::max(options.undoDepth, 1);
    if (depth != undoRing.lastIndex) {
        // A ring of another size starts afresh, and the store's records of
        // the old steps go with it, so the two stay paired.
        const bool modified = isModified() != 0;
        undoRing.setLastIndex(depth);
        if (qOpManager* recorder = undoRecorder(); recorder && recorder->status() == 0) recorder->clearAll();
        // The marks pointed into the old ring, so they are set again. A modified text gets -1 in
        // markA instead of the current step, which is why the modified state was asked for before
        // the ring was resized.
        undoRing.markA = modified ? -1 : undoRing.current;
        undoRing.markB = undoRing.current;
        undoStateChanged();
    }
}

// --- slots ----------------------------------------------------------------------------------

int qProgEditor::getInsertMode() { return host.insertMode(); }

void qProgEditor::setInsertMode(int on) { host.setInsertMode(on); }

void qProgEditor::caretMoved() {
    if (!hasFocus && !host.isInFront()) return;
    int line, col;
    getCaretPosition(line, col);
    // The addition is done in 64 bits, so a position at the top of the int range cannot overflow
    // before it is clamped.
    const long long shownLine = std::clamp<long long>(static_cast<long long>(line) + 1, 1, lineCount() + 1LL);
    const long long shownCol = std::clamp<long long>(static_cast<long long>(col) + 1, 1, maxLineLength() + 1LL);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%lld", shownLine, shownCol);
    host.showCaretPosition(text);
    host.showStatusMessage("Editor");
}

void qProgEditor::makeGlyphStrip(kit::Display& reference) {
    // The block marks would be drawn in the background's colour (and so in
    // grey); only the end-of-line arrow of the selected cells is shown.
    createBlockDisp(reference, charWidth, lineHeight, backColour, backColour, selTextColour, selBackColour);
}

// False also when there is no strip yet, so callers need no separate null test before making one.
// The two selected colours are enough to compare, since only the selected end-of-line cell is
// drawn.
bool qProgEditor::glyphStripFits() const {
    const qBlockDisp* strip = theBlockDisp;
    return strip && strip->cellWidth() == charWidth && strip->cellHeight() == lineHeight &&
           strip->selectedMarkColor() == selTextColour && strip->selectedBackgroundColor() == selBackColour;
}

void qProgEditor::drawSelectedLineEnd(kit::Display& d, int x, int y) {
    // The strip's end-of-line cell; a strip made for other cells or colours
    // (another editor's, or before this one's font changed) is made again.
    if (!glyphStripFits()) makeGlyphStrip(d);
    // Making the strip may have failed; the line end is then left without its mark.
    if (!theBlockDisp) return;
    d.bitBlt(x, y, charWidth, lineHeight, theBlockDisp->display(), glyphOffsets[6], 0);
}

// Gives a half-open range, with 0 and 0 for a line outside the selection. In a selection over
// several lines, a middle line of 10 characters yields 0 to 11, the extra column being the cell of
// the end-of-line mark.
void qProgEditor::selectedColumns(int textLine, int& from, int& to) {
    from = to = 0;
    if (!hasSelection() || textLine < selStartLine || textLine > selEndLine || textLine >= lineCount()) return;
    from = textLine == selStartLine ? selStartCol : 0;
    // The end of every fully selected line counts as selected.
    to = textLine == selEndLine ? selEndCol : lineLength(textLine) + 1;
    // A start column beyond the line's end mark would give a reversed range. Start column 15 on a
    // first line of 10 characters has to at 11, so from becomes 11 and nothing is marked.
    if (to < from) from = to;
}

// Columns come before lines in the parameters. An empty selection is passed on unchanged and
// renews the line bound; the others are trimmed step by step, and one whose end falls before its
// start collapses to an empty one at the start.
void qProgEditor::setTextSelection(int startCol, int startLine, int endCol, int endLine) {
    if (startCol == endCol && startLine == endLine) {
        selMaxLine_ = maxLinesCopy;
        qTextEditor::setTextSelection(startCol, startLine, endCol, endLine);
        return;
    }
    if (startLine < 0) startLine = startCol = 0;
    if (endLine > selMaxLine_) {
        endCol = 0;
        endLine = selMaxLine_ + 1;
    }
    if (startLine < lineCount() && startCol > lineLength(startLine)) {
        startCol = 0;
        ++startLine;
    }
    if (endCol <= 0) {
        endCol = 0;
        if (startLine == endLine) startCol = 0;
    }
    if (endLine < startLine) {
        qTextEditor::setTextSelection(startCol, startLine, startCol, startLine);
        return;
    }
    qTextEditor::setTextSelection(startCol, startLine, endCol, endLine);
}

int qProgEditor::insertLine(int line, const char* text, int len) {
    return qTextEditor::insertLine(std::max(line, 0), text, len);
}

// Any line number is accepted: with 5 lines, -1 inserts at the top and 5 or more appends at the
// end.
int qProgEditor::insertLineAfter(int line, const char* text, int len) {
    if (line < 0) return qTextEditor::insertLine(0, text, len);
    if (line >= lineCount()) return qTextEditor::insertLine(lineCount(), text, len);
    return qTextEditor::insertLineAfter(line, text, len);
}

int qProgEditor::joinLines(int line, int col, int from) {
    if (line >= lineCount() - 1) return 1;  // the last line: nothing to join
    return qTextEditor::joinLines(line, col, from);
}

int qProgEditor::loadText(qFileStream& in) {
    if (!qTextEditor::loadText(in)) return 0;
    syncLineCount();
    return 1;
}


// --- the reader's lines ----------------------------------------------------------------------

std::uint32_t qProgEditor::Lines::lineCount() const {
    // A negative count would turn into a huge unsigned one and send the reader past the text.
    return static_cast<std::uint32_t>(std::max(editor_.lineCount(), 0));
}

// The view points into the editor's own record, so it must not be kept across an edit of that
// line. A missing line and a blank one both come back empty; only lineCount() tells them apart.
std::string_view qProgEditor::Lines::lineText(std::uint32_t n) const {
    const qEditLine* record = editor_.lineRecord(static_cast<int>(n));
    if (!record || !record->text || record->length <= 0) return {};
    return {record->text, static_cast<std::size_t>(record->length)};
}

// --- the clipboard ---------------------------------------------------------------------------

int qProgEditor::clipboardHasText() { return kit::clipboard().hasText() ? 1 : 0; }

// Works in two passes, one to measure and one to copy. Both take their pieces from pieceOf, so the
// buffer has exactly the size needed; a change to what a line contributes belongs there.
bool qProgEditor::copySelection() {
    const int count = lineCount();
    // The selection may end at column 0 of a line after the last one, which has no text to read.
    const int lastLine = std::min(selEndLine, count - 1);
    if (selStartLine > lastLine) return false;
    // What each line gives: its part of the selection, and CR LF when its
    // end lies inside the selection. Only whole lines are left out.
    struct Piece {
        int from, to;
        bool lineEnd;
    };
    const auto pieceOf = [&](int line) {
        const int length = lineLength(line);
        const int from = std::min(line == selStartLine ? selStartCol : 0, length);
        // On a last selected line of 5 characters, end column 5 copies the text alone, while 6
        // takes in the line end and adds CR LF.
        const bool lineEnd = line < selEndLine || selEndCol > length;
        const int to = line == selEndLine ? std::clamp(selEndCol, from, length) : length;
        return Piece{from, to, lineEnd};
    };
    std::int64_t size = 1;  // the NUL
    int endLine = selStartLine;
    bool partial = false;
    for (; endLine <= lastLine; ++endLine) {
        const Piece p = pieceOf(endLine);
        const std::int64_t add = (p.to - p.from) + (p.lineEnd ? 2 : 0);
        if (size + add > copyLimit) {
            partial = true;
            break;
        }
        size += add;
    }
    // Leaves before the clipboard is cleared, so its former content stays.
    if (endLine == selStartLine) {
        // Not even the first line fits.
        qIMessage("Text is too long!\nOnly part of it copied to clipboard.", editorCaption);
        return false;
    }
    auto* tape = static_cast<char*>(heap::alloc(static_cast<std::size_t>(size), false));
    if (!tape) {
        reportOutOfMemory();
        return false;
    }
    std::size_t used = 0;
    for (int line = selStartLine; line < endLine; ++line) {
        const Piece p = pieceOf(line);
        if (p.to > p.from) {
            std::memcpy(tape + used, textAt(line, p.from), static_cast<std::size_t>(p.to - p.from));
            used += static_cast<std::size_t>(p.to - p.from);
        }
        if (p.lineEnd) {
            tape[used++] = '\r';
            tape[used++] = '\n';
        }
    }
    tape[used] = 0;
    kit::Clipboard& clipboard = kit::clipboard();
    clipboard.clear();
    const bool taken = clipboard.setText(std::string_view(tape, used));
    heap::free(tape);
    if (partial) qIMessage("Text is too long!\nOnly part of it copied to clipboard.", editorCaption);
    return taken && !partial;
}

bool qProgEditor::copy() {
    if (!hasSelection()) return false;
    const bool whole = copySelection();
    // Done whatever the result, because even a partial copy changes what the clipboard holds.
    updatePasteButton();
    return whole;
}

void qProgEditor::cut() {
    if (!hasSelection()) return;
    // The text goes only once the clipboard holds all of it.
    if (copy()) deleteSelection();
}

void qProgEditor::paste() {
    int line, col;
    // The start of the selection is read before the deletion, which does away with the selection
    // it describes.
    if (hasSelection()) {
        line = dispStartLine;
        col = dispStartCol;
        deleteSelection();
    } else {
        getCaretPosition(line, col);
    }
    beginUndoStep();
    const int startLine = line;
    const int startCol = col;
    kit::Clipboard& clipboard = kit::clipboard();
    std::string text;
    if (clipboard.hasText() && !clipboard.text(text, ' ')) return;

    const int limit = maxLineLength();
    bool truncated = false;
    std::string piece;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        std::size_t j = i;
        while (j < n && text[j] != '\r' && text[j] != '\n') ++j;
        const bool lineBreak = j < n;
        int k = static_cast<int>(std::min<std::size_t>(j - i, static_cast<std::size_t>(limit))) + (lineBreak ? 1 : 0);
        bool cut = false;
        // With a limit of 80, column 70 and 30 characters plus a break, k starts as 31 and is
        // reduced to 10: nine characters and the line break.
        if (static_cast<std::int64_t>(col) + k > limit) {
            // The rest of this clipboard line is dropped; at least the line
            // break goes in.
            k = std::max(limit - col, 1);
            cut = true;
            truncated = true;
        }
        piece.assign(text, i, static_cast<std::size_t>(k));
        piece.resize(static_cast<std::size_t>(k), ' ');
        const bool breaks = lineBreak || cut;
        // A TAB stays one: the store keeps tabs, and a row of a table comes
        // back with its columns.
        for (char& c : piece)
            if (static_cast<unsigned char>(c) < 32 && c != '\t') c = ' ';
        // Must follow the loop above, which has turned the CR or LF copied into this place into a
        // blank. Every kind of line break thus reaches insertChars as a single newline.
        if (breaks) piece.back() = '\n';
        // On failure line and col still stand at the end of the last piece inserted, so the caret
        // and the undo step below cover just what went in.
        if (!insertChars(line, col, piece.data(), k)) break;
        if (breaks) {
            ++line;
            col = 0;
        } else {
            col += k;
        }
        if (!lineBreak) break;
        i = j + 1;
        // CR LF counts as one break, a lone CR or LF as one each.
        if (text[j] == '\r' && i < n && text[i] == '\n') ++i;
    }

    syncLineCount();
    invalidate(true);
    update();
    placeCaret(line, col);
    newUndoStep(startLine, startCol, line, col);
    beginUndoStep();
    if (truncated) qIMessage("Long line(s) truncated", editorCaption);
}
