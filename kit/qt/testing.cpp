/*
 * Starts an application that tests can run without a display, and gives them tools to isolate its
 * settings and watch its windows. Both ways of starting it choose Qt's offscreen platform first,
 * unless the environment already names one. Separate helpers redirect the configuration folder for
 * a scope, notice a window's first paint and save a window as a picture.
 */
#include "kit/testing.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "kit/dialogs/message.h"
#include "kit/qt/window/windows.h"
#include "kit/system/application.h"
#include "kit/system/filenames.h"
#include "kit/system/headless.h"

namespace kit {

struct TestEnvironment::State {
    PrivateHome home;
    std::unique_ptr<Application> app;
};

TestEnvironment::TestEnvironment(int& argc, char** argv) : state_(new State) {
    // Qt picks its platform while the application object is built, so this must come before the
    // next statement.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    state_->app = std::make_unique<Application>(argc, argv);
    refuseUnscriptedMessages(true);
}

TestEnvironment::~TestEnvironment() {
    // The application goes before the folder it may have written into.
    state_->app.reset();
    delete state_;
}

const char* TestEnvironment::home() const { return state_->home.path(); }

void createHeadlessApplication(int& argc, char** argv) {
    if (Application::instance()) return;
    // The window system reads its runtime and configuration folders.
    needPrivateHome();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // It lives as long as the process, which ends through endProcessNow.
    static std::unique_ptr<Application> application;
    application = std::make_unique<Application>(argc, argv);
    refuseUnscriptedMessages(true);
}

struct PrivateConfigFolder::State {
    std::unique_ptr<QTemporaryDir> folder;
    QByteArray previous;
    // Tells a variable that was unset from one that was set but empty, so that the destructor can
    // restore either.
    bool hadPrevious = false;
};

PrivateConfigFolder::PrivateConfigFolder() : d_(std::make_unique<State>()) {
    d_->folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/pelmor-config-XXXXXX");
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        d_->previous = old;
        d_->hadPrevious = true;
    }
    setenv("XDG_CONFIG_HOME", d_->folder->path().toLocal8Bit().constData(), 1);
}

// The variable is restored before d_ goes and deletes the folder. Overlapping instances must end
// in reverse order, or the last one would put back the path of a folder already deleted.
PrivateConfigFolder::~PrivateConfigFolder() {
    if (d_->hadPrevious)
        setenv("XDG_CONFIG_HOME", d_->previous.constData(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// The first paint event of any widget in the window is the start of the
// window's first paint; the others of that picture follow within it.
struct FirstPaintWatch::State : QObject {
    QPointer<QWidget> window;
    bool painted = false;

    // The filter runs before delivery, so painted turns true before the widget has drawn.
    // Returning false lets the event go on to it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window) {
            painted = true;
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

FirstPaintWatch::FirstPaintWatch(Window& window) : d_(std::make_unique<State>()) {
    QWidget* widget = qt::widgetOf(&window);
    if (!widget) return;
    d_->window = widget->window();
    qApp->installEventFilter(d_.get());
}

FirstPaintWatch::~FirstPaintWatch() { qApp->removeEventFilter(d_.get()); }

bool FirstPaintWatch::painted() const { return d_->painted; }

// Grabs the whole top-level window, even for a child widget, and writes PNG whatever the
// extension.
bool saveWindowPicture(Window& window, const std::string& path) {
    QWidget* widget = qt::widgetOf(&window);
    if (!widget || !widget->isVisible()) return false;
    const QPixmap picture = widget->window()->grab();
    return !picture.isNull() && picture.save(QString::fromStdString(fileSystemName(path)), "PNG");
}

void TestEnvironment::exitNow(int exitCode) { endProcessNow(exitCode); }

}  // namespace kit
