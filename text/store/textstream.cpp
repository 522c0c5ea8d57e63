#include "textstream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/runtime/heap.h"
#include "heapobject.h"
#include "indexlist.h"
#include "opmanager.h"
#include "textstream_scope.h"

namespace {

constexpr char LF = '\n';

}  // namespace

qTextStream::qTextStream(int trimBlanks, int splitLines) : trimBlanks_(trimBlanks), splitLines_(splitLines) {
    lineIndex_ = heapNew<qIndexList>();
    if (!lineIndex_) status_ |= 1;
    opManager_ = heapNew<qOpManager>();
    if (!opManager_)
        status_ |= 2;
    else
        status_ |= opManager_->status();
    if (status_ == 2048) status_ = 0;
}

qTextStream::~qTextStream() {
    heapDelete(lineIndex_);
    heapDelete(opManager_);
}

bool qTextStream::usable() const { return lineIndex_ && opManager_ && opManager_->status() == 0; }

void qTextStream::setMaxLineLength(std::int32_t n) { maxLineLength_ = std::clamp(n, 1, lineLimit); }

void qTextStream::setMaxLines(std::int32_t n) { maxLines_ = std::clamp(n, 0, lineCountLimit); }

int qTextStream::reportStatus(int code) {
    switch (code) {
        case -1: return 0;
        case 2: reportLineTooLong(); return 0;
        case 3: reportTooManyLines(); return 0;
        case 4:
            reportOutOfMemory();
            memoryReported_ = true;
            return 0;
        default: return 1;
    }
}

int qTextStream::reportLineTooLong() { return 0; }
int qTextStream::reportTooManyLines() { return 0; }
int qTextStream::reportOutOfMemory() { return 0; }
void qTextStream::noteCharsInserted(int, int, int) {}
void qTextStream::noteCharsDeleting(int, int, int) {}
void qTextStream::noteLineInserted(int) {}
void qTextStream::noteLineDeleting(int) {}
void qTextStream::noteUndoStep(int, int, int, qEditLine*, int) {}
void qTextStream::noteRedoStep(int, int, int, qEditLine*, int) {}

std::uint32_t qTextStream::status() { return status_; }

int qTextStream::canUndo() { return usable() ? opManager_->canUndo() : 0; }

int qTextStream::canRedo() { return usable() ? opManager_->canRedo() : 0; }

int qTextStream::lineCount() const { return lineIndex_ ? static_cast<int>(lineIndex_->count()) : 0; }

qEditLine* qTextStream::lineRecord(int line) {
    if (!lineIndex_ || line < 0) return nullptr;
    return lineIndex_->lineAt(static_cast<std::uint32_t>(line));
}

// --- line access ----------------------------------------------------------------

int qTextStream::lineLength(int line) {
    qEditLine* record = lineRecord(line);
    return record ? record->length : 0;
}

char* qTextStream::textAt(int line, int col) {
    if (col < 0) return nullptr;
    qEditLine* record = lineRecord(line);
    if (!record || col >= record->length) return nullptr;
    return record->text + col;
}

char qTextStream::charAt(int line, int col) {
    const char* p = textAt(line, col);
    return p ? *p : 0;
}

// --- editing --------------------------------------------------------------------

int qTextStream::insertRecorded(int line, int col, const char* chars, int len) {
    qEditLine* record = lineRecord(line);
    if (!record) return reportStatus(-1);
    int oldLength = record->length;
    int code = record->insertChars(col, chars, len, false);
    if (code != 0) return reportStatus(code);
    // What went in: the characters, after the blanks that filled a gap
    // before them (undo takes those too).
    int start = std::min(col, oldLength);
    int end = col + len;
    // Only an insertion at the line's end trims it. Blanks that went in and
    // went again at once leave no trace (a blank typed at the end of a
    // trimmed line); blanks the line had before are recorded as deleted.
    int trimmed = col >= oldLength ? trailingBlanks(line, *record) : 0;
    int absorbed = std::max(0, end - std::max(start, record->length - trimmed));
    if (end - start > absorbed) opManager_->record(opInsertChars, line, start, end - start - absorbed);
    dropTrailingBlanks(line, *record, trimmed, absorbed);
    return 1;
}

