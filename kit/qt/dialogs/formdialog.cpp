#include "kit/dialogs/formdialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>


#include "kit/dialogs/message.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/screen.h"
#include "kit/qt/draw/bitmaps.h"
#include "kit/qt/fonts/fonts_ui.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/window/windows.h"
#include "kit/system/application.h"

namespace kit {

struct FormDispatch {
    static bool okToClose(FormDialog& d) { return d.okToClose(); }
    static void activationChanged(FormDialog& d, bool active) { d.activationChanged(active); }
    static void setRunning(FormDialog& d, bool running) { d.running_ = running; }
};

namespace {

enum class Kind { staticText, edit, pushButton, checkBox, radio, list, combo, group, line, bitmap };

// MulDiv: a × b / c rounded half away from zero.
int mulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}

// Controls that the keyboard can reach (and so the access key of a label
// before them).
bool takesFocus(Kind kind) {
    return kind == Kind::edit || kind == Kind::pushButton || kind == Kind::checkBox || kind == Kind::radio ||
           kind == Kind::list || kind == Kind::combo;
}

}  // namespace

struct FormDialog::Form {
    struct Control {
        Kind kind = Kind::staticText;
        QPointer<QWidget> widget;
        std::string* text = nullptr;  // edit lines
        int* value = nullptr;         // check boxes, lists, combos
        std::function<void()> handler;
        std::function<void()> focusHandler;
        bool sorted = false;
    };
    struct RadioGroup {
        std::vector<int> ids;
        int* choice = nullptr;
        QButtonGroup* group = nullptr;
    };

    FormDialog* self = nullptr;
    // Null once the window is deleted (it may outlive the form, see closeForm).
    QPointer<QDialog> dialog;
    QFont font;
    int baseX = 0;
    int baseY = 0;
    std::map<int, Control> controls;
    std::vector<RadioGroup> groups;
    // How the dialog was last placed: it is placed so again once the
    // window manager has told its frame.
    enum class Placing { none, screen, owner, frameBottom };
    Placing placing = Placing::none;
    int defaultId = 0;
    int nextAnonymous = -1;
    // A label whose "&" marks an access key waits here for the control
    // that follows it: Alt and the key move the focus there.
    QPointer<QLabel> labelAwaitingControl;
    bool modalLoop = false;  // a real modal run is in its loop
    // The widget that had the focus before the dialog came up; it has it
    // again when a modal run ends, as the old platform gave it back.
    QPointer<QWidget> focusBefore;
    void noteFocusBefore() {
        QWidget* focus = QApplication::focusWidget();
        if (focus && dialog && focus->window() == dialog) return;
        focusBefore = focus;
    }

    Control* find(int id) {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : &it->second;
    }
    const Control* find(int id) const { return const_cast<Form*>(this)->find(id); }

    int idOf(const QWidget* w) const {
        for (const auto& [id, c] : controls)
            if (c.widget == w) return id;
        return 0;
    }

    QWidget* place(QWidget* w, const DialogBox& box, Kind kind, int id) {
        w->setParent(dialog);
        w->setFont(font);
        const Rect r = self->toPixels(box);
        w->setGeometry(r.left, r.top, r.width(), r.height());
        w->show();
        Control& c = controls[id];
        c.kind = kind;
        c.widget = w;
        if (labelAwaitingControl && takesFocus(kind)) {
            labelAwaitingControl->setBuddy(w);
            labelAwaitingControl = nullptr;
        }
        return w;
    }
};

namespace {

// A dialog's frame as the window manager is told it: a dialog with a
// caption and a close box, which is neither minimised nor maximised.
constexpr Qt::WindowFlags dialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// A dialog's size is fixed while it is shown, so that the window manager
// offers neither resizing nor maximising (the show event comes before the
// window is mapped); hidden, it may be resized again.
class FixedWhileShown : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* e) override {
        auto* w = static_cast<QWidget*>(object);
        if (e->type() == QEvent::Show) w->setFixedSize(w->size());
        if (e->type() == QEvent::Hide) {
            w->setMinimumSize(0, 0);
            w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        return false;
    }
};

