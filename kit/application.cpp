#include "kit/application.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <clocale>
#include <stdexcept>

namespace kit {

namespace {

Application* theApplication = nullptr;

// While a pass cannot run (a modal loop has the control), the idle timer
// polls at this slower rate instead of spinning.
constexpr int nestedLoopPollMs = 50;

const QEvent::Type callEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// An event the kit posted. It counts as waiting from its posting until it is
// delivered, or destroyed undelivered when its receiver goes away.
class Tracked {
public:
    explicit Tracked(std::shared_ptr<std::atomic<int>> waiting) : waiting_(std::move(waiting)) { ++*waiting_; }
    virtual ~Tracked() { markDelivered(); }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    void markDelivered() {
        if (waiting_) {
            --*waiting_;
            waiting_.reset();
        }
    }

private:
    std::shared_ptr<std::atomic<int>> waiting_;
};

class CallEvent : public QEvent, public Tracked {
public:
    CallEvent(std::function<void()> call, std::shared_ptr<std::atomic<int>> waiting)
        : QEvent(callEventType), Tracked(std::move(waiting)), call_(std::move(call)) {}
    void invoke() {
        if (call_) call_();
    }

private:
    std::function<void()> call_;
};

class TrackedKeyEvent : public QKeyEvent, public Tracked {
public:
    TrackedKeyEvent(QEvent::Type type, int key, const QString& text, std::shared_ptr<std::atomic<int>> waiting)
        : QKeyEvent(type, key, Qt::NoModifier, text), Tracked(std::move(waiting)) {}
};

// The receiver of posted calls.
class CallReceiver : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == callEventType) {
            static_cast<CallEvent*>(e)->invoke();
            return true;
        }
        return QObject::event(e);
    }
};

struct KeyName {
    int virtualKey;
    int qtKey;
    const char* text;
};

constexpr KeyName namedKeys[] = {
    {0x1B, Qt::Key_Escape, "\x1b"},
    {0x0D, Qt::Key_Return, "\r"},
    {0x20, Qt::Key_Space, " "},
};

}  // namespace

// The Qt application, watching every delivery: it retires the kit's posted
// events as they arrive and notices Escape while the pump runs.
class QtApplication : public QApplication {
public:
    QtApplication(int& argc, char** argv, Application::State& state) : QApplication(argc, argv), state_(state) {}
    bool notify(QObject* receiver, QEvent* e) override;

private:
    Application::State& state_;
};

struct Application::State {
    std::shared_ptr<std::atomic<int>> waiting = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<QtApplication> qtApp;
    std::unique_ptr<CallReceiver> receiver;
    std::unique_ptr<QTimer> idleTimer;
    IdleTasks tasks;
    int pumpDepth = 0;
    bool escapeReleased = false;
    int runLevel = 0;  // event-loop level of run(); 0 while not running
    bool quitRequested = false;
    int exitCode = 0;
    Window* mainFrame = nullptr;
};

bool QtApplication::notify(QObject* receiver, QEvent* e) {
    QEvent::Type type = e->type();
    if (type == callEventType || type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        if (auto* tracked = dynamic_cast<Tracked*>(e)) tracked->markDelivered();
    }
    if (type == QEvent::KeyRelease && state_.pumpDepth > 0) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) state_.escapeReleased = true;
    }
    return QApplication::notify(receiver, e);
}

Application::Application(int& argc, char** argv) : d_(std::make_unique<State>()) {
    if (theApplication) throw std::logic_error("kit::Application: an application object exists already");
    d_->qtApp = std::make_unique<QtApplication>(argc, argv, *d_);
    // Qt takes the locale from the environment; the system formats and
    // parses numbers with the C library and needs its "C" form.
    std::setlocale(LC_NUMERIC, "C");
    // Only quit() ends the loop; the last window closing (a message box shown
    // before the main frame exists) must not.
    QApplication::setQuitOnLastWindowClosed(false);
    d_->receiver = std::make_unique<CallReceiver>();
    d_->idleTimer = std::make_unique<QTimer>();
    d_->idleTimer->setInterval(0);
    QObject::connect(d_->idleTimer.get(), &QTimer::timeout, d_->idleTimer.get(), [this] { onIdleTimer(); });
    theApplication = this;
}

