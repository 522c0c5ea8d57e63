// The idle task of the document editor: what one pass does, the readiness
// of queued operations, keys pressed while the document paginates, and the
// timeline of a 40-page document paginated from scratch.
#include <cstdio>

#include "document/docedit_fixture.h"
#include "document/embed/object.h"

namespace doctest {
namespace {

// 440 paragraphs of four lines: eleven to a page, forty pages.
std::vector<std::string> fortyPages() {
    std::vector<std::string> out;
    for (int i = 0; i < 440; ++i) out.push_back(lines(4, 10 + i % 7));
    return out;
}

class Idle : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        load(fortyPages());
        layOutAll();
        ASSERT_EQ(editor->pageCount(), 40);
        ASSERT_FALSE(editor->idleRegistered);
    }
};

// --- one pass ----------------------------------------------------------------------------------------

struct PassCase {
    const char* name;
    int interactive, flush, restartPending, running, state, mainText;
    int head;  // -1 none, 1 a ready op (7), 0 one that waits (5)
    int autoScroll;
    char unit;         // 'l' layout step, 'o' op, 'a' auto-scroll, 0 nothing
    bool registered;   // the task after the pass
    bool flushAfter;
};

TEST_F(Idle, OnePassDoesOneUnit) {
    const PassCase cases[] = {
        {"nothing to do", 1, 0, 0, 0, 9, 1, -1, 0, 0, false, false},
        {"a ready op, no run", 1, 0, 0, 0, 9, 1, 1, 0, 'o', true, false},
        {"a waiting op runs when no run is in progress", 1, 0, 0, 0, 9, 1, 0, 0, 'o', true, false},
        {"a restart becomes a run and steps", 1, 0, 1, 0, 9, 1, 1, 0, 'l', true, false},
        {"state 1 main text: a ready op overtakes", 1, 0, 0, 1, 1, 1, 1, 0, 'o', true, false},
        {"state 0 main text: a ready op overtakes", 1, 0, 0, 1, 0, 1, 1, 0, 'o', true, false},
        {"state 1: an op that waits does not", 1, 0, 0, 1, 1, 1, 0, 0, 'l', true, false},
        {"state 1 in a header: no overtaking", 1, 0, 0, 1, 1, 0, 1, 0, 'l', true, false},
        {"state 6: no overtaking", 1, 0, 0, 1, 6, 1, 1, 0, 'l', true, false},
        {"state 9: no overtaking", 1, 0, 0, 1, 9, 1, 1, 0, 'l', true, false},
        {"auto-scroll first", 1, 0, 0, 1, 9, 1, 1, 1, 'a', true, false},
        {"not interactive: ops run untested", 0, 0, 0, 1, 9, 1, 0, 0, 'o', true, false},
        {"not interactive: no layout step", 0, 0, 1, 0, 9, 1, -1, 0, 0, false, false},
        {"flush: the layout steps though not interactive", 0, 1, 1, 0, 9, 1, -1, 0, 'l', true, true},
        {"flush: ops before readiness", 0, 1, 0, 0, 9, 1, 0, 0, 'o', true, true},
        {"flush: the run before ops and auto-scroll", 1, 1, 0, 1, 1, 1, 1, 1, 'l', true, true},
        {"flush: nothing left clears the flag", 0, 1, 0, 0, 9, 1, -1, 0, 0, false, false},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A run of the right kind, half way.
        if (c.running || c.restartPending) {
            if (c.mainText)
                editor->restartAtParagraph(para(100), para(100));
            else
                editor->restartSection(2);
            editor->restartPending = c.restartPending;
            editor->layoutRunning = c.running;
            editor->run.phase = static_cast<std::uint8_t>(c.state);
        }
        if (c.head >= 0) editor->postOp(c.head ? 7 : 5);
        editor->interactive = c.interactive;
        editor->flushRequested = c.flush;
        editor->autoScrollPending = c.autoScroll;
        editor->registerIdle(true);
        editor->lastUnit = 0;
        app().runIdlePasses(1);
        EXPECT_EQ(editor->lastUnit, c.unit);
        EXPECT_EQ(editor->idleRegistered != 0, c.registered);
        EXPECT_EQ(editor->flushRequested != 0, c.flushAfter);
        // Back to rest.
        editor->interactive = 1;
        editor->flushRequested = 0;
        editor->autoScrollPending = 0;
        while (!editor->opQueue.empty()) {
            std::int32_t op, a, b;
            editor->opQueue.pop(&op, &a, &b);
        }
        editor->completeLayoutRun();
        editor->registerIdle(false);
    }
}

