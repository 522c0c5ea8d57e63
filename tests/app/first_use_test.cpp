// What a person meets first in the window: the program named on the command
// line active at once, with its commands and buttons ready; the Draft
// writing in its own fixed face; the status bar showing only what belongs to
// the view in front; Find and Replace on the keys their menu items show;
// dialogs over the frame, the input dialog's prompt in its body.
#include <QImage>
#include <QWidget>

#include <algorithm>

#include "app/docfile.h"
#include "app/progfileheader.h"
#include "core/stream.h"
#include "document/body/docmodel.h"
#include "kit/font.h"
#include "kit/formdialog.h"
#include "kit/tabcontrol.h"
#include "kit/qt/windows.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

class FirstUse : public ShellTest {
protected:
    std::string program(const std::string& name) { return assemble(name, shelltest::sumProgram(3, false)); }

    // The tab shown, as a click on it does.
    void showTab(qProgram& p, int tab) {
        p.tabs()->selectTab(tab);
        kittest::settle();
    }
};

TEST_F(FirstUse, TheFirstWindowIsActiveWithItsCommandsAndAgainWhenASecondCloses) {
    const std::string first = program("first.cvx"), second = program("second.cvx");
    // Started as `pelmor first.cvx` is.
    startFrame(first);
    qProgram* p = frame->activeProgram();
    ASSERT_NE(p, nullptr);
    // What an active program window enables: the file and run commands, and
    // the bar's run buttons.
    auto expectReady = [&](qProgram& w, int activations) {
        EXPECT_TRUE(w.isActive());
        for (int id : {cmd::close, cmd::closeAll, cmd::newInputFile, cmd::openInputFile, cmd::saveReportAs,
                       cmd::saveDraftAs, cmd::run, cmd::pause, cmd::stop})
            EXPECT_TRUE(theMenuBar->isItemEnabled(id)) << id;
        for (int b : {bar::run, bar::pause, bar::stop}) EXPECT_TRUE(theProgBar->isEnabled(b)) << b;
        EXPECT_EQ(probe(w.report()).activationCount, activations);
    };
    {
        SCOPED_TRACE("the first window");
        expectReady(*p, 1);
    }
    qProgram* q = open(second);
    ASSERT_NE(q, nullptr);
    EXPECT_FALSE(p->isActive());
    {
        SCOPED_TRACE("a second window");
        expectReady(*q, 1);
    }
    // Ctrl+F4 closes the active one; the first is active again.
    app().postKeyForTesting(kit::vk::f1 + 3, kit::mod::ctrl);
    kittest::settle();
    ASSERT_EQ(frame->programs(), std::vector<qProgram*>{p});
    {
        SCOPED_TRACE("the first window again");
        expectReady(*p, 2);
    }
}

}  // namespace
