#include "kit/window/mdi.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <climits>
#include <optional>

#include "kit/controls/menu.h"
#include "kit/qt/draw/bitmaps.h"
#include "kit/qt/draw/rect.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/window/frames.h"
#include "kit/qt/window/menus.h"
#include "kit/qt/window/windows.h"
#include "kit/window/input.h"
#include "kit/window/mdi_arrange.h"
#include "kit/window/resources.h"

namespace kit {

namespace {

// The frame's window: it hears the application-wide notices.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(FrameWindow& owner) : owner_(&owner) {}
    void release() { owner_ = nullptr; }

protected:
    bool event(QEvent* e) override;

private:
    FrameWindow* owner_;
};

// The MDI client as a kit window, so that the frame's sizer places it.
class MdiClient : public Window {
public:
    MdiClient(Window& frame, QMdiArea* area) {
        qt::attach(*this, area, area->viewport(), &frame);
        placeToFill();
        show();
    }
    ~MdiClient() override { destroyWindow(); }
};

}  // namespace

bool qt::iconFromResource(QWidget* widget, int id) {
    std::unique_ptr<Bitmap> bitmap = loadBitmapResource(id);
    if (!bitmap || !widget) return false;
    widget->setWindowIcon(QIcon(QPixmap::fromImage(bitmap->state().image)));
    return true;
}

struct FrameDispatch {
    static void fontsChanged(FrameWindow& f) { f.fontsChanged(); }
    static void colorsChanged(FrameWindow& f) { f.colorsChanged(); }
    static bool queryEndSession(FrameWindow& f) { return f.queryEndSession(); }
};

struct FrameWindow::Mdi {
    FrameWindow* frame = nullptr;
    MainWindow* window = nullptr;
    QMdiArea* area = nullptr;
    std::unique_ptr<MdiClient> client;
    std::vector<ChildWindow*> children;  // every kit child of this frame, in the order made
    ChildWindow* active = nullptr;       // as last reported
    int quiet = 0;                       // activation changes that nobody hears
    bool dying = false;
    Menu* menuBar = nullptr;
    Menu* windowMenu = nullptr;
    int firstId = firstChildListId;
    QPointer<QAction> listSeparator;
    std::vector<QPointer<QAction>> listItems;
    // The decorations as last measured round the frame in its normal state,
    // as the window manager answered before the frame showed, and as kept
    // from an earlier run.
    std::optional<Margins> decorations;
    std::optional<Margins> answered;
    std::optional<Margins> kept;
    bool asked = false;

    static ChildWindow* childOf(QMdiSubWindow* sub) {
        return sub ? dynamic_cast<ChildWindow*>(qt::windowOf(sub)) : nullptr;
    }

    ChildWindow* current() const { return childOf(area ? area->currentSubWindow() : nullptr); }

    void activated(QMdiSubWindow* sub) {
        if (quiet > 0 || dying) return;
        // A null activation while a child is current is the frame itself
        // losing activation (a dialog opened): the MDI client's active child
        // stays.
        if (!sub && area->currentSubWindow()) return;
        ChildWindow* now = childOf(sub);
        ChildWindow* before = active;
        if (before && (!before->exists() || std::find(children.begin(), children.end(), before) == children.end()))
            before = nullptr;
        if (now == before) {
            active = now;
            return;
        }
        active = now;
        std::shared_ptr<bool> beforeAlive = before ? before->state().alive : nullptr;
        std::shared_ptr<bool> nowAlive = now ? now->state().alive : nullptr;
        if (before) before->activationChanged(now, before);
        if (now && *nowAlive) now->activationChanged(now, before && *beforeAlive ? before : nullptr);
        refreshList();
    }

