// The reference of the start-up figure: a bare Qt MDI window (a main window
// with a menu bar, an MDI area and one sub-window) that shows itself and
// quits at its first idle moment. scripts/startup.sh times it beside
// pelstart on the same machine.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle("MDI");
    frame.menuBar()->addMenu("&File")->addAction("&Open...");
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    QMdiSubWindow* child = area->addSubWindow(new QWidget);
    child->setWindowTitle("child");
    frame.resize(640, 480);
    frame.show();
    child->show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
