// Program output into the Draft: the program window's bracket around a run,
// the printed text and the graphs and tables a running program inserts at
// the output position (the caret), and Clear Draft.
//
// An insertion lays out what it inserted at once and scrolls the caret into
// view, so a print loop is not held to one print per idle pass; what it
// invalidates is painted at the window's next paint, so the repaints of many
// prints coalesce. A text longer than a paragraph holds goes on in new
// paragraphs; only a document that takes no more raises outputFailed.
#include <algorithm>

#include "core/text/messages.h"
#include "document/editor/doceditor.h"
#include "document/embed/factories.h"
#include "document/embed/object.h"
#include "document/embed/outputobjects.h"
#include "document/encoding/codes.h"
#include "document/encoding/numbers.h"
#include "text/store/editstr.h"
#include "text/store/opmanager.h"

namespace {

// Undo recording off, window updates held, for one insertion.
class OutputScope {
public:
    explicit OutputScope(qDocEditor& e) : e_(e) {
        if (qOpManager* r = e_.undoRecorder()) r->suspendRecording();
        ++e_.holdWindowUpdates;
    }
    ~OutputScope() {
        --e_.holdWindowUpdates;
        if (qOpManager* r = e_.undoRecorder()) r->resumeRecording();
    }
    OutputScope(const OutputScope&) = delete;
    OutputScope& operator=(const OutputScope&) = delete;

private:
    qDocEditor& e_;
};

}  // namespace

// --- the run's bracket ----------------------------------------------------------------------------

void qDocEditor::beginProgramOutput() {
    // The end of the document: the bottom of the last page's text column.
    const int last = std::max(pageCount() - 1, 0);
    moveCaretToPoint(docInfo.paperWidth, bodyBottom(last) - 0.01);
    ensureCaretVisible();
    savedOutputParagraph = caret.paragraph;
    savedOutputOffset = caret.offset;
    collapseSelection();
    restart = qLayoutRestart{};
    if (!outputRunOpen) {
        if (qOpManager* r = undoRecorder()) r->suspendRecording();
        outputRunOpen = 1;
    }
    outputFailed = 0;
    programOutput = 1;
}

void qDocEditor::endProgramOutput() {
    programOutput = 0;
    const int lastParagraph = lineCount() - 2;  // the main text's separator follows it
    caret.paragraph = std::clamp(savedOutputParagraph, mainTextStart(), std::max(lastParagraph, mainTextStart()));
    caret.offset = std::clamp(savedOutputOffset, 0, lineLength(caret.paragraph));
    caret.line = -1;
    relocateCaret();
    ensureCaretVisible();
    if (outputRunOpen) {
        if (qOpManager* r = undoRecorder()) r->resumeRecording();
        outputRunOpen = 0;
    }
}

// --- text ----------------------------------------------------------------------------------------------

void qDocEditor::insertText(const char* text, std::size_t length) {
    if (!text || length == 0) return;
    OutputScope scope(*this);
    if (!insertOutput(text, length)) return;
    completeLayoutRun();
    ensureCaretVisible();
}

