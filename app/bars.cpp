/*
 * Holds button flags and item texts in plain arrays and records calls as text in a log. On the
 * program bar, a call is logged first and then changes the bits of one button or of them all. On
 * the status bar, methods that show a lasting state compare the request with the remembered one
 * and return without a log entry when nothing would change; otherwise they log, remember and store
 * the text through setItemText.
 */
#include "app/bars.h"

#include <cstdio>

#include "app/commands.h"

namespace {

// The order must match the index constants in bar, since commandOf reads by position: index 12
// (bar::run) gives cmd::run.
constexpr int commands[bar::count] = {
    cmd::open,  cmd::save,  cmd::print,   cmd::undo,         cmd::redo,  cmd::cut,
    cmd::copy,  cmd::paste, cmd::find,    cmd::findAgain,    cmd::replace, cmd::replaceAgain,
    cmd::run,   cmd::pause, cmd::stop,    cmd::viewSpecialCharacters, cmd::viewWholePage, cmd::helpContents,
};

// Characters each item holds.
constexpr std::size_t capacity[qProgStatusBar::itemCount] = {13, 9, 8, 12, 80};

}  // namespace

// --- the program bar ----------------------------------------------------------------

qProgBar::qProgBar() = default;

int qProgBar::commandOf(int index) const { return valid(index) ? commands[index] : -1; }

// The call is logged before the index is checked, so enableButton(18, true) leaves "enable 18 1"
// in the log but changes no flag.
void qProgBar::enableButton(int index, bool on) {
    log.push_back("enable " + std::to_string(index) + (on ? " 1" : " 0"));
    if (!valid(index)) return;
    if (on)
        flags_[index] |= flagEnabled;
    else
        flags_[index] &= ~flagEnabled;
}

// Pressed and enabled are separate bits: pressing an enabled button takes its flags from 1 to 3,
// and releasing it brings them back to 1. A disabled button can be pressed too.
void qProgBar::setButtonPressed(int index, bool on) {
    log.push_back("press " + std::to_string(index) + (on ? " 1" : " 0"));
    if (!valid(index)) return;
    if (on)
        flags_[index] |= flagPressed;
    else
        flags_[index] &= ~flagPressed;
}

void qProgBar::releaseAndDisableAll() {
    log.push_back("releaseAndDisableAll");
    for (std::uint32_t& f : flags_) f = 0;
}

// Only the enabled bit is added, so a pressed button stays pressed: 2 becomes 3.
void qProgBar::enableAll() {
    log.push_back("enableAll");
    for (std::uint32_t& f : flags_) f |= flagEnabled;
}

void qProgBar::createBar() {
    log.push_back("createBar");
    created_ = true;
}

void qProgBar::destroyBar() {
    log.push_back("destroyBar");
    created_ = false;
}

void qProgBar::show() {
    log.push_back("show");
    shown_ = true;
}

void qProgBar::hide() {
    log.push_back("hide");
    shown_ = false;
}

void qProgBar::updateSysColors() { log.push_back("updateSysColors"); }

bool qProgBar::isEnabled(int index) const { return valid(index) && (flags_[index] & flagEnabled) != 0; }
bool qProgBar::isPressed(int index) const { return valid(index) && (flags_[index] & flagPressed) != 0; }

// --- the status bar -----------------------------------------------------------------

qProgStatusBar::qProgStatusBar() {
    // The mode item is still empty, so this call writes "Insert". The entry it logs is then
    // dropped, and a new bar starts with an empty log.
    showInsertMode(true);
    log.clear();
}

// Cuts the text to the item's capacity, so a message of 100 characters keeps its first 80. The
// index isn't checked here; callers must pass one of the five item constants.
void qProgStatusBar::setItemText(int index, const std::string& text) {
    texts_[index] = text.substr(0, capacity[index]);
}

const std::string& qProgStatusBar::itemText(int index) const {
    static const std::string none;
    return index >= 0 && index < itemCount ? texts_[index] : none;
}