    // Runs a change of the MDI client that must not move the activation.
    // The client activates a child that it shows or minimises, and would
    // maximise it beside a maximised one (undoing the minimising): not
    // while the change is made.
    template <typename Change>
    void withoutActivation(QMdiSubWindow* sub, Change change) {
        ++quiet;
        const bool maximising = !area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
        QMdiSubWindow* previous = area->currentSubWindow();
        change();
        if (previous != sub && area->currentSubWindow() != previous) area->setActiveSubWindow(previous);
        if (!previous && area->currentSubWindow()) area->setActiveSubWindow(nullptr);
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, !maximising);
        --quiet;
    }

    std::vector<ChildWindow*> living() const {
        std::vector<ChildWindow*> list;
        for (ChildWindow* c : children)
            if (c->exists()) list.push_back(c);
        return list;
    }

    void refreshList() {
        if (!windowMenu) return;
        QMenu* menu = qt::qmenuOf(*windowMenu);
        for (QPointer<QAction>& a : listItems) {
            if (!a) continue;
            windowMenu->deleteItem(a->data().toInt());
        }
        listItems.clear();
        if (listSeparator) {
            menu->removeAction(listSeparator);
            delete listSeparator.data();
        }
        const std::vector<ChildWindow*> list = living();
        if (list.empty()) return;
        listSeparator = menu->addSeparator();
        const ChildWindow* now = current();
        for (std::size_t i = 0; i < list.size() && i < 9; ++i) {
            const int id = firstId + static_cast<int>(i);
            // Built by appending: g++ 12 warns wrongly (-Wrestrict) about
            // the chain of operator+ on a literal.
            std::string label = "&";
            label += std::to_string(i + 1);
            label += ' ';
            label += list[i]->title();
            windowMenu->appendItem(id, label);
            // Only the active one carries a mark.
            if (list[i] == now) windowMenu->checkItem(id, true);
            listItems.emplace_back(menu->actions().back());
        }
    }

    bool defaultCommand(int id, int notification) {
        if (windowMenu && id >= firstId && id < firstId + 9) {
            const std::vector<ChildWindow*> list = living();
            const std::size_t index = static_cast<std::size_t>(id - firstId);
            if (index < list.size()) {
                pick(*list[index]);
                return true;
            }
        }
        ChildWindow* child = current();
        return child && child->sendCommand(id, notification);
    }

    // A child picked from the Window menu comes to the front as a person
    // wants to see it: a minimised one is restored, maximised when the
    // active child is (the MDI client maximises a restored one that way).
    void pick(ChildWindow& child) {
        auto* sub = static_cast<QMdiSubWindow*>(child.state().widget.data());
        QMdiSubWindow* before = area->currentSubWindow();
        if (sub->isMinimized()) {
            if (before && before != sub && before->isMaximized())
                sub->showMaximized();
            else
                sub->showNormal();
        }
        child.activate();
    }

    // The child's window leaves the MDI client, whoever destroys it: the
    // child active before it becomes active, as when a child window is
    // destroyed. A maximised child hands its maximised state on (the MDI
    // client would restore the next one).
    void leave(QMdiSubWindow* sub) {
        if (!sub || dying) return;
        const bool maximised = sub->isMaximized() && sub->isVisible();
        sub->hide();
        area->removeSubWindow(sub);
        QMdiSubWindow* next = area->currentSubWindow();
        if (maximised && next && !next->isMinimized() && !next->isMaximized()) next->showMaximized();
    }

    Size iconSize() const {
        for (ChildWindow* c : living()) {
            auto* sub = static_cast<QMdiSubWindow*>(c->state().widget.data());
            if (sub->isMinimized()) return Size{sub->width(), sub->height()};
        }
        return Size{0, 0};
    }

    // The client area less the rows of minimised children.
    Rect arrangeArea() const {
        const QRect r = area->viewport()->rect();
        Rect a{0, 0, r.width(), r.height()};
        int icons = 0;
        for (ChildWindow* c : living())
            if (c->isMinimised()) ++icons;
        a.bottom -= iconRows(a, icons, iconSize()) * iconSize().height;
        return a;
    }

    std::vector<ChildWindow*> arranged() const {
        std::vector<ChildWindow*> list;
        for (ChildWindow* c : living())
            if (c->state().widget->isVisibleTo(area) && !c->isMinimised()) list.push_back(c);
        return list;
    }
};

bool MainWindow::event(QEvent* e) {
    if (owner_ && e->type() == QEvent::ApplicationPaletteChange) FrameDispatch::colorsChanged(*owner_);
    return QMainWindow::event(e);
}

