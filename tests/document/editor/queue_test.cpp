// The deferred operation queue on its own, and the editor's posts when
// memory runs out.
#include <gtest/gtest.h>

#include <vector>

#include "core/runtime/heap.h"
#include "document/docedit_fixture.h"
#include "document/editor/docop.h"
#include "kit/window/cursor.h"

namespace doctest {
namespace {

std::vector<int> popAll(qDocOpQ& q) {
    std::vector<int> ops;
    std::int32_t op, a, b;
    while (q.pop(&op, &a, &b)) ops.push_back(op);
    return ops;
}

TEST(DocOpQueue, FirstInFirstOutWithFrontPushes) {
    qDocOpQ q;
    std::int32_t op = -1, a = -1, b = -1;
    EXPECT_EQ(q.peek(&op, &a, &b), 0);
    EXPECT_EQ(op, -1);  // untouched
    EXPECT_EQ(q.pop(&op, &a, &b), 0);

    // The only record popped: head and tail are null; an append makes the
    // next record both.
    ASSERT_TRUE(q.append(7, 1, 2));
    EXPECT_EQ(q.head, q.tail);
    ASSERT_TRUE(q.pop(&op, &a, &b));
    EXPECT_EQ(op, 7);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(q.head, nullptr);
    EXPECT_EQ(q.tail, nullptr);
    ASSERT_TRUE(q.append(8, 0, 0));
    EXPECT_NE(q.head, nullptr);
    EXPECT_EQ(q.head, q.tail);
    popAll(q);

    // A push to the front of an empty queue is head and tail; an append goes
    // behind it; two pushes run in reverse order, before everything.
    ASSERT_TRUE(q.pushFront(20, 0, 0));
    EXPECT_EQ(q.head, q.tail);
    ASSERT_TRUE(q.append(21, 0, 0));
    ASSERT_TRUE(q.pushFront(22, 0, 0));
    ASSERT_TRUE(q.pushFront(23, 0, 0));
    EXPECT_EQ(popAll(q), (std::vector<int>{23, 22, 20, 21}));

    // The same op twice runs twice.
    q.append(4, 0, 0);
    q.append(4, 0, 0);
    EXPECT_EQ(popAll(q), (std::vector<int>{4, 4}));
}

TEST(DocOpQueue, Searches) {
    qDocOpQ q;
    q.append(4, 7, 9);
    q.append(11, 6, 0);
    EXPECT_EQ(q.containsOp(4), 1);
    EXPECT_EQ(q.containsOp(5), 0);
    EXPECT_EQ(q.containsOpA(4, 7), 1);
    EXPECT_EQ(q.containsOpA(4, 8), 0);
    EXPECT_EQ(q.containsOpAB(4, 7, 9), 1);
    EXPECT_EQ(q.containsOpAB(4, 7, 8), 0);
    EXPECT_EQ(q.containsOpA(11, 6), 1);
    EXPECT_EQ(q.size(), 2);
}

TEST(DocOpQueue, AReserveOutlastsTheHeapAndIsFilledAgain) {
    const std::int64_t live = heap::liveBlocks();
    {
        qDocOpQ q;
        EXPECT_EQ(q.reserveCount(), qDocOpQ::kReserve);
        {
            heap::FailureGuard noMemory(0);
            for (int i = 0; i < qDocOpQ::kReserve; ++i) ASSERT_TRUE(q.append(i, 0, 0)) << i;
            EXPECT_EQ(q.reserveCount(), 0);
            EXPECT_EQ(q.append(99, 0, 0), 0);
            EXPECT_EQ(q.pushFront(99, 0, 0), 0);
            EXPECT_EQ(q.size(), qDocOpQ::kReserve);
            // A pop under the failing heap keeps the popped record.
            std::int32_t op, a, b;
            ASSERT_TRUE(q.pop(&op, &a, &b));
            EXPECT_EQ(q.reserveCount(), 1);
        }
        // With memory again, the next pop fills the reserve up.
        std::int32_t op, a, b;
        ASSERT_TRUE(q.pop(&op, &a, &b));
        EXPECT_EQ(op, 1);
        EXPECT_EQ(q.reserveCount(), qDocOpQ::kReserve);
    }
    EXPECT_EQ(heap::liveBlocks(), live);
}

class QueueOnEditor : public EditorFixture {};

// A post that finds no record is not lost silently: "Insufficient memory"
// shows, and what the op was to end ends at once.
TEST_F(QueueOnEditor, APostWithoutMemoryReportsAndUndoes) {
    load({lines(3)});
    layOutAll();
    ASSERT_FALSE(editor->idleRegistered);
    kit::ScriptedAnswerer answers;
    {
        heap::FailureGuard noMemory(0);
        for (int i = 0; i < qDocOpQ::kReserve; ++i) ASSERT_TRUE(editor->postOp(7));
        EXPECT_TRUE(answers.shown().empty());

        // The wait cursor of a relayout ends at once when its op 30 is lost.
        editor->relayoutMainText();
        EXPECT_EQ(editor->busyCursor, 0);
        EXPECT_EQ(editor->cursor(), kit::cursor::ibeam);

        // A key deferred while busy beeps when it cannot be queued.
        const int before = kit::beepCount();
        EXPECT_EQ(editor->keyDown(kit::vk::down, 0), 1);
        EXPECT_EQ(kit::beepCount(), before + 1);
    }
    // ops 21 and 30 of the relayout and the key: three boxes.
    ASSERT_EQ(answers.shown().size(), 3u);
    for (const kit::ShownMessage& m : answers.shown()) {
        EXPECT_EQ(m.text, "Insufficient memory");
        EXPECT_EQ(m.caption, "Pelmor");
        EXPECT_EQ(m.style & kit::mb::iconMask, kit::mb::iconExclamation);
    }
    // The rest of the work is done as usual.
    idleUntilDone();
    EXPECT_EQ(editor->pageCount(), 1);
    EXPECT_EQ(editor->opQueue.reserveCount(), qDocOpQ::kReserve);
}

}  // namespace
}  // namespace doctest
