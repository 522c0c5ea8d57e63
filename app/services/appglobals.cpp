/*
 * Creates the application's shared services, fills them and tears them down again.
 * createAppGlobals first tries to make each service, then checks them together, and goes on to
 * menus, lists and option values when none is missing. The functions further down rebuild or apply
 * one shared piece each, working through the same global pointers. destroyAppGlobals saves the
 * settings before deleting anything, then puts pointers, lists and flags back to their starting
 * values.
 */
#include "appglobals.h"

#include <new>
#include <string>

#include "app/bars/progbar.h"
#include "app/bars/statusbar.h"
#include "app/base/bases.h"
#include "app/base/commands.h"
#include "app/options/options.h"
#include "app/print/printmanager.h"
#include "core/draw/printerdisplay.h"
#include "core/runtime/settings.h"
#include "core/text/numtext.h"
#include "document/format/facelookup.h"
#include "document/format/styletable.h"
#include "document/info/date.h"
#include "equation/engine.h"
#include "equation/object/register.h"
#include "kit/controls/menu.h"
#include "kit/fonts/facelist.h"
#include "kit/system/application.h"
#include "kit/window/clipboard.h"
#include "objects/registry.h"
#include "text/editor/blockdisp.h"

qPelInfo* theSettings = nullptr;
qDate* theDate = nullptr;
kit::Clipboard* theClipboard = nullptr;
qDesktopOptions* theDesktopOptions = nullptr;
qEditorOptions* theEditorOptions = nullptr;
qDocumentOptions* theDocumentOptions = nullptr;
kit::Menu* theFileMenu = nullptr;
kit::Menu* theEditMenu = nullptr;
kit::Menu* theSearchMenu = nullptr;
kit::Menu* theRunMenu = nullptr;
kit::Menu* theOptionsMenu = nullptr;
kit::Menu* theUnitsMenu = nullptr;
kit::Menu* theWindowMenu = nullptr;
kit::Menu* theHelpMenu = nullptr;
kit::Menu* theMenuBar = nullptr;
qProgBar* theProgBar = nullptr;
qProgStatusBar* theStatusBar = nullptr;

bool insertMode = true;
bool goToLineShown = true;
std::vector<kit::Accelerator> theAccelerators;
kit::FaceList* theFontNameList = nullptr;
std::vector<qString> theFontSizeList;
std::vector<const char*> theStyleNameList;
int theStyleCount = 0;

namespace {

// Bits of the services make must leave out. They hold for one createAppGlobals, which sets them
// back to 0.
std::uint32_t failing = 0;
// Kept so that destroyAppGlobals can take the menu bar off the frame; the frame is not owned here.
qMDIAppFrame* globalsFrame = nullptr;

// A service made with new, or null when a test asks it to be missing (or the
// memory is not there).
template <typename T, typename... Args>
T* make(std::uint32_t bit, Args&&... args) {
    // Services that share a bit go missing together: the menus bit leaves out all the menus.
    if (failing & bit) return nullptr;
    // With nothrow a failed allocation gives null, which createAppGlobals reports as a missing
    // bit. An exception thrown by the constructor of T would still get out.
    return new (std::nothrow) T(std::forward<Args>(args)...);
}

// Deleting null does nothing, so callers need no test, and the reset pointer tells later code that
// the service is gone.
template <typename T>
void drop(T*& p) {
    delete p;
    p = nullptr;
}

}  // namespace

void failAppGlobalsForTesting(std::uint32_t bits) { failing = bits; }

