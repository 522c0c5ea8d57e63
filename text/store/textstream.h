// The line store shared by the document editor, the text editor and the
// equation writer: an index of line records, the undo recorder, and 33
// virtual operations (limit reporters, replay hooks, status and undo
// availability, line access, editing, undo and redo, and the stored and
// plain-text forms of the whole text). The editors derive from it and
// override reporters, hooks and some edits; what is here is what every
// override starts from or falls back to.
//
// Lines and columns are 0-based. Editing answers 1 when done and 0 when
// refused or failed; a line longer than maxLineLength calls slot 0, a line
// count at maxLines slot 1, a failed allocation slot 2, and the operation
// then answers 0 and leaves the text as far as it got. Out-of-range lines or
// columns answer 0 (or null, or a 0 character) without a report.
//
// Settings of the users: text editor trimBlanks 1, splitLines 1; document
// editor 0, 1 (the attachments of its lines travel with them into the undo
// texts and back); equation writer 0, 0 with recording off for good.
#pragma once

#include <cstdint>

#include "editstr.h"

class qFileStream;
class qIndexList;
class qOpManager;
struct qOpRecord;

class qTextStream {
public:
    static constexpr std::int32_t lineLimit = qEditStr::maxLength;
    static constexpr std::int32_t lineCountLimit = 2147483547;

    // trimBlanks: trailing blanks of a line are removed after every edit of
    // it. splitLines: an LF at the end of inserted text, or an inserted LF
    // character, splits the line.
    qTextStream(int trimBlanks, int splitLines);
    qTextStream(const qTextStream&) = delete;
    qTextStream& operator=(const qTextStream&) = delete;

    // --- the 33 operations, in slot order --------------------------------
    virtual int reportLineTooLong();                                          //  0
    virtual int reportTooManyLines();                                         //  1
    virtual int reportOutOfMemory();                                          //  2
    // Called after undo or redo re-inserted characters.
    virtual void noteCharsInserted(int line, int col, int count);            //  3
    // Called before undo or redo removes characters.
    virtual void noteCharsDeleting(int line, int col, int count);            //  4
    virtual void noteLineInserted(int line);                                  //  5
    virtual void noteLineDeleting(int line);                                  //  6
    // Undo or redo met an operation of a kind of a subclass (kind -
    // opFirstCustom is passed); text is its kept text, null when it has none.
    virtual void noteUndoStep(int kind, int line, int col, qEditLine* text, int count);  //  7
    virtual void noteRedoStep(int kind, int line, int col, qEditLine* text, int count);  //  8
    virtual std::uint32_t status();                                           //  9
    virtual int canUndo();                                                    // 10
    virtual int canRedo();                                                    // 11
    virtual int lineLength(int line);                                         // 12
    // The characters of the line from col; null when out of range or col is
    // at or past the end. Valid until the next edit.
    virtual char* textAt(int line, int col);                                  // 13
    virtual char charAt(int line, int col);                                   // 14
    // A NUL-terminated text: the part before the first LF goes into the line
    // at col, each further LF-terminated part becomes a new line after it.
    virtual int insertText(int line, int col, const char* text);             // 15
    virtual int insertLine(int line, const char* text, int len);             // 16
    virtual int insertLineAfter(int line, const char* text, int len);        // 17
    virtual int insertChars(int line, int col, const char* text, int len);   // 18
    virtual int insertChar(int line, int col, char c);                       // 19
    virtual int replaceChar(int line, int col, char c);                      // 20
    virtual int deleteRange(int line1, int col1, int line2, int col2);       // 21
    virtual void deleteLine(int line);                                        // 22
    virtual int deleteChars(int line, int col, int count);                   // 23
    virtual int joinLines(int line, int col, int from);                      // 24
    virtual int undo();                                                       // 25
    virtual int redo();                                                       // 26
    virtual qEditLine* readLine(qFileStream& in, int len);                    // 27
    virtual int readLines(qFileStream& in);                                   // 28
    virtual int writeLines(qFileStream& out);                                 // 29
    // The plain-text form works on a stream opened in a binary mode ('r',
    // 'w'): the file's own line ends are read and written here. A load that
    // fails (the file unreadable, memory run out) leaves the text empty
    // (loadFailureReason, loadfailure.h, tells why).
    virtual int loadText(qFileStream& in);                                    // 30
    virtual int saveText(qFileStream& out);                                   // 31
    virtual void clearAll();                                                  // 32

