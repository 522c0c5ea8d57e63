// Objects under the selection in a running program's window: after Select
// All in the Report or the Draft, every refresh of the objects bound to the
// program redraws a changed graph, table or variable text and shows
// it selected, the pane as a full repaint paints it; the same after a Copy
// of the selection, which draws the objects into the clipboard's metafile
// before the run.
#include <QImage>
#include <QWidget>

#include <string>

#include "kit/controls/tabcontrol.h"
#include "kit/qt/window/windows.h"
#include "kit/window/clipboard.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

// An object of each kind bound to the program's variables: k counts the
// steps, v is k times (1 .. 5).
struct Kind {
    const char* name;
    const char* statement;
};
const Kind kKinds[] = {
    {"graph", "graph y=v yaxis=0,40,10 size=80,50"},
    {"table", "table col=v rows=5"},
    {"value", "value ref=k width=4 digits=0"},
};

// The object between two words of a paragraph, text above and below it, in
// the Report or the Draft; the program changes its variables six times,
// pausing its display after each step.
std::string listing(const Kind& kind, bool draft) {
    const std::string doc = draft ? "draft" : "report";
    return doc + " \"Above the object\" \"Left \\o0 right\"\n" + doc + "object " +
           kind.statement +
           "\nprogram\n"
           "  global one real const = 1\n"
           "  global steps real const = 6\n"
           "  global base real const dims=5 "
           "data=000000000000f03f0000000000000040000000000000084000000000000010400000000000001440\n"
           "  proc MAIN main\n"
           "    var k real\n    var v real\n"
           "    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    ASSIGN k\n"
           "next:\n"
           "    STATEMENT_LINE 1\n    PUSH_GLOBAL base\n    PUSH_VAR k\n    MUL\n    ASSIGN v\n"
           "    STATEMENT_LINE 2\n    PAUSE\n"
           "    STATEMENT_LINE 3\n    PUSH_GLOBAL one\n    ADD_STORE k\n    PUSH_VAR k\n    PUSH_GLOBAL steps\n"
           "    CMP_LE\n    JUMP_IF_TRUE next\n"
           "    STATEMENT_LINE 4\n    END_BODY\n  endproc\nend\n";
}

class SelectedRefresh : public ShellTest {
protected:
    static QImage shown(qDocView& view) {
        QWidget* widget = view.window().state().client;
        return widget ? widget->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    }

    // The pixels the pane shows that a full repaint paints otherwise.
    static int unlikeRepaint(qDocView& view) {
        const QImage before = shown(view);
        view.invalidate(true);
        view.update();
        const QImage after = shown(view);
        if (before.isNull() || before.size() != after.size()) return -1;
        int differ = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) differ += before.pixel(x, y) != after.pixel(x, y);
        return differ;
    }

    // Select All (and Copy, when asked) in the document shown, then Run: at
    // each refresh and after the run the pane is what a full repaint makes
    // of it, and the refreshes change the object's picture as the run goes.
    void runSelected(const Kind& kind, bool draft, bool copy) {
        SCOPED_TRACE(std::string(kind.name) + (draft ? " in the Draft" : " in the Report"));
        kit::MemoryClipboard clip;
        kit::ScopedClipboard useClip(clip);
        startFrame();
        qProgram* p = open(assemble(std::string(kind.name) + ".cvx", listing(kind, draft)));
        ASSERT_NE(p, nullptr);
        if (draft) p->tabs()->selectTab(qProgram::draftTab);
        kittest::settle();
        qDocView& view = draft ? *p->draft() : *p->report();
        send(cmd::selectAll);
        settleDocuments(*p);
        ASSERT_FALSE(document(&view).selectionEmpty());
        if (copy) {
            send(cmd::copy);
            settleDocuments(*p);
            ASSERT_TRUE(clip.has("image/x-wmf"));
        }
        int refreshes = 0, changes = 0;
        QImage last = shown(view);
        probe(&view).afterObjectRefresh = [&] {
            ++refreshes;
            const QImage now = shown(view);
            changes += now != last;
            EXPECT_EQ(unlikeRepaint(view), 0) << "at refresh " << refreshes;
            last = shown(view);
        };
        send(cmd::run);
        runToRest(*p);
        probe(&view).afterObjectRefresh = nullptr;
        EXPECT_EQ(real(*p, "k"), 7);
        EXPECT_GE(refreshes, 6);
        EXPECT_GE(changes, 5);
        EXPECT_EQ(unlikeRepaint(view), 0) << "after the run";
    }
};

TEST_F(SelectedRefresh, ChangedObjectsShowSelectedAsAFullRepaintPaintsThem) {
    for (bool draft : {false, true})
        for (const Kind& kind : kKinds) runSelected(kind, draft, false);
}

TEST_F(SelectedRefresh, ACopyBeforeTheRunChangesNothingOfThat) {
    for (bool draft : {false, true})
        for (const Kind& kind : kKinds) runSelected(kind, draft, true);
}

}  // namespace