// The dialog's window: Enter, Escape and the close box act as the dialog
// rules say, and activation is reported.
class DialogWidget : public QDialog {
public:
    DialogWidget(QWidget* parent, FormDialog::Form& form, bool bare)
        : QDialog(parent, bare ? Qt::Dialog | Qt::FramelessWindowHint : dialogFlags), form_(&form) {
        installEventFilter(new FixedWhileShown(this));
        qt::keepFromMinimised(this);
    }

    // The form goes before the widget when events are being delivered (the
    // widget is deleted later): the window manager may still activate it
    // or take the activation away meanwhile.
    void release() { form_ = nullptr; }

    void reject() override {
        if (form_) escape();
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (!form_ || e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
            QDialog::keyPressEvent(e);
            return;
        }
        switch (e->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: {
                const int id = form_->defaultId ? form_->defaultId : 1;
                if (form_->find(id)) form_->self->pressButton(id);
                return;
            }
            case Qt::Key_Escape: escape(); return;
            default: QDialog::keyPressEvent(e);
        }
    }

    bool event(QEvent* e) override {
        if (form_ && (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate))
            FormDispatch::activationChanged(*form_->self, e->type() == QEvent::WindowActivate);
        return QDialog::event(e);
    }

private:
    void escape() {
        // The button with id 2 answers, hidden or not (so a dialog whose
        // hidden button 2 does what OK does closes on Escape as on OK).
        const FormDialog::Form::Control* c = form_->find(2);
        if (c && c->handler) {
            c->handler();
        } else {
            form_->self->cancel();
        }
    }

    FormDialog::Form* form_;
};

// Calls a control's focus handler when it gets the focus.
class FocusWatch : public QObject {
public:
    FocusWatch(QObject* parent, FormDialog::Form& form, int id) : QObject(parent), form_(form), id_(id) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) {
            if (const FormDialog::Form::Control* c = form_.find(id_); c && c->focusHandler) c->focusHandler();
        }
        return false;
    }

private:
    FormDialog::Form& form_;
    int id_;
};


// Tab reaches a group of option buttons at its checked button (at its first
// while none is checked): the others are no tab stops.
void tabStopAtChecked(QButtonGroup* group) {
    const QList<QAbstractButton*> buttons = group->buttons();
    QAbstractButton* stop = group->checkedButton();
    if (!stop && !buttons.isEmpty()) stop = buttons.first();
    for (QAbstractButton* b : buttons) {
        const Qt::FocusPolicy policy = b->focusPolicy();
        b->setFocusPolicy(Qt::FocusPolicy(b == stop ? policy | Qt::TabFocus : policy & ~Qt::TabFocus));
    }
}

// The four arrow keys walk a group of option buttons in the order it was
// bound, whatever its layout: Up and Left to the previous button, Down and
// Right to the next, from the last round to the first, passing over the
// buttons that are disabled or hidden. The button reached takes the focus
// and the check, as if clicked (so its handler runs). Qt would move only
// towards a button that lies in the arrow's direction, and not round.
class ArrowsWalkGroup : public QObject {
public:
    ArrowsWalkGroup(QObject* parent, QButtonGroup* group) : QObject(parent), group_(group) {}
    bool eventFilter(QObject* object, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        int step = 0;
        switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left: step = -1; break;
            case Qt::Key_Down:
            case Qt::Key_Right: step = 1; break;
            default: return false;
        }
        const QList<QAbstractButton*> buttons = group_->buttons();
        const qsizetype count = buttons.size();
        const qsizetype from = buttons.indexOf(static_cast<QAbstractButton*>(object));
        if (from < 0) return false;
        for (qsizetype n = 1; n < count; ++n) {
            QAbstractButton* b = buttons[((from + step * n) % count + count) % count];
            if (!b->isEnabled() || !b->isVisibleTo(b->window())) continue;
            b->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            b->click();
            break;
        }
        return true;
    }

private:
    QButtonGroup* group_;
};

// The index where a sorted list takes a new text (after equal ones),
// comparing without regard to case as the window system does.
template <typename Text>
int sortedPosition(int count, Text textAt, const QString& text) {
    int position = 0;
    while (position < count && QString::compare(textAt(position), text, Qt::CaseInsensitive) <= 0) ++position;
    return position;
}

}  // namespace

