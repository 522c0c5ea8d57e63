/*
 * Turns the command table into a bar layout and runs a tool bar from it. The qProgBar constructor
 * copies the commands into table_; createBar then makes the kit bar, lets the derived hooks add
 * buttons and tool tips, and applies the flags. Later changes go to the flags first and then to
 * the kit bar if there is one. A click travels the other way: its command is posted to the parent,
 * and a refresh posted after it brings the buttons back to their flags.
 */
#include "progbar.h"

#include <algorithm>
#include <utility>

#include "app/base/commands.h"
#include "core/draw/fixbitmap.h"
#include "kit/controls/toolbar.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/syscolors.h"
#include "kit/system/application.h"
#include "kit/window/strip.h"

// Built on the first call and kept, so the reference stays valid. qProgBar relies on the first
// bar::count rows being buttons and the rest gaps.
const std::vector<qBarButtonInfo>& progBarTable() {
    static const std::vector<qBarButtonInfo> table = [] {
        // The buttons are the commands with a place on the bar, in slot
        // order; then the gaps between the groups.
        std::vector<qBarButtonInfo> t;
        for (const qCommandInfo& row : commandTable())
            if (row.bar.slot > 0)
                t.push_back({row.id, row.bar.kind, row.bar.slot, row.bar.width, row.bar.height, row.bar.tip});
        // This order decides each button's index, so it has to agree with the constants in bar.
        // The gaps are added after the sort to keep them behind the buttons.
        std::sort(t.begin(), t.end(), [](const qBarButtonInfo& a, const qBarButtonInfo& b) { return a.slot < b.slot; });
        for (const auto& [slot, width] : {std::pair{1, 4}, {10, 15}, {20, 15}, {30, 15}, {50, 15}, {70, 15}})
            t.push_back({0, qToolBar::none, slot, width, 0, ""});
        return t;
    }();
    return table;
}

// --- qToolBar --------------------------------------------------------------

qToolBar::qToolBar(kit::Window& parent, int height, int buttonCount)
    : table_(static_cast<std::size_t>(buttonCount > 0 ? buttonCount : 0)),
      parent_(parent),
      height_(height),
      strip_(std::make_unique<kit::MarginStrip>(parent, kit::MarginStrip::Edge::top,
                                                kit::sysColor(kit::syscolor::buttonFace))) {}

// The flag goes false first because the click handler and posted refreshes hold their own share of
// it and test it before using this object. The kit bar goes before the strip it was built in.
qToolBar::~qToolBar() {
    *alive_ = false;
    kitBar_.reset();
    strip_.reset();
}

qToolBar::Entry* qToolBar::entry(int index) {
    return index >= 0 && index < buttonCount() ? &table_[static_cast<std::size_t>(index)] : nullptr;
}

const qToolBar::Entry* qToolBar::entry(int index) const { return const_cast<qToolBar*>(this)->entry(index); }

void qToolBar::enableButton(int index, bool on) {
    Entry* e = entry(index);
    if (!e) return;
    if (on) e->flags |= flagEnabled;
    else e->flags &= ~flagEnabled;
    if (kitBar_ && kitBar_->isEnabled(e->command) != on) kitBar_->setEnabled(e->command, on);
}

void qToolBar::setButtonPressed(int index, bool on) {
    Entry* e = entry(index);
    if (!e) return;
    if (on) e->flags |= flagPressed;
    else e->flags &= ~flagPressed;
    // The kit bar follows the flag, whatever a click did to it meanwhile.
    if (kitBar_ && kitBar_->isPressed(e->command) != on) kitBar_->setPressed(e->command, on);
}

void qToolBar::releaseAndDisableAll() {
    for (int i = 0; i < buttonCount(); ++i) {
        setButtonPressed(i, false);
        enableButton(i, false);
    }
}

void qToolBar::enableAll() {
    for (int i = 0; i < buttonCount(); ++i) enableButton(i, true);
}

void qToolBar::refreshButtons() {
    if (!kitBar_) return;
    for (const Entry& e : table_) {
        const bool pressed = (e.flags & flagPressed) != 0, enabled = (e.flags & flagEnabled) != 0;
        if (kitBar_->isPressed(e.command) != pressed) kitBar_->setPressed(e.command, pressed);
        if (kitBar_->isEnabled(e.command) != enabled) kitBar_->setEnabled(e.command, enabled);
    }
}

bool qToolBar::createBar() {
    if (kitBar_) return true;
    created_ = false;
    strip_->setStripHeight(height_);
    kitBar_ = std::make_unique<kit::ToolBar>(*strip_, height_);
    std::shared_ptr<bool> alive = alive_;
    kitBar_->setClickHandler([this, alive](int id) {
        if (*alive) clicked(id);
    });
    // Buttons have to be added before their tool tips and states can be set. The refresh brings in
    // whatever flags were changed while there was no kit bar.
    layoutButtons();
    installToolTips();
    refreshButtons();
    if (!shown_) strip_->setStripHeight(0);
    created_ = true;
    return true;
}

