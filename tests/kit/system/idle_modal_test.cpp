#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include "kit/dialogs/message.h"
#include "kit/loop_driver.h"
#include "kit/system/application.h"

namespace {

// A message box holds the idle passes: a program's time slice must not run
// on under its own message. (Form and file dialogs run them: their tests
// show it; the event pump holds them: idle_tasks_test.)
TEST(IdleInModalLoops, AMessageBoxHoldsThePasses) {
    kittest::RealModals real;
    kit::Application& app = *kit::Application::instance();
    int passes = 0;
    const kit::IdleTaskId task = app.addIdleTask([&] {
        ++passes;
        return 0;
    });
    int turns = 0;
    kittest::Ticker user([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && ++turns == 200) box->done(0);
    });
    EXPECT_EQ(kit::showMessage("Working", "Box", kit::mb::ok), kit::answer::ok);
    EXPECT_EQ(turns, 200);
    EXPECT_EQ(passes, 0);
    // Out of the box, the main loop runs them again.
    app.addIdleTask([&] {
        app.quit();
        return 1;
    });
    app.run();
    app.removeIdleTask(task);
    EXPECT_EQ(passes, 1);
}

}  // namespace
