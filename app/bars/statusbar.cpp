/*
 * Keeps each item's text in a buffer of its own, apart from the kit line that displays it, so
 * texts outlive the line. Text given to setItemText goes to both; createLine adds the items to a
 * new line and fills it from the buffers. On top of this, qProgStatusBar remembers what it shows
 * in order to skip repeated updates. While a menu is open its hints go to the line only, and the
 * message underneath returns when the menu closes.
 */
#include "statusbar.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "kit/controls/menu.h"
#include "kit/controls/statusline.h"
#include "kit/draw/syscolors.h"
#include "kit/window/strip.h"

namespace {

// The longest hint shown.
constexpr std::size_t kMaxHint = 200;

}  // namespace

// --- qStatusBar ------------------------------------------------------------

qStatusBar::qStatusBar(kit::Window& parent, int itemCount, int height)
    : items_(static_cast<std::size_t>(itemCount > 0 ? itemCount : 0)),
      height_(height),
      strip_(std::make_unique<kit::MarginStrip>(parent, kit::MarginStrip::Edge::bottom,
                                                kit::sysColor(kit::syscolor::buttonFace))) {
    qStatusBar::clearAll();
}

qStatusBar::~qStatusBar() {
    line_.reset();
    strip_.reset();
}

// Buffers grow but don't shrink, and growing one empties it. createItems runs again for each new
// line and asks for the same sizes, so the early return is what keeps the texts from being lost.
void qStatusBar::sizeBuffer(Item& item, int capacity) {
    if (item.hasBuffer && item.capacity >= capacity) return;
    item.text.clear();
    item.text.reserve(static_cast<std::size_t>(capacity) + 1);
    item.capacity = capacity;
    item.hasBuffer = true;
}

// The sample's length is the capacity: "Page: 000:000" gives 13 characters. Without a line only
// the buffer is set up.
void qStatusBar::addTextItem(int index, const char* sample, int /*flags*/) {
    if (index < 0 || index >= itemCount()) return;
    sizeBuffer(items_[static_cast<std::size_t>(index)], static_cast<int>(std::strlen(sample)));
    if (line_) line_->addTextItem(index, sample);
}

void qStatusBar::addFixedItem(int index, int capacity) {
    if (index < 0 || index >= itemCount()) return;
    sizeBuffer(items_[static_cast<std::size_t>(index)], capacity);
    if (line_) line_->addMessageItem(index);
}

void qStatusBar::setItemText(int index, const char* text) {
    if (index < 0 || index >= itemCount()) return;
    // Null blanks the line but keeps the buffer, so refreshTexts can bring the old text back.
    if (!text) {
        if (line_) line_->setItemText(index, "");
        return;
    }
    storeItemText(index, text);
    // The line shows the text whole; the buffer keeps what fits.
    if (line_) line_->setItemText(index, text);
}

void qStatusBar::storeItemText(int index, const char* text) {
    if (index < 0 || index >= itemCount() || !text) return;
    Item& item = items_[static_cast<std::size_t>(index)];
    item.text.assign(text, std::min(std::strlen(text), static_cast<std::size_t>(item.capacity)));
}

// Only the stored part returns: a 100-character message is handed whole to the line by
// setItemText, but comes back as 80 characters on a new line.
void qStatusBar::refreshTexts() {
    if (!line_) return;
    for (int i = 0; i < itemCount(); ++i) line_->setItemText(i, items_[static_cast<std::size_t>(i)].text);
}

void qStatusBar::clearAll() {
    for (int i = 0; i < itemCount(); ++i) {
        items_[static_cast<std::size_t>(i)].text.clear();
        if (line_) line_->setItemText(i, "");
    }
}

void qStatusBar::createLine() {
    if (line_) return;
    created_ = false;
    line_ = std::make_unique<kit::StatusLine>(*strip_);
    // The line takes its own height, from its font.
    strip_->setStripHeight(line_->lineHeight());
    // The items must be on the line before refreshTexts can fill them. created_ turns true last,
    // and show counts on it to mean that line_ exists.
    createItems();
    refreshTexts();
    if (!shown_) strip_->setStripHeight(0);
    created_ = true;
}

void qStatusBar::show() {
    if (created() && !shown_) {
        strip_->setStripHeight(line_->lineHeight());
        line_->show();
    }
    shown_ = true;
}

void qStatusBar::hide() {
    if (created() && shown_) strip_->setStripHeight(0);
    shown_ = false;
}

void qStatusBar::destroyLine() {
    // Hints are detached while the line still exists, because ending an open hint writes the saved
    // message back to it.
    detachMenuHints();
    line_.reset();
    if (shown_) strip_->setStripHeight(0);
    created_ = false;
}

void qStatusBar::updateSysColors() {
    const kit::Color face = kit::sysColor(kit::syscolor::buttonFace);
    strip_->setBackground(face);
    if (line_) line_->setColors(face, kit::sysColor(kit::syscolor::buttonText));
}

const std::string& qStatusBar::itemText(int index) const {
    static const std::string none;
    return index >= 0 && index < itemCount() ? items_[static_cast<std::size_t>(index)].text : none;
}

int qStatusBar::itemCapacity(int index) const {
    return index >= 0 && index < itemCount() ? items_[static_cast<std::size_t>(index)].capacity : 0;
}

std::string qStatusBar::shownText(int index) const { return line_ ? line_->itemText(index) : std::string(); }

int qStatusBar::stripHeight() const { return strip_->stripHeight(); }

// --- qProgStatusBar --------------------------------------------------------

qProgStatusBar::qProgStatusBar(kit::Window& parent) : qStatusBar(parent, itemCount, 16) {
    // With no line yet, this only sizes the buffers. It must precede showInsertMode, whose text is
    // cut to the buffer's capacity.
    qProgStatusBar::createItems();
    showInsertMode(true);
}

