// The line store when memory runs out, and the attachments its lines own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/heap.h"
#include "store_helpers.h"
#include "text/store/lineinfo.h"

namespace {

int alive = 0;

struct Paragraph : qLineInfo {
    Paragraph() { ++alive; }
    ~Paragraph() override { --alive; }
};

// Every line it inserts carries an attachment, as the document editor's
// paragraphs do.
class AttachingStore : public CountingStore {
public:
    using CountingStore::CountingStore;
    int insertLine(int line, const char* text, int len) override {
        auto* info = new Paragraph;
        if (!info) return reportStatus(4);
        if (!qTextStream::insertLine(line, text, len)) {
            delete info;
            return 0;
        }
        lineRecord(line)->attach(info);
        return 1;
    }
    int insertLineAfter(int line, const char* text, int len) override { return insertLine(line + 1, text, len); }
};

using Edit = std::function<void(qTextStream&)>;

const std::vector<Edit>& script() {
    static const std::vector<Edit> edits = {
        [](qTextStream& s) { s.insertChars(3, 4, "new text\n", 9); },
        [](qTextStream& s) {
            for (int c = 0; c < 20; ++c) s.insertChar(250, 2 + c, char('a' + c));
        },
        [](qTextStream& s) { s.deleteRange(100, 3, 140, 2); },
        [](qTextStream& s) { s.joinLines(10, 0, 0); },
        [](qTextStream& s) {
            for (int c = 0; c < 5; ++c) s.replaceChar(11, c, 'Z');
        },
        [](qTextStream& s) {
            for (int l = 30; l > 20; --l) s.deleteLine(l);
        },
        [](qTextStream& s) { s.insertLine(255, "inserted line", 13); },
        [](qTextStream& s) { s.insertText(5, 1, "one\ntwo\nthree"); },
        [](qTextStream& s) {
            for (int i = 0; i < 6; ++i) s.deleteChars(7, 3, 1);
        },
        [](qTextStream& s) { s.insertChar(40, 3, '\n'); },
    };
    return edits;
}

Lines startText() {
    Lines lines;
    for (int i = 0; i < 300; ++i) lines.push_back("line " + std::to_string(i) + " of the text");
    return lines;
}

// The texts after each edit of the script when nothing fails.
std::vector<Lines> baseline(int trim, int split) {
    AttachingStore store(trim, split);
    fill(store, startText());
    std::vector<Lines> texts;
    for (const Edit& edit : script()) {
        edit(store);
        store.beginStep();
        texts.push_back(linesOf(store));
    }
    return texts;
}

// Runs the script with allocation n and every later one failing. Answers
// false once the script ran without reaching allocation n. An allocation
// whose failure changes nothing (a buffer that could not shrink) need not
// be reported; every other one is.
bool runFailing(int trim, int split, std::uint64_t n, const std::vector<Lines>& base) {
    std::int64_t blocksBefore = heap::liveBlocks();
    bool reached = false;
    {
        AttachingStore store(trim, split);
        fill(store, startText());
        std::vector<std::pair<Lines, Lines>> steps;  // the text before and after each kept step
        std::uint64_t start = heap::attempts();
        heap::failAfter(n);
        for (std::size_t i = 0; i < script().size(); ++i) {
            Lines before = linesOf(store);
            script()[i](store);
            int closed = store.beginStep();
            if (store.noMemory == 0) {
                EXPECT_EQ(show(linesOf(store)), show(base[i])) << "allocation " << n << " failed unreported";
            }
            if (!store.canUndo()) steps.clear();
            if (closed) steps.emplace_back(before, linesOf(store));
            EXPECT_TRUE(indexIsSound(*store.lineIndex())) << "allocation " << n;
        }
        heap::clearFailure();
        reached = heap::attempts() - start > n;
        // Whatever history is left replays to the exact texts.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            EXPECT_EQ(store.canUndo(), 1) << "allocation " << n;
            store.undo();
            EXPECT_EQ(show(linesOf(store)), show(it->first)) << "allocation " << n;
        }
        EXPECT_EQ(store.canUndo(), 0) << "allocation " << n;
        for (auto& step : steps) {
            store.redo();
            EXPECT_EQ(show(linesOf(store)), show(step.second)) << "allocation " << n;
        }
        EXPECT_TRUE(indexIsSound(*store.lineIndex()));
    }
    EXPECT_EQ(alive, 0) << "allocation " << n;
    EXPECT_EQ(heap::liveBlocks(), blocksBefore) << "allocation " << n << ": heap blocks leaked";
    return reached;
}

TEST(TextStreamMemory, EveryAllocationOfAnEditScriptFailedInTurn) {
    for (auto [trim, split] : {std::pair{1, 1}, std::pair{0, 1}}) {
        std::vector<Lines> base = baseline(trim, split);
        std::uint64_t n = 0;
        while (runFailing(trim, split, n, base) && !HasFailure()) ++n;
        EXPECT_GT(n, 15u);  // the script does allocate
    }
}

TEST(TextStreamMemory, AttachmentsFollowTheirLinesThroughHistory) {
    {
        AttachingStore store(0, 1);
        for (int i = 0; i < 3; ++i) store.insertLine(i, "p", 1);
        store.beginStep();
        EXPECT_EQ(alive, 3);
        store.deleteLine(1);  // the line and its paragraph go to the undo texts
        store.beginStep();
        EXPECT_EQ(store.lineCount(), 2);
        EXPECT_EQ(alive, 3);
        store.undo();  // it comes back with its attachment
        EXPECT_EQ(alive, 3);
        EXPECT_NE(store.lineRecord(1)->attachment, nullptr);
        store.redo();
        EXPECT_EQ(alive, 3);
        store.undo();
        store.undo();  // the three insertions undone: on the redo texts
        EXPECT_EQ(store.lineCount(), 0);
        EXPECT_EQ(alive, 3);
        store.redo();
        EXPECT_EQ(store.lineCount(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_NE(store.lineRecord(i)->attachment, nullptr);
        store.undo();
        store.insertLine(0, "q", 1);  // a new edit discards the redo texts
        EXPECT_EQ(alive, 1);
        store.beginStep();
        store.deleteLine(0);
        store.beginStep();
        store.dropOldestStep();  // the insertion's step goes
        store.dropOldestStep();  // the deletion's too: its kept line is freed
        EXPECT_EQ(alive, 0);
        store.insertLine(0, "r", 1);
        store.insertLine(1, "s", 1);
        store.beginStep();
        store.deleteLine(0);
        EXPECT_EQ(alive, 2);
        store.clearAll();
        EXPECT_EQ(alive, 0);
        store.insertLine(0, "t", 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(TextStreamMemory, AStoreWithoutItsPartsRefusesEverything) {
    for (std::uint64_t n : {0, 1, 2}) {
        heap::FailureGuard fail(n);
        CountingStore store(1, 1);
        EXPECT_NE(store.status(), 0u);
        EXPECT_EQ(store.insertLine(0, "x", 1), 0);
        EXPECT_EQ(store.insertChar(0, 0, 'x'), 0);
        EXPECT_EQ(store.undo(), 0);
        EXPECT_EQ(store.canUndo(), 0);
        EXPECT_EQ(store.lineCount(), 0);
    }
    CountingStore whole(1, 1);
    EXPECT_EQ(whole.status(), 0u);
}

}  // namespace