TEST_F(Idle, TheTaskGoesAfterThePassThatFindsNothing) {
    editor->postOp(7);
    EXPECT_TRUE(editor->idleRegistered);
    app().runIdlePasses(1);
    EXPECT_EQ(editor->lastUnit, 'o');
    EXPECT_TRUE(editor->idleRegistered);
    app().runIdlePasses(1);
    EXPECT_FALSE(editor->idleRegistered);
    EXPECT_EQ(app().idleTaskCount(), 0u);
}

// --- readiness ---------------------------------------------------------------------------------------------

struct ReadyCase {
    int op, a, b;
    int layoutParagraph, layoutOffset;  // relative to the main text's start
    bool selection;                     // paragraphs 3 (offset 2) to 6 (offset 1) selected
    int ready;
};

TEST_F(Idle, ReadinessAgainstCaretSelectionAndLayout) {
    // The caret at paragraph 4, offset 5; the last find hit in paragraph 8,
    // the last deselected object in paragraph 9.
    const ReadyCase cases[] = {
        {0, 0, 0, 0, 0, false, 1},   {1, 1, 0, 0, 0, false, 1},  {2, 1, 1, 0, 0, false, 1},
        {3, 1, 1, 0, 0, false, 1},   {4, 1, 0, 4, 9, false, 0},  {4, 1, 0, 5, 0, false, 1},
        {4, 0, 0, 0, 0, false, 1},   {5, 0, 0, 400, 0, false, 0}, {6, 0, 0, 4, 9, false, 0},
        {6, 0, 0, 5, 0, false, 1},   {6, 0, 0, 6, 0, true, 0},   {6, 0, 0, 7, 0, true, 1},
        {7, 0, 0, 0, 0, false, 1},   {8, 0, 0, 6, 9, true, 0},   {8, 0, 0, 7, 0, true, 1},
        {9, 0, 0, 0, 0, false, 1},   {10, 12, 13, 12, 0, false, 0}, {10, 12, 13, 13, 0, false, 1},
        {11, 6, 0, 0, 0, false, 1},  {12, 6, 3, 0, 0, false, 1}, {13, 3, 0, 0, 0, false, 1},
        {14, 0, 0, 0, 0, false, 1},  {15, 0, 0, 0, 0, false, 1}, {16, 0, 0, 0, 0, false, 1},
        {17, 3, 0, 0, 0, false, 1},  {19, 0, 0, 4, 9, false, 0}, {19, 0, 0, 5, 0, false, 1},
        {20, 0, 0, 4, 5, false, 0},  {20, 0, 0, 4, 6, false, 1}, {20, 0, 0, 5, 0, false, 1},
        {21, 0, 0, 4, 5, false, 0},  {21, 0, 0, 4, 6, false, 1}, {22, 0, 0, 3, 99, false, 0},
        {22, 0, 0, 4, 6, false, 1},  {23, 0, 0, 0, 0, false, 1}, {24, 0, 0, 8, 0, false, 0},
        {24, 0, 0, 9, 0, false, 1},  {25, 0, 0, 400, 0, false, 0}, {26, 0, 0, 400, 0, false, 0},
        {27, 0, 0, 9, 0, false, 0},  {27, 0, 0, 10, 0, false, 1}, {28, 0, 0, 0, 0, false, 1},
        {29, 0, 0, 4, 9, false, 0},  {29, 0, 0, 5, 0, false, 1}, {30, 0, 0, 4, 9, false, 0},
        {30, 0, 0, 5, 0, false, 1},  {31, 0, 0, 400, 0, false, 0}, {32, 0, 0, 0, 0, false, 1},
        {33, 0, 0, 0, 0, false, 1},  {34, 0, 0, 400, 0, false, 0}, {-1, 0, 0, 400, 0, false, 0},
        // Keys: Ctrl+End never, Insert always, the others past the caret's paragraph.
        {18, kit::vk::end, 4, 400, 0, false, 0}, {18, kit::vk::end, 0, 4, 9, false, 0},
        {18, kit::vk::end, 0, 5, 0, false, 1},  {18, kit::vk::insert, 0, 0, 0, false, 1},
        {18, kit::vk::down, 0, 4, 9, false, 0}, {18, kit::vk::down, 0, 5, 0, false, 1},
        {18, kit::vk::right, 6, 5, 0, false, 1},
    };
    const int base = editor->mainTextStart();
    for (const ReadyCase& c : cases) {
        SCOPED_TRACE("op " + std::to_string(c.op) + " at " + std::to_string(c.layoutParagraph) + "/" +
                     std::to_string(c.layoutOffset));
        editor->caret.paragraph = base + 4;
        editor->caret.offset = 5;
        editor->lastFindParagraph = base + 8;
        editor->lastDeselectedParagraph = base + 9;
        editor->selAnchor = editor->selActive = qDocSelEnd{};
        editor->selAnchor.paragraph = editor->selActive.paragraph = base + 4;
        editor->selAnchor.offset = editor->selActive.offset = 5;
        if (c.selection) {
            editor->selAnchor.paragraph = base + 3;
            editor->selAnchor.offset = 2;
            editor->selActive.paragraph = base + 6;
            editor->selActive.offset = 1;
        }
        editor->selStart = &editor->selAnchor;
        editor->selEnd = &editor->selActive;
        const int a = (c.op == 10 || c.op == 12) ? base + c.a : c.a;
        const int b = c.op == 10 ? base + c.b : c.b;
        editor->opQueue.append(c.op, a, b);
        editor->layoutParagraph = base + c.layoutParagraph;
        editor->layoutOffset = c.layoutOffset;
        EXPECT_EQ(editor->testFrontOp(), c.ready);
        std::int32_t op, x, y;
        editor->opQueue.pop(&op, &x, &y);
    }
    editor->selAnchor = editor->selActive = qDocSelEnd{};
}

