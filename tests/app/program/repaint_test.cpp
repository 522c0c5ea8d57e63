// A document's pane when its viewport grows: a scroll bar that goes away, a
// window maximised, a document opened in a window wider than its page. The
// uncovered strip shows the document, never what lay beneath the pane.
#include <QImage>
#include <QWidget>

#include <algorithm>

#include "app/files/docfile.h"
#include "core/streams/stream.h"
#include "document/body/docmodel.h"
#include "kit/controls/tabcontrol.h"
#include "kit/qt/window/windows.h"
#include "kit/window/mdi.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

// The pixels of a view as its pane shows them now, beside the pixels it
// shows once everything is painted anew: any strip the pane left unpainted
// differs.
void expectFullyPainted(qDocView& view, const std::string& situation) {
    QWidget* widget = view.window().state().client;
    ASSERT_NE(widget, nullptr);
    // This grab has to come before the invalidate below: once the view is painted anew, a strip
    // left unpainted would be gone from both images. RGB32 leaves alpha out, so only colours are
    // compared.
    const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    view.invalidate(true);
    view.update();
    const QImage repainted = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The loop reads both images at the same coordinates, so their sizes must agree. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(shown.size(), repainted.size()) << situation;
    // The box around the differing pixels starts inside out, so the first difference sets all four
    // edges: one at (5, 7) alone gives left = right = 5 and top = bottom = 7. With no difference,
    // right stays -1, which is what the final check tests.
    int left = shown.width(), top = shown.height(), right = -1, bottom = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != repainted.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_LT(right, 0) << situation << ": unpainted from (" << left << ", " << top << ") to (" << right << ", "
                        << bottom << ") of " << shown.width() << " x " << shown.height();
}

// Everything goes on one line ended by a newline: "draft" with a count of 2 gives draft "Paragraph
// 1 of the document" "Paragraph 2 of the document".
std::string manyParagraphs(const char* document, int count) {
    std::string line = document;
    for (int i = 1; i <= count; ++i) line += " \"Paragraph " + std::to_string(i) + " of the document\"";
    return line + "\n";
}

class Repaint : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
        frame->move(0, 0, 760, 560);
        kittest::settle();
    }
    // Gives back null when the program doesn't open, so each caller asserts the result before
    // using it.
    qProgram* openLong(const char* document) {
        const std::string file =
            assemble("long.cvx", manyParagraphs(document, 80) +
                                     shelltest::mainProgram("", "", "    STATEMENT_LINE 0\n"));
        qProgram* p = open(file);
        if (p) settleDocuments(*p);
        return p;
    }
};

TEST_F(Repaint, AScrollBarThatGoesLeavesNoStrip) {
    // Tall enough for a page, not for two.
    frame->move(0, 0, 1100, 1500);
    kittest::settle();
    qProgram* p = openLong("draft");
    ASSERT_NE(p, nullptr);
    p->tabs()->selectTab(qProgram::draftTab);
    kittest::settle();
    // Cast to a reference, a view window that is no Pane throws std::bad_cast instead of yielding
    // a null pointer.
    auto& pane = dynamic_cast<kit::Pane&>(p->draft()->window());
    // The bar must be there first, or its absence after the clearing would prove nothing.
    ASSERT_TRUE(pane.scrollBarShown(kit::ScrollAxis::vertical));
    send(cmd::clearDraft);
    settleDocuments(*p);
    ASSERT_FALSE(pane.scrollBarShown(kit::ScrollAxis::vertical));
    expectFullyPainted(*p->draft(), "the Draft cleared");
}

TEST_F(Repaint, AMaximisedWindowShowsItsDocumentOverTheWholeArea) {
    qProgram* p = openLong("report");
    ASSERT_NE(p, nullptr);
    auto& pane = dynamic_cast<kit::Pane&>(p->report()->window());
    ASSERT_TRUE(pane.scrollBarShown(kit::ScrollAxis::vertical));
    // Grown from the 760 x 560 of SetUp with the document already open, so the pane has to cover
    // new area.
    frame->move(0, 0, 1400, 2400);
    p->show(kit::showcmd::maximised);
    kittest::settle();
    settleDocuments(*p);
    expectFullyPainted(*p->report(), "the window maximised");
}

TEST_F(Repaint, ADocumentOpenedWiderThanItsPageIsPaintedToItsBottom) {
    qDocModel doc;
    doc.insertParagraph(0, "One page", 8, false);
    const std::string file = path("page.drf");
    {
        // The block ends the stream's life before the program opens the same file.
        qFileStream out(file.c_str(), 'w');
        ASSERT_EQ(docfile::writeDocumentFile(out, doc), 1);
        ASSERT_TRUE(out.close());
    }
    // Widened before the document is opened, unlike the tests above, where the pane changes
    // afterwards.
    frame->move(0, 0, 1400, 900);
    kittest::settle();
    qProgram* p = open(file);
    ASSERT_NE(p, nullptr);
    settleDocuments(*p);
    auto& pane = dynamic_cast<kit::Pane&>(p->report()->window());
    EXPECT_FALSE(pane.scrollBarShown(kit::ScrollAxis::horizontal));
    expectFullyPainted(*p->report(), "a document opened wide");
}

}  // namespace
