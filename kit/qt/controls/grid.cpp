// The grid is the window system's table view with an edit line laid over
// the current cell. The edit line is the one widget that takes the focus
// (the table passes it on), so every key of the grid reaches one filter,
// which offers it to the owner before anything else sees it. The edit line
// moves with its cell when the table scrolls or its sections change.
#include "kit/controls/grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

#include "kit/qt/fonts/fonts_ui.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/window/keys.h"
#include "kit/qt/window/windows.h"

namespace kit {

struct Grid::Parts {
    QPointer<QTableWidget> table;
    // Null unless the style has gridstyle::editable, so each use checks it first; a grid without
    // it has a current cell but nothing to type in.
    QPointer<QLineEdit> editor;
    // Hears the widgets' events and signals; gone first when the grid goes,
    // so nothing reaches a grid being destroyed.
    QPointer<QObject> filter;
    // The current cell as the grid keeps it: the view moves its own current
    // index on a click before the click is reported, and the click must
    // still commit the editor to the cell it was on.
    int row = -1;
    // Both stay -1 until setCurrentCell accepts a cell, so a grid made with no rows or no columns
    // has no current cell.
    int column = -1;
};

struct GridDispatch {
    static Grid::Parts& parts(Grid& g) { return *g.parts_; }
    static bool keyDown(Grid& g, const KeyEvent& e) { return g.keyDown(e); }
    static void editorFocusChanged(Grid& g, bool gained) { g.editorFocusChanged(gained); }
    static void cellClicked(Grid& g, int row, int column) { g.cellClicked(row, column); }
    // visualRect answers in the coordinates of the table's viewport. The editor is a child of that
    // viewport, so the rectangle serves as its geometry unchanged.
    static void placeEditor(Grid& g) {
        Grid::Parts& p = *g.parts_;
        if (!p.table || !p.editor) return;
        const QRect cell = p.table->visualRect(p.table->model()->index(p.row, p.column));
        p.editor->setGeometry(cell);
    }
};

namespace {

// The next (or previous) control of the dialog that takes the focus by
// Tab, outside the grid.
QWidget* neighbour(QWidget* grid, bool forward) {
    QWidget* w = grid;
    // The focus chain is a ring, so coming back to the grid means that no other control qualifies.
    // The guard ends the walk after 1000 steps in any case.
    for (int guard = 0; guard < 1000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == grid) return nullptr;
        // The grid's own children (viewport, headers, editor) are in the chain too; stopping at
        // one of them would keep Tab inside the grid.
        if (grid->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(grid->window()) &&
            w->window() == grid->window())
            return w;
    }
    return nullptr;
}

class GridFilter : public QObject {
public:
    GridFilter(QObject* parent, Grid& grid) : QObject(parent), grid_(grid) {}

    // Installed on both the viewport and the editor, so `watched` tells whose event it is.
    // Returning true keeps the event from the widget, false lets it go on.
    bool eventFilter(QObject* watched, QEvent* e) override {
        Grid::Parts& p = GridDispatch::parts(grid_);
        switch (e->type()) {
            // Qt asks with this event before it tries shortcuts; accepting it makes the key arrive
            // as an ordinary KeyPress, which then goes through key().
            case QEvent::ShortcutOverride:
                // The dialog's own shortcuts never see a key the grid wants.
                if (watched == p.editor && (grid_.style() & gridstyle::wantAllKeys)) e->accept();
                return false;
            case QEvent::KeyPress:
                if (watched == p.editor) return key(p, *static_cast<QKeyEvent*>(e));
                return false;
            case QEvent::FocusIn:
            case QEvent::FocusOut:
                if (watched == p.editor) GridDispatch::editorFocusChanged(grid_, e->type() == QEvent::FocusIn);
                return false;
            // A new viewport size can move or resize the cells. The editor's own resize lands here
            // as well and ends here, since setting the geometry it already has sends no further
            // event.
            case QEvent::Resize:
                GridDispatch::placeEditor(grid_);
                return false;
            default:
                return false;
        }
    }

private:
    bool key(Grid::Parts& p, QKeyEvent& e) {
        const int vk = qt::virtualKeyOf(e);
        if (vk == vk::shift || vk == vk::control || vk == vk::alt) return false;
        // The owner's key handler may destroy the grid, and this filter with it. The flag is
        // copied to the stack beforehand, so that it can still be read after the call.
        std::shared_ptr<bool> alive = grid_.state().alive;
        if (vk && GridDispatch::keyDown(grid_, KeyEvent{vk, qt::keyDataOf(e)})) return true;
        // With the grid gone, neither `p` nor grid_ may be touched; the key counts as handled.
        if (!*alive) return true;
        if (e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab) {
            // Shift+Tab usually comes as Backtab, but can come as Tab with the Shift modifier;
            // both go backwards.
            const bool forward = e.key() == Qt::Key_Tab && !(e.modifiers() & Qt::ShiftModifier);
            if (QWidget* next = neighbour(p.table, forward)) next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        const bool wantsAll = grid_.style() & gridstyle::wantAllKeys;
        if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) {
            // Without wantAllKeys, Enter goes on past the filter and the editor's text is not
            // committed here.
            if (!wantsAll) return false;
            grid_.commitEditor();
            return true;
        }
        // Swallowed when the grid wants all keys; otherwise it goes on past the filter. The
        // editor's text is left as it is either way.
        if (e.key() == Qt::Key_Escape) return wantsAll;
        return false;
    }