FormDialog::FormDialog(Window* owner, int widthDu, int heightDu, Frame frame, int fontPoints)
    : form_(new Form) {
    Form& f = *form_;
    f.self = this;
    f.font = qt::uiFont(fontPoints);
    const QFontMetrics metrics(f.font);
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    f.baseX = (letters / 26 + 1) / 2;
    f.baseY = metrics.height();
    f.dialog = new DialogWidget(qt::ownerWidget(owner), f, frame == Frame::bare);
    f.dialog->setFont(f.font);
    f.dialog->setModal(false);
    qt::attach(*this, f.dialog, f.dialog, nullptr);
    state().placeAgain = [this] { return place(); };
    const Rect size = toPixels(DialogBox{0, 0, widthDu, heightDu});
    f.dialog->resize(size.width(), size.height());
}

void FormDialog::FormRelease::operator()(Form* form) const { delete form; }

void FormDialog::closeForm() {
    if (form_->modalLoop && form_->dialog) form_->dialog->done(0);
    if (form_->dialog) static_cast<DialogWidget*>(form_->dialog.data())->release();
    destroyWindow();
}

Rect FormDialog::toPixels(const DialogBox& box) const {
    const Form& f = *form_;
    const int left = mulDiv(box.x, f.baseX, 4), top = mulDiv(box.y, f.baseY, 8);
    return Rect{left, top, left + mulDiv(box.width, f.baseX, 4), top + mulDiv(box.height, f.baseY, 8)};
}

// --- controls ---------------------------------------------------------------------

void FormDialog::addStaticText(int id, const DialogBox& box, std::string_view text, int style) {
    auto* label = new QLabel(qt::toQString(text));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | ((style & 3) == textstyle::center  ? Qt::AlignHCenter
                                        : (style & 3) == textstyle::right ? Qt::AlignRight
                                                                          : Qt::AlignLeft));
    if (style & textstyle::sunken) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    form_->place(label, box, Kind::staticText, id);
    // "&x" underlines x ("&&" is one "&") once the label has the control
    // it leads to.
    if (text.find('&') != std::string_view::npos) form_->labelAwaitingControl = label;
}

void FormDialog::addEditLine(int id, const DialogBox& box, std::string* value, int maxLength) {
    auto* edit = new QLineEdit;
    if (maxLength > 0) edit->setMaxLength(maxLength);
    form_->place(edit, box, Kind::edit, id);
    form_->controls[id].text = value;
    edit->installEventFilter(new FocusWatch(edit, *form_, id));
    if (value) edit->setText(qt::toQString(*value));
}

void FormDialog::addPushButton(int id, const DialogBox& box, std::string_view text, bool isDefault) {
    auto* button = new QPushButton(qt::toQString(text));
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    if (isDefault) form_->defaultId = id;
    form_->place(button, box, Kind::pushButton, id);
    QObject::connect(button, &QPushButton::clicked, button, [this, id] { pressButton(id); });
}

void FormDialog::addCheckBox(int id, const DialogBox& box, std::string_view text, int* value) {
    auto* check = new QCheckBox(qt::toQString(text));
    form_->place(check, box, Kind::checkBox, id);
    form_->controls[id].value = value;
    if (value) check->setChecked(*value != 0);
    QObject::connect(check, &QCheckBox::clicked, check, [this, id] {
        if (const Form::Control* c = form_->find(id); c && c->handler) c->handler();
    });
}

void FormDialog::addRadioButton(int id, const DialogBox& box, std::string_view text) {
    auto* radio = new QRadioButton(qt::toQString(text));
    // Radio buttons exclude each other only within their bound group.
    radio->setAutoExclusive(false);
    form_->place(radio, box, Kind::radio, id);
    QObject::connect(radio, &QRadioButton::clicked, radio, [this, id] {
        if (const Form::Control* c = form_->find(id); c && c->handler) c->handler();
    });
}

void FormDialog::bindRadioGroup(const std::vector<int>& ids, int* choice) {
    Form::RadioGroup g{ids, choice, new QButtonGroup(form_->dialog)};
    g.group->setExclusive(true);
    auto* arrows = new ArrowsWalkGroup(g.group, g.group);
    for (int id : ids)
        if (Form::Control* c = form_->find(id); c && c->kind == Kind::radio) {
            g.group->addButton(static_cast<QRadioButton*>(c->widget.data()), id);
            c->widget->installEventFilter(arrows);
        }
    form_->groups.push_back(g);
    if (choice) {
        if (QAbstractButton* b = g.group->button(*choice)) b->setChecked(true);
    }
    tabStopAtChecked(g.group);
    QObject::connect(g.group, &QButtonGroup::buttonToggled, g.group, [group = g.group] { tabStopAtChecked(group); });
}