// A failure does not stop the run: the remaining services are still tried, so one result can name
// them all.
std::uint32_t createAppGlobals(qMDIAppFrame& frame) {
    globalsFrame = &frame;
    theSettings = make<qPelInfo>(appbits::settings);
    thePrintManager = make<qPrintManager>(appbits::printManager);
    theEqEditor = make<qEqEditor>(appbits::equations);
    theDate = make<qDate>(appbits::date);
    // The clipboard is borrowed from the kit, not made, so only its address is stored and it must
    // not be dropped.
    theClipboard = (failing & appbits::clipboard) ? nullptr : &kit::clipboard();
    theDesktopOptions = make<qDesktopOptions>(appbits::options);
    theEditorOptions = make<qEditorOptions>(appbits::options);
    theDocumentOptions = make<qDocumentOptions>(appbits::options);
    theFileMenu = make<kit::Menu>(appbits::menus);
    theEditMenu = make<kit::Menu>(appbits::menus);
    theSearchMenu = make<kit::Menu>(appbits::menus);
    theRunMenu = make<kit::Menu>(appbits::menus);
    theOptionsMenu = make<kit::Menu>(appbits::menus);
    theUnitsMenu = make<kit::Menu>(appbits::menus);
    // Borrowed from the frame in the same way, which is why teardown clears this pointer without
    // deleting the menu.
    theWindowMenu = (failing & appbits::menus) ? nullptr : &frame.windowMenu();
    theHelpMenu = make<kit::Menu>(appbits::menus);
    theMenuBar = make<kit::Menu>(appbits::menus);
    theProgBar = make<qProgBar>(appbits::bars, frame);
    theStatusBar = make<qProgStatusBar>(appbits::bars, frame);
    // Cleared before the checks, so the early return below also leaves no bits behind for the next
    // run.
    failing = 0;

    // Missing services add their bits to the base: with no menus and no date the answer is 0x200 +
    // 0x040 + 0x020 = 0x260.
    std::uint32_t result = appbits::base;
    if (!theSettings) result |= appbits::settings;
    if (!thePrintManager) result |= appbits::printManager;
    // An equation engine that was made but is not ready counts as missing too.
    if (!theEqEditor || !theEqEditor->isReady()) result |= appbits::equations;
    if (!theDate) result |= appbits::date;
    if (!theClipboard) result |= appbits::clipboard;
    if (!theFileMenu || !theEditMenu || !theSearchMenu || !theRunMenu || !theOptionsMenu || !theUnitsMenu ||
        !theWindowMenu || !theHelpMenu || !theMenuBar)
        result |= appbits::menus;
    if (!theProgBar || !theStatusBar) result |= appbits::bars;
    // The three groups share one bit; for the editor and document groups the valid flag must be
    // set as well.
    if (!theDesktopOptions || !theDocumentOptions || !theEditorOptions || !theEditorOptions->valid ||
        !theDocumentOptions->valid)
        result |= appbits::options;
    // The code below dereferences the services without testing them and relies on this return.
    // What was made stays in the globals until destroyAppGlobals deletes it.
    if (result != appbits::base) return result;

    buildMenu(qMenuId::file, *theFileMenu);
    buildMenu(qMenuId::edit, *theEditMenu);
    buildMenu(qMenuId::search, *theSearchMenu);
    buildMenu(qMenuId::run, *theRunMenu);
    // The units menu is handed over here and gets no entry in the menu bar, because it sits inside
    // Options.
    buildMenu(qMenuId::options, *theOptionsMenu, theUnitsMenu);
    buildMenu(qMenuId::help, *theHelpMenu);
    // Comes after buildMenu, so that the recent files are put into a File menu that already has
    // its commands.
    theSettings->lastFiles.updateMenu(theFileMenu, cmd::firstRecentFile, nullptr);
    theMenuBar->appendSubMenu("&File", *theFileMenu);
    theMenuBar->appendSubMenu("&Edit", *theEditMenu);
    theMenuBar->appendSubMenu("&Search", *theSearchMenu);
    theMenuBar->appendSubMenu("&Run", *theRunMenu);
    theMenuBar->appendSubMenu("&Options", *theOptionsMenu);
    theMenuBar->appendSubMenu("&Window", *theWindowMenu);
    theMenuBar->appendSubMenu("&Help", *theHelpMenu);
    initStyleList();
    buildFontNameList();
    buildFontSizeList();
    theEqEditor->setFont();
    initNumberLimits();
    registerObjectClasses();
    registerEquationObject();
    // The groups read their values from theSettings, the counterpart of the saves in
    // destroyAppGlobals.
    theDesktopOptions->load(*theSettings);
    theEditorOptions->load(*theSettings);
    theDocumentOptions->load(*theSettings);
    if (theStatusBar) theStatusBar->setMenuHints(theMenuBar, commandHint);
    return 0;
}

void destroyAppGlobals() {
    if (theSettings) {
        // The file is written anew from the start; each group then appends
        // its line, so the file ends with desktop, editor and document. It
        // is replaced once, with all of them.
        theSettings->holdWrites();
        theSettings->save();
        if (theDesktopOptions) theDesktopOptions->save(*theSettings);
        if (theEditorOptions) theEditorOptions->save(*theSettings);
        if (theDocumentOptions) theDocumentOptions->save(*theSettings);
        theSettings->releaseWrites();
    }
    theFontSizeList.clear();
    // The settings can go only now, as the option groups above have just been saved into them.
    drop(theSettings);
    drop(thePrintManager);
    drop(theEqEditor);
    drop(theDate);
    theClipboard = nullptr;  // the kit's own
    // The status bar stops following the menus before they go.
    if (theStatusBar) theStatusBar->setMenuHints(nullptr, nullptr);
    // The menu bar goes before the pull-downs it holds, once the frame has
    // let it go.
    if (globalsFrame && theMenuBar && globalsFrame->menuBar() == theMenuBar) globalsFrame->setMenuBar(nullptr);
    drop(theMenuBar);
    drop(theFileMenu);
    drop(theEditMenu);
    drop(theSearchMenu);
    drop(theRunMenu);
    drop(theOptionsMenu);
    drop(theUnitsMenu);
    drop(theHelpMenu);
    theWindowMenu = nullptr;
    drop(theProgBar);
    drop(theStatusBar);
    drop(theEditorOptions);
    drop(theDocumentOptions);
    drop(theDesktopOptions);
    // The application must let go of the list before it is deleted, or it would keep a pointer to
    // freed memory.
    if (theFontNameList) setAppFaceList(nullptr);
    drop(theFontNameList);
    destroyBlockDisp();
    theStyleNameList.clear();
    theStyleCount = 0;
    theAccelerators.clear();
    // The Search menu is gone, so the flag returns to the value it has at program start, before
    // any menu exists.
    insertMode = true;
    goToLineShown = true;
    globalsFrame = nullptr;
}