FrameWindow::FrameWindow(std::string_view title) : mdi_(new Mdi) {
    Mdi& m = *mdi_;
    m.frame = this;
    m.window = new MainWindow(*this);
    auto* central = new QWidget;
    m.window->setCentralWidget(central);
    qt::attach(*this, m.window, central, nullptr);
    state().blockable = true;
    state().defaultCommand = [this](int id, int n) { return mdi_->defaultCommand(id, n); };
    m.window->setWindowTitle(qt::toQString(title));
    m.area = new QMdiArea(central);
    // Closing the active child activates the one active before it.
    m.area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // Children that lie beyond the client's edges stay within reach.
    m.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m.area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m.client = std::make_unique<MdiClient>(*this, m.area);
    QObject::connect(m.area, &QMdiArea::subWindowActivated, m.area, [&m](QMdiSubWindow* sub) { m.activated(sub); });
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, m.area,
                     [this] { FrameDispatch::fontsChanged(*this); });
}

void FrameWindow::MdiRelease::operator()(Mdi* mdi) const { delete mdi; }

void FrameWindow::releaseFrame() {
    mdi_->dying = true;
    // A derived destructor may have destroyed the window first.
    if (state().widget) mdi_->window->release();
    for (ChildWindow* c : mdi_->children) c->frame_ = nullptr;
    mdi_->children.clear();
    mdi_->client.reset();
    destroyWindow();
}

bool FrameWindow::setIcon(int bitmapResourceId) {
    if (!qt::iconFromResource(state().widget, bitmapResourceId)) return false;
    QApplication::setWindowIcon(state().widget->windowIcon());
    return true;
}

void FrameWindow::show(int showCommand) {
    QWidget* w = state().widget;
    if (!w) return;
    switch (showCommand) {
        case showcmd::hide: w->hide(); break;
        case showcmd::minimised:
        case showcmd::minimisedNoActivate: w->showMinimized(); break;
        case showcmd::maximised: w->showMaximized(); w->activateWindow(); break;
        case showcmd::noActivate: w->show(); break;
        case showcmd::show: w->show(); w->activateWindow(); break;
        default: w->showNormal(); w->activateWindow(); break;
    }
}

bool FrameWindow::isMaximised() const { return state().widget && state().widget->isMaximized(); }

bool FrameWindow::isMinimised() const { return state().widget && state().widget->isMinimized(); }

Rect FrameWindow::contentRect() const {
    const QWidget* w = state().widget;
    return w ? qt::rectOf(w->geometry()) : Rect{};
}

void FrameWindow::placeContent(const Rect& rect) {
    State& s = state();
    QWidget* w = s.widget;
    if (!w) return;
    // Placed by its contents: no frame to wait for, nothing to place again
    // once it shows.
    s.placePending = s.framePending = false;
    // Wide arithmetic: the rectangle may come from a damaged settings file.
    const auto extent = [](int from, int to) {
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(to) - from, 1, INT_MAX));
    };
    const int width = extent(rect.left, rect.right), height = extent(rect.top, rect.bottom);
    const QRect target(rect.left, rect.top, width, height);
    // A frame placed on another screen of the desktop belongs to that screen
    // from now on: maximised, it fills that screen.
    if (QScreen* screen = QGuiApplication::screenAt(target.center()); screen && screen != w->screen())
        w->setScreen(screen);
    w->setGeometry(target);
}

Margins FrameWindow::decorations() const {
    QWidget* w = state().widget;
    if (!w || (w->windowFlags() & Qt::FramelessWindowHint)) return Margins{};
    const bool normal = !(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    const bool known = qt::frameKnown(w);
    const QMargins now = known ? qt::frameMargins(w) : QMargins();
    if (known && normal) mdi_->decorations = Margins{now.left(), now.top(), now.right(), now.bottom()};
    if (mdi_->decorations) return *mdi_->decorations;
    // Asked once, while the manager can still answer for the window as it
    // will frame it: before it first shows.
    if (!mdi_->asked && !w->isVisible()) {
        mdi_->asked = true;
        if (const std::optional<QMargins> m = qt::askFrameExtents(w))
            mdi_->answered = Margins{m->left(), m->top(), m->right(), m->bottom()};
    }
    if (mdi_->answered) return *mdi_->answered;
    if (mdi_->kept) return *mdi_->kept;
    const QStyle* style = w->style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, w);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
    return Margins{std::max(border, now.left()), std::max(border + title, now.top()), std::max(border, now.right()),
                   std::max(border, now.bottom())};
}

