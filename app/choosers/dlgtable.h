// A grid for dialogs: it takes every key from its dialog, so Tab walks its
// cells instead of the dialog's controls. Tab goes to the next cell, from a
// row's last column to the next row's first, and stops at the last cell;
// Shift+Tab goes back the same way and stops at the first. With Ctrl or Alt
// held, the Tab keys are left to the grid control (which moves the focus
// out). What is typed in a cell counts when the cell's editor loses the
// focus and before a Tab moves on; Escape gives the editor the cell's
// stored text back.
#pragma once

#include "kit/controls/grid.h"

class qDlgTable : public kit::Grid {
public:
    // A grid of rows x columns in `parent`; the style is the grid control's,
    // to which this grid adds that it wants every key and is editable.
    qDlgTable(kit::Window& parent, int controlId, int style, int rows, int columns);

    // Whether the cell editor holds the keyboard focus.
    bool holdsFocus() const { return focused_; }

protected:
    bool keyDown(const kit::KeyEvent& e) override;
    void editorFocusChanged(bool gained) override;

private:
    int rows_;
    int columns_;
    bool focused_ = false;
};
