// The icons a user sees in title bars and on minimised windows: the
// frame's, a program window's and every dialog's are the application's own
// pictures, never the toolkit's default logo.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QWidget>

#include "kit/qt/window/windows.h"
#include "tests/app/shell_fixture.h"

namespace {

using Icons = shelltest::ShellTest;

QImage pixelsOf(const QIcon& icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); }

TEST_F(Icons, TheFrameAProgramWindowAndTheDialogsShowOurOwn) {
    startFrame();
    qProgram* p = open(assemble("demo.cvx", shelltest::sumProgram(3, false)));
    ASSERT_NE(p, nullptr);
    // What an MDI child or a window without an icon would show.
    const QImage toolkit = pixelsOf(QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton));
    const QIcon frameIcon = kit::qt::widgetOf(frame.get())->windowIcon();
    const QIcon programIcon = kit::qt::widgetOf(p)->windowIcon();
    ASSERT_FALSE(programIcon.isNull());
    ASSERT_FALSE(frameIcon.isNull());
    EXPECT_NE(pixelsOf(programIcon), toolkit);
    EXPECT_NE(pixelsOf(frameIcon), toolkit);
    // A program's icon is not the application's.
    EXPECT_NE(pixelsOf(programIcon), pixelsOf(frameIcon));
    // Dialogs and message boxes without their own take the application's.
    EXPECT_EQ(pixelsOf(QApplication::windowIcon()), pixelsOf(frameIcon));
}

}  // namespace
