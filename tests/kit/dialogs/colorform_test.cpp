// The colour form: the scripted double answers and records, an unscripted
// run in a test is an error, and the real form hands back what the user
// picked while the idle passes go on under it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>

#include <stdexcept>

#include "kit/dialogs/colorform.h"
#include "kit/loop_driver.h"
#include "kit/system/application.h"
#include "kit/window_fixture.h"

namespace {

using ColorForm = kittest::FrameTest;

TEST_F(ColorForm, TheScriptedFormAnswersInTurnThenCancels) {
    EXPECT_THROW(kit::chooseColor(nullptr, 0), std::logic_error);
    kit::ScriptedColorForm form({{true, 0x010203}});
    const kit::ColorChoice first = kit::chooseColor(nullptr, 0xC0C0C0);
    EXPECT_TRUE(first.chosen);
    EXPECT_EQ(first.color, 0x010203u);
    EXPECT_FALSE(kit::chooseColor(nullptr, 0x010203).chosen);
    EXPECT_EQ(form.shown(), (std::vector<std::uint32_t>{0xC0C0C0, 0x010203}));
}

TEST_F(ColorForm, TheRealFormStartsFromTheColourAndHandsBackThePickWithIdlePassesRunning) {
    kittest::RealModals real;
    kit::Application& app = *kit::Application::instance();
    int passes = 0;
    const kit::IdleTaskId task = app.addIdleTask([&] {
        ++passes;
        return 0;
    });
    QColor startedFrom;
    kittest::Ticker user([&] {
        auto* form = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!form || passes < 3) return;
        startedFrom = form->currentColor();
        form->setCurrentColor(QColor(10, 20, 30));
        form->accept();
    });
    const kit::ColorChoice choice = kit::chooseColor(nullptr, 0x804020);
    app.removeIdleTask(task);
    EXPECT_EQ(startedFrom, QColor(0x80, 0x40, 0x20));
    EXPECT_TRUE(choice.chosen);
    EXPECT_EQ(choice.color, 0x0A141Eu);
    EXPECT_GE(passes, 3);
}

}  // namespace
