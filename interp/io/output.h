// Where a running program's output goes. The program window's Draft
// implements it; tests and the headless runner collect the text.
#pragma once

#include <cstddef>
#include <string>

class qVar;

class qOutputTarget {
public:
    static constexpr int maxTraces = 16;

    virtual ~qOutputTarget() = default;

    // Every output op (print, graph, table, Clear Draft) calls this first,
    // outside a call-back frame: the target marks itself as taking program
    // output. It is not the run's bracket, which the program window puts
    // around a whole run.
    virtual void enterOutputOp() {}
    // True while the target cannot take output yet (layout or queued work);
    // the op is then dispatched again on a later slice.
    virtual bool busy() const { return false; }
    // The op found the target busy and is about to suspend: the target
    // finishes its pending work first (the urgent flag).
    virtual void markUrgent() {}
    // Appends text at the output position, the whole text however long. A
    // refusal is the target's own failure state, which the window reads
    // after the slice.
    virtual void insertText(const char* text, std::size_t length) = 0;
    // Empties the document (the Clear Draft op).
    virtual void clearAll() {}
    // Repaints the document's window at once, as after the input dialog
    // closed, so that the area it covered shows again before the run goes on.
    virtual void updateWindow() {}
    // A graph of `count` traces: trace i is tables[0..3][i]; a table of
    // `count` columns: column i is tables[0..1][i].
    virtual void insertGraph(qVar* const (*tables)[maxTraces], int count) {
        (void)tables;
        (void)count;
    }
    virtual void insertTable(qVar* const (*tables)[maxTraces], int count) {
        (void)tables;
        (void)count;
    }
};

// Collects the text; the headless runner and the tests read it.
class qTextOutput final : public qOutputTarget {
public:
    void insertText(const char* text, std::size_t length) override { text_.append(text, length); }
    void clearAll() override { text_.clear(); }
    void insertGraph(qVar* const (*)[maxTraces], int count) override { graphs_ += count > 0 ? 1 : 0; }
    void insertTable(qVar* const (*)[maxTraces], int count) override { tables_ += count > 0 ? 1 : 0; }

    const std::string& text() const { return text_; }
    int graphs() const { return graphs_; }
    int tables() const { return tables_; }
    // Set by a test to make the output wait.
    bool busyFlag = false;
    bool busy() const override { return busyFlag; }
    void markUrgent() override { ++urgentMarks; }
    int urgentMarks = 0;

private:
    std::string text_;
    int graphs_ = 0;
    int tables_ = 0;
};
