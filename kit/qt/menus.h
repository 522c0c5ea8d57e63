// Kit-internal: the Qt menu behind a kit menu, for the windows that show it.
#pragma once

class QMenu;

namespace kit {
class Menu;
}

namespace kit::qt {

QMenu* qmenuOf(Menu& menu);

}  // namespace kit::qt
