// The moves are worked out on the cell's number in reading order, so the
// wrap from one row to the next and the stops at both ends are one clamp.
#include "app/choosers/dlgtable.h"

#include <algorithm>

#include "kit/window/input.h"

qDlgTable::qDlgTable(kit::Window& parent, int controlId, int style, int rows, int columns)
    : kit::Grid(parent, controlId, rows, columns, style | kit::gridstyle::wantAllKeys | kit::gridstyle::editable),
      rows_(rows),
      columns_(columns) {}

bool qDlgTable::keyDown(const kit::KeyEvent& e) {
    if (kit::isKeyDown(kit::vk::control) || kit::isKeyDown(kit::vk::alt)) return false;
    switch (e.virtualKey) {
        case kit::vk::tab: {
            commitEditor();
            const int cells = rows_ * columns_;
            if (cells <= 0) return true;
            const int here = currentRow() * columns_ + currentColumn();
            const int there = std::clamp(here + (kit::isKeyDown(kit::vk::shift) ? -1 : 1), 0, cells - 1);
            if (there != here) setCurrentCell(there / columns_, there % columns_);
            return true;
        }
        case kit::vk::escape:
            restoreEditor();
            return true;
        default:
            return false;
    }
}

void qDlgTable::editorFocusChanged(bool gained) {
    focused_ = gained;
    if (!gained) commitEditor();
}