bool FrameWindow::decorationsKnown() const {
    const QWidget* w = state().widget;
    if (!w) return false;
    if (w->windowFlags() & Qt::FramelessWindowHint) return true;
    decorations();
    return mdi_->decorations || mdi_->answered || mdi_->kept;
}

void FrameWindow::keepDecorations(const Margins& kept) { mdi_->kept = kept; }

void FrameWindow::setMenuBar(Menu* menu) {
    Mdi& m = *mdi_;
    if (m.menuBar) m.menuBar->setCommandTarget(nullptr);
    m.menuBar = menu;
    QMenuBar* bar = m.window->menuBar();
    for (QAction* a : bar->actions()) bar->removeAction(a);
    if (!menu) return;
    menu->setCommandTarget(this);
    qt::showMenuBar(*menu, bar);
}

Menu* FrameWindow::menuBar() const { return mdi_->menuBar; }

void FrameWindow::setWindowMenu(Menu* menu, int firstId) {
    Mdi& m = *mdi_;
    if (m.windowMenu) {
        Menu* old = m.windowMenu;
        m.windowMenu = nullptr;
        for (QPointer<QAction>& a : m.listItems)
            if (a) old->deleteItem(a->data().toInt());
        if (m.listSeparator) delete m.listSeparator.data();
        m.listItems.clear();
    }
    m.windowMenu = menu;
    m.firstId = firstId;
    m.refreshList();
}

Rect FrameWindow::mdiClientRect() const { return mdi_->client->placedRect(); }

Rect FrameWindow::mdiWorkspaceRect() const { return mdi_->client->clientRect(); }

ChildWindow* FrameWindow::activeChild() const { return mdi_->current(); }

std::vector<ChildWindow*> FrameWindow::children() const { return mdi_->living(); }

int FrameWindow::cascadeStep() const {
    return mdi_->area->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, mdi_->area);
}

void FrameWindow::cascade() {
    Mdi& m = *mdi_;
    std::vector<ChildWindow*> list = m.arranged();
    ChildWindow* now = m.current();
    if (auto it = std::find(list.begin(), list.end(), now); it != list.end()) {
        list.erase(it);
        list.push_back(now);
    }
    const std::vector<Rect> rects = cascadeRects(m.arrangeArea(), static_cast<int>(list.size()), cascadeStep());
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto* sub = static_cast<QMdiSubWindow*>(list[i]->state().widget.data());
        if (sub->isMaximized()) sub->showNormal();
        list[i]->move(rects[i]);
        sub->raise();
    }
}

void FrameWindow::tile() {
    Mdi& m = *mdi_;
    const std::vector<ChildWindow*> list = m.arranged();
    const std::vector<Rect> rects = tileRects(m.arrangeArea(), static_cast<int>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto* sub = static_cast<QMdiSubWindow*>(list[i]->state().widget.data());
        if (sub->isMaximized()) sub->showNormal();
        list[i]->move(rects[i]);
    }
}

void FrameWindow::minimiseAll() {
    for (ChildWindow* c : mdi_->living()) c->show(showcmd::minimisedNoActivate);
}

void FrameWindow::arrangeIcons() {
    Mdi& m = *mdi_;
    std::vector<ChildWindow*> icons;
    for (ChildWindow* c : m.living())
        if (c->isMinimised()) icons.push_back(c);
    const QRect r = m.area->viewport()->rect();
    const std::vector<Rect> rects =
        iconRects(Rect{0, 0, r.width(), r.height()}, static_cast<int>(icons.size()), m.iconSize());
    for (std::size_t i = 0; i < icons.size(); ++i) icons[i]->move(rects[i]);
}

// --- ChildWindow -------------------------------------------------------------------

