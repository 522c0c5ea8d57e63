// The application's commands, listed once: each command's id, the pull-down
// that shows it, its menu text and shortcut label, the keys that send it and
// the hint the status bar shows while its item is highlighted. The menus,
// the accelerator table and the hints are all made from this one table.
//
// The shortcut label is only what the menu shows; the keys column is what
// the keyboard does. A key a label promises is among the keys (Find says
// "Ctrl+F" and is reached by Ctrl+F and by Shift+F3), so no menu offers a
// key that does nothing.
#pragma once

#include <string>
#include <vector>

#include "kit/window/input.h"
#include "text/commands/ids.h"

namespace kit {
class Menu;
}

// The pull-downs of the menu bar, in their order, and the sub-menu of the
// document units inside the Options menu.
enum class qMenuId { none, file, edit, search, run, options, units, window, help };


// A command's button on the program bar: its slot (the bar lays its
// buttons out left to right by slot; the button's index on the bar is its
// rank in that order), its kind, its size and its tool tip. Slot 0: the
// command has no button.
struct qBarPlace {
    int slot = 0;
    int kind = 0;  // 1 push, 2 two-state
    int width = 0;
    int height = 0;
    const char* tip = nullptr;
};

// One row of the table: a command item, a separator (id 0, no text) or the
// title of a sub-menu (id 0, with its text; the rows of that sub-menu
// follow under their own menu id).
struct qCommandInfo {
    int id;
    qMenuId menu;      // none: not in any menu
    const char* text;  // the menu text, "&" before the mnemonic
    const char* label; // the shortcut shown after a tab, or ""
    const char* keys;  // the accelerators, "Ctrl+Shift+Z, Alt+Shift+Backspace", or ""
    const char* hint;  // the status bar's hint, or ""
    qBarPlace bar{};   // the program bar's button, if any
};

// The whole table, in menu order.
const std::vector<qCommandInfo>& commandTable();
// The row of a command; null for an id the table does not hold.
const qCommandInfo* findCommand(int id);
// The hint of a command: the recent-file items share one; "" when none.
std::string commandHint(int id);

// Appends the items of one pull-down to `menu` (the units sub-menu goes into
// the Options menu through `units`, which must outlive it).
void buildMenu(qMenuId id, kit::Menu& menu, kit::Menu* units = nullptr);
// The menu text of a row: its text, and the label after a tab.
std::string menuText(const qCommandInfo& row);

// The accelerator table: every key of the keys column.
std::vector<kit::Accelerator> acceleratorTable();
// Parses a keys text ("Ctrl+Shift+Z, F3"); false on a word it does not know.
bool parseKeys(const std::string& text, int command, std::vector<kit::Accelerator>& out);