void FormDialog::addListBox(int id, const DialogBox& box, bool sorted, int* selection) {
    auto* list = new QListWidget;
    list->setFrameShape(QFrame::StyledPanel);
    form_->place(list, box, Kind::list, id);
    form_->controls[id].value = selection;
    form_->controls[id].sorted = sorted;
    list->installEventFilter(new FocusWatch(list, *form_, id));
}

void FormDialog::addComboBox(int id, const DialogBox& box, bool sorted, int* selection) {
    auto* combo = new QComboBox;
    form_->place(combo, box, Kind::combo, id);
    // The box's height is that of the field with its list dropped: the
    // field itself is one line high, and the list shows as many items as
    // fit below it.
    const int dropped = combo->height();
    const int field = std::min(dropped, combo->sizeHint().height());
    combo->resize(combo->width(), field);
    const int item = std::max(1, QFontMetrics(form_->font).height());
    combo->setMaxVisibleItems(std::max(1, (dropped - field) / item));
    form_->controls[id].value = selection;
    form_->controls[id].sorted = sorted;
    combo->installEventFilter(new FocusWatch(combo, *form_, id));
}

void FormDialog::addGroupBox(int id, const DialogBox& box, std::string_view text) {
    auto* group = new QGroupBox(qt::toQString(text));
    form_->place(group, box, Kind::group, id);
    group->lower();  // behind the controls inside it
}

void FormDialog::addEtchedLine(const DialogBox& box) {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    form_->place(line, box, Kind::line, form_->nextAnonymous--);
}

void FormDialog::addBitmapPane(int id, const Rect& pixels, const Bitmap& bitmap) {
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(bitmap.state().image));
    label->setScaledContents(true);
    label->setParent(form_->dialog);
    label->setGeometry(pixels.left, pixels.top, pixels.width(), pixels.height());
    label->show();
    Form::Control& c = form_->controls[id];
    c.kind = Kind::bitmap;
    c.widget = label;
}

// --- list and combo items -------------------------------------------------------------

void FormDialog::addItem(int id, std::string_view text) {
    Form::Control* c = form_->find(id);
    if (!c || !c->widget) return;
    const QString t = qt::toQString(text);
    if (c->kind == Kind::list) {
        auto* list = static_cast<QListWidget*>(c->widget.data());
        const int at = c->sorted ? sortedPosition(list->count(), [list](int i) { return list->item(i)->text(); }, t)
                                 : list->count();
        list->insertItem(at, t);
    } else if (c->kind == Kind::combo) {
        auto* combo = static_cast<QComboBox*>(c->widget.data());
        const QSignalBlocker quiet(combo);
        const int at = c->sorted ? sortedPosition(combo->count(), [combo](int i) { return combo->itemText(i); }, t)
                                 : combo->count();
        // A new item selects nothing by itself.
        const bool none = combo->currentIndex() < 0;
        combo->insertItem(at, t);
        if (none) combo->setCurrentIndex(-1);
    }
}

void FormDialog::clearItems(int id) {
    Form::Control* c = form_->find(id);
    if (!c || !c->widget) return;
    if (c->kind == Kind::list) static_cast<QListWidget*>(c->widget.data())->clear();
    if (c->kind == Kind::combo) static_cast<QComboBox*>(c->widget.data())->clear();
}

int FormDialog::itemCount(int id) const {
    const Form::Control* c = form_->find(id);
    if (!c || !c->widget) return 0;
    if (c->kind == Kind::list) return static_cast<QListWidget*>(c->widget.data())->count();
    if (c->kind == Kind::combo) return static_cast<QComboBox*>(c->widget.data())->count();
    return 0;
}

