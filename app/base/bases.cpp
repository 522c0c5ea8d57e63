/*
 * Builds the frame's Window menu from the command table, switches menu items by id range, and
 * drives one help viewer whose failure to show the guide ends in a message box.
 */
#include "bases.h"

#include "commands.h"
#include "kit/dialogs/helpviewer.h"
#include "kit/dialogs/message.h"

qMDIAppFrame::qMDIAppFrame(const std::string& title) : kit::FrameWindow(title) {
    buildMenu(qMenuId::window, windowMenu_);
    setWindowMenu(&windowMenu_, kit::firstChildListId);
}

qMDIAppFrame::~qMDIAppFrame() {
    // The menu is a member, destroyed before the base class's destructor runs, so the frame must
    // let go of it here first.
    setWindowMenu(nullptr);
    destroyWindow();
}

void enableMenuRange(kit::Menu& menu, int first, int last, bool enable) {
    // A first above last changes nothing.
    for (int id = first; id <= last; ++id)
        if (menu.hasItem(id)) menu.enableItem(id, enable);
}

void disableMenuRange(kit::Menu& menu, int first, int last) { enableMenuRange(menu, first, last, false); }

qHelpFile::qHelpFile() : viewer_(std::make_unique<kit::HelpViewer>()) {}

qHelpFile::~qHelpFile() = default;

void qHelpFile::setPath(const std::string& programFolder) { path_ = programFolder + fileName; }

void qHelpFile::show(const char* anchor) {
    if (viewer_->show(path_, anchor)) return;
    const std::string text = "Help file " + path_ + " not found.   ";
    kit::showMessage(text.c_str(), "Help", kit::mb::ok | kit::mb::iconInformation);
}

void qHelpFile::showContents() { show(""); }

void qHelpFile::search() { show(indexAnchor); }

void qHelpFile::quit() { viewer_->close(); }