void qTextStream::removeChars(int line, int col, int k) {
    qEditLine* record = lineRecord(line);
    if (!record || k < 1) return;
    opManager_->saveChars(*record, col, k);
    opManager_->record(opDeleteChars, line, col, k);
    record->deleteChars(col, k);
    dropTrailingBlanks(line, *record, trailingBlanks(line, *record), 0);
}

int qTextStream::splitTail(int line, int col) {
    qEditLine* record = lineRecord(line);
    if (!record) return reportStatus(-1);
    int length = record->length;
    if (!insertLineAfter(line, nullptr, 0)) return 0;
    if (col >= length) return 1;
    // The new line is filled here rather than through insertLineAfter, so a
    // tail that ends in an LF byte keeps it.
    record = lineRecord(line);
    qEditLine* next = lineRecord(line + 1);
    if (!record || !next) return reportStatus(-1);
    int code = next->insertChars(0, record->text + col, length - col, false);
    if (code != 0) return reportStatus(code);
    trimInsertedLine(line + 1, *next);
    removeChars(line, col, length - col);
    return 1;
}

int qTextStream::insertLine(int line, const char* text, int len) {
    EditScope scope(*this);
    // The index would put any line of an empty store at 0, and the record
    // would then name a line that does not exist: past the end is refused.
    if (!usable() || line < 0) return 0;
    if (lineCount() >= maxLines_) return reportStatus(3);
    if (line > lineCount()) return 0;
    qEditLine* record = nullptr;
    int code = lineIndex_->insert(static_cast<std::uint32_t>(line), record);
    if (code != 0) return scope.done(reportStatus(code));
    moveLineEndMarks(line);
    opManager_->record(opInsertLines, line, 0, 1);
    int result = 1;
    if (text && text[0] && len > 0) {
        if (len > maxLineLength_) {
            result = reportStatus(2);
        } else {
            result = reportStatus(record->insertChars(0, text, len, splitLines_ != 0));
            trimInsertedLine(line, *record);
        }
    }
    return scope.done(result);
}

int qTextStream::insertLineAfter(int line, const char* text, int len) {
    if (line < 0 || line >= lineCountLimit) return 0;
    return qTextStream::insertLine(line + 1, text, len);
}

int qTextStream::insertChars(int line, int col, const char* text, int len) {
    EditScope scope(*this);
    if (!text || !text[0] || len <= 0) return 0;
    if (len == 1) return scope.done(insertChar(line, col, text[0]));
    if (!usable() || line < 0 || col < 0 || line > lineCount()) return 0;
    bool trailingLF = splitLines_ && text[len - 1] == LF;
    if (trailingLF && col == 0) return scope.done(insertLine(line, text, len - 1));
    if (line == lineCount()) {
        if (trailingLF) {
            --len;
            trailingLF = false;
        }
        if (col == 0) return scope.done(insertLine(line, text, len));
        // Refused before the line is added: a refused edit leaves the text
        // as it was.
        if (static_cast<std::int64_t>(col) + len > maxLineLength_) return scope.done(reportStatus(2));
        if (!insertLine(line, nullptr, 0)) return scope.done(0);
    }
    if (!lineRecord(line)) return scope.done(reportStatus(-1));
    if (trailingLF) {
        --len;
        if (!splitTail(line, col)) return scope.done(0);
    }
    int length = lineLength(line);
    if (std::max(col, length) + len > maxLineLength_) return scope.done(reportStatus(2));
    return scope.done(insertRecorded(line, col, text, len));
}

int qTextStream::insertChar(int line, int col, char c) {
    EditScope scope(*this);
    if (!usable() || line < 0 || col < 0 || line > lineCount()) return 0;
    bool split = splitLines_ && c == LF;
    if (split && (col == 0 || line == lineCount())) return scope.done(insertLine(line, nullptr, 0));
    if (line == lineCount()) {
        // As in insertChars: refused before the line is added.
        if (col >= maxLineLength_) return scope.done(reportStatus(2));
        if (!insertLine(line, nullptr, 0)) return scope.done(0);
    }
    qEditLine* record = lineRecord(line);
    if (!record) return scope.done(reportStatus(-1));
    if (split) return scope.done(splitTail(line, col));
    if (std::max<int>(col, record->length) >= maxLineLength_) return scope.done(reportStatus(2));
    return scope.done(insertRecorded(line, col, &c, 1));
}

