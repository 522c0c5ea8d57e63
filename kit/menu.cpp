/*
 * Keeps a menu in a QMenu whose action list is the only record of its items; the command id
 * travels in each action's data. Lookups by id or position walk that list afresh, so no second
 * index can fall out of step. Separators take up positions but never match an id.
 */
#include "kit/menu.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

#include "kit/qt/menus.h"
#include "kit/qt/text.h"

namespace kit {

struct Menu::State {
    QMenu menu;
};

namespace {

QAction* actionAt(const QMenu& menu, int position) {
    const QList<QAction*> actions = menu.actions();
    if (position < 0 || position >= actions.size()) return nullptr;
    return actions[position];
}

QAction* findItem(const QMenu& menu, int id) {
    // A separator carries no data, which would read as 0 and match id 0, so separators are
    // skipped. With duplicate ids the earliest item wins.
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->data().toInt() == id) return action;
    return nullptr;
}

}  // namespace

Menu::Menu() : d_(std::make_unique<State>()) {}
// Defined here, where State is complete, as the unique_ptr needs to delete it.
Menu::~Menu() = default;

void Menu::appendItem(int id, const std::string& text) {
    QAction* action = d_->menu.addAction(qt::toQString(text));
    action->setData(id);
}

void Menu::appendSeparator() { d_->menu.addSeparator(); }

bool Menu::deleteItem(int id) {
    QAction* action = findItem(d_->menu, id);
    if (!action) return false;
    // removeAction only takes the action out of the menu; the delete after it frees it.
    d_->menu.removeAction(action);
    delete action;
    return true;
}

bool Menu::hasItem(int id) const { return findItem(d_->menu, id) != nullptr; }

int Menu::itemCount() const { return static_cast<int>(d_->menu.actions().size()); }

int Menu::itemId(int position) const {
    const QAction* action = actionAt(d_->menu, position);
    return action && !action->isSeparator() ? action->data().toInt() : -1;
}

std::string Menu::itemText(int position) const {
    const QAction* action = actionAt(d_->menu, position);
    return action && !action->isSeparator() ? qt::fromQString(action->text()) : std::string();
}

bool Menu::isSeparator(int position) const {
    const QAction* action = actionAt(d_->menu, position);
    return action && action->isSeparator();
}

namespace qt {
// The Menu keeps ownership, so the pointer is valid only while that Menu lives.
QMenu* qmenuOf(Menu& menu) { return &menu.state()->menu; }
}  // namespace qt

}  // namespace kit
