// Undo and redo of the line store: the recorded operations of one step are
// replayed backwards or forwards, and the kept texts move between the two
// stacks of the recorder (the stack that `replaying` selects receives what
// a replay removes). Nothing is recorded while a replay runs.
#include <algorithm>

#include "indexlist.h"
#include "opmanager.h"
#include "textstream.h"
#include "textstream_scope.h"

namespace {

// Suspends recording for one replay primitive and selects the stack that
// receives what it removes.
class Replay {
public:
    Replay(qOpManager& recorder, int replaying) : recorder_(recorder) { recorder_.beginReplay(replaying); }
    ~Replay() { recorder_.endReplay(); }
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

private:
    qOpManager& recorder_;
};

}  // namespace

// Pops the top kept text of the selected stack and inserts its characters at
// (line, col). Answers the number of characters restored.
int qTextStream::restoreKept(int line, int col) {
    qEditLine kept;
    if (!opManager_->selectedTexts().popText(kept)) return 0;
    qEditLine* record = lineRecord(line);
    if (!record) {
        opManager_->noteHistoryLost();
        return 0;
    }
    int n = kept.length;
    if (n > 0 && record->insertChars(col, kept.text, n, false) != 0) {
        opManager_->noteHistoryLost();
        return 0;
    }
    noteCharsInserted(line, col, n);
    return n;
}

// Removes up to count characters at (line, col), keeping them as one text
// (possibly empty) on the selected stack, so every removal pairs with
// exactly one kept text.
void qTextStream::removeKept(int line, int col, int count) {
    noteCharsDeleting(line, col, count);
    qEditLine* record = lineRecord(line);
    int k = record ? std::clamp(std::min(count, record->length - col), 0, qEditStr::maxLength) : 0;
    if (col < 0) k = 0;
    bool kept = k > 0 ? opManager_->selectedTexts().pushChars(record->text + col, k)
                      : opManager_->selectedTexts().pushEmpty();
    if (!kept) opManager_->noteHistoryLost();
    // Nothing is trimmed here: the edits recorded the blanks their trimming
    // took, and the replay gives them back or takes them again.
    if (k > 0) record->deleteChars(col, k);
}

// Re-inserts count lines at line from the selected stack (their characters
// and attachments). The lines were there before, so the line limit of the
// editor does not apply; only the index's own limit does.
void qTextStream::reinsertLines(int line, int count) {
    for (int i = 0; i < count; ++i) {
        qEditLine* record = nullptr;
        int code = lineIndex_->insert(static_cast<std::uint32_t>(line + i), record);
        if (code != 0) {
            reportStatus(code);
            opManager_->noteHistoryLost();
            return;
        }
        // A missing kept line leaves the line empty.
        opManager_->selectedTexts().popText(*record);
        moveLineEndMarks(line + i);
        noteLineInserted(line + i);
    }
}

void qTextStream::removeLines(int line, int count) {
    for (int i = line + count - 1; i >= line; --i) {
        noteLineDeleting(i);
        qTextStream::deleteLine(i);
    }
}

// The line's noLineEnd mark as the replay finds it recorded: a piece of a
// cut line joined to the next again (undo), or given its line end (redo).
void qTextStream::setLineEnd(int line, bool lineEnd) {
    qEditLine* record = lineRecord(line);
    if (!record) {
        opManager_->noteHistoryLost();
        return;
    }
    record->noLineEnd = !lineEnd;
}

// A kind of a subclass: its kept text moves to the other stack and the
// subclass replays it through slot 7 or 8.
void qTextStream::passCustom(int kind, int line, int col, int count, bool backward) {
    qStoreList& from = backward ? opManager_->undoTexts() : opManager_->redoTexts();
    qStoreList& to = backward ? opManager_->redoTexts() : opManager_->undoTexts();
    qEditLine* text = nullptr;
    if (count > 0) {
        qEditLine moved;
        if (from.popText(moved)) {
            if (to.pushRecord(moved))
                text = to.top();
            else
                opManager_->noteHistoryLost();
        }
    }
    if (backward)
        noteUndoStep(kind - opFirstCustom, line, col, text, count);
    else
        noteRedoStep(kind - opFirstCustom, line, col, text, count);
}

void qTextStream::replayBackward(qOpRecord& op) {
    int line = static_cast<int>(op.line);
    int col = op.col;
    int count = op.count;
    switch (op.kind) {
        case opOverwrite: {
            { Replay replay(*opManager_, 1); removeKept(line, col, count); }
            Replay replay(*opManager_, 0);
            op.count = static_cast<std::uint16_t>(restoreKept(line, col));
            break;
        }
        case opInsertChars: {
            Replay replay(*opManager_, 1);
            removeKept(line, col, count);
            break;
        }
        case opInsertLines: {
            Replay replay(*opManager_, 1);
            removeLines(line, count);
            break;
        }
        case opDeleteChars: {
            qStoreList& texts = opManager_->undoTexts();
            if (!texts.topIsText() || texts.top()->length != count) break;
            Replay replay(*opManager_, 0);
            restoreKept(line, col);
            break;
        }
        case opDeleteLines: {
            Replay replay(*opManager_, 0);
            reinsertLines(line, count);
            break;
        }
        case opLineEndGiven: setLineEnd(line, false); break;
        default: passCustom(op.kind, line, col, count, true); break;
    }
}

void qTextStream::replayForward(qOpRecord& op) {
    int line = static_cast<int>(op.line);
    int col = op.col;
    int count = op.count;
    switch (op.kind) {
        case opOverwrite: {
            { Replay replay(*opManager_, 0); removeKept(line, col, count); }
            Replay replay(*opManager_, 1);
            op.count = static_cast<std::uint16_t>(restoreKept(line, col));
            break;
        }
        case opInsertChars: {
            qStoreList& texts = opManager_->redoTexts();
            if (!texts.topIsText() || texts.top()->length != count) break;
            Replay replay(*opManager_, 1);
            restoreKept(line, col);
            break;
        }
        case opInsertLines: {
            Replay replay(*opManager_, 1);
            reinsertLines(line, count);
            break;
        }
        case opDeleteChars: {
            Replay replay(*opManager_, 0);
            removeKept(line, col, count);
            break;
        }
        case opDeleteLines: {
            Replay replay(*opManager_, 0);
            removeLines(line, count);
            break;
        }
        case opLineEndGiven: setLineEnd(line, true); break;
        default: passCustom(op.kind, line, col, count, false); break;
    }
}

int qTextStream::undo() {
    EditScope scope(*this);
    if (!usable() || !opManager_->canUndo()) return 0;
    qOpList& ops = opManager_->ops();
    qOpRecord* op = ops.current();
    if (op && op->kind == opSeparator) {
        ops.stepBack();
        opManager_->undoTexts().popMarker();
    }
    while ((op = ops.current()) && op->kind != opSeparator) {
        ops.stepBack();
        replayBackward(*op);
    }
    return scope.done(1);
}

int qTextStream::redo() {
    EditScope scope(*this);
    if (!usable() || !opManager_->canRedo()) return 0;
    qOpList& ops = opManager_->ops();
    while (ops.stepForward()) {
        qOpRecord* op = ops.current();
        if (op->kind == opSeparator) {
            if (!opManager_->undoTexts().pushMarker()) opManager_->noteHistoryLost();
            break;
        }
        replayForward(*op);
    }
    return scope.done(1);
}
