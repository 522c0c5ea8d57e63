// Shared by the control tests: a dialog to hold the controls under test,
// which logs the commands they leave to it ("id/notification"), shown
// modeless with the event queue settled.
#pragma once

#include <string>
#include <vector>

#include "kit/dialogs/formdialog.h"
#include "window_fixture.h"

namespace kittest {

class HostDialog : public kit::FormDialog {
public:
    explicit HostDialog(int widthDu = 220, int heightDu = 140) : kit::FormDialog(nullptr, widthDu, heightDu) {
        setTitle("Controls");
    }
    std::vector<std::string> commands;
    void showNow() {
        showModeless();
        settle();
    }

protected:
    bool command(int id, int notification) override {
        commands.push_back(commandText(id, notification));
        return true;
    }
};

}  // namespace kittest
