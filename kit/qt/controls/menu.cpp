/*
 * Keeps each command as a Qt action that carries its id, and links each sub-menu to its parent. A
 * pick, a highlighted item or an opening menu starts at the menu concerned and climbs the parent
 * links to the first menu with a range, target, hint handler or hook for it. Menu bars show the
 * same actions as their menu, so calls that add or remove items end by refilling the bars. A popup
 * menu is run modally instead, and its pick is returned to the caller, or taken from a script.
 */
#include "kit/controls/menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QVariant>

#include <algorithm>

#include "kit/dialogs/message.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/window/menus.h"
#include "kit/qt/window/windows.h"
#include "kit/system/application.h"
#include "kit/window/window.h"

namespace kit {

struct Menu::State {
    Menu* self = nullptr;
    QMenu menu;
    Menu* parent = nullptr;
    // Plain pointers, not owned: the program keeps the sub-menus alive, and appendSubMenu and
    // ~Menu keep both ends of the link in step.
    std::vector<Menu*> subMenus;
    std::function<void(Menu&)> openingHook;
    std::function<void(int)> hintHandler;
    struct Range {
        int first;
        int last;
        std::function<void(int)> handler;
    };
    std::vector<Range> ranges;
    Window* target = nullptr;
    // The target window's own flag, shared, so that a pick made after the window is gone can be
    // told from a good one.
    std::shared_ptr<bool> targetAlive;
    std::vector<QPointer<QMenuBar>> bars;  // menu bars that show this menu's items
    bool tracking = false;                 // shown as a popup menu: picks are answered, not routed
};

namespace {

bool isCommand(const QAction* action) { return action && !action->isSeparator() && !action->menu(); }

int idOf(const QAction* action) { return isCommand(action) ? action->data().toInt() : -1; }

// The first command item with the id in the menu or its sub-menus, and the
// menu that holds it.
QAction* findItem(Menu::State& s, int id, Menu::State** holder = nullptr) {
    // The menu's own commands are looked at before any sub-menu, so with a duplicate id the outer
    // one wins. When nothing is found, `holder` is left as it was.
    for (QAction* action : s.menu.actions()) {
        if (isCommand(action) && action->data().toInt() == id) {
            if (holder) *holder = &s;
            return action;
        }
    }
    for (Menu* sub : s.subMenus) {
        if (QAction* found = findItem(*sub->state(), id, holder)) return found;
    }
    return nullptr;
}

QAction* actionAt(const QMenu& menu, int position) {
    const QList<QAction*> actions = menu.actions();
    if (position < 0 || position >= actions.size()) return nullptr;
    return actions[position];
}

// Empties and refills the bars, so that their order follows the menu's. The actions are shared,
// not copied: a new text, check or enabled state shows without this call.
void syncBars(Menu::State& s) {
    std::erase_if(s.bars, [](const QPointer<QMenuBar>& b) { return b.isNull(); });
    for (const QPointer<QMenuBar>& bar : s.bars) {
        for (QAction* a : bar->actions()) bar->removeAction(a);
        bar->addActions(s.menu.actions());
    }
}

// At each level the ranges come before the target, and the nearest match ends the climb. With 100
// to 199 routed on a sub-menu without a target and 100 to 299 on its parent, a pick of 150 in the
// sub-menu goes to the sub-menu's handler, and 250 to the parent's.
void route(Menu::State* s, int id) {
    for (Menu::State* m = s; m; m = m->parent ? m->parent->state() : nullptr) {
        if (m->tracking) return;
        for (const Menu::State::Range& r : m->ranges) {
            if (id < r.first || id > r.last) continue;
            // Copied into the posted call, which runs later, when the menu and its ranges may be
            // gone.
            auto handler = r.handler;
            if (Application* app = Application::instance()) app->post([handler, id] { handler(id); });
            return;
        }
        if (m->target) {
            // A target that is gone still ends the climb: the command is dropped, not offered to
            // the parent.
            if (m->targetAlive && *m->targetAlive) m->target->postCommand(id, 0);
            return;
        }
    }
}

// Unlike a pick, a hint is given at once, inside the signal, to the nearest handler only.
void hint(Menu::State* s, int id) {
    for (Menu::State* m = s; m; m = m->parent ? m->parent->state() : nullptr) {
        if (m->hintHandler) {
            m->hintHandler(id);
            return;
        }
    }
}

// Makes the action without placing it; the caller adds it to the menu. The captured state pointer
// stays good because the connections end with s.menu, which is a part of that state.
QAction* newItem(Menu::State& s, int id, const std::string& text) {
    auto* action = new QAction(qt::toQString(text), &s.menu);
    action->setData(id);
    Menu::State* state = &s;
    QObject::connect(action, &QAction::triggered, &s.menu, [state, id] { route(state, id); });
    QObject::connect(action, &QAction::hovered, &s.menu, [state, id] { hint(state, id); });
    return action;
}

// Greyed items can be highlighted, as on the window system, so that their
// hints show too.
class MenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == QStyle::SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

QStyle* menuStyle() {
    // One style serves all menus, since setStyle takes no ownership. It goes with the application
    // object; the pointer is then null, and the next call makes a new one.
    static QPointer<MenuStyle> style;
    if (!style) {
        style = new MenuStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

}  // namespace

Menu::Menu() : d_(std::make_unique<State>()) {
    d_->self = this;
    d_->menu.setStyle(menuStyle());
    State* s = d_.get();
    QObject::connect(&s->menu, &QMenu::aboutToShow, &s->menu, [s] {
        for (State* m = s; m; m = m->parent ? m->parent->state() : nullptr) {
            if (m->openingHook) {
                // The hook may belong to a parent, but it is handed the menu that is opening.
                m->openingHook(*s->self);
                return;
            }
        }
    });
    QObject::connect(&s->menu, &QMenu::aboutToHide, &s->menu, [s] {
        // A sub-menu closing inside an open menu leaves the menu open.
        if (s->parent && s->parent->state()->menu.isVisible()) return;
        hint(s, menuClosed);
    });
}

Menu::~Menu() {
    // Sub-menus outlive this menu as menus without a parent; clearing the link keeps their later
    // climbs from reaching a destroyed one.
    for (Menu* sub : d_->subMenus) sub->state()->parent = nullptr;
    if (d_->parent) {
        auto& siblings = d_->parent->state()->subMenus;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void Menu::appendItem(int id, const std::string& text) {
    d_->menu.addAction(newItem(*d_, id, text));
    syncBars(*d_);
}

void Menu::appendSeparator() {
    d_->menu.addSeparator();
    syncBars(*d_);
}

void Menu::appendSubMenu(const std::string& title, Menu& subMenu) {
    State& sub = *subMenu.state();
    // A menu has one parent link, which route and hint follow, so the former parent's list lets go
    // of it first.
    if (sub.parent) {
        auto& siblings = sub.parent->state()->subMenus;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &subMenu), siblings.end());
    }
    sub.parent = this;
    d_->subMenus.push_back(&subMenu);
    sub.menu.setTitle(qt::toQString(title));
    d_->menu.addMenu(&sub.menu);
    syncBars(*d_);
}

bool Menu::insertItem(int beforeId, int id, const std::string& text) {
    State* holder = nullptr;
    QAction* before = findItem(*d_, beforeId, &holder);
    if (!before) return false;
    // The item goes into the menu that holds `beforeId`, which may be a sub-menu of this one, and
    // that menu's ranges and target are then tried first. Only a command can be found as
    // `beforeId`, not a separator or a sub-menu's title.
    holder->menu.insertAction(before, newItem(*holder, id, text));
    syncBars(*holder);
    return true;
}

bool Menu::deleteItem(int id) {
    State* holder = nullptr;
    QAction* action = findItem(*d_, id, &holder);
    if (!action) return false;
    holder->menu.removeAction(action);
    // removeAction only takes the action out of the menu, which would still own it until its own
    // end.
    delete action;
    syncBars(*holder);
    return true;
}

bool Menu::deleteSeparator(int position) {
    // Positions count this menu's entries from 0, separators and sub-menus included, and don't
    // reach into sub-menus.
    QAction* action = actionAt(d_->menu, position);
    if (!action || !action->isSeparator()) return false;
    d_->menu.removeAction(action);
    delete action;
    syncBars(*d_);
    return true;
}

bool Menu::hasItem(int id) const { return findItem(*d_, id) != nullptr; }

bool Menu::enableItem(int id, bool on) {
    QAction* action = findItem(*d_, id);
    if (!action) return false;
    action->setEnabled(on);
    return true;
}

bool Menu::isItemEnabled(int id) const {
    const QAction* action = findItem(*d_, id);
    // An id that is not in the menu reads as disabled.
    return action && action->isEnabled();
}

bool Menu::checkItem(int id, bool on) {
    QAction* action = findItem(*d_, id);
    if (!action) return false;
    // Once checked or cleared an item is a check item: unchecked, it shows
    // its empty box, as menus here do.
    action->setCheckable(true);
    action->setChecked(on);
    return true;
}

bool Menu::isItemChecked(int id) const {
    const QAction* action = findItem(*d_, id);
    return action && action->isCheckable() && action->isChecked();
}

bool Menu::setItemText(int id, const std::string& text) {
    QAction* action = findItem(*d_, id);
    if (!action) return false;
    action->setText(qt::toQString(text));
    return true;
}

int Menu::itemCount() const { return static_cast<int>(d_->menu.actions().size()); }

int Menu::itemId(int position) const { return idOf(actionAt(d_->menu, position)); }

std::string Menu::itemText(int position) const {
    const QAction* action = actionAt(d_->menu, position);
    return action && !action->isSeparator() ? qt::fromQString(action->text()) : std::string();
}

bool Menu::isSeparator(int position) const {
    const QAction* action = actionAt(d_->menu, position);
    return action && action->isSeparator();
}

Menu* Menu::subMenu(int position) const {
    const QAction* action = actionAt(d_->menu, position);
    if (!action || !action->menu()) return nullptr;
    // Qt knows only its own QMenu, so the kit's menu is found by the address of the QMenu inside
    // it.
    for (Menu* sub : d_->subMenus)
        if (&sub->state()->menu == action->menu()) return sub;
    return nullptr;
}

Menu* Menu::menuOfItem(int id) {
    State* holder = nullptr;
    return findItem(*d_, id, &holder) ? holder->self : nullptr;
}

void Menu::setOpeningHook(std::function<void(Menu&)> hook) { d_->openingHook = std::move(hook); }

void Menu::setHintHandler(std::function<void(int)> handler) { d_->hintHandler = std::move(handler); }

void Menu::routeRange(int first, int last, std::function<void(int)> handler) {
    // Both ends belong to the range. Where ranges of one menu overlap, the one added first gets
    // the command.
    d_->ranges.push_back(State::Range{first, last, std::move(handler)});
}

void Menu::setCommandTarget(Window* target) {
    // With a null target the menu has none, and commands that match no range climb on to the
    // parent.
    d_->target = target;
    d_->targetAlive = target ? target->state().alive : nullptr;
}

// Runs the nearest opening hook as a real opening would, without showing the menu.
void Menu::announceOpening() {
    for (State* m = d_.get(); m; m = m->parent ? m->parent->state() : nullptr) {
        if (m->openingHook) {
            m->openingHook(*this);
            return;
        }
    }
}

// --- popup menus ---------------------------------------------------------------

int ScriptedPopups::answer(ShownPopup popup) {
    shown_.push_back(std::move(popup));
    // Picks are handed out in order, one for each popup; once they run out, the answer is noPick.
    return next_ < picks_.size() ? picks_[next_++] : noPick;
}

namespace {

// Shows the menu at a point of the client area of `owner`, or of the screen
// when there is no owner, and waits for the pick.
int track(Menu& menu, Window* owner, Point point) {
    qt::loseCapture();
    // A script answers before anything is shown. The items are recorded by position, a separator
    // as an empty text.
    if (ScriptedPopups* scripted = ScriptedPopups::innermost()) {
        ShownPopup shown;
        for (int i = 0; i < menu.itemCount(); ++i) shown.items.push_back(menu.itemText(i));
        shown.point = point;
        shown.owner = owner;
        return scripted->answer(std::move(shown));
    }
    // Thrown ahead of exec, which would block until somebody picked.
    if (unscriptedMessagesRefused()) throw UnscriptedQuestion("popup menu without a scripted pick");
    QWidget* client = owner ? owner->state().client : nullptr;
    if (owner && !client) return noPick;
    // Points far off any screen are held where the sums below stay in
    // range; the menu is moved onto the screen anyway.
    constexpr int far = 1 << 20;
    // The limit is 1048576 either way, so an x of 5000000 becomes 1048576 before mapToGlobal adds
    // the window's position.
    QPoint at(std::clamp(point.x, -far, far), std::clamp(point.y, -far, far));
    if (client) at = client->mapToGlobal(at);
    Menu::State& s = *menu.state();
    qt::ModalScope modal(true);
    // exec raises the action's triggered signal before it returns. The flag makes route stop at
    // this menu, so the pick isn't also posted as a command.
    s.tracking = true;
    QAction* picked = s.menu.exec(at);
    s.tracking = false;
    // exec gives null when the menu is dismissed, which isCommand turns into noPick.
    return isCommand(picked) ? picked->data().toInt() : noPick;
}

}  // namespace

int trackPopupMenu(Menu& menu, Window& owner, Point clientPoint) { return track(menu, &owner, clientPoint); }

int trackPopupMenu(Menu& menu, Point screenPoint) { return track(menu, nullptr, screenPoint); }

namespace qt {

QMenu* qmenuOf(Menu& menu) { return &menu.state()->menu; }

void showMenuBar(Menu& menu, QMenuBar* bar) {
    Menu::State& s = *menu.state();
    s.bars.emplace_back(bar);
    // Fills the bar at once, replacing the actions it had; later changes to the menu's items
    // refill it for as long as it exists.
    syncBars(s);
}

}  // namespace qt

}  // namespace kit

namespace kit {

bool highlightMenuItemForTesting(Menu& menu, int id) {
    Menu::State* holder = nullptr;
    QAction* action = findItem(*menu.state(), id, &holder);
    if (!action || !holder) return false;
    if (!holder->menu.isVisible()) holder->menu.popup(QPoint(0, 0));
    // Making the action active raises its hovered signal, so the hint handler hears the id as it
    // would from the user's pointer.
    holder->menu.setActiveAction(action);
    return true;
}

namespace {

void closeOpen(Menu::State& s) {
    // The deepest go first: a sub-menu that hides while its parent is still visible reports no
    // menuClosed, so the hint handler hears it from the outer menu.
    for (Menu* sub : s.subMenus) closeOpen(*sub->state());
    if (s.menu.isVisible()) s.menu.hide();
}

}  // namespace

void closeMenuForTesting(Menu& menu) { closeOpen(*menu.state()); }

}  // namespace kit