bool qDocEditor::insertOutput(const char* text, std::size_t length) {
    const int p = caret.paragraph;
    qEditLine* para = lineRecord(p);
    if (!para || !paraSpec(p)) {
        outputFailed = 1;
        return false;
    }
    const std::size_t limit = static_cast<std::size_t>(maxLineLength());
    const int oldLength = para->length;
    const int k = std::clamp(caret.offset, 0, oldLength);
    const bool endsLine = text[length - 1] == '\n';
    // A final line feed ends the paragraph; every other byte is text.
    const std::size_t n = endsLine ? length - 1 : length;
    const auto count = static_cast<std::int32_t>(std::min(n, limit));

    int newParagraph = p, newOffset = 0, lastParagraph = p;
    bool done = false;
    if (endsLine && k == 0) {
        // A new paragraph before p; p follows it.
        if (n <= limit && insertParagraphBefore(p, text, count)) {
            newParagraph = p + 1;
            done = true;
        }
    } else if (endsLine) {
        // The text ends p; what stood after it opens the next paragraph.
        if (n <= limit && (count == 0 || para->insertChars(k, text, count, false) == 0)) {
            para = lineRecord(p);
            const std::int32_t end = k + count;
            const std::int32_t tail = para->length - end;
            if (insertParagraphAfter(p, para->text + end, tail)) {
                if (tail > 0) lineRecord(p)->deleteChars(end, tail);
                newParagraph = p + 1;
                lastParagraph = p + 1;
                done = true;
            } else if (count > 0) {
                lineRecord(p)->deleteChars(k, count);
            }
        }
    } else if (static_cast<std::size_t>(oldLength) + n <= limit && para->insertChars(k, text, count, false) == 0) {
        newOffset = k + count;
        done = true;
    }

    if (!done) {
        // The paragraph cannot take it: the text goes into paragraphs of its
        // own, as many as it fills, before p when the caret is at p's start,
        // else after p.
        int at = k == 0 ? p - 1 : p;
        std::size_t put = 0;
        int lastLength = 0;
        while (put < n) {
            const auto piece = static_cast<std::int32_t>(std::min(n - put, limit));
            if (!insertParagraphAfter(at, text + put, piece)) {
                outputFailed = 1;
                break;
            }
            ++at;
            put += static_cast<std::size_t>(piece);
            lastLength = piece;
        }
        if (put < n) {
            // What went in stays and is laid out; the rest is refused.
            if (at == (k == 0 ? p - 1 : p)) return false;
            newParagraph = at;
            newOffset = lastLength;
        } else if (!endsLine) {
            newParagraph = at;
            newOffset = lastLength;
        } else if (k == 0) {
            // The final line feed leads to p, which follows the text.
            newParagraph = at + 1;
        } else if (insertParagraphAfter(at, nullptr, 0)) {
            // The paragraph the final line feed makes.
            newParagraph = at + 1;
        } else {
            outputFailed = 1;
            newParagraph = at;
            newOffset = lastLength;
        }
        lastParagraph = std::max(newParagraph, at);
    }
    relayoutAfterEdit(newParagraph, newOffset, lastParagraph, false);
    return true;
}

// --- graphs and tables ------------------------------------------------------------------------------

namespace {

void insertObject(qDocEditor& e, qObject* object, const char* failure) {
    const int index = object ? e.objects.add(object) : -1;
    if (index < 0) {
        delete object;
        qEMessage(failure, qDocEditor::messageCaption);
        e.outputFailed = 1;
        return;
    }
    const doctext::NumberBytes number = doctext::encodeNumber(index);
    const char anchor[5] = {static_cast<char>(doctext::codeObject), static_cast<char>(number.low),
                            static_cast<char>(number.high), 0, '\n'};
    const std::int32_t failedBefore = e.outputFailed;
    e.outputFailed = 0;
    e.insertText(anchor, sizeof anchor);
    const bool failed = e.outputFailed != 0;
    e.outputFailed |= failedBefore;
    if (failed) {
        // Nothing of it stays: the entry is free again.
        if (qObjectEntry* entry = e.objects.entry(index)) {
            delete entry->object;
            entry->object = nullptr;
            entry->flags = 0;
        }
        qEMessage(failure, qDocEditor::messageCaption);
    }
}

}  // namespace

void qDocEditor::insertGraph(qVar* const (*tables)[maxTraces], int count) {
    if (count < 1) return;
    const int n = std::min(count, int{maxTraces});
    const qProgramObjectHook hook = programGraphHook();
    insertObject(*this, hook ? hook(&docInfo, tables, n) : outputobjects::makeGraph(&docInfo, tables, n),
                 "Cannot insert Graph");
}

void qDocEditor::insertTable(qVar* const (*tables)[maxTraces], int count) {
    if (count < 1) return;
    const int n = std::min(count, int{maxTraces});
    const qProgramObjectHook hook = programTableHook();
    insertObject(*this, hook ? hook(&docInfo, tables, n) : outputobjects::makeTable(&docInfo, tables, n),
                 "Cannot insert Table");
}

// An image from four variables of the program, frozen at once; nothing
// in a running program inserts one.
void qDocEditor::insertImage(qVar* x, qVar* y, qVar* matrix, qVar* palette) {
    const qProgramImageHook hook = programImageHook();
    insertObject(*this, hook ? hook(&docInfo, x, y, matrix, palette) : nullptr, "Cannot insert Image");
}

// --- Clear Draft ----------------------------------------------------------------------------------------

void qDocEditor::clearAll() {
    collapseSelection();
    if (scroller) scroller->scrollVertTo(0);
    removeCaret();
    // The run in progress refers to paragraphs that go.
    restartPending = 0;
    layoutRunning = 0;
    objects.clear();
    pages.reset();
    pages.at(0) = qPageEntry{};
    setVertScrollRange();
    qTextStream::clearAll();
    initEmptyDocument();
    savedOutputParagraph = caret.paragraph;
    savedOutputOffset = caret.offset;
    invalidateView();
}
