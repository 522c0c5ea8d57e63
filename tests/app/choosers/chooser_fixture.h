// Shared by the chooser tests: a shown dialog to hold the controls, which
// logs the commands they leave to it, and the event queue settled.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/formdialog.h"
#include "tests/kit/window_fixture.h"

namespace choosertest {

using kittest::settle;

class HostDialog : public kit::FormDialog {
public:
    explicit HostDialog(int widthDu = 220, int heightDu = 140) : kit::FormDialog(nullptr, widthDu, heightDu) {
        setTitle("Choosers");
    }
    std::vector<std::string> commands;
    void showNow() {
        showModeless();
        settle();
    }

protected:
    bool command(int id, int notification) override {
        commands.push_back(kittest::commandText(id, notification));
        return true;
    }
};

}  // namespace choosertest