// A change near the start: a fifth line in paragraph 0 moves every line
// after it, so the incremental run from there goes on to the end.
void growFirstParagraph(qDocEditor& e) {
    const std::string more = "\rzzzz";
    e.lineRecord(e.mainTextStart())->insertChars(e.lineLength(e.mainTextStart()), more.data(), 5, false);
    e.restartAtParagraph(e.mainTextStart(), e.mainTextStart());
}

// An op 4 with a = 1 at the head holds everything behind it until the
// layout has passed the caret's paragraph, and is then dropped unrun.
TEST_F(Idle, AnOp4HoldsTheQueue) {
    editor->caret.paragraph = para(5);
    growFirstParagraph(*editor);
    editor->postOp(4, 1, 0);
    editor->postOp(23);
    int passes = 0;
    int before = editor->layoutParagraph;
    while (editor->opQueue.size() == 2 && passes < 1000) {
        before = editor->layoutParagraph;
        app().runIdlePasses(1);
        ++passes;
    }
    EXPECT_EQ(editor->opQueue.size(), 1);
    EXPECT_EQ(editor->lastUnit, 'o');
    EXPECT_GT(before, para(5));
    EXPECT_TRUE(editor->layoutRunning);
    idleUntilDone();
}

// --- keys while the document paginates ----------------------------------------------------------------

TEST_F(Idle, KeysDuringPagination) {
    editor->caret.paragraph = para(2);
    editor->caret.offset = 0;
    editor->caret.line = -1;
    editor->relocateCaret();
    growFirstParagraph(*editor);
    editor->keyDown(kit::vk::down, 0);
    editor->keyDown(kit::vk::end, 4);    // Ctrl+End
    editor->keyDown(kit::vk::right, 0);
    editor->keyDown(kit::vk::insert, 0);
    ASSERT_EQ(editor->opQueue.size(), 4);
    std::vector<std::pair<int, int>> ran;  // (pass, op/key)
    int pass = 0, runEnd = -1, downPass = -1;
    while (editor->idleRegistered && pass < 5000) {
        const int laidOutBefore = editor->layoutParagraph;
        const bool running = editor->layoutRunning || editor->restartPending;
        std::int32_t op = -1, a = 0, b = 0;
        editor->opQueue.peek(&op, &a, &b);
        app().runIdlePasses(1);
        ++pass;
        if (running && !editor->layoutRunning && runEnd < 0) runEnd = pass;
        if (editor->lastUnit != 'o') continue;
        ran.emplace_back(pass, op == docop::key ? a : 1000 + op);
        if (op == docop::key && a == kit::vk::down) {
            downPass = pass;
            // At the first pass that found the layout past the caret's
            // paragraph (the first step laid out the window: four
            // paragraphs), with the run going on.
            EXPECT_EQ(pass, 2);
            EXPECT_EQ(laidOutBefore, para(4));
            EXPECT_TRUE(editor->layoutRunning);
            EXPECT_EQ(editor->caret.paragraph, para(2));
            EXPECT_EQ(editor->caret.line, 1);
        }
    }
    ASSERT_GT(runEnd, 0);
    ASSERT_EQ(ran.size(), 5u);
    // Down, then the op 20 it pushed ahead of the rest; Ctrl+End waits for
    // the run's end, Right and Insert follow it.
    EXPECT_EQ(ran[0], std::make_pair(downPass, int(kit::vk::down)));
    EXPECT_EQ(ran[1], std::make_pair(downPass + 1, 1000 + docop::relocateCaret));
    EXPECT_LT(downPass + 1, runEnd);
    EXPECT_EQ(ran[2], std::make_pair(runEnd + 1, int(kit::vk::end)));
    EXPECT_EQ(ran[3], std::make_pair(runEnd + 2, int(kit::vk::right)));
    EXPECT_EQ(ran[4], std::make_pair(runEnd + 3, int(kit::vk::insert)));
    // The extra line pushed the text onto a forty-first page: Ctrl+End
    // landed there, on the last paragraph.
    EXPECT_EQ(editor->pageCount(), 41);
    EXPECT_EQ(editor->caret.page, 40);
    EXPECT_EQ(editor->caret.paragraph, para(439));
    EXPECT_EQ(sink.insert, 0);
}

