// The static and drop-down kinds are the window system's combo box; the
// simple kind is an edit line over a list, which the window system has no
// single control for. Parts holds whichever widgets the kind has, so every
// operation is written once with a branch on what exists. Signals of the
// widgets report only what the user does: the operations of the program run
// with the handlers quiet.
#include "kit/controls/combobox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "kit/qt/fonts/fonts_ui.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/window/windows.h"

namespace kit {

struct ComboBox::Parts {
    QPointer<QWidget> root;
    QPointer<QComboBox> combo;  // static and drop-down kinds
    QPointer<QListWidget> list;  // the simple kind
    QPointer<QLineEdit> edit;   // the edit kinds
    // The receiver of the widgets' signals: gone first when the control
    // goes, so no signal reaches a control being destroyed.
    QPointer<QObject> context;
    bool quiet = false;         // the program is changing the control
};

struct ComboDispatch {
    static void selectionChanged(ComboBox& c, int index) {
        if (c.parts_->quiet) return;
        std::shared_ptr<bool> alive = c.state().alive;
        if (!c.selectionChanged(index) && *alive) toParent(c, combonote::selectionChange);
    }
    static void textEdited(ComboBox& c) {
        if (c.parts_->quiet) return;
        std::shared_ptr<bool> alive = c.state().alive;
        if (!c.textEdited() && *alive) toParent(c, combonote::editChange);
    }
    static void toParent(ComboBox& c, int notification) {
        if (Window* parent = c.state().parent) parent->postCommand(c.controlId(), notification);
    }
};

namespace {

// The simple kind's edit field passes Up and Down to its list, as the window
// system's simple combo box does: the user walks the list from the field.
class ArrowsToList : public QObject {
public:
    ArrowsToList(QObject* parent, QListWidget* list) : QObject(parent), list_(list) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || !list_) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        const int step = key->key() == Qt::Key_Down ? 1 : key->key() == Qt::Key_Up ? -1 : 0;
        if (step == 0 || list_->count() == 0) return false;
        list_->setCurrentRow(std::clamp(list_->currentRow() + step, 0, list_->count() - 1));
        return true;
    }

private:
    QPointer<QListWidget> list_;
};

// Holds the handlers while the program changes the control.
class Quiet {
public:
    explicit Quiet(ComboBox::Parts& p) : p_(p), was_(p.quiet) { p.quiet = true; }
    ~Quiet() { p_.quiet = was_; }

private:
    ComboBox::Parts& p_;
    bool was_;
};

QIcon swatch(std::uint32_t rgb) {
    QPixmap square(12, 12);
    square.fill(QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFF)));
    return QIcon(square);
}

}  // namespace

ComboBox::ComboBox(Window& parent, int controlId, ComboKind kind)
    : parts_(new Parts), controlId_(controlId), kind_(kind) {
    Parts& p = *parts_;
    QWidget* host = parent.state().client;
    QObject* context = nullptr;
    if (kind == ComboKind::simpleEdit) {
        auto* root = new QWidget(host);
        auto* layout = new QVBoxLayout(root);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        p.edit = new QLineEdit(root);
        p.list = new QListWidget(root);
        p.list->setFocusPolicy(Qt::ClickFocus);
        layout->addWidget(p.edit);
        layout->addWidget(p.list, 1);
        root->setFocusProxy(p.edit);
        p.root = root;
        context = new QObject(root);
        p.edit->installEventFilter(new ArrowsToList(context, p.list));
        QObject::connect(p.list, &QListWidget::currentRowChanged, context, [this](int row) {
            Parts& parts = *parts_;
            if (parts.quiet || row < 0) return;
            {
                Quiet quiet(parts);
                parts.edit->setText(parts.list->item(row)->text());
            }
            ComboDispatch::selectionChanged(*this, row);
        });
    } else {
        auto* combo = new QComboBox(host);
        p.combo = combo;
        p.root = combo;
        context = new QObject(combo);
        if (kind == ComboKind::dropDownEdit) {
            combo->setEditable(true);
            combo->setCompleter(nullptr);
            combo->setInsertPolicy(QComboBox::NoInsert);
            p.edit = combo->lineEdit();
        }
        QObject::connect(combo, &QComboBox::activated, context,
                         [this](int index) { ComboDispatch::selectionChanged(*this, index); });
    }
    p.root->setFont(qt::uiFont());
    if (p.edit) {
        QObject::connect(p.edit, &QLineEdit::textEdited, context, [this] { ComboDispatch::textEdited(*this); });
    }
    p.context = context;
    qt::attach(*this, p.root, p.root, &parent);
}

