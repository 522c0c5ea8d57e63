// The grid control: a table of text cells in rows and columns, with one
// current cell that carries an edit field (the cell editor) when the grid
// is editable. Each cell keeps
// a stored text; the editor holds what the user types until it is committed
// to the current cell's stored text, and can be given the stored text back.
// The grid never commits by itself except before a click moves it to
// another cell, so an owner decides when typing counts.
//
// Keys typed in the grid go to keyDown first. What it leaves: Tab and
// Shift+Tab (Ctrl or Alt held or not) move the focus to the next or the
// previous control of the dialog; with gridstyle::wantAllKeys the dialog
// sees no other key (Enter commits the editor, Escape does nothing), without
// it Enter and Escape go on to the dialog; every other key edits.
#pragma once

#include <string>
#include <string_view>

#include "kit/window/input.h"
#include "kit/window/window.h"

namespace kit {

namespace gridstyle {
constexpr int wantAllKeys = 0x1;  // the dialog gets no key while the grid has the focus
constexpr int editable = 0x2;     // the current cell carries the editor; without it the grid only shows
constexpr int headers = 0x4;      // numbered row and column headers are shown
}  // namespace gridstyle

class Grid : public Window {
public:
    // A grid of rows x columns empty cells in `parent`, the first cell
    // current; hidden until shown and placed by move().
    Grid(Window& parent, int controlId, int rows, int columns, int style);
    ~Grid() override;

    int controlId() const { return controlId_; }
    int style() const { return style_; }
    int rowCount() const;
    int columnCount() const;

    // A cell's stored text (Windows-1252); empty outside the grid. Setting
    // the current cell's text leaves the editor as it is.
    void setCellText(int row, int column, std::string_view text);
    std::string cellText(int row, int column) const;
    void setColumnTitle(int column, std::string_view title);

    int currentRow() const;
    int currentColumn() const;
    // Makes a cell current (ignored outside the grid): the editor moves
    // there and shows the cell's stored text, all of it selected. What the
    // editor held is not committed.
    void setCurrentCell(int row, int column);

    std::string editorText() const;
    void setEditorText(std::string_view text);
    // The editor's text becomes the current cell's stored text.
    void commitEditor();
    // The current cell's stored text goes back into the editor.
    void restoreEditor();
    // The keyboard focus in the editor.
    void focusEditor();
    bool editorHasFocus() const;

    struct Parts;

protected:
    // A key pressed while the grid has the focus (isKeyDown tells the
    // modifiers); true when handled, which ends its way.
    virtual bool keyDown(const KeyEvent& e) { return false; }
    // The editor got or lost the keyboard focus.
    virtual void editorFocusChanged(bool gained) {}
    // A click on a cell: by default the editor is committed and the cell
    // becomes current.
    virtual void cellClicked(int row, int column);

private:
    friend struct GridDispatch;
    std::unique_ptr<Parts> parts_;
    int controlId_;
    int style_;
};

}  // namespace kit