std::string FormDialog::itemText(int id, int index) const {
    const Form::Control* c = form_->find(id);
    if (!c || !c->widget || index < 0 || index >= itemCount(id)) return {};
    if (c->kind == Kind::list) return qt::fromQString(static_cast<QListWidget*>(c->widget.data())->item(index)->text());
    return qt::fromQString(static_cast<QComboBox*>(c->widget.data())->itemText(index));
}

int FormDialog::selectPrefix(int id, std::string_view prefix) {
    const QString wanted = qt::toQString(prefix);
    for (int i = 0; i < itemCount(id); ++i) {
        if (qt::toQString(itemText(id, i)).startsWith(wanted, Qt::CaseInsensitive)) {
            setSelection(id, i);
            return i;
        }
    }
    return -1;
}

int FormDialog::selection(int id) const {
    const Form::Control* c = form_->find(id);
    if (!c || !c->widget) return -1;
    if (c->kind == Kind::list) return static_cast<QListWidget*>(c->widget.data())->currentRow();
    if (c->kind == Kind::combo) return static_cast<QComboBox*>(c->widget.data())->currentIndex();
    return -1;
}

void FormDialog::setSelection(int id, int index) {
    Form::Control* c = form_->find(id);
    if (!c || !c->widget) return;
    if (index >= itemCount(id)) index = -1;
    if (c->kind == Kind::list) static_cast<QListWidget*>(c->widget.data())->setCurrentRow(index);
    if (c->kind == Kind::combo) static_cast<QComboBox*>(c->widget.data())->setCurrentIndex(index);
}

// --- handlers and control state ---------------------------------------------------------

void FormDialog::setHandler(int id, std::function<void()> handler) { form_->controls[id].handler = std::move(handler); }

void FormDialog::setFocusHandler(int id, std::function<void()> handler) {
    form_->controls[id].focusHandler = std::move(handler);
}

void FormDialog::transferToControls() {
    for (auto& [id, c] : form_->controls) {
        if (!c.widget) continue;
        if (c.kind == Kind::edit && c.text) static_cast<QLineEdit*>(c.widget.data())->setText(qt::toQString(*c.text));
        if (c.kind == Kind::checkBox && c.value) static_cast<QCheckBox*>(c.widget.data())->setChecked(*c.value != 0);
        if ((c.kind == Kind::list || c.kind == Kind::combo) && c.value) setSelection(id, *c.value);
    }
    for (Form::RadioGroup& g : form_->groups) {
        if (!g.choice) continue;
        if (QAbstractButton* b = g.group->button(*g.choice)) b->setChecked(true);
    }
}

void FormDialog::transferFromControls() {
    for (auto& [id, c] : form_->controls) {
        if (!c.widget) continue;
        if (c.kind == Kind::edit && c.text) *c.text = qt::fromQString(static_cast<QLineEdit*>(c.widget.data())->text());
        if (c.kind == Kind::checkBox && c.value) *c.value = static_cast<QCheckBox*>(c.widget.data())->isChecked() ? 1 : 0;
        if ((c.kind == Kind::list || c.kind == Kind::combo) && c.value) *c.value = selection(id);
    }
    for (Form::RadioGroup& g : form_->groups) {
        if (!g.choice) continue;
        if (const int chosen = g.group->checkedId(); chosen != -1) *g.choice = chosen;
    }
}

void FormDialog::setControlText(int id, std::string_view text) {
    Form::Control* c = form_->find(id);
    if (!c || !c->widget) return;
    const QString t = qt::toQString(text);
    switch (c->kind) {
        case Kind::staticText: static_cast<QLabel*>(c->widget.data())->setText(t); break;
        case Kind::edit: static_cast<QLineEdit*>(c->widget.data())->setText(t); break;
        case Kind::pushButton:
        case Kind::checkBox:
        case Kind::radio: static_cast<QAbstractButton*>(c->widget.data())->setText(t); break;
        case Kind::group: static_cast<QGroupBox*>(c->widget.data())->setTitle(t); break;
        case Kind::combo: static_cast<QComboBox*>(c->widget.data())->setCurrentText(t); break;
        default: break;
    }
}