    virtual ~qTextStream();

    // Turns an internal result code into the 1/0 answer of the slots: 2, 3
    // and 4 call slots 0, 1 and 2 and give 0; -1 gives 0 quietly; any other
    // code gives 1.
    int reportStatus(int code);

    // Closes the step in progress (a separator in the recorded operations);
    // 0 when nothing was recorded since the last one.
    int beginStep();
    // Forgets the oldest step (the text editor's ring of steps overflowed).
    void dropOldestStep();

    int lineCount() const;
    // The line record; null when the line does not exist. Valid until the
    // next insertion or removal of a line.
    qEditLine* lineRecord(int line);
    qOpManager* undoRecorder() { return opManager_; }
    const qIndexList* lineIndex() const { return lineIndex_; }

    // Saving writes CR LF line ends (else LF): the line end most of the
    // loaded file's lines had, LF for a new or cleared text.
    bool writesCrLf() const { return crLfLineEnds_; }

    int trimsBlanks() const { return trimBlanks_; }
    int splitsLines() const { return splitLines_; }
    std::int32_t maxLineLength() const { return maxLineLength_; }
    std::int32_t maxLines() const { return maxLines_; }
    // The limits can be lowered (not raised past the store's own).
    void setMaxLineLength(std::int32_t n);
    void setMaxLines(std::int32_t n);

protected:
    std::uint32_t status_ = 2048;
    int trimBlanks_;
    int splitLines_;
    std::int32_t maxLineLength_ = lineLimit;
    std::int32_t maxLines_ = lineCountLimit;
    qIndexList* lineIndex_ = nullptr;
    qOpManager* opManager_ = nullptr;

private:
    class EditScope;

    bool usable() const;
    // Inserts characters into an existing line without looking at LF and
    // records them (the gap before them too, when a gap is filled and the
    // blanks are not trimmed).
    int insertRecorded(int line, int col, const char* chars, int len);
    // Moves the characters from col to a new line after the line (an empty
    // new line when col is at or past the end).
    int splitTail(int line, int col);
    // Keeps, records and deletes k characters of an existing line.
    void removeChars(int line, int col, int k);
    // The blanks at the line's end that trimming takes: none where the store
    // keeps blanks, or on a piece of a cut line that goes on in the next.
    int trailingBlanks(int line, const qEditLine& record) const;
    // Trims a line that an insertion record covers whole (undo removes the
    // line, so its blanks need no record of their own).
    void trimInsertedLine(int line, qEditLine& record);
    // Removes the last `count` characters of the line, blanks that trimming
    // takes after an edit. `absorbed` of them belong to the edit just
    // recorded, whose record already leaves them out; the others were the
    // line's own and are kept and recorded as a deletion, so that undo gives
    // the line back with them.
    void dropTrailingBlanks(int line, qEditLine& record, int count, int absorbed);
    // A line was just inserted at `line`, or is about to be removed from
    // there: the line-end marks around it follow (see endMark_). A mark
    // taken from the line before is recorded, so undo gives it back.
    void moveLineEndMarks(int line);

    // Replay (the undo and redo of the recorded operations).
    void replayBackward(qOpRecord& op);
    void replayForward(qOpRecord& op);
    int restoreKept(int line, int col);
    void removeKept(int line, int col, int count);
    void reinsertLines(int line, int count);
    void removeLines(int line, int count);
    void setLineEnd(int line, bool lineEnd);
    void passCustom(int kind, int line, int col, int count, bool backward);

    int editDepth_ = 0;
    bool memoryReported_ = false;
    bool crLfLineEnds_ = false;
    // The text's end goes with its last line: the last record's noLineEnd
    // says whether the text ends without a line end, as its file did, and
    // whichever line is last carries it (a line added after the last takes
    // it over, a last line removed hands it back). On the lines before the
    // last the mark only joins the pieces of a cut line. While the text
    // holds no line, the end's mark waits here.
    bool endMark_ = false;
};
