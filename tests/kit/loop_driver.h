// Test helper: acts from inside whatever event loop runs (a modal dialog's,
// a message box's), as a user would while it is open.
#pragma once

#include <QApplication>
#include <QMessageBox>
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

// A real box, as it stands once shown: its rectangle with its frame.
inline QRect shownBox(const char* text, const char* caption) {
    RealModals real;
    QRect shown;
    Ticker user([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        shown = box->frameGeometry();
        box->done(0);
    });
    kit::showMessage(text, caption, kit::mb::ok | kit::mb::iconInformation);
    return shown;
}

}  // namespace kittest
