// The application's services, one of each, in globals: the settings, the
// print manager (app/print/), the clipboard, the date formatter, the three
// option groups, the pull-down menus and the menu bar, the program bar and
// the status bar. createAppGlobals makes them when the main frame starts and
// tells in one number which are missing;
// destroyAppGlobals writes the settings file and deletes them.
//
// The same place keeps what several parts share: the face-name and size
// lists, the style names, the insert/overwrite flag, the accelerator table,
// the Search menu's go-to item and the bars' visibility.
#pragma once

#include <cstdint>
#include <vector>

#include "core/text/qstring.h"
#include "kit/window/input.h"

namespace kit {
class FaceList;
class Clipboard;
class Menu;
class Window;
}
class qDate;
class qDesktopOptions;
class qDocumentOptions;
class qEditorOptions;
class qMDIAppFrame;
class qPelInfo;
class qProgBar;
class qProgStatusBar;

extern qPelInfo* theSettings;
extern qDate* theDate;
// The kit's clipboard (the system's, or the one a test put in its place).
extern kit::Clipboard* theClipboard;
extern qDesktopOptions* theDesktopOptions;
extern qEditorOptions* theEditorOptions;
extern qDocumentOptions* theDocumentOptions;
extern kit::Menu* theFileMenu;
extern kit::Menu* theEditMenu;
extern kit::Menu* theSearchMenu;
extern kit::Menu* theRunMenu;
extern kit::Menu* theOptionsMenu;
extern kit::Menu* theUnitsMenu;   // the document units, inside the Options menu
extern kit::Menu* theWindowMenu;  // the frame's own
extern kit::Menu* theHelpMenu;
extern kit::Menu* theMenuBar;
extern qProgBar* theProgBar;
extern qProgStatusBar* theStatusBar;

// Insert (true) or overwrite, for every editor and document.
extern bool insertMode;
// Which go-to item the Search menu shows.
extern bool goToLineShown;
// The keys of the command table.
extern std::vector<kit::Accelerator> theAccelerators;
// The face names of the screen; documents find fonts by position in it.
extern kit::FaceList* theFontNameList;
// "4" to "127": position p holds p + 4.
extern std::vector<qString> theFontSizeList;
// The eight style names, once the list is made.
extern std::vector<const char*> theStyleNameList;
extern int theStyleCount;

// The bits createAppGlobals answers, besides 0x200.
namespace appbits {
constexpr std::uint32_t base = 0x200;
constexpr std::uint32_t settings = 0x001;
constexpr std::uint32_t printManager = 0x002;
constexpr std::uint32_t clipboard = 0x004;
constexpr std::uint32_t equations = 0x010;
constexpr std::uint32_t date = 0x020;
constexpr std::uint32_t menus = 0x040;
constexpr std::uint32_t bars = 0x080;
constexpr std::uint32_t options = 0x100;
}  // namespace appbits

// Makes the services for the main frame: 0 when all were made, else 0x200
// with a bit per missing service (then nothing else is done: no menus
// filled, no lists, no option values).
std::uint32_t createAppGlobals(qMDIAppFrame& frame);
// Writes the settings file and deletes every service made; null ones are
// passed over.
void destroyAppGlobals();

// Tests make services fail to be made: the bits of the services that are
// to be missing (appbits), for the next createAppGlobals.
void failAppGlobalsForTesting(std::uint32_t bits);

// Bring the bars in line with the desktop options.
void applyProgBarVisibility();
void applyStatusBarVisibility();
void applyBarVisibility();

// The Search menu's last item: "Go to &Line..." (the input view) or "Go to
// &Page..." (a document). Each acts only when the other item is shown.
void showGoToLineItem();
void showGoToPageItem();

// The insert mode, shown in the status bar.
void setInsertMode(kit::Window* caller, bool mode);

void loadAccelerators();
void initStyleList();
void buildFontNameList();
void rebuildFontNameList();
void buildFontSizeList();

// position + 4 for 0 <= position and position + 4 < 128, else 0.
int fontSizeAt(int position);
// size - 4 for 4 <= size <= 127, else -1: callers test for -1.
int fontSizeIndex(int size);