ChildWindow::ChildWindow(FrameWindow& frame) : frame_(&frame) {
    FrameWindow::Mdi& m = frame.mdi();
    auto* sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* client = new QWidget;
    sub->setWidget(client);
    m.children.push_back(this);
    ++m.quiet;
    m.area->addSubWindow(sub);
    --m.quiet;
    qt::attach(*this, sub, client, nullptr);
    sub->hide();
    QObject::connect(sub, &QWidget::windowTitleChanged, sub, [&m] { m.refreshList(); });
    // An accepted close destroys the child's window; the object stays the
    // caller's.
    state().closed = [this] { dropWindow(); };
    // A derived window that destroys its window in its destructor (or
    // deletes itself on close) leaves the MDI client the same way.
    state().leaving = [this, sub] {
        if (frame_) frame_->mdi().leave(sub);
    };
}

void ChildWindow::releaseChild() {
    if (frame_) {
        auto& list = frame_->mdi().children;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (frame_->mdi().active == this) frame_->mdi().active = nullptr;
    }
    dropWindow();
}

void ChildWindow::dropWindow() {
    destroyWindow();
    if (frame_) frame_->mdi().refreshList();
}

bool ChildWindow::setIcon(int bitmapResourceId) { return qt::iconFromResource(state().widget, bitmapResourceId); }

void ChildWindow::show(int showCommand) {
    auto* sub = static_cast<QMdiSubWindow*>(state().widget.data());
    if (!sub || !frame_) return;
    FrameWindow::Mdi& m = frame_->mdi();
    switch (showCommand) {
        case showcmd::hide: sub->hide(); break;
        case showcmd::noActivate:
            m.withoutActivation(sub, [sub] { sub->isMinimized() ? sub->show() : sub->showNormal(); });
            break;
        case showcmd::minimisedNoActivate: m.withoutActivation(sub, [sub] { sub->showMinimized(); }); break;
        case showcmd::minimised:
            sub->showMinimized();
            activate();
            break;
        case showcmd::maximised:
            sub->showMaximized();
            activate();
            break;
        case showcmd::show:
            sub->show();
            activate();
            break;
        default:
            sub->showNormal();
            activate();
            break;
    }
    m.refreshList();
}

void ChildWindow::activate() {
    auto* sub = static_cast<QMdiSubWindow*>(state().widget.data());
    if (!sub || !frame_) return;
    FrameWindow::Mdi& m = frame_->mdi();
    m.area->setActiveSubWindow(sub);
    // The MDI client may have made the child current while nobody listened
    // (showing the first child does): then it reports nothing now, and the
    // activation is delivered from the kit's own record.
    if (m.active != this && m.current() == this) m.activated(sub);
}

bool ChildWindow::isActive() const { return frame_ && frame_->activeChild() == this; }

bool ChildWindow::isMinimised() const { return state().widget && state().widget->isMinimized(); }

bool ChildWindow::isMaximised() const { return state().widget && state().widget->isMaximized(); }

namespace qt {

bool commandGreyed(Window* frame, int command) {
    auto* f = dynamic_cast<FrameWindow*>(frame);
    Menu* bar = f ? f->menuBar() : nullptr;
    Menu* holder = bar ? bar->menuOfItem(command) : nullptr;
    if (!holder) return false;
    holder->announceOpening();
    return !bar->isItemEnabled(command);
}

bool mdiSystemKey(Window* frame, int virtualKey, int modifiers) {
    auto* f = dynamic_cast<FrameWindow*>(frame);
    if (!f || virtualKey != vk::f1 + 5 || (modifiers & ~mod::shift) != mod::ctrl) return false;
    QMdiArea* area = f->mdi().area;
    if (area->subWindowList().isEmpty()) return false;
    if (modifiers & mod::shift)
        area->activatePreviousSubWindow();
    else
        area->activateNextSubWindow();
    return true;
}

bool frameAllowsSessionEnd(Window* frame) {
    auto* f = dynamic_cast<FrameWindow*>(frame);
    return !f || FrameDispatch::queryEndSession(*f);
}

}  // namespace qt

}  // namespace kit
