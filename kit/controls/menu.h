// Menus of the window system: pull-down menus, the menu bar (a menu whose
// items are pull-downs), sub-menus and popup menus. Items are addressed by
// command id, as the system's code keeps them up to date; the lookups by id
// search the sub-menus too, and act on the first item found.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/dialogs/nesting.h"
#include "kit/draw/geometry.h"

namespace kit {

class Window;

// The hint handler's id when the menu has closed.
constexpr int menuClosed = -1;

// The answer of a popup menu closed without a pick.
constexpr int noPick = -1;

class Menu {
public:
    Menu();
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // Appends a command item; the text is single-byte Windows-1252, may carry
    // an "&" before the mnemonic character and a "\t" before a shortcut
    // label (shown right-aligned; the label does nothing by itself: the
    // accelerator table is what the keyboard does).
    void appendItem(int id, const std::string& text);
    void appendSeparator();
    // Appends a sub-menu (a pull-down of the menu bar) with its title. The
    // sub-menu stays the caller's; it must outlive this menu's use of it.
    void appendSubMenu(const std::string& title, Menu& subMenu);
    // Inserts a command item before the item with `beforeId` (searching the
    // sub-menus); false when there is no such item.
    bool insertItem(int beforeId, int id, const std::string& text);

    // Deletes the first item with the command id; false when there is none.
    bool deleteItem(int id);
    // Deletes the separator at a position of this menu; false when the item
    // there is none.
    bool deleteSeparator(int position);
    bool hasItem(int id) const;

    // Item states by command id; false (or a false state) when there is no
    // item with the id. A disabled item is greyed.
    bool enableItem(int id, bool on);
    bool isItemEnabled(int id) const;
    bool checkItem(int id, bool on);
    bool isItemChecked(int id) const;
    bool setItemText(int id, const std::string& text);

    // The items in order, separators and sub-menus included, for callers and
    // tests that walk the menu. A separator and a sub-menu have id -1; a
    // separator has an empty text, a sub-menu its title; a position out of
    // range answers the same as a separator.
    int itemCount() const;
    int itemId(int position) const;
    std::string itemText(int position) const;
    bool isSeparator(int position) const;
    Menu* subMenu(int position) const;
    // The sub-menu that holds the first item with the id (this menu when it
    // holds it itself); null when none.
    Menu* menuOfItem(int id);

    // Called before this menu or one of its sub-menus opens, with the menu
    // that opens (the nearest hook up the chain is used).
    void setOpeningHook(std::function<void(Menu&)> hook);
    // Called with the id of each command item highlighted in this menu or a
    // sub-menu (not for sub-menus and separators), and with menuClosed when
    // the menu has closed (the nearest handler up the chain is used).
    void setHintHandler(std::function<void(int id)> handler);
    // Picks in this menu's tree with an id in first..last go to the handler
    // (posted, as commands are) instead of the command target.
    void routeRange(int first, int last, std::function<void(int id)> handler);
    // The window whose command handler gets the picks of this menu's tree
    // (notification 0, posted); set by FrameWindow::setMenuBar.
    void setCommandTarget(Window* target);

    // Asks the opening hook as if the menu were opening (the window system
    // does that before an accelerator of one of its items acts).
    void announceOpening();

    struct State;
    State* state() const { return d_.get(); }

private:
    std::unique_ptr<State> d_;
};

// Shows a popup menu at a point of the owner's client area and waits until
// it closes: the answer is the picked item's id, or noPick. The idle passes
// wait while the menu is open. Posting the pick to the owner as a command,
// where a caller wants that, is one owner.postCommand(id).
int trackPopupMenu(Menu& menu, Window& owner, Point clientPoint);
// The same for a menu that no window owns, at a point of the screen.
int trackPopupMenu(Menu& menu, Point screenPoint);

// Tests act in a menu as the user does: the pull-down that holds the item
// opens (its opening hook runs first) and the item is highlighted (false
// when the menu tree has no such item); closing closes every open menu of
// the tree.
bool highlightMenuItemForTesting(Menu& menu, int id);
void closeMenuForTesting(Menu& menu);

// A popup menu as the test double saw it.
struct ShownPopup {
    std::vector<std::string> items;  // the item texts, separators as ""
    Point point;                     // in the owner's client coordinates, else on the screen
    Window* owner = nullptr;         // null: a menu that no window owns
};

// While one lives, trackPopupMenu shows nothing: it records the menu and
// answers the next scripted pick (noPick when the script is used up). They
// nest; the innermost is used. Without one, a test program's popup menu is
// an error (UnscriptedQuestion), as its message boxes are.
class ScriptedPopups : public Nested<ScriptedPopups> {
public:
    explicit ScriptedPopups(std::vector<int> picks = {}) : picks_(std::move(picks)) {}

    void push(int pick) { picks_.push_back(pick); }
    const std::vector<ShownPopup>& shown() const { return shown_; }
    int answer(ShownPopup popup);

private:
    std::vector<int> picks_;
    std::size_t next_ = 0;
    std::vector<ShownPopup> shown_;
};

}  // namespace kit