int qTextStream::replaceChar(int line, int col, char c) {
    EditScope scope(*this);
    if (!usable() || line < 0 || col < 0) return 0;
    qEditLine* record = lineRecord(line);
    if (!record || col >= record->length) return scope.done(insertChar(line, col, c));
    opManager_->saveChars(*record, col, 1);
    opManager_->record(opOverwrite, line, col, 1);
    record->setChar(col, c, splitLines_ != 0);
    // Of the blanks trimming takes, those the overwrite put there leave its
    // record (undo has no new character to remove for them); those the line
    // had after it are recorded as deleted.
    int trimmed = trailingBlanks(line, *record);
    int absorbed = opManager_->shortenLastOverwrite(line, record->length - trimmed);
    dropTrailingBlanks(line, *record, trimmed, absorbed);
    return scope.done(1);
}

int qTextStream::deleteChars(int line, int col, int count) {
    EditScope scope(*this);
    if (!usable() || count <= 0 || line < 0 || col < 0 || line >= lineCount()) return 0;
    bool lastLine = line == lineCount() - 1;
    int length = lineLength(line);
    if (lastLine && length > 0 && col >= length) return 0;
    if (col < length) removeChars(line, col, std::min(count, length - col));
    if (static_cast<std::int64_t>(col) + count > length) {
        if (lastLine && lineLength(line) == 0) {
            deleteLine(line);
            return scope.done(1);
        }
        return scope.done(joinLines(line, col, 0));
    }
    return scope.done(1);
}

int qTextStream::joinLines(int line, int col, int from) {
    EditScope scope(*this);
    if (!usable() || line < 0 || col < 0 || from < 0 || line >= lineCount() - 1) return 0;
    int length = lineLength(line);
    int nextLength = lineLength(line + 1);
    if (length == from && col == from) {
        deleteLine(line);
        return scope.done(1);
    }
    if (nextLength == from) {
        deleteLine(line + 1);
        return scope.done(1);
    }
    if (from > nextLength) return 0;
    col = std::max(col, length);
    if ((nextLength - from) + col > maxLineLength_) return scope.done(reportStatus(2));
    // The next line's characters go in as they are: an LF byte among them is
    // a character here, not a line end.
    qEditLine* next = lineRecord(line + 1);
    if (!insertRecorded(line, col, next->text + from, nextLength - from)) return scope.done(0);
    deleteLine(line + 1);
    return scope.done(1);
}

void qTextStream::deleteLine(int line) {
    EditScope scope(*this);
    if (!usable() || line < 0 || line >= lineCount()) return;
    moveLineEndMarks(line);
    qEditLine* record = lineRecord(line);
    if (opManager_->keepLine(*record)) opManager_->record(opDeleteLines, line, 0, 1);
    lineIndex_->removeAt(static_cast<std::uint32_t>(line));
    scope.done(0);
}

int qTextStream::deleteRange(int line1, int col1, int line2, int col2) {
    EditScope scope(*this);
    int lines = lineCount();
    if (!usable() || line1 < 0 || line1 >= lines || line2 < line1) return 0;
    if (line2 > lines) line2 = lines;
    if (line1 == line2) {
        if (col1 <= 0 && col2 > lineLength(line1)) {
            deleteLine(line1);
            return scope.done(1);
        }
        if (col1 < col2) return scope.done(deleteChars(line1, std::max(col1, 0), col2 - std::max(col1, 0)));
        return 0;
    }
    int first = line1;
    if (col1 > 0) {
        int length = lineLength(line1);
        if (col1 < length) deleteChars(line1, col1, length - col1);
        first = line1 + 1;
    }
    if (col2 > lineLength(line2)) {
        col2 = 0;
        ++line2;
    }
    // Whole lines first .. line2 - 1, from the last to the first. An editor
    // may refuse some; what is left is tried again until a pass takes none.
    int left = std::max(0, std::min(line2, lineCount()) - first);
    while (left > 0) {
        int before = lineCount();
        for (int i = first + left - 1; i >= first; --i) deleteLine(i);
        int deleted = before - lineCount();
        if (deleted <= 0) break;
        left -= deleted;
    }
    if (col2 > 0) deleteChars(first + std::max(left, 0), 0, col2);
    if (col1 > 0 && left <= 0) return scope.done(joinLines(line1, col1, 0));
    return scope.done(1);
}

