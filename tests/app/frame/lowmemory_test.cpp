// The commands that stop when memory is very low (below 256 KB available):
// each shows the stop box under its caption and does nothing else, and
// runs as usual with 256 KB left.
#include <string>

#include "app/options/options.h"
#include "kit/dialogs/filedialog.h"
#include "tests/app/shell_fixture.h"

namespace {

using LowMemory = shelltest::ShellTest;

const int refusingCommands[] = {cmd::open,          cmd::printerSetup,   cmd::editorOptions, cmd::documentOptions,
                                cmd::viewProgramBar, cmd::viewStatusBar, cmd::run,           cmd::pause,
                                cmd::print};

TEST_F(LowMemory, EachCommandStopsWithTheBoxAndDoesNothingElse) {
    startFrame();
    qProgram* p = open(assemble("demo.cvx", shelltest::sumProgram(3, false)));
    ASSERT_NE(p, nullptr);
    const int programBarShown = theDesktopOptions->programBarShown;
    for (int command : refusingCommands) {
        SCOPED_TRACE(command);
        kit::setAvailableMemoryForTesting(262143);
        // Nothing may open a dialog or the file chooser: they have no script.
        kit::ScriptedDialogs dialogs;
        kit::ScriptedFileChooser chooser;
        kit::ScriptedAnswerer boxes;
        send(command);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Memory is very low.  \nOperation aborted.   ");
        EXPECT_EQ(boxes.shown()[0].caption, "Pelmor");
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::ok | kit::mb::iconHand);
        EXPECT_TRUE(dialogs.shown().empty());
        EXPECT_TRUE(chooser.shown().empty());
        EXPECT_FALSE(p->runState().executing);
    }
    EXPECT_EQ(real(*p, "s"), -12345.0);  // never run
    EXPECT_EQ(theDesktopOptions->programBarShown, programBarShown);

    // With 256 KB the same commands go on: the program bar goes, the program
    // runs.
    kit::setAvailableMemoryForTesting(262144);
    kit::ScriptedAnswerer none;
    send(cmd::viewProgramBar);
    EXPECT_NE(theDesktopOptions->programBarShown, programBarShown);
    send(cmd::run);
    runToRest(*p);
    EXPECT_EQ(real(*p, "s"), 6.0);
    EXPECT_TRUE(none.shown().empty());
}

}  // namespace