std::string FormDialog::controlText(int id) const {
    const Form::Control* c = form_->find(id);
    if (!c || !c->widget) return {};
    switch (c->kind) {
        case Kind::staticText: return qt::fromQString(static_cast<QLabel*>(c->widget.data())->text());
        case Kind::edit: return qt::fromQString(static_cast<QLineEdit*>(c->widget.data())->text());
        case Kind::pushButton:
        case Kind::checkBox:
        case Kind::radio: return qt::fromQString(static_cast<QAbstractButton*>(c->widget.data())->text());
        case Kind::group: return qt::fromQString(static_cast<QGroupBox*>(c->widget.data())->title());
        case Kind::list:
        case Kind::combo: return itemText(id, selection(id));
        default: return {};
    }
}

void FormDialog::setChecked(int id, bool on) {
    Form::Control* c = form_->find(id);
    if (c && c->widget && (c->kind == Kind::checkBox || c->kind == Kind::radio))
        static_cast<QAbstractButton*>(c->widget.data())->setChecked(on);
}

bool FormDialog::isChecked(int id) const {
    const Form::Control* c = form_->find(id);
    return c && c->widget && (c->kind == Kind::checkBox || c->kind == Kind::radio) &&
           static_cast<QAbstractButton*>(c->widget.data())->isChecked();
}

void FormDialog::enableControl(int id, bool on) {
    if (Form::Control* c = form_->find(id); c && c->widget) c->widget->setEnabled(on);
}

bool FormDialog::isControlEnabled(int id) const {
    const Form::Control* c = form_->find(id);
    return c && c->widget && c->widget->isEnabled();
}

void FormDialog::showControl(int id, bool on) {
    if (Form::Control* c = form_->find(id); c && c->widget) c->widget->setVisible(on);
}

bool FormDialog::hasControl(int id) const { return form_->find(id) != nullptr; }

void FormDialog::selectText(int id, int from, int to) {
    const Form::Control* c = form_->find(id);
    if (!c || !c->widget || c->kind != Kind::edit) return;
    auto* edit = static_cast<QLineEdit*>(c->widget.data());
    const int length = static_cast<int>(edit->text().size());
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    edit->setSelection(from, to - from);
}

void FormDialog::focusControl(int id) {
    if (Form::Control* c = form_->find(id); c && c->widget) c->widget->setFocus(Qt::OtherFocusReason);
}

int FormDialog::focusedControl() const {
    const QWidget* focus = form_->dialog ? form_->dialog->focusWidget() : nullptr;
    for (const QWidget* w = focus; w && w != form_->dialog; w = w->parentWidget())
        if (const int id = form_->idOf(w)) return id;
    return 0;
}

void FormDialog::pressButton(int id) {
    Form::Control* c = form_->find(id);
    if (!c || !c->widget || !c->widget->isEnabled()) return;
    if (c->kind == Kind::checkBox || c->kind == Kind::radio) {
        static_cast<QAbstractButton*>(c->widget.data())->click();
        return;
    }
    if (c->handler) {
        auto handler = c->handler;
        handler();
    } else if (id == 1) {
        ok();
    } else if (id == 2) {
        cancel();
    }
}

// --- running ------------------------------------------------------------------------------

int FormDialog::runModal() {
    if (ScriptedDialogs* scripted = ScriptedDialogs::innermost()) return scripted->run(*this);
    if (unscriptedMessagesRefused())
        throw UnscriptedQuestion("modal dialog without a script: \"" + title() + "\"");
    return runModalLoop();
}

int FormDialog::runModalLoop() {
    Form& f = *form_;
    if (!f.dialog) return 0;
    // The idle passes go on under a form dialog; the main frame is disabled.
    qt::ModalScope modal(false);
    running_ = true;
    result_ = 0;
    f.modalLoop = true;
    if (!f.dialog->isVisible()) f.noteFocusBefore();
    f.dialog->setWindowModality(Qt::ApplicationModal);
    std::shared_ptr<bool> alive = state().alive;
    f.dialog->exec();
    if (!*alive) return 0;
    f.modalLoop = false;
    f.dialog->setWindowModality(Qt::NonModal);
    running_ = false;
    if (QWidget* back = f.focusBefore.data()) {
        back->activateWindow();
        back->setFocus(Qt::OtherFocusReason);
    }
    f.focusBefore = nullptr;
    return result_;
}