int qTextStream::insertText(int line, int col, const char* text) {
    EditScope scope(*this);
    if (!text || !usable()) return 0;
    const char* end = text + std::strcspn(text, "\n");
    // The first part goes into the line without its terminator, so the line
    // is not split; an empty first part inserts nothing.
    if (end > text && !insertChars(line, col, text, static_cast<int>(end - text))) return scope.done(0);
    int at = line + 1;
    while (*end == LF) {
        const char* part = end + 1;
        end = part + std::strcspn(part, "\n");
        if (*end == LF) {
            if (!insertLine(at, part, static_cast<int>(end - part))) return scope.done(0);
            ++at;
        } else if (end > part) {
            return scope.done(insertChars(at, 0, part, static_cast<int>(end - part)));
        }
    }
    return scope.done(1);
}

void qTextStream::clearAll() {
    if (opManager_ && opManager_->status() == 0) opManager_->clearAll();
    if (lineIndex_) lineIndex_->clear();
    crLfLineEnds_ = false;
    endMark_ = false;
}

int qTextStream::trailingBlanks(int line, const qEditLine& record) const {
    // The blank that ends a piece of a cut line is the file's own, between
    // this piece and the next: trimming it would join two words on saving.
    if (!trimBlanks_ || (record.noLineEnd && line + 1 < lineCount())) return 0;
    int n = 0;
    while (n < record.length && record.text[record.length - 1 - n] == ' ') ++n;
    return n;
}

void qTextStream::trimInsertedLine(int line, qEditLine& record) {
    if (trailingBlanks(line, record) > 0) record.trimTrailingBlanks();
}

void qTextStream::dropTrailingBlanks(int line, qEditLine& record, int count, int absorbed) {
    if (count <= 0) return;
    int at = record.length - count;
    // The blanks are all alike, so which of them are kept does not matter:
    // the deletion stands where the line's blanks began once the edit's own
    // are left out.
    if (int own = count - absorbed; own > 0) {
        opManager_->saveChars(record, at, own);
        opManager_->record(opDeleteChars, line, at, own);
    }
    record.deleteChars(at, count);
}

void qTextStream::moveLineEndMarks(int line) {
    qEditLine* record = lineRecord(line);
    if (!record) return;
    if (line == lineCount() - 1) {
        // At the end the text's end mark changes hands: a new last line takes
        // it from the line before, which gets the mark the new record
        // brought (none for a new line; a line that undo brings back brings
        // the mark it took away). A last line removed hands it back the same
        // way, keeping the mark of the line before for undo.
        bool& before = line > 0 ? lineRecord(line - 1)->noLineEnd : endMark_;
        std::swap(before, record->noLineEnd);
    } else if (line > 0) {
        // A line inserted or removed between two pieces of a cut line gives
        // the first a line end: only pieces still side by side are written
        // joined. The line end given is recorded before the line's own
        // record, so undo takes it back after the line and the piece is
        // joined to the next again; a replay records nothing, and clearing
        // again there changes nothing.
        qEditLine* before = lineRecord(line - 1);
        if (!before->noLineEnd) return;
        opManager_->record(opLineEndGiven, line - 1, 0, 1);
        before->noLineEnd = false;
    }
}

int qTextStream::beginStep() {
    EditScope scope(*this);
    if (!usable()) return 0;
    return scope.done(opManager_->beginStep());
}

void qTextStream::dropOldestStep() {
    if (usable()) opManager_->dropOldestStep();
}