Application::~Application() {
    theApplication = nullptr;
    d_->idleTimer.reset();
    d_->receiver.reset();  // drops its undelivered calls
    d_->qtApp.reset();
}

Application* Application::instance() { return theApplication; }

int Application::run() {
    if (d_->quitRequested) {
        d_->quitRequested = false;
        return d_->exitCode;
    }
    d_->runLevel = QThread::currentThread()->loopLevel() + 1;
    int code = QApplication::exec();
    d_->runLevel = 0;
    d_->quitRequested = false;
    return code;
}

void Application::quit(int exitCode) {
    d_->quitRequested = true;
    d_->exitCode = exitCode;
    post([this] {
        // A request already answered by run() returning at once is stale.
        if (!d_->quitRequested || d_->runLevel == 0) return;
        QCoreApplication::exit(d_->exitCode);
    });
}

IdleTaskId Application::addIdleTask(IdleTask task) {
    IdleTaskId id = d_->tasks.add(std::move(task));
    updateIdleTimer();
    return id;
}

bool Application::removeIdleTask(IdleTaskId id) {
    bool removed = d_->tasks.remove(id);
    updateIdleTimer();
    return removed;
}

bool Application::hasIdleTask(IdleTaskId id) const { return d_->tasks.contains(id); }

std::size_t Application::idleTaskCount() const { return d_->tasks.size(); }

bool Application::idleTimerArmed() const { return d_->idleTimer->isActive(); }

int Application::runIdlePasses(int passes) {
    int ran = 0;
    for (int i = 0; i < passes; ++i) {
        if (hasPendingEvents()) continue;
        d_->tasks.runPass();
        ++ran;
    }
    updateIdleTimer();
    return ran;
}

void Application::updateIdleTimer() {
    if (!d_->idleTimer) return;
    bool want = !d_->tasks.empty();
    if (want && !d_->idleTimer->isActive()) {
        d_->idleTimer->start(0);
    } else if (!want && d_->idleTimer->isActive()) {
        d_->idleTimer->stop();
    }
}

void Application::onIdleTimer() {
    if (d_->pumpDepth > 0) return;
    // Passes belong to the main loop; inside a nested one (a modal box) the
    // tasks wait, and the timer stops spinning until control comes back.
    if (d_->runLevel == 0 || QThread::currentThread()->loopLevel() > d_->runLevel) {
        d_->idleTimer->setInterval(nestedLoopPollMs);
        return;
    }
    if (d_->idleTimer->interval() != 0) d_->idleTimer->setInterval(0);
    // The loop finishes its current round after the quit was delivered; the
    // tasks must not get one more pass in it.
    if (hasPendingEvents() || d_->quitRequested) return;
    d_->tasks.runPass();
    updateIdleTimer();
}

void Application::post(std::function<void()> call) {
    QCoreApplication::postEvent(d_->receiver.get(), new CallEvent(std::move(call), d_->waiting));
}

bool Application::hasPendingEvents() const { return d_->waiting->load() > 0; }

bool Application::pumpEvents() {
    bool outer = d_->escapeReleased;
    d_->escapeReleased = false;
    ++d_->pumpDepth;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --d_->pumpDepth;
    bool escape = d_->escapeReleased;
    d_->escapeReleased = outer || escape;
    return escape;
}

void Application::postKeyForTesting(int virtualKey) {
    int qtKey = Qt::Key_unknown;
    QString text;
    for (const KeyName& k : namedKeys) {
        if (k.virtualKey == virtualKey) {
            qtKey = k.qtKey;
            text = QString::fromLatin1(k.text);
        }
    }
    // Letters and digits share their codes between the two key sets.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) {
        qtKey = virtualKey;
        text = QChar(virtualKey);
    }
    QCoreApplication::postEvent(d_->receiver.get(), new TrackedKeyEvent(QEvent::KeyPress, qtKey, text, d_->waiting));
    QCoreApplication::postEvent(d_->receiver.get(), new TrackedKeyEvent(QEvent::KeyRelease, qtKey, text, d_->waiting));
}

Window* Application::mainFrame() const { return d_->mainFrame; }

void Application::setMainFrame(Window* frame) { d_->mainFrame = frame; }

}  // namespace kit
