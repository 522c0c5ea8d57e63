/*
 * Wraps a Qt tab bar whose tabs are known to the caller by id rather than by position. The id
 * travels as the tab's data, so lookups read it back from the bar and no second list has to be
 * kept in step. A change of the current tab is posted to the parent window as a command, while
 * filling and emptying the bar stay silent.
 */
#include "kit/controls/tabcontrol.h"

#include <QSignalBlocker>
#include <QTabBar>

#include "kit/qt/draw/rect.h"
#include "kit/qt/fonts/fonts_ui.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/window/windows.h"

namespace kit {

namespace {

// The cast holds because the constructor attaches a QTabBar. The result may be null, which callers
// check.
QTabBar* barOf(const Window& w) { return static_cast<QTabBar*>(w.state().widget.data()); }

}  // namespace

TabControl::TabControl(Window& parent, int controlId) : controlId_(controlId) {
    auto* bar = new QTabBar(parent.state().client);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setFont(qt::uiFont());
    bar->setDrawBase(true);
    bar->setExpanding(false);
    qt::attach(*this, bar, bar, &parent);
    // With the bar as context object, the connection ends when the bar does. The parent is looked
    // up at each signal, not captured.
    QObject::connect(bar, &QTabBar::currentChanged, bar, [this](int) {
        if (Window* owner = state().parent) owner->postCommand(controlId_, 1);
    });
}

TabControl::~TabControl() { destroyWindow(); }

// Qt makes the first tab of an empty bar the current one, so without the blocker that call would
// post a command.
void TabControl::addTab(std::string_view label, int id) {
    QTabBar* bar = barOf(*this);
    if (!bar) return;
    // Adding tabs is no change of the selection.
    const QSignalBlocker quiet(bar);
    const int position = bar->addTab(qt::toQString(label));
    bar->setTabData(position, id);
}

void TabControl::removeAllTabs() {
    QTabBar* bar = barOf(*this);
    if (!bar) return;
    // Removing the current tab moves the selection to another, which would otherwise post commands
    // during the clearing.
    const QSignalBlocker quiet(bar);
    while (bar->count() > 0) bar->removeTab(bar->count() - 1);
}

int TabControl::tabCount() const {
    QTabBar* bar = barOf(*this);
    return bar ? bar->count() : 0;
}

// Gives -1 for a position out of range, so an id of -1 could not be told from a missing tab.
int TabControl::tabId(int position) const {
    QTabBar* bar = barOf(*this);
    if (!bar || position < 0 || position >= bar->count()) return -1;
    return bar->tabData(position).toInt();
}

std::string TabControl::tabLabel(int position) const {
    QTabBar* bar = barOf(*this);
    if (!bar || position < 0 || position >= bar->count()) return {};
    return qt::fromQString(bar->tabText(position));
}

int TabControl::selectedId() const {
    QTabBar* bar = barOf(*this);
    return bar && bar->currentIndex() >= 0 ? bar->tabData(bar->currentIndex()).toInt() : -1;
}

// The first tab with the id wins if several share it. A real change of tab posts the command just
// as a user's click does; choosing the tab already current returns true and posts nothing.
bool TabControl::selectTab(int id) {
    QTabBar* bar = barOf(*this);
    if (!bar) return false;
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabData(i).toInt() != id) continue;
        bar->setCurrentIndex(i);
        return true;
    }
    return false;
}

Rect TabControl::tabRect(int position) const {
    QTabBar* bar = barOf(*this);
    if (!bar) return Rect{};
    const QRect r = bar->tabRect(position);
    return qt::rectOf(r);
}

int TabControl::preferredHeight() const {
    QTabBar* bar = barOf(*this);
    return bar ? bar->sizeHint().height() : 0;
}

}  // namespace kit