// If a two-state button latches on a click but its command leaves the flag at 0, the queued
// refresh releases it again. Without an application object no refresh is queued.
void qToolBar::clicked(int commandId) {
    parent_.postCommand(commandId, 0);
    // A two-state button latched or released itself; once the command has
    // set the states it wants, whatever it left alone returns to its flag.
    std::shared_ptr<bool> alive = alive_;
    if (kit::Application* app = kit::Application::instance())
        app->post([this, alive] {
            if (*alive) refreshButtons();
        });
}

void qToolBar::destroyBar() {
    // Tool tips and the derived hook are dealt with while the kit bar still exists. The flags in
    // table_ are left alone for the next createBar.
    if (kitBar_) kitBar_->clearToolTips();
    onDestroyBar();
    kitBar_.reset();
    if (shown_) strip_->setStripHeight(0);
    created_ = false;
}

void qToolBar::show() {
    // Before createBar only shown_ changes, and createBar reads it to choose the strip's final
    // height.
    if (created_ && !shown_) {
        strip_->setStripHeight(height_);
        if (kitBar_) kitBar_->show();
    }
    shown_ = true;
}

void qToolBar::hide() {
    if (created_ && shown_) strip_->setStripHeight(0);
    shown_ = false;
}

int qToolBar::stripHeight() const { return strip_->stripHeight(); }

void qToolBar::updateSysColors() {
    const kit::Color face = kit::sysColor(kit::syscolor::buttonFace);
    strip_->setBackground(face);
    if (!kitBar_) return;
    kitBar_->setColors(face, kit::sysColor(kit::syscolor::buttonText));
    for (const Entry& e : table_) {
        if (!kitBar_->hasButton(e.command)) continue;
        std::unique_ptr<kit::Bitmap> bitmap = loadSysColorBitmap(e.command);
        kitBar_->setFace(e.command, bitmap.get());
    }
    kitBar_->clearToolTips();
    installToolTips();
}

// Does nothing without a kit bar, so kindOf gives none until the first createBar; the kind then
// stays in the entry after destroyBar.
void qToolBar::addButton(int index, int kind, int width, int height) {
    Entry* e = entry(index);
    if (!e || !kitBar_) return;
    e->kind = kind;
    std::unique_ptr<kit::Bitmap> face = loadSysColorBitmap(e->command);
    kitBar_->addButton(e->command, kind != push, width, height, face.get());
}

void qToolBar::addGap(int width) {
    if (kitBar_) kitBar_->addGap(width);
}

bool qToolBar::isEnabled(int index) const {
    const Entry* e = entry(index);
    return e && (e->flags & flagEnabled);
}

bool qToolBar::isPressed(int index) const {
    const Entry* e = entry(index);
    return e && (e->flags & flagPressed);
}

int qToolBar::commandOf(int index) const {
    const Entry* e = entry(index);
    return e ? e->command : -1;
}

int qToolBar::kindOf(int index) const {
    const Entry* e = entry(index);
    return e ? e->kind : none;
}

// --- qProgBar --------------------------------------------------------------

qProgBar::qProgBar(kit::Window& parent) : qToolBar(parent, 25, bar::count) {
    const std::vector<qBarButtonInfo>& layout = progBarTable();
    for (int i = 0; i < bar::count; ++i) table_[static_cast<std::size_t>(i)].command = layout[static_cast<std::size_t>(i)].command;
}

void qProgBar::layoutButtons() {
    // Slots in increasing order; the table lists them so within its buttons
    // and within its gaps.
    const std::vector<qBarButtonInfo>& layout = progBarTable();
    std::size_t button = 0, gap = bar::count;
    while (button < bar::count || gap < layout.size()) {
        // Merges the two runs by slot. A gap goes first only when its slot is strictly lower: the
        // gap at 10 comes before a button at 11 but after one at 10. When one run is used up, the
        // rest of the other follows.
        const bool takeGap = gap < layout.size() && (button >= bar::count || layout[gap].slot < layout[button].slot);
        if (takeGap) {
            addGap(layout[gap++].width);
        } else {
            const qBarButtonInfo& b = layout[button];
            addButton(static_cast<int>(button++), b.kind, b.width, b.height);
        }
    }
}

// Gaps have command 0 and are skipped, as they have no button to carry a tip. Runs from createBar
// and again when the system colours change.
void qProgBar::installToolTips() {
    if (!kitBar()) return;
    for (const qBarButtonInfo& b : progBarTable())
        if (b.command) kitBar()->setToolTip(b.command, b.tip);
}