void FormDialog::showModeless() {
    Form& f = *form_;
    if (!f.dialog) return;
    running_ = true;
    result_ = 0;
    f.noteFocusBefore();
    f.dialog->setWindowModality(Qt::NonModal);
    f.dialog->show();
    f.dialog->raise();
    f.dialog->activateWindow();
}

void FormDialog::endDialog(int result) {
    Form& f = *form_;
    result_ = result;
    running_ = false;
    if (!f.dialog) return;
    if (f.modalLoop) {
        f.dialog->done(result);
    } else if (f.dialog->isVisible()) {
        f.dialog->hide();
    }
}

void FormDialog::ok() {
    transferFromControls();
    if (okToClose()) endDialog(1);
}

void FormDialog::cancel() { endDialog(0); }

bool FormDialog::setIcon(int bitmapResourceId) { return qt::iconFromResource(state().widget, bitmapResourceId); }

void FormDialog::fitToControls() {
    Form& f = *form_;
    if (!f.dialog) return;
    int bottom = -1;
    for (const auto& [id, c] : f.controls)
        if (c.widget && !c.widget->isHidden()) bottom = std::max(bottom, c.widget->geometry().bottom() + 1);
    if (bottom < 0) return;
    const int height = bottom + toPixels(DialogBox{0, 0, 0, bottomMargin}).height();
    if (f.dialog->isVisible()) {
        f.dialog->setFixedSize(f.dialog->width(), height);  // a shown dialog's size is fixed
    } else {
        f.dialog->resize(f.dialog->width(), height);
    }
}

void FormDialog::centerOnScreen() {
    form_->placing = Form::Placing::screen;
    fitToControls();
    place();
}

void FormDialog::centerOverOwner() {
    form_->placing = Form::Placing::owner;
    fitToControls();
    place();
}

void FormDialog::placeAtFrameBottom() {
    Application* app = Application::instance();
    Window* frame = app ? app->mainFrame() : nullptr;
    if (!frame || !frame->exists()) return;
    form_->placing = Form::Placing::frameBottom;
    fitToControls();
    place();
}

Rect FormDialog::outerRect() const {
    const Form& f = *form_;
    if (!f.dialog) return Rect{};
    const QRect outer = f.dialog->geometry().marginsAdded(qt::frameMargins(f.dialog));
    // A dialog is placed by its frame: before the frame is known, its
    // top-left corner stands where the frame's will.
    const QPoint at = f.dialog->isVisible() && qt::frameKnown(f.dialog) ? outer.topLeft() : f.dialog->pos();
    return Rect{at.x(), at.y(), at.x() + outer.width(), at.y() + outer.height()};
}

// The dialog goes where its placing puts it with its frame, which the
// window manager tells only once the dialog shows: until then the frame is
// taken to be that of the dialogs before it, and once it is known the
// dialog is placed again. Wherever it goes, it stays inside the work area
// of the screen of what it belongs to.
bool FormDialog::place() {
    Form& f = *form_;
    if (!f.dialog || f.placing == Form::Placing::none) return false;
    // What the dialog belongs to (its owner, else the screen) and the
    // rectangle it is centred on.
    Rect on = qt::ownerOrScreen(f.dialog);
    Rect around = on;
    switch (f.placing) {
        case Form::Placing::owner: break;
        case Form::Placing::screen: around = screenOf(on); break;
        case Form::Placing::frameBottom: {
            Application* app = Application::instance();
            QWidget* frame = qt::widgetOf(app ? app->mainFrame() : nullptr);
            if (!frame) return false;
            on = qt::outerRectOf(frame->window());
            // Centred across, its bottom 4 pixels above the frame's.
            const int h = outerRect().height();
            around = Rect{on.left, on.bottom - 4 - h, on.right, on.bottom - 4};
            break;
        }
        case Form::Placing::none: return false;
    }
    const QPoint at = qt::centredPosition(f.dialog, f.dialog->size(), around, on);
    const Rect now = windowRect();
    move(at.x(), at.y(), now.width(), now.height());
    return true;
}

// --- the input dialog --------------------------------------------------------------------

