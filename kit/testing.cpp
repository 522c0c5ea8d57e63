/*
 * Gives a test process its own temporary home and puts the environment and the application object
 * on top of it, in that order. TestEnvironment holds the whole run's folder and application, while
 * PrivateConfigFolder swaps a single variable and puts the old value back. Both change the
 * process-wide environment, so they must be made before the code that reads it.
 */
#include "kit/testing.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "kit/application.h"
#include "kit/filenames.h"
#include "kit/message.h"
#include "kit/qt/windows.h"

namespace kit {

struct TestEnvironment::State {
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<Application> app;
    QByteArray homePath;
};

TestEnvironment::TestEnvironment(int& argc, char** argv) : state_(new State) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QDir::tempPath() follows TMPDIR, so the folder is made before TMPDIR is pointed inside it.
    state_->home = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/pelmor-test-XXXXXX");
    state_->homePath = state_->home->path().toLocal8Bit();
    QByteArray config = state_->homePath + "/.config";
    QByteArray runtime = state_->homePath + "/runtime";
    // Test programs run as parallel shards: each one's temporary files
    // (GoogleTest's TempDir() included) go to its own folder.
    QByteArray temp = state_->homePath + "/tmp/";
    QDir().mkpath(QString::fromLocal8Bit(temp));
    QDir().mkpath(QString::fromLocal8Bit(config));
    QDir().mkpath(QString::fromLocal8Bit(runtime));
    // The XDG rules ask that the runtime folder be open to its owner alone.
    QFile::setPermissions(QString::fromLocal8Bit(runtime),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("HOME", state_->homePath.constData(), 1);
    setenv("XDG_CONFIG_HOME", config.constData(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    setenv("TEST_TMPDIR", temp.constData(), 1);
    setenv("TMPDIR", temp.constData(), 1);
    // Qt picks its platform plugin as the application is constructed, so the environment must be
    // complete by now.
    state_->app = std::make_unique<Application>(argc, argv);
    refuseUnscriptedMessages(true);
}

TestEnvironment::~TestEnvironment() {
    // The application goes before the folder it may have written into.
    state_->app.reset();
    delete state_;
}

// The pointer stays good as long as this object lives.
const char* TestEnvironment::home() const { return state_->homePath.constData(); }

struct PrivateConfigFolder::State {
    std::unique_ptr<QTemporaryDir> folder;
    QByteArray previous;
    bool hadPrevious = false;
};

PrivateConfigFolder::PrivateConfigFolder() : d_(std::make_unique<State>()) {
    d_->folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/pelmor-config-XXXXXX");
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        // The value is copied, since the setenv below may invalidate the pointer getenv gave. The
        // flag tells a variable set to nothing from one not set, which the destructor must unset
        // again.
        d_->previous = old;
        d_->hadPrevious = true;
    }
    setenv("XDG_CONFIG_HOME", d_->folder->path().toLocal8Bit().constData(), 1);
}

PrivateConfigFolder::~PrivateConfigFolder() {
    if (d_->hadPrevious)
        setenv("XDG_CONFIG_HOME", d_->previous.constData(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

bool saveWindowPicture(Window& window, const std::string& path) {
    QWidget* widget = qt::widgetOf(&window);
    if (!widget || !widget->isVisible()) return false;
    const QPixmap picture = widget->window()->grab();
    return !picture.isNull() && picture.save(QString::fromStdString(fileSystemName(path)), "PNG");
}

void TestEnvironment::exitNow(int exitCode) {
    // _Exit runs no destructors and flushes no streams, so both the flush and the folder's removal
    // are done by hand first.
    std::fflush(nullptr);
    state_->home->remove();
    std::_Exit(exitCode);
}

}  // namespace kit
