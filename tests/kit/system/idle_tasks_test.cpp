#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/system/application.h"

namespace {

// Every test leaves the application's task list as it found it: empty.
class IdlePasses : public ::testing::Test {
protected:
    kit::Application& app = *kit::Application::instance();

    kit::IdleTaskId logging(char name) {
        return app.addIdleTask([this, name] {
            log += name;
            return 0;
        });
    }

    void TearDown() override {
        removeAll();
        EXPECT_EQ(app.idleTaskCount(), 0u);
        EXPECT_FALSE(app.idleTimerArmed());
    }

    void removeAll() {
        for (kit::IdleTaskId id : ids) app.removeIdleTask(id);
        ids.clear();
    }

    std::string log;
    std::vector<kit::IdleTaskId> ids;
};

TEST_F(IdlePasses, EachPassCallsEveryTaskOnceInOrderAndDropsTasksReturningNonZero) {
    int calls = 0;
    ids.push_back(logging('A'));
    ids.push_back(app.addIdleTask([&] {
        log += 'B';
        return ++calls == 2 ? 1 : 0;  // done after its second call
    }));
    ids.push_back(logging('C'));
    EXPECT_TRUE(app.idleTimerArmed());

    EXPECT_EQ(app.runIdlePasses(3), 3);
    EXPECT_EQ(log, "ABCABCAC");
    EXPECT_EQ(app.idleTaskCount(), 2u);
    EXPECT_FALSE(app.hasIdleTask(ids[1]));
    EXPECT_FALSE(app.removeIdleTask(ids[1]));  // already gone

    removeAll();
    EXPECT_FALSE(app.idleTimerArmed());  // armed only while tasks exist
}

TEST_F(IdlePasses, TasksMayChangeTheListWhileAPassRuns) {
    kit::IdleTaskId c = 0, b = 0;
    bool first = true;
    ids.push_back(app.addIdleTask([&] {
        log += 'A';
        if (first) {
            first = false;
            app.removeIdleTask(c);  // before its turn: not called
            ids.push_back(logging('D'));  // first called by the next pass
        }
        return 0;
    }));
    b = app.addIdleTask([&] {
        log += 'B';
        app.removeIdleTask(b);  // a task may unregister itself and go on
        log += 'b';
        return 0;
    });
    c = logging('C');
    ids.push_back(c);

    app.runIdlePasses(1);
    EXPECT_EQ(log, "ABb");
    app.runIdlePasses(1);
    EXPECT_EQ(log, "ABbAD");
    EXPECT_EQ(app.idleTaskCount(), 2u);
}

TEST_F(IdlePasses, NothingRunsWhileAnEventIsWaiting) {
    ids.push_back(logging('T'));
    app.post([this] { log += 'E'; });
    EXPECT_TRUE(app.hasPendingEvents());

    EXPECT_EQ(app.runIdlePasses(2), 0);
    EXPECT_EQ(log, "");

    app.pumpEvents();
    EXPECT_FALSE(app.hasPendingEvents());
    EXPECT_EQ(app.runIdlePasses(1), 1);
    EXPECT_EQ(log, "ET");
}

TEST_F(IdlePasses, TheMessageLoopRunsPassesUntilQuitIsReached) {
    // A quit asked before the loop runs answers run() at once and does not
    // end a later loop.
    app.quit(3);
    EXPECT_EQ(app.run(), 3);

    app.post([this] { log += 'P'; });  // waiting events come before any pass
    int passes = 0;
    ids.push_back(app.addIdleTask([&] {
        ++passes;
        return 0;
    }));
    int slices = 0;
    app.addIdleTask([&] {
        log += static_cast<char>('0' + ++slices);
        if (slices < 3) return 0;
        app.quit(7);
        return 1;
    });

    EXPECT_EQ(app.run(), 7);
    EXPECT_EQ(log, "P123");
    // The quit request is an event: no pass runs between it and the loop's end.
    EXPECT_EQ(passes, 3);
}

TEST_F(IdlePasses, NoPassRunsInsideTheEventPumpOfALongComputation) {
    int passes = 0;
    ids.push_back(app.addIdleTask([&] {
        log += 'T';
        if (++passes == 1) {
            app.post([&] {  // a command that computes for a while
                log += '(';
                for (int i = 0; i < 20; ++i) app.pumpEvents();
                log += ')';
            });
        }
        if (passes == 3) app.quit(0);
        return 0;
    }));
    app.run();
    EXPECT_EQ(log, "T()TT");
}

TEST(EventPump, ReportsEscapeReleasedAmongTheEventsItHandles) {
    kit::Application& app = *kit::Application::instance();
    app.postKeyForTesting(0x1B);
    EXPECT_TRUE(app.hasPendingEvents());
    EXPECT_TRUE(app.pumpEvents());
    EXPECT_FALSE(app.hasPendingEvents());
    EXPECT_FALSE(app.pumpEvents());  // reported once

    app.postKeyForTesting('A');
    app.postKeyForTesting(0x0D);
    EXPECT_FALSE(app.pumpEvents());
}

}  // namespace