void initStyleList() {
    theStyleCount = kStyleCount;
    // Copies the pointers and not the characters; the names stay where kStyleNames has them.
    theStyleNameList.assign(std::begin(kStyleNames), std::end(kStyleNames));
}

// A later call assigns into the existing list, so the pointer others hold stays good, though a
// face may now have another position.
void buildFontNameList() {
    // The screen's faces; a printer's would be merged in here.
    if (!theFontNameList) theFontNameList = new kit::FaceList(kit::FaceList::installed());
    else *theFontNameList = kit::FaceList::installed();
    setAppFaceList(theFontNameList);
}

// Positions in the face list may shift when it is rebuilt. The printer's face is therefore looked
// up by name in the old list, and the name is searched for in the new one: a face that moved from
// 5 to 7 is passed on as 7.
void rebuildFontNameList() {
    // The printer keeps the face it holds under that face's new position.
    qPrinterDisplay* printer = thePrintManager && thePrintManager->hasPrinter() ? thePrintManager->display() : nullptr;
    qString face;
    if (printer && printer->rememberedFace() >= 0 && theFontNameList)
        face = theFontNameList->text(printer->rememberedFace());
    // Must come after the name has been read, since the old positions mean nothing once the list
    // is refilled.
    buildFontNameList();
    // A name was only read when there was a printer, so the pointer needs no second test.
    if (!face.empty()) printer->renumberFace(theFontNameList->selectString(face));
}

// Gives 124 entries, from "4" at position 0 to "127" at 123. Clearing first keeps a repeated call
// from doubling them.
void buildFontSizeList() {
    theFontSizeList.clear();
    for (int size = 4; size <= 127; ++size) theFontSizeList.push_back(std::to_string(size));
}

// Position 0 gives 4 and 123 gives 127; 124 would give 128 and answers 0.
int fontSizeAt(int position) { return position >= 0 && position + 4 < 128 ? position + 4 : 0; }

// The inverse of fontSizeAt: size 12 is at position 8, and position 8 gives 12 again.
int fontSizeIndex(int size) { return size >= 4 && size <= 127 ? size - 4 : -1; }

// The table is kept in theAccelerators even when no application object exists yet to receive it.
void loadAccelerators() {
    theAccelerators = acceleratorTable();
    if (kit::Application* app = kit::Application::instance()) app->setAccelerators(theAccelerators);
}

// Does nothing until both the bar and the desktop options exist. Hiding calls destroyBar, while
// the theProgBar object itself stays for the next showing.
void applyProgBarVisibility() {
    if (!theProgBar || !theDesktopOptions) return;
    if (theDesktopOptions->programBarShown) {
        theProgBar->createBar();
        theProgBar->show();
    } else {
        theProgBar->destroyBar();
    }
}

// Works like applyProgBarVisibility, with the line of the status bar.
void applyStatusBarVisibility() {
    if (!theStatusBar || !theDesktopOptions) return;
    if (theDesktopOptions->statusBarShown) {
        theStatusBar->createLine();
        theStatusBar->show();
    } else {
        theStatusBar->destroyLine();
    }
}

void applyBarVisibility() {
    applyProgBarVisibility();
    applyStatusBarVisibility();
}

// The flag changes only after the menu has, so a call without a Search menu leaves both as they
// were. The new item is appended, which keeps the go-to item last. findCommand's answer is
// dereferenced, so the command must be in the table.
void showGoToLineItem() {
    if (goToLineShown || !theSearchMenu) return;
    theSearchMenu->enableItem(cmd::goToPage, false);
    theSearchMenu->deleteItem(cmd::goToPage);
    theSearchMenu->appendItem(cmd::goToLine, menuText(*findCommand(cmd::goToLine)));
    goToLineShown = true;
}

// The reverse swap, under the same rules.
void showGoToPageItem() {
    if (!goToLineShown || !theSearchMenu) return;
    theSearchMenu->deleteItem(cmd::goToLine);
    theSearchMenu->appendItem(cmd::goToPage, menuText(*findCommand(cmd::goToPage)));
    goToLineShown = false;
}

// The flag is set even when there is no status bar to show it.
void setInsertMode(kit::Window*, bool mode) {
    insertMode = mode;
    if (theStatusBar) theStatusBar->showInsertMode(mode);
}
