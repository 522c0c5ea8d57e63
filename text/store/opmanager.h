// The undo recorder of a text store: the recorded operations and the two
// stacks of kept texts (undo texts and redo texts).
//
// Every primitive edit of the store records one operation; every character
// run or line it removes is kept as a line record on the stack that
// `replaying` selects (0 the undo texts, 1 the redo texts). Consecutive
// single-character edits, and consecutive line insertions and upward line
// deletions, merge into one operation. Steps are closed by separators
// (beginStep), each with a marker on the undo texts; the store's undo and
// redo replay one step.
//
// Recording is a counter: operations are appended only while it is above 0;
// callers suspend it by decrementing and resume by incrementing. While it is
// suspended (outside a replay) nothing is kept either: texts kept then would
// pair with operations that were never recorded.
//
// When memory runs out for a record or a kept text, the history no longer
// matches the text; the recorder notes it (historyLost) and the store clears
// the history once the edit is over, so an undo never produces a wrong text.
#pragma once

#include <cstdint>

#include "oplist.h"
#include "storelist.h"

class qEditLine;

class qOpManager {
public:
    // A count field is 16 bits; longer merged runs start a new record.
    static constexpr std::uint16_t maxCount = 32767;

    qOpManager();
    ~qOpManager();
    qOpManager(const qOpManager&) = delete;
    qOpManager& operator=(const qOpManager&) = delete;

    // 0 when usable; 2052 when one of the three parts could not be allocated.
    std::uint32_t status() const { return status_; }

    // Called before characters are deleted or overwritten: one character
    // becomes the pending character, longer runs are kept on the selected
    // stack. 0 when keeping failed.
    int saveChars(const qEditLine& line, std::int32_t col, std::int32_t len);
    // Moves the whole record (characters and attachment) onto the selected
    // stack. 1 when it was taken; 0 when it was not (recording suspended, or
    // no memory), and the caller still owns it.
    int keepLine(qEditLine& line);
    // Records an operation (merging where it continues the last one). 0 when
    // memory failed.
    int record(int kind, std::int32_t line, std::int32_t col, std::int32_t count);
    // Trimming took the line's characters from column `from` on: the
    // overwrite at the current position, when it is one of that line, gives
    // up those of its characters (undo has nothing new to remove for them).
    // Answers how many it gave up.
    int shortenLastOverwrite(std::int32_t line, std::int32_t from);
    // Closes the open step with a separator and a marker; 0 when there was
    // nothing to close (or recording is suspended).
    int beginStep();
    // Forgets the oldest step.
    void dropOldestStep();
    int canUndo() const;
    int canRedo() const;
    // Forgets the whole history.
    void clearAll();

    void suspendRecording() { --recording_; }
    void resumeRecording() { ++recording_; }
    bool isRecording() const { return recording_ > 0; }
    std::int32_t recordingCounter() const { return recording_; }

    // Replay support (the store's undo and redo).
    void beginReplay(int replaying);
    void endReplay();
    int replaying() const { return replaying_; }
    qStoreList& selectedTexts() { return replaying_ ? *redoTexts_ : *undoTexts_; }
    qStoreList& undoTexts() { return *undoTexts_; }
    qStoreList& redoTexts() { return *redoTexts_; }
    qOpList& ops() { return *ops_; }

    // Set when a record or a kept text could not be stored.
    bool historyLost() const { return historyLost_; }
    void noteHistoryLost() { historyLost_ = true; }
    // Answers whether the history was lost and clears the note.
    bool takeHistoryLost();

    std::int32_t lastLine() const { return lastLine_; }
    std::int32_t lastCol() const { return lastCol_; }

private:
    bool keepingTexts() const { return recording_ > 0 || replayDepth_ > 0; }
    bool keepPending(qEditLine& into);
    bool tryMerge(qOpRecord& last, int kind, std::int32_t line, std::int32_t col, std::int32_t count);

    std::uint32_t status_ = 0;
    std::int32_t recording_ = 1;
    int replaying_ = 0;
    int replayDepth_ = 0;
    std::int32_t lastLine_ = -1;
    std::int32_t lastCol_ = -1;
    char pendingChar_ = 0;
    bool pendingPresent_ = false;
    bool historyLost_ = false;
    qOpList* ops_ = nullptr;
    qStoreList* undoTexts_ = nullptr;
    qStoreList* redoTexts_ = nullptr;
};