void qProgStatusBar::showLineColumn(int line, int column) {
    if (lineMode_ && line == line_ && column == column_) return;
    log.push_back("lineColumn " + std::to_string(line) + " " + std::to_string(column));
    lineMode_ = true;
    page_ = pageCount_ = -1;
    line_ = line;
    column_ = column;
    char text[40];
    std::snprintf(text, sizeof text, "%8d:%d", line, column);
    setItemText(position, text);
}

void qProgStatusBar::showPage(int page, int pageCount) {
    if (!lineMode_ && page == page_ && pageCount == pageCount_) return;
    log.push_back("page " + std::to_string(page) + " " + std::to_string(pageCount));
    lineMode_ = false;
    line_ = column_ = -1;
    page_ = page;
    pageCount_ = pageCount;
    char text[40];
    std::snprintf(text, sizeof text, "Page: %d/%d", page, pageCount);
    setItemText(position, text);
}

void qProgStatusBar::showInsertMode(bool insert) {
    // The test for an empty text matters after clearInsertMode and clearAll, which leave
    // insertShown_ alone: without it, asking for the same mode again would leave the item blank.
    if (insert == insertShown_ && !texts_[mode].empty()) return;
    log.push_back(insert ? "insertMode 1" : "insertMode 0");
    insertShown_ = insert;
    setItemText(mode, insert ? "Insert" : "Overwrite");
}

void qProgStatusBar::showModified(bool on) {
    if (on == modifiedShown_) return;
    log.push_back(on ? "modified 1" : "modified 0");
    modifiedShown_ = on;
    setItemText(modified, on ? "Modified" : "");
}

void qProgStatusBar::showInitializing() {
    if (runState_ == RunState::initializing) return;
    log.push_back("initializing");
    runState_ = RunState::initializing;
    setItemText(runState, "Initializing");
}

void qProgStatusBar::showRunning() {
    if (runState_ == RunState::running) return;
    log.push_back("running");
    runState_ = RunState::running;
    setItemText(runState, "Running");
}

// A transient call changes the text but not runState_. From running, showPaused(true) gives
// "Pausing", and showPaused(false) still sees a change and gives "Pause".
void qProgStatusBar::showPaused(bool transient) {
    if (transient) {
        log.push_back("paused 1");
        setItemText(runState, "Pausing");
        return;
    }
    if (runState_ == RunState::paused) return;
    log.push_back("paused 0");
    runState_ = RunState::paused;
    setItemText(runState, "Pause");
}

void qProgStatusBar::showStopped(bool transient) {
    if (transient) {
        log.push_back("stopped 1");
        setItemText(runState, "Stopping");
        return;
    }
    if (runState_ == RunState::none) return;
    log.push_back("stopped 0");
    runState_ = RunState::none;
    setItemText(runState, "");
}

void qProgStatusBar::setMessage(const std::string& text) {
    log.push_back("message " + text);
    setItemText(message, text);
}

void qProgStatusBar::clearMessage() {
    log.push_back("clearMessage");
    setItemText(message, "");
}

void qProgStatusBar::clearPosition() {
    log.push_back("clearPosition");
    setItemText(position, "");
}

void qProgStatusBar::clearInsertMode() {
    log.push_back("clearInsertMode");
    setItemText(mode, "");
}

void qProgStatusBar::clearModified() {
    log.push_back("clearModified");
    setItemText(modified, "");
}

void qProgStatusBar::clearAll() {
    log.push_back("clearAll");
    // The remembered values are reset with the texts, or a repeated position, page or run state
    // would be taken as already shown and leave its item empty.
    line_ = column_ = page_ = pageCount_ = -1;
    modifiedShown_ = false;
    runState_ = RunState::none;
    for (std::string& t : texts_) t.clear();
}

void qProgStatusBar::createLine() {
    log.push_back("createLine");
    created_ = true;
}

void qProgStatusBar::destroyLine() {
    log.push_back("destroyLine");
    created_ = false;
}

void qProgStatusBar::show() {
    log.push_back("show");
    shown_ = true;
}

void qProgStatusBar::hide() {
    log.push_back("hide");
    shown_ = false;
}

void qProgStatusBar::updateSysColors() { log.push_back("updateSysColors"); }
