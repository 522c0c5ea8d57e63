/*
 * Keeps a table of button entries and builds Qt buttons from it on demand. Setters write the entry
 * first and then the button if there is one; painting and clicks read the entry back through its
 * index, so the table is the truth and a widget only its view. A click updates the entry, then
 * posts the entry's command to the target window. Define buttons and gaps before createBar, which
 * works out the positions once; the strip has height only while the bar is both built and shown.
 */
#include "kit/toolbar.h"

#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <vector>

#include "kit/qt/bitmaps.h"
#include "kit/qt/text.h"
#include "kit/qt/windows.h"
#include "kit/resources.h"
#include "kit/syscolors.h"

namespace kit {

namespace {

QColor faceColor() { return QColor::fromRgb(0xFF000000u | sysColor(syscolor::buttonFace)); }

class BarButton;

}  // namespace

// The state shared by the bar and its buttons. Buttons hold a reference to it and their click
// handlers a plain pointer, so it must outlive them.
struct ToolBar::Bar {
    struct Entry {
        int command = -1;
        Kind kind = Kind::none;
        int slot = 0;
        int width = 0;
        int height = 0;
        std::string tip;
        bool enabled = false;
        bool pressed = false;
        // Becomes null by itself when Qt deletes the button, so a test of it is enough before use.
        QPointer<QAbstractButton> button;  // a BarButton while the bar is built
        QImage strip;
    };
    struct Gap {
        int slot;
        int width;
    };
    std::vector<Entry> entries;
    std::vector<Gap> gaps;
    bool created = false;
    bool shown = true;
    Window* target = nullptr;
    // Shared with the target window and read before the target is touched: once it says false,
    // commands are dropped.
    std::shared_ptr<bool> targetAlive;
    std::function<std::unique_ptr<Bitmap>(int)> loader;

    // Null for an index outside the table; the callers then do nothing or answer with an empty
    // value.
    Entry* at(int index) {
        return index >= 0 && index < static_cast<int>(entries.size()) ? &entries[static_cast<std::size_t>(index)]
                                                                       : nullptr;
    }
    const Entry* at(int index) const { return const_cast<Bar*>(this)->at(index); }

    void loadStrip(Entry& e) {
        // Cleared first, so that without a loader or a bitmap the old picture does not stay and
        // the button paints as plain face colour.
        e.strip = QImage();
        if (!loader) return;
        if (std::unique_ptr<Bitmap> b = loader(e.command)) e.strip = b->state().image;
    }

    void send(int command) {
        if (target && targetAlive && *targetAlive) target->postCommand(command, 0);
    }
};

namespace {

// A button of the bar: its picture is the cell of its state.
class BarButton : public QAbstractButton {
public:
    BarButton(QWidget* parent, ToolBar::Bar& bar, int index) : QAbstractButton(parent), bar_(bar), index_(index) {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), faceColor());
        const ToolBar::Bar::Entry* e = bar_.at(index_);
        if (!e || e->strip.isNull()) return;
        const bool down = e->pressed || isDown();
        // A strip 96 pixels wide has cells of 16. A latched button that is disabled takes cell 4,
        // so the pixels from x = 64 to 79 are drawn.
        const int cell = e->enabled ? (down ? 1 : 0) : (down ? 4 : 3);
        const int cellWidth = e->strip.width() / 6;
        painter.drawImage(QPoint(0, 0), e->strip, QRect(cell * cellWidth, 0, cellWidth, e->strip.height()));
    }

private:
    ToolBar::Bar& bar_;
    int index_;
};

}  // namespace

ToolBar::ToolBar(Window& parent, int height, int buttonCount) : bar_(std::make_unique<Bar>()), height_(height) {
    bar_->entries.resize(static_cast<std::size_t>(std::max(buttonCount, 0)));
    bar_->target = &parent;
    bar_->targetAlive = parent.state().alive;
    bar_->loader = [](int id) { return loadBitmapResource(id); };
    auto* strip = new QWidget(parent.state().client);
    strip->setFocusPolicy(Qt::NoFocus);
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, faceColor());
    strip->setPalette(palette);
    qt::attach(*this, strip, strip, &parent);
    // No height is taken until createBar has built the buttons.
    placeAsTopStrip(0);
    show();
}

ToolBar::~ToolBar() {
    // The buttons go while the table they refer to still exists; bar_ itself is freed only after
    // this body.
    destroyBar();
    destroyWindow();
}

void ToolBar::setCommandTarget(Window* target) {
    // A null target is allowed: clicks still change the buttons' states, but no command is sent.
    bar_->target = target;
    bar_->targetAlive = target ? target->state().alive : nullptr;
}

void ToolBar::setBitmapLoader(std::function<std::unique_ptr<Bitmap>(int)> loader) {
    bar_->loader = std::move(loader);
}

// Slot, size and tip reach a button when createBar runs. Command and kind are read at each click,
// so a change to them also affects a button already built. An index outside the table is ignored.
void ToolBar::defineButton(int index, int commandId, Kind kind, int slot, int width, int height,
                           std::string_view toolTip) {
    Bar::Entry* e = bar_->at(index);
    if (!e) return;
    e->command = commandId;
    e->kind = kind;
    e->slot = slot;
    e->width = width;
    e->height = height;
    e->tip = std::string(toolTip);
}

void ToolBar::addGap(int slot, int width) { bar_->gaps.push_back(Bar::Gap{slot, width}); }

