// The frame's decorations before it first shows, asked of a window manager
// on a real X server that has none but the fake one of each case (the
// entry kit/bare_desktop runs these on a server of their own). The time
// each start waits is bounded here because cutting that wait is the point:
// the bounds are the deadline and generous margins over it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <ostream>

#include "kit/qt/window/windows.h"
#include "kit/window/fake_window_manager.h"
#include "kit/window/mdi.h"

namespace kit {
// Decorations in failures as left, top, right, bottom.
inline void PrintTo(const Margins& m, std::ostream* out) {
    *out << m.left << ", " << m.top << ", " << m.right << ", " << m.bottom;
}
}  // namespace kit

namespace {

using kittest::FakeWindowManager;
using Hints = FakeWindowManager::Hints;
using Answer = FakeWindowManager::Answer;
using std::chrono::milliseconds;

// Ample for the asking's few round trips on a loaded machine under the
// sanitizers; far below the deadline.
constexpr milliseconds noWait{100};
constexpr milliseconds deadline = kit::qt::frameExtentsDeadline;
constexpr milliseconds pastDeadline = deadline + milliseconds(150);

TEST(FakeWindowManager, DecorationsAreAskedOfARunningManagerOnlyAndAwaitedUntilTheDeadline) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server without a window manager";
    const kit::Margins answered{3, 21, 4, 5};
    const kit::Margins kept{7, 30, 7, 8};
    const struct {
        const char* name;
        Hints hints;
        Answer answer;
        milliseconds delay;
        bool asked;
        bool answers;
        milliseconds waitBelow;
    } cases[] = {
        {"answers at once", Hints::running, Answer::atOnce, milliseconds(0), true, true, noWait},
        {"answers within the deadline", Hints::running, Answer::late, milliseconds(100), true, true, deadline},
        {"answers after the deadline", Hints::running, Answer::late, milliseconds(400), true, false, pastDeadline},
        {"never answers", Hints::running, Answer::never, milliseconds(0), true, false, pastDeadline},
        // Each round trip to the server takes as long as the grab: a wait
        // counted in polls lasts far beyond the deadline.
        {"never answers, holding the server", Hints::running, Answer::neverHolding, milliseconds(600), true, false,
         pastDeadline},
        // No manager runs to answer: the request, if sent, is only heard.
        {"killed, its hints left", Hints::killed, Answer::never, milliseconds(0), false, false, noWait},
        {"check window not its own", Hints::notItsOwn, Answer::never, milliseconds(0), false, false, noWait},
        {"no check window", Hints::noCheckWindow, Answer::never, milliseconds(0), false, false, noWait},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindowManager manager(c.hints, c.answer, c.delay, answered);
        kit::FrameWindow frame("Pelmor");
        frame.keepDecorations(kept);
        // The platform window is made first: the time is the asking's alone.
        kit::qt::widgetOf(&frame)->winId();
        const auto start = std::chrono::steady_clock::now();
        const kit::Margins decorations = frame.decorations();
        const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - start;
        // A request goes out before the wait begins: one that was sent has
        // been heard by now, or is soon.
        EXPECT_EQ(manager.requests(c.asked ? 1 : 0, milliseconds(5000)), c.asked ? 1 : 0);
        EXPECT_EQ(decorations, c.answers ? answered : kept);
        EXPECT_LT(waited.count(), c.waitBelow.count());
        std::printf("%-36s waited %6.1f ms\n", c.name, waited.count());
    }
}

}  // namespace
