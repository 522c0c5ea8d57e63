#include "kit/system/application.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <clocale>
#include <map>
#include <stdexcept>

#include "kit/qt/fonts/text.h"
#include "kit/qt/window/frames.h"
#include "kit/qt/window/keys.h"
#include "kit/qt/window/windows.h"
#include "kit/window/window.h"

namespace kit {

namespace {

// While a pass cannot run (a box or menu holds them, or no loop runs), the
// idle timer polls at this slower rate instead of spinning.
constexpr int heldPollMs = 50;

const QEvent::Type callEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

int deliveries = 0;  // QApplication::notify calls in progress
int modalLoops = 0;  // kit modal loops in progress

// The modifier keys as of the input event being handled.
struct KeyState {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool escape = false;
    std::map<int, bool> fixed;  // tests
} keyState;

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

void noteModifiers(Qt::KeyboardModifiers m) {
    keyState.shift = m & Qt::ShiftModifier;
    keyState.control = m & Qt::ControlModifier;
    keyState.alt = m & Qt::AltModifier;
}

void noteKey(const QKeyEvent& key) {
    noteModifiers(key.modifiers());
    const bool down = key.type() == QEvent::KeyPress;
    switch (key.key()) {
        case Qt::Key_Shift: keyState.shift = down; break;
        case Qt::Key_Control: keyState.control = down; break;
        case Qt::Key_Alt: keyState.alt = down; break;
        case Qt::Key_Escape: keyState.escape = down; break;
        default: break;
    }
}

}  // namespace

// The Qt application, watching every delivery: it retires the kit's posted
// events as they arrive, keeps the key state, translates accelerators and
// notices Escape while the pump runs.
class QtApplication : public QApplication {
public:
    QtApplication(int& argc, char** argv, Application::State& state) : QApplication(argc, argv), state_(state) {}
    bool notify(QObject* receiver, QEvent* e) override;

private:
    bool translateAccelerator(QKeyEvent* key);
    Application::State& state_;
};

struct Application::State {
    std::shared_ptr<std::atomic<int>> waiting = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<QtApplication> qtApp;
    std::unique_ptr<CallReceiver> receiver;
    std::unique_ptr<QTimer> idleTimer;
    IdleTasks tasks;
    int pumpDepth = 0;
    int idleHold = 0;
    bool escapeReleased = false;
    bool running = false;  // run() is in its loop
    bool quitRequested = false;
    int exitCode = 0;
    Window* mainFrame = nullptr;
    std::vector<Accelerator> accelerators;
    Qt::MouseButtons buttonsDown;  // of posted test mouse events
    // pumpEventsHoldingInput() in progress, and the test input it met: the
    // window system holds typed input of its own meanwhile.
    int inputHeld = 0;
    std::vector<std::function<void()>> heldInput;