ComboBox::~ComboBox() {
    delete parts_->context.data();
    destroyWindow();
}

void ComboBox::addItem(std::string_view text) {
    Parts& p = *parts_;
    Quiet quiet(p);
    if (p.list) p.list->addItem(qt::toQString(text));
    if (p.combo) {
        // A new item chooses nothing by itself.
        const bool none = p.combo->currentIndex() < 0;
        const QString typed = p.edit ? p.edit->text() : QString();
        p.combo->addItem(qt::toQString(text));
        if (none) p.combo->setCurrentIndex(-1);
        if (p.edit) p.edit->setText(typed);
    }
}

void ComboBox::clearItems() {
    Parts& p = *parts_;
    Quiet quiet(p);
    const QString typed = p.edit ? p.edit->text() : QString();
    if (p.list) p.list->clear();
    if (p.combo) p.combo->clear();
    if (p.edit) p.edit->setText(typed);
}

int ComboBox::itemCount() const {
    const Parts& p = *parts_;
    if (p.list) return p.list->count();
    if (p.combo) return p.combo->count();
    return 0;
}

std::string ComboBox::itemText(int index) const {
    const Parts& p = *parts_;
    if (index < 0 || index >= itemCount()) return {};
    if (p.list) return qt::fromQString(p.list->item(index)->text());
    return qt::fromQString(p.combo->itemText(index));
}

void ComboBox::setItemSwatch(int index, std::uint32_t rgb) {
    Parts& p = *parts_;
    if (index < 0 || index >= itemCount()) return;
    if (p.list) p.list->item(index)->setIcon(swatch(rgb));
    if (p.combo) p.combo->setItemIcon(index, swatch(rgb));
}

int ComboBox::selection() const {
    const Parts& p = *parts_;
    if (p.list) return p.list->currentRow();
    if (p.combo) return p.combo->currentIndex();
    return -1;
}

void ComboBox::setSelection(int index) {
    Parts& p = *parts_;
    Quiet quiet(p);
    if (index < 0 || index >= itemCount()) index = -1;
    if (p.list) {
        p.list->setCurrentRow(index);
        if (index >= 0) {
            p.list->scrollToItem(p.list->item(index));
            p.edit->setText(p.list->item(index)->text());
        }
    }
    if (p.combo) p.combo->setCurrentIndex(index);
}

std::string ComboBox::text() const {
    const Parts& p = *parts_;
    if (p.edit) return qt::fromQString(p.edit->text());
    return itemText(selection());
}

void ComboBox::setText(std::string_view text) {
    Parts& p = *parts_;
    Quiet quiet(p);
    if (p.edit) p.edit->setText(qt::toQString(text));
}

void ComboBox::selectText(int from, int to) {
    Parts& p = *parts_;
    if (!p.edit) return;
    const int length = static_cast<int>(p.edit->text().size());
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    // Selected backwards from `to`, so the caret ends there.
    p.edit->setCursorPosition(from);
    p.edit->cursorForward(true, to - from);
}

std::pair<int, int> ComboBox::textSelection() const {
    const Parts& p = *parts_;
    if (!p.edit) return {0, 0};
    if (!p.edit->hasSelectedText()) return {p.edit->cursorPosition(), p.edit->cursorPosition()};
    const int from = static_cast<int>(p.edit->selectionStart());
    return {from, from + static_cast<int>(p.edit->selectedText().size())};
}

void ComboBox::setTextLimit(int characters) {
    Parts& p = *parts_;
    // The window system's field holds at most 32767 characters anyway.
    if (p.edit) p.edit->setMaxLength(characters > 0 ? characters : 32767);
}

void ComboBox::showList(bool shown) {
    Parts& p = *parts_;
    if (!p.combo) return;
    if (shown) p.combo->showPopup();
    else p.combo->hidePopup();
}

bool ComboBox::listShown() const {
    const Parts& p = *parts_;
    if (p.list) return true;
    return p.combo && p.combo->view() && p.combo->view()->isVisible();
}

bool ComboBox::hasFocusInside() const {
    const Parts& p = *parts_;
    const QWidget* focus = QApplication::focusWidget();
    return p.root && focus && (focus == p.root || p.root->isAncestorOf(focus));
}

}  // namespace kit