InputDialog::InputDialog(Window* owner, std::string_view prompt, std::string_view initialText)
    : FormDialog(owner, 216, 60), text_(initialText) {
    // The prompt is the caption, and a label too: a caption may be cut
    // short, or not shown at all.
    setTitle(prompt);
    const int label = promptHeight(prompt);
    addStaticText(promptId, DialogBox{8, 6, 200, label - 2}, prompt);
    addEditLine(101, DialogBox{8, 7 + label, 200, 12}, &text_, 256);
    addPushButton(1, DialogBox{51, 26 + label, 50, 14}, "OK", true);
    addPushButton(2, DialogBox{114, 26 + label, 50, 14}, "Cancel");
    selectText(101, 0, 32767);
    focusControl(101);
    centerOverOwner();
}

int InputDialog::promptHeight(std::string_view prompt) const {
    // The lines of the prompt as its label breaks them, and a small gap.
    QLabel probe;
    probe.setFont(form().font);
    probe.setTextFormat(Qt::PlainText);
    probe.setWordWrap(true);
    probe.setText(qt::toQString(prompt));
    const int lineHeight = form().baseY;
    const int pixels = std::max(probe.heightForWidth(toPixels(DialogBox{0, 0, 200, 0}).width()), lineHeight);
    const int lines = (pixels + lineHeight - 1) / lineHeight;
    // No taller than the work area leaves room for: below the label come
    // the edit line, the buttons and the margin (46 units in all).
    const QMargins frame = qt::frameMargins(form().dialog);
    const int area = workAreaOf(qt::ownerOrScreen(form().dialog)).height();
    const int room = (area - frame.top() - frame.bottom()) * 8 / lineHeight - 46;
    return std::max(std::min(lines * 8 + 4, room), 12);
}

bool InputDialog::run() { return runModal() == 1; }

// --- scripts -----------------------------------------------------------------------------

int ScriptedDialogs::run(FormDialog& dialog) {
    // A dialog takes the mouse capture away, scripted or not.
    qt::loseCapture();
    const std::string caption = dialog.title();
    if (!answer_ && next_ >= scripts_.size())
        throw UnscriptedQuestion("modal dialog \"" + caption + "\" beyond its scripts");
    ShownDialog shown{caption, {}, {}, dialog.outerRect()};
    for (const auto& [id, c] : dialog.form().controls) {
        if (id <= 0 || c.kind == Kind::bitmap || c.kind == Kind::line) continue;
        shown.texts[id] = dialog.controlText(id);
        if (c.kind == Kind::edit && c.widget) {
            const auto* edit = static_cast<const QLineEdit*>(c.widget.data());
            const int from = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
            shown.selections[id] = {from, from + static_cast<int>(edit->selectedText().size())};
        }
    }
    shown_.push_back(shown);
    if (inspect_) inspect_(dialog);

    FormDispatch::setRunning(dialog, true);
    const std::vector<DialogStep> steps = answer_ ? answer_(shown) : scripts_[next_++];
    for (const DialogStep& step : steps) {
        for (const auto& [id, text] : step.texts) {
            const FormDialog::Form::Control* c = dialog.form().find(id);
            if (!c) throw UnscriptedQuestion("dialog \"" + caption + "\" has no control " + std::to_string(id));
            // The user clicks into a field before typing there.
            if (c->focusHandler) c->focusHandler();
            if (c->kind == Kind::list || c->kind == Kind::combo) {
                for (int i = 0; i < dialog.itemCount(id); ++i)
                    if (dialog.itemText(id, i) == text) dialog.setSelection(id, i);
            } else {
                dialog.setControlText(id, text);
            }
        }
        for (const auto& [id, value] : step.values) {
            const FormDialog::Form::Control* c = dialog.form().find(id);
            if (!c) throw UnscriptedQuestion("dialog \"" + caption + "\" has no control " + std::to_string(id));
            if (c->kind == Kind::checkBox) {
                if (dialog.isChecked(id) != (value != 0)) dialog.pressButton(id);
            } else if (c->kind == Kind::radio) {
                if (value != 0) dialog.pressButton(id);
            } else if (c->kind == Kind::list || c->kind == Kind::combo) {
                dialog.setSelection(id, value);
            }
        }
        dialog.pressButton(step.button);
        if (!dialog.isRunning()) return dialog.result();
    }
    FormDispatch::setRunning(dialog, false);
    throw UnscriptedQuestion("modal dialog \"" + caption + "\" still open after its script");
}

}  // namespace kit