    // Test input handed over as the window system hands typed input: not
    // while a pump holds the user's input, but after it, in its order.
    std::function<void()> typed(std::function<void()> deliver) {
        return [this, deliver = std::move(deliver)] {
            if (inputHeld > 0)
                heldInput.push_back(deliver);
            else
                deliver();
        };
    }
};

bool QtApplication::translateAccelerator(QKeyEvent* key) {
    if (modalLoops > 0 || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    Window* frame = state_.mainFrame;
    if (!frame || !frame->exists()) return false;
    const int virtualKey = qt::virtualKeyOf(*key);
    const int modifiers = qt::modifiersOf(key->modifiers());
    for (const Accelerator& a : state_.accelerators) {
        if (a.virtualKey != virtualKey || a.modifiers != modifiers) continue;
        if (key->type() == QEvent::ShortcutOverride) {
            // The key is ours: no Qt shortcut may take it first.
            key->accept();
            return true;
        }
        if (!qt::commandGreyed(frame, a.command)) frame->sendCommand(a.command, 1);
        return true;
    }
    // Then the MDI client's keys, as the system's own accelerators.
    return key->type() == QEvent::KeyPress && qt::mdiSystemKey(frame, virtualKey, modifiers);
}

bool QtApplication::notify(QObject* receiver, QEvent* e) {
    struct Depth {
        Depth() { ++deliveries; }
        ~Depth() { --deliveries; }
    } depth;
    const QEvent::Type type = e->type();
    if (type == callEventType) {
        if (auto* tracked = dynamic_cast<Tracked*>(e)) tracked->markDelivered();
    }
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            auto* key = static_cast<QKeyEvent*>(e);
            if (type != QEvent::ShortcutOverride) noteKey(*key);
            if (type == QEvent::KeyRelease && state_.pumpDepth > 0 && key->key() == Qt::Key_Escape &&
                !key->isAutoRepeat())
                state_.escapeReleased = true;
            if (type != QEvent::KeyRelease && receiver->isWidgetType() && translateAccelerator(key)) return true;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            noteModifiers(static_cast<QMouseEvent*>(e)->modifiers());
            break;
        case QEvent::ApplicationStateChange:
            if (QGuiApplication::applicationState() != Qt::ApplicationActive) qt::loseCapture();
            break;
        default:
            break;
    }
    return QApplication::notify(receiver, e);
}

Application::Application(int& argc, char** argv) : d_(std::make_unique<State>()) {
    if (current_) throw std::logic_error("kit::Application: an application object exists already");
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
    QObject::connect(d_->qtApp.get(), &QGuiApplication::commitDataRequest, d_->receiver.get(),
                     [this](QSessionManager& manager) {
                         if (!sessionEnding()) manager.cancel();
                     });
    current_ = this;
}

Application::~Application() {
    current_ = nullptr;
    d_->idleTimer.reset();
    d_->receiver.reset();  // drops its undelivered calls
    d_->qtApp.reset();
}

int Application::run() {
    if (d_->quitRequested) {
        d_->quitRequested = false;
        return d_->exitCode;
    }
    d_->running = true;
    int code = QApplication::exec();
    d_->running = false;
    d_->quitRequested = false;
    return code;
}

void Application::quit(int exitCode) {
    d_->quitRequested = true;
    d_->exitCode = exitCode;
    post([this] {
        // A request already answered by run() returning at once is stale.
        if (!d_->quitRequested || !d_->running) return;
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
    // Passes belong to event loops that may run them: none inside the pump,
    // a message box or a popup menu, and none when no loop runs at all.
    const bool held = d_->pumpDepth > 0 || d_->idleHold > 0 || QThread::currentThread()->loopLevel() == 0;
    if (held) {
        d_->idleTimer->setInterval(heldPollMs);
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
    // A pump inside one that holds the input holds it too: the wait that
    // holds it has not ended.
    QCoreApplication::processEvents(d_->inputHeld > 0 ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    --d_->pumpDepth;
    bool escape = d_->escapeReleased;
    d_->escapeReleased = outer || escape;
    return escape;
}

void Application::pumpEventsHoldingInput() {
    ++d_->pumpDepth;
    ++d_->inputHeld;
    // The window system keeps the input it leaves out and hands it to the
    // next pump or loop that takes input, before anything newer.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --d_->inputHeld;
    --d_->pumpDepth;
    if (d_->inputHeld > 0 || d_->heldInput.empty()) return;
    // Test input met meanwhile waits likewise, posted again in its order
    // (not from inside the pump, which would meet it again at once).
    std::vector<std::function<void()>> held;
    held.swap(d_->heldInput);
    for (std::function<void()>& input : held) post(d_->typed(std::move(input)));
}

void Application::setAccelerators(std::vector<Accelerator> table) { d_->accelerators = std::move(table); }

const std::vector<Accelerator>& Application::accelerators() const { return d_->accelerators; }

bool Application::sessionEnding() { return qt::frameAllowsSessionEnd(d_->mainFrame); }

void Application::postKeyForTesting(int virtualKey, int modifiers, std::string_view text) {
    const qt::PostedKey key = qt::postedKeyOf(virtualKey, modifiers, qt::toQString(text));
    // A key goes where a typed key would when it is handled: to an open
    // popup menu, else to the focus; without a focus window the application
    // hears it.
    auto deliver = [this, key](QEvent::Type type) {
        QObject* target = QApplication::activePopupWidget();
        // A modal dialog is the active window as soon as it shows.
        if (QWidget* modal = QApplication::activeModalWidget(); !target && modal)
            target = modal->focusWidget() ? modal->focusWidget() : modal;
        if (!target) target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target) target = d_->receiver.get();
        QKeyEvent event(type, key.key, key.modifiers, key.text);
        QCoreApplication::sendEvent(target, &event);
    };
    post(d_->typed([deliver] { deliver(QEvent::KeyPress); }));
    post(d_->typed([deliver] { deliver(QEvent::KeyRelease); }));
}

void Application::postMouseForTesting(Window& window, MouseAction action, int x, int y, int button, int modifiers) {
    std::shared_ptr<bool> alive = window.state().alive;
    post(d_->typed([this, &window, alive, action, x, y, button, modifiers] {
        if (!*alive || !window.state().client) return;
        QWidget* client = window.state().client;
        const QPoint global = client->mapToGlobal(QPoint(x, y));
        // The capture takes every mouse event; otherwise the event goes to
        // the deepest widget under the point, as the pointer's would.
        QWidget* target = QWidget::mouseGrabber();
        if (!target) {
            target = client->childAt(QPoint(x, y));
            if (!target) target = client;
        }
        const QPoint local = target->mapFromGlobal(global);
        Qt::MouseButton qtButton = button == 2 ? Qt::RightButton : button == 3 ? Qt::MiddleButton : Qt::LeftButton;
        QEvent::Type type = QEvent::MouseMove;
        switch (action) {
            case MouseAction::press:
                type = QEvent::MouseButtonPress;
                d_->buttonsDown |= qtButton;
                break;
            case MouseAction::release:
                type = QEvent::MouseButtonRelease;
                d_->buttonsDown &= ~Qt::MouseButtons(qtButton);
                break;
            case MouseAction::doubleClick:
                type = QEvent::MouseButtonDblClick;
                d_->buttonsDown |= qtButton;
                break;
            case MouseAction::move:
                qtButton = Qt::NoButton;
                break;
        }
        QMouseEvent event(type, QPointF(local), QPointF(local), QPointF(global), qtButton, d_->buttonsDown,
                          qt::qtModifiersOf(modifiers));
        QCoreApplication::sendEvent(target, &event);
    }));
}

Window* Application::mainFrame() const { return d_->mainFrame; }

void Application::setMainFrame(Window* frame) { d_->mainFrame = frame; }

bool isKeyDown(int virtualKey) {
    if (auto it = keyState.fixed.find(virtualKey); it != keyState.fixed.end()) return it->second;
    switch (virtualKey) {
        case vk::shift: return keyState.shift;
        case vk::control: return keyState.control;
        case vk::alt: return keyState.alt;
        case vk::escape: return keyState.escape;
        default: return false;
    }
}

void setKeyStateForTesting(int virtualKey, bool down) { keyState.fixed[virtualKey] = down; }

void clearKeyStatesForTesting() { keyState.fixed.clear(); }

namespace qt {

int deliveryDepth() { return deliveries; }

int modalDepth() { return modalLoops; }

ModalScope::ModalScope(bool holdIdle) : holdIdle_(holdIdle) {
    loseCapture();
    ++modalLoops;
    if (Application* app = Application::instance(); holdIdle_ && app) ++app->state().idleHold;
}

ModalScope::~ModalScope() {
    --modalLoops;
    if (Application* app = Application::instance(); holdIdle_ && app) --app->state().idleHold;
}

}  // namespace qt

}  // namespace kit
