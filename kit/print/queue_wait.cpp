// The waits of the print system's requests: one chain of them (the
// requests are made on the thread of the windows), the pump of the
// application's events between two looks at the clock.
#include "queue_wait.h"

#include "kit/system/application.h"

namespace kit {

namespace {

QueueWait* innermost = nullptr;
Millis testLimit = 0;

}  // namespace

QueueWait::QueueWait(Millis limit, Input input)
    : outer_(innermost),
      limit_(limit != 0 && limit < limitMs() ? limit : limitMs()),
      since_(nowMs()),
      input_(input) {
    innermost = this;
}

QueueWait::~QueueWait() { innermost = outer_; }

QueueWait* QueueWait::current() { return innermost; }

Millis QueueWait::limitMs() { return testLimit != 0 ? testLimit : answerLimitMs; }

void QueueWait::setLimitForTesting(Millis ms) { testLimit = ms; }

void QueueWait::heard() { since_ = nowMs(); }

bool QueueWait::keepWaiting() {
    if (gaveUp_ || timedOut_) return false;
    if (Application* app = Application::instance()) {
        if (input_ == Input::held)
            app->pumpEventsHoldingInput();
        else
            app->pumpEvents();
    }
    for (const QueueWait* w = outer_; w && !gaveUp_; w = w->outer_) gaveUp_ = w->gaveUp_;
    if (gaveUp_) return false;
    if (nowMs() - since_ >= limit_) timedOut_ = true;
    return !timedOut_;
}

}  // namespace kit