    Grid& grid_;
};

}  // namespace

Grid::Grid(Window& parent, int controlId, int rows, int columns, int style)
    : parts_(new Parts), controlId_(controlId), style_(style) {
    Parts& p = *parts_;
    auto* table = new QTableWidget(std::max(rows, 0), std::max(columns, 0), parent.state().client);
    p.table = table;
    table->setFont(qt::uiFont());
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setVisible(style & gridstyle::headers);
    table->verticalHeader()->setVisible(style & gridstyle::headers);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    // Every cell gets an item at once: QTableWidget::item() is null for a cell without one, and
    // setCellText and cellText use its result unchecked.
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c) table->setItem(r, c, new QTableWidgetItem);
    auto* filter = new GridFilter(table, *this);
    p.filter = filter;
    table->viewport()->installEventFilter(filter);
    if (style & gridstyle::editable) {
        p.editor = new QLineEdit(table->viewport());
        p.editor->setFrame(false);
        p.editor->installEventFilter(filter);
        table->setFocusProxy(p.editor);
    }
    // cellPressed comes as the button goes down, not on its release. Moves made by setCurrentCell
    // don't raise it, so they commit nothing.
    QObject::connect(table, &QTableWidget::cellPressed, filter,
                     [this](int row, int column) { GridDispatch::cellClicked(*this, row, column); });
    // The filter is the context of these connections, so deleting it cuts them all.
    auto follow = [this] { GridDispatch::placeEditor(*this); };
    QObject::connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, filter, follow);
    QObject::connect(table->verticalScrollBar(), &QScrollBar::valueChanged, filter, follow);
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionResized, filter, follow);
    QObject::connect(table->verticalHeader(), &QHeaderView::sectionResized, filter, follow);
    qt::attach(*this, table, table, &parent);
    if (rows > 0 && columns > 0) setCurrentCell(0, 0);
}

Grid::~Grid() {
    // This removes the event filter and cuts the connections before the widgets come down; the
    // focus and resize events of their destruction then no longer reach the grid.
    delete parts_->filter.data();
    destroyWindow();
}

int Grid::rowCount() const { return parts_->table ? parts_->table->rowCount() : 0; }
int Grid::columnCount() const { return parts_->table ? parts_->table->columnCount() : 0; }

void Grid::setCellText(int row, int column, std::string_view text) {
    Parts& p = *parts_;
    if (!p.table || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return;
    p.table->item(row, column)->setText(qt::toQString(text));
}

std::string Grid::cellText(int row, int column) const {
    const Parts& p = *parts_;
    if (!p.table || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    return qt::fromQString(p.table->item(row, column)->text());
}

void Grid::setColumnTitle(int column, std::string_view title) {
    Parts& p = *parts_;
    if (!p.table || column < 0 || column >= columnCount()) return;
    p.table->setHorizontalHeaderItem(column, new QTableWidgetItem(qt::toQString(title)));
}

int Grid::currentRow() const { return parts_->row; }
int Grid::currentColumn() const { return parts_->column; }

// Moves the grid to a cell and loads its text into the editor. What was typed is not saved, so a
// caller that wants it kept calls commitEditor first. A cell out of range changes nothing.
void Grid::setCurrentCell(int row, int column) {
    Parts& p = *parts_;
    if (!p.table || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return;
    // Stored before the table moves: scrollToItem can move the scroll bars, whose signals run
    // placeEditor with these two values.
    p.row = row;
    p.column = column;
    p.table->setCurrentCell(row, column);
    p.table->scrollToItem(p.table->item(row, column));
    if (!p.editor) return;
    // Needed even when nothing scrolled, as no signal has then moved the editor.
    GridDispatch::placeEditor(*this);
    p.editor->show();
    restoreEditor();
}

std::string Grid::editorText() const { return parts_->editor ? qt::fromQString(parts_->editor->text()) : std::string(); }

void Grid::setEditorText(std::string_view text) {
    if (parts_->editor) parts_->editor->setText(qt::toQString(text));
}

// Writes to the stored cell, not to the table's current index. With no current cell the row is -1
// and setCellText ignores the call.
void Grid::commitEditor() {
    if (parts_->editor) setCellText(currentRow(), currentColumn(), editorText());
}

// Drops what was typed by loading the cell's text again, and selects it all so that the next key
// typed replaces it.
void Grid::restoreEditor() {
    Parts& p = *parts_;
    if (!p.editor) return;
    p.editor->setText(qt::toQString(cellText(currentRow(), currentColumn())));
    p.editor->selectAll();
}

void Grid::focusEditor() {
    if (parts_->editor) parts_->editor->setFocus(Qt::OtherFocusReason);
}

bool Grid::editorHasFocus() const {
    return parts_->editor && QApplication::focusWidget() == parts_->editor.data();
}

// The order matters, as setCurrentCell overwrites both the stored cell and the editor's text. With
// the editor on (0, 0) and a press on (2, 1), the text is first saved to (0, 0), then the editor
// shows that of (2, 1).
void Grid::cellClicked(int row, int column) {
    commitEditor();
    setCurrentCell(row, column);
}

}  // namespace kit
