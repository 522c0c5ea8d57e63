// Combo boxes: a list of texts with the chosen one shown in a field, as a
// child control of a dialog or window. Three kinds, as the window system
// has them: a static list (the field only shows the chosen item), a
// drop-down list with an edit field the user types in, and a simple one
// whose list stays open under its edit field (Up and Down in the field walk
// the list).
//
// What the program does (setting items, the selection, the text) tells
// nothing; what the user does arrives in the handlers: a choice from the
// list in selectionChanged, a change of the typed text in textEdited. A
// handler may change the text and the selection itself (a field that
// refuses a text puts the old one back). What a handler leaves goes on to
// the parent as the command of the control's id with the notification
// combonote::selectionChange or combonote::editChange, posted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "kit/window/window.h"

namespace kit {

enum class ComboKind { staticList, dropDownEdit, simpleEdit };

namespace combonote {
constexpr int selectionChange = 1;
constexpr int editChange = 5;
}  // namespace combonote

class ComboBox : public Window {
public:
    // A combo box of `kind` in `parent`, hidden until shown and placed by
    // move() in the parent's client coordinates.
    ComboBox(Window& parent, int controlId, ComboKind kind);
    ~ComboBox() override;

    int controlId() const { return controlId_; }
    ComboKind kind() const { return kind_; }

    // --- items (Windows-1252 texts) ---
    void addItem(std::string_view text);
    void clearItems();
    int itemCount() const;
    // Empty for an index out of range.
    std::string itemText(int index) const;
    // A small square of the colour (0xRRGGBB) shown before the item's text.
    void setItemSwatch(int index, std::uint32_t rgb);

    // The chosen item; -1 for none. Choosing an item shows its text in the
    // field; an index out of range chooses none.
    int selection() const;
    void setSelection(int index);

    // --- the field ---
    // The field's text: what is typed (edit kinds), the chosen item's text
    // (a static list).
    std::string text() const;
    void setText(std::string_view text);
    // Selects characters from..to of the field (to beyond the end: to its
    // end); the caret stays at `to`.
    void selectText(int from, int to);
    // The selected characters of the field (from == to: none, the caret).
    std::pair<int, int> textSelection() const;
    // The longest text the user can type; 0 for no limit (the default).
    void setTextLimit(int characters);

    // --- the list ---
    // Opens or closes the drop-down list (the simple kind's is always open).
    void showList(bool shown);
    bool listShown() const;

    // Whether the keyboard focus is in the control (its field or list).
    bool hasFocusInside() const;

    struct Parts;

protected:
    // The user chose the item `index` from the list (with the mouse or the
    // keys); the field already shows its text. True: handled here.
    virtual bool selectionChanged(int index) { return false; }
    // The user changed the field's text (typing, pasting, deleting). True:
    // handled here.
    virtual bool textEdited() { return false; }

private:
    friend struct ComboDispatch;
    std::unique_ptr<Parts> parts_;
    int controlId_;
    ComboKind kind_;
};

}  // namespace kit
