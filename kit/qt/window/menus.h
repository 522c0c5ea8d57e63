// Kit-internal: the Qt menu behind a kit menu, for the windows that show it.
#pragma once

class QMenu;
class QMenuBar;

namespace kit {
class Menu;
}

namespace kit::qt {

QMenu* qmenuOf(Menu& menu);

// Shows the menu's items (its pull-downs) in a menu bar, and keeps them
// there as the menu changes.
void showMenuBar(Menu& menu, QMenuBar* bar);

}  // namespace kit::qt