TEST_F(Idle, InsertRunsAtTheNextPassWhenNothingIsQueuedBeforeIt) {
    growFirstParagraph(*editor);
    app().runIdlePasses(2);  // the run starts, paragraph 0 is done
    ASSERT_TRUE(editor->layoutRunning);
    ASSERT_EQ(editor->run.phase, runstate::settling);
    editor->keyDown(kit::vk::insert, 0);
    app().runIdlePasses(1);
    EXPECT_EQ(editor->lastUnit, 'o');
    EXPECT_EQ(sink.insert, 0);
    EXPECT_TRUE(editor->layoutRunning);
    idleUntilDone();
}

// --- the 40-page document from scratch ------------------------------------------------------------------

TEST_F(Idle, FortyPagesFromScratch) {
    // Nothing laid out yet: a new editor over the same text.
    makeEditor();
    load(fortyPages());
    editor->relayoutAll(true);
    const double bottomMm = [&] {
        const kit::Rect view = editor->clipRectToPaper();
        return (view.bottom + 0.5 - editor->docInfo.viewTop) / editor->docInfo.pxPerMmY +
               editor->docInfo.scrollOffsetY;
    }();
    int pass = 0, firstMainStep = -1, lastPageAppeared = -1, runEnded = -1, gone = -1;
    std::vector<std::string> paginating;
    bool later = false;
    while (editor->idleRegistered && pass < 10000) {
        const bool mainRunBefore = editor->layoutRunning && editor->runMainText;
        const std::size_t messagesBefore = sink.messages.size();
        app().runIdlePasses(1);
        ++pass;
        if (editor->lastUnit == 'l' && editor->runMainText && firstMainStep < 0) {
            firstMainStep = pass;
            // Everything down to the window's bottom in this pass: the four
            // paragraphs whose tops lie above it.
            int above = 0;
            for (int k = 0; k < 440; ++k)
                if (editor->paraSpec(para(k))->lines && editor->paraSpec(para(k))->top <= bottomMm) ++above;
            EXPECT_EQ(editor->lastStepCalls, 4);
            EXPECT_EQ(above, 4);
        } else if (editor->lastUnit == 'l' && editor->runMainText) {
            EXPECT_EQ(editor->lastStepCalls, 1);
            later = true;
        }
        if (editor->pageCount() == 40 && lastPageAppeared < 0) lastPageAppeared = pass;
        for (std::size_t m = messagesBefore; m < sink.messages.size(); ++m)
            if (sink.messages[m].rfind("Paginating", 0) == 0) paginating.push_back(sink.messages[m]);
        if (mainRunBefore && !editor->layoutRunning && runEnded < 0) runEnded = pass;
    }
    gone = pass;
    EXPECT_TRUE(later);
    // Header and footer sections: an op and a step each; then the main
    // text: four paragraphs in its first step, then one unit a pass; each
    // page takes eleven paragraphs and the call that finds the twelfth
    // does not fit (page k appears with unit 12k, the run ends with unit
    // 440 + 39).
    EXPECT_EQ(firstMainStep, 14);
    EXPECT_EQ(lastPageAppeared, firstMainStep + 12 * 39 - 4);
    EXPECT_EQ(runEnded, firstMainStep + 479 - 4);
    ASSERT_EQ(paginating.size(), 39u);
    for (int k = 0; k < 39; ++k) EXPECT_EQ(paginating[static_cast<std::size_t>(k)], "Paginating: page " + std::to_string(k + 1));
    // After the run: ops 20, 21 and 30, then the pass that finds nothing.
    EXPECT_EQ(gone, runEnded + 3 + 1);
    EXPECT_EQ(editor->pageCount(), 40);
    EXPECT_EQ(editor->busyCursor, 0);
}

TEST_F(Idle, NoPaginatingTextWithoutTheFocus) {
    makeEditor();
    load(fortyPages());
    child->setFocus();
    kittest::settle();
    ASSERT_FALSE(editor->hasFocus);
    sink.messages.clear();
    editor->relayoutAll(true);
    idleUntilDone();
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
}  // namespace doctest
