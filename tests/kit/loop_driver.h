// Test helper: acts from inside whatever event loop runs (a modal dialog's,
// a message box's), as a user would while it is open.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

#include "kit/dialogs/message.h"

namespace kittest {

// Calls `tick` at every turn of the running event loop until destroyed.
class Ticker {
public:
    explicit Ticker(std::function<void()> tick) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(tick));
        timer_.start();
    }

private:
    QTimer timer_;
};

// Lets a test run real modal dialogs, boxes and menus, and refuses them
// again afterwards.
struct RealModals {
    RealModals() { kit::refuseUnscriptedMessages(false); }
    ~RealModals() { kit::refuseUnscriptedMessages(true); }
    RealModals(const RealModals&) = delete;
    RealModals& operator=(const RealModals&) = delete;
};

}  // namespace kittest