// The line is destroyed here rather than left to the base destructor, since the hint members used
// in detaching are gone by then.
qProgStatusBar::~qProgStatusBar() {
    // The line goes first, with the hints it follows.
    destroyLine();
}

void qProgStatusBar::createItems() {
    constexpr int fixedFlags = 4, positionFlags = 1025;
    addTextItem(runState, "Initializing", fixedFlags);
    addTextItem(modified, "Modified", fixedFlags);
    addTextItem(mode, "Overwrite", fixedFlags);
    addTextItem(position, "Page: 000:000", positionFlags);
    addFixedItem(message, 80);
    if (line()) attachMenuHints();
}

void qProgStatusBar::showLineColumn(int lineNumber, int column) {
    if (lineMode_ && lineNumber == line_ && column == column_) return;
    lineMode_ = true;
    page_ = pageCount_ = -1;
    line_ = lineNumber;
    column_ = column;
    char text[32];
    std::snprintf(text, sizeof text, "%8d:%d", lineNumber, column);
    setItemText(position, text);
}

void qProgStatusBar::showPage(int page, int pageCount) {
    if (!lineMode_ && page == page_ && pageCount == pageCount_) return;
    lineMode_ = false;
    line_ = column_ = -1;
    page_ = page;
    pageCount_ = pageCount;
    char text[40];
    std::snprintf(text, sizeof text, "Page: %d/%d", page, pageCount);
    setItemText(position, text);
}

void qProgStatusBar::showInsertMode(bool insert) {
    // An empty item is written even when the mode hasn't changed, so clearInsertMode doesn't have
    // to touch insertShown_.
    if (insert == insertShown_ && !itemText(mode).empty()) return;
    insertShown_ = insert;
    setItemText(mode, insert ? "Insert" : "Overwrite");
}

void qProgStatusBar::showModified(bool on) {
    if (on == modifiedShown_) return;
    modifiedShown_ = on;
    setItemText(modified, on ? "Modified" : "");
}

void qProgStatusBar::showInitializing() {
    if (runState_ == RunState::initializing) return;
    runState_ = RunState::initializing;
    setItemText(runState, "Initializing");
}

void qProgStatusBar::showRunning() {
    if (runState_ == RunState::running) return;
    runState_ = RunState::running;
    setItemText(runState, "Running");
}

void qProgStatusBar::showPaused(bool transient) {
    // Transient text leaves runState_ as it was, so the final call still counts as a change:
    // "Running", "Pausing", then "Pause".
    if (transient) {
        setItemText(runState, "Pausing");
        return;
    }
    if (runState_ == RunState::paused) return;
    runState_ = RunState::paused;
    setItemText(runState, "Pause");
}

void qProgStatusBar::showStopped(bool transient) {
    if (transient) {
        setItemText(runState, "Stopping");
        return;
    }
    // A transient text shown without a state ("Pausing" or "Stopping" on
    // an idle program) is cleared too; it would stay on for good.
    if (runState_ == RunState::none && itemText(runState).empty()) return;
    runState_ = RunState::none;
    setItemText(runState, "");
}

void qProgStatusBar::setMessage(const char* text) {
    if (!text) text = "";
    if (hintShown_) {
        // The hint stays while the menu is open; this text returns after.
        storeItemText(message, text);
        // The buffer may cut the text, while savedMessage_ keeps it whole for when the hint ends.
        savedMessage_ = text;
        return;
    }
    setItemText(message, text);
}

void qProgStatusBar::clearMessage() { setMessage(""); }

void qProgStatusBar::clearPosition() {
    // Forgotten, so that the next position shows whatever it is.
    line_ = column_ = page_ = pageCount_ = -1;
    setItemText(position, "");
}

void qProgStatusBar::clearInsertMode() { setItemText(mode, ""); }

void qProgStatusBar::clearModified() {
    modifiedShown_ = false;
    setItemText(modified, "");
}

// Texts and remembered values are cleared together; otherwise showRunning after a clear could
// return early and leave the item empty.
void qProgStatusBar::clearAll() {
    line_ = column_ = page_ = pageCount_ = -1;
    modifiedShown_ = false;
    runState_ = RunState::none;
    qStatusBar::clearAll();
}

void qProgStatusBar::setMenuHints(kit::Menu* menu, std::function<std::string(int)> hintOf) {
    // The old menu must be detached before hintMenu_ changes, or it would keep a handler pointing
    // at this bar. Without a line, the new menu waits for createItems to attach it.
    detachMenuHints();
    hintMenu_ = menu;
    hintOf_ = std::move(hintOf);
    if (line()) attachMenuHints();
}

void qProgStatusBar::attachMenuHints() {
    if (hintMenu_) hintMenu_->setHintHandler([this](int id) { menuHint(id); });
}

void qProgStatusBar::detachMenuHints() {
    if (hintShown_) menuHint(kit::menuClosed);
    if (hintMenu_) hintMenu_->setHintHandler(nullptr);
}

void qProgStatusBar::menuHint(int id) {
    if (!line()) return;
    if (id == kit::menuClosed) {
        if (!hintShown_) return;
        hintShown_ = false;
        line()->setItemText(message, savedMessage_);
        return;
    }
    // The message is saved only on the first hint. Moving to another menu item must not save
    // again, or the previous hint would be kept as the message.
    if (!hintShown_) {
        savedMessage_ = line()->itemText(message);
        hintShown_ = true;
    }
    // Without a hint function the hint is empty, and the item stays blank until the menu closes.
    std::string hint = hintOf_ ? hintOf_(id) : std::string();
    if (hint.size() > kMaxHint) hint.resize(kMaxHint);
    line()->setItemText(message, hint);
}