bool ToolBar::createBar() {
    Bar& b = *bar_;
    QWidget* strip = state().widget;
    if (b.created) return true;
    if (!strip) return false;
    // Slots left to right: (slot, width, button index or -1 for a gap).
    struct Slot {
        int slot;
        int width;
        int index;
    };
    std::vector<Slot> slots;
    for (const Bar::Gap& g : b.gaps) slots.push_back(Slot{g.slot, g.width, -1});
    for (std::size_t i = 0; i < b.entries.size(); ++i)
        if (b.entries[i].kind != Kind::none) slots.push_back(Slot{b.entries[i].slot, b.entries[i].width, static_cast<int>(i)});
    // Slots order the items and are not positions. Where two share a slot, the stable sort leaves
    // gaps before buttons, and otherwise the order they were added or their table order.
    std::stable_sort(slots.begin(), slots.end(), [](const Slot& l, const Slot& r) { return l.slot < r.slot; });
    int x = 0;
    for (const Slot& s : slots) {
        if (s.index >= 0) {
            Bar::Entry& e = b.entries[static_cast<std::size_t>(s.index)];
            auto* button = new BarButton(strip, b, s.index);
            // Centred in the strip: a button 22 high in a bar of 30 sits at y = 4. After a gap of
            // 6, a button 24 wide starts at x = 6 and the next item at 30.
            button->setGeometry(x, (height_ - e.height) / 2, e.width, e.height);
            button->setToolTip(qt::toQString(e.tip));
            button->setCheckable(e.kind == Kind::latching);
            button->setChecked(e.pressed);
            button->setEnabled(e.enabled);
            b.loadStrip(e);
            Bar* bar = &b;
            // The handler keeps the index and looks the entry up at the click, so it works with
            // the states and command of that moment.
            const int index = s.index;
            QObject::connect(button, &QAbstractButton::clicked, button, [bar, index] {
                Bar::Entry* entry = bar->at(index);
                if (!entry || !entry->enabled) return;
                // A latching button changes its state on a click; the command
                // handler then sets the state it wants.
                if (entry->kind == Kind::latching) entry->pressed = !entry->pressed;
                if (entry->button) {
                    // Qt has already toggled a checkable button by the time clicked is emitted;
                    // this brings its check state in line with the entry, which decides.
                    entry->button->setChecked(entry->pressed);
                    entry->button->update();
                }
                bar->send(entry->command);
            });
            button->show();
            e.button = button;
        }
        x += s.width;
    }
    b.created = true;
    // A bar built while hidden stays at height 0 until showBar.
    placeAsTopStrip(b.shown ? height_ : 0);
    return true;
}

void ToolBar::destroyBar() {
    Bar& b = *bar_;
    // Only the widgets go. Command, layout and states stay in the entries for the next createBar.
    for (Bar::Entry& e : b.entries) {
        qt::disposeWidget(e.button.data());
        e.button = nullptr;
    }
    b.created = false;
    placeAsTopStrip(0);
}

bool ToolBar::isCreated() const { return bar_->created; }

void ToolBar::showBar() {
    // Noted even when nothing is built, so that a later createBar knows whether to take up height.
    bar_->shown = true;
    placeAsTopStrip(bar_->created ? height_ : 0);
}

void ToolBar::hideBar() {
    bar_->shown = false;
    placeAsTopStrip(0);
}

bool ToolBar::isShown() const { return bar_->shown; }

void ToolBar::enableButton(int index, bool on) {
    Bar::Entry* e = bar_->at(index);
    if (!e) return;
    e->enabled = on;
    if (e->button) {
        e->button->setEnabled(on);
        e->button->update();
    }
}

void ToolBar::setButtonPressed(int index, bool on) {
    Bar::Entry* e = bar_->at(index);
    if (!e) return;
    e->pressed = on;
    if (e->button) {
        // A push button is not checkable; its pressed look comes from the entry when it is
        // painted.
        if (e->button->isCheckable()) e->button->setChecked(on);
        e->button->update();
    }
}

bool ToolBar::isButtonEnabled(int index) const {
    const Bar::Entry* e = bar_->at(index);
    return e && e->enabled;
}

bool ToolBar::isButtonPressed(int index) const {
    const Bar::Entry* e = bar_->at(index);
    return e && e->pressed;
}

void ToolBar::releaseAndDisableAll() {
    // Works on the table, so a bar that is not built will start released and disabled too.
    for (int i = 0; i < buttonCount(); ++i) {
        setButtonPressed(i, false);
        enableButton(i, false);
    }
}

void ToolBar::enableAll() {
    for (int i = 0; i < buttonCount(); ++i) enableButton(i, true);
}

void ToolBar::updateSysColors() {
    if (QWidget* strip = state().widget) {
        QPalette palette = strip->palette();
        palette.setColor(QPalette::Window, faceColor());
        strip->setPalette(palette);
    }
    for (Bar::Entry& e : bar_->entries) {
        if (!e.button) continue;
        // The loader may colour pictures by the system colours, so they are fetched again. Entries
        // without a button are skipped, as createBar loads theirs.
        bar_->loadStrip(e);
        e.button->update();
    }
}

int ToolBar::buttonCount() const { return static_cast<int>(bar_->entries.size()); }

int ToolBar::commandOf(int index) const {
    const Bar::Entry* e = bar_->at(index);
    return e ? e->command : -1;
}

ToolBar::Kind ToolBar::kindOf(int index) const {
    const Bar::Entry* e = bar_->at(index);
    return e ? e->kind : Kind::none;
}

Rect ToolBar::buttonRect(int index) const {
    const Bar::Entry* e = bar_->at(index);
    if (!e || !e->button) return Rect{};
    const QRect r = e->button->geometry();
    // Right and bottom lie one past the last pixel, unlike QRect::right(): x = 6 and width 24 give
    // 30, not 29.
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

std::string ToolBar::toolTip(int index) const {
    const Bar::Entry* e = bar_->at(index);
    // Read from the button and not the table, so it is empty while the bar is not built.
    return e && e->button ? qt::fromQString(e->button->toolTip()) : std::string();
}

}  // namespace kit
