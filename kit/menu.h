// Menus of the window system, addressed by command id as the system's code
// keeps them up to date (the recent-file items of the File menu).
#pragma once

#include <memory>
#include <string>

namespace kit {

class Menu {
public:
    Menu();
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // Appends a command item; the text is single-byte Windows-1252 and may
    // carry an "&" before the mnemonic character.
    void appendItem(int id, const std::string& text);
    void appendSeparator();

    // Deletes the first item with the command id; false when there is none.
    bool deleteItem(int id);
    bool hasItem(int id) const;

    // The items in order, separators included, for callers and tests that
    // walk the menu. A separator has id -1 and an empty text; a position out
    // of range answers the same.
    int itemCount() const;
    int itemId(int position) const;
    std::string itemText(int position) const;
    bool isSeparator(int position) const;

    struct State;
    State* state() const { return d_.get(); }

private:
    std::unique_ptr<State> d_;
};

}  // namespace kit
