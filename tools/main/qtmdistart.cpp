// The reference of the start-up figure: a bare Qt MDI window (a main window
// with a menu bar, an MDI area and one empty sub-window) that shows itself
// and quits at the first idle moment after its first paint, the milestone
// at which pelstart quits too. scripts/startup.sh times it beside pelstart
// on the same machine.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>

namespace {

// The first paint event of a widget of the main window starts the window's
// first paint; the quit is queued behind the whole of it.
class QuitAfterFirstPaint : public QObject {
public:
    explicit QuitAfterFirstPaint(QWidget& window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return false;
    }

private:
    QWidget& window_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow frame;
    QuitAfterFirstPaint quit(frame);
    app.installEventFilter(&quit);
    frame.setWindowTitle("MDI");
    frame.menuBar()->addMenu("&File")->addAction("&Open...");
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    QMdiSubWindow* child = area->addSubWindow(new QWidget);
    child->setWindowTitle("child");
    frame.resize(640, 480);
    frame.show();
    child->show();
    return app.exec();
}
