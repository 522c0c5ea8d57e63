/*
 * Turns one constant table of rows into menu items, hint texts and accelerator entries. buildMenu
 * filters the rows by menu id and keeps table order, so moving a row moves its menu item.
 * acceleratorTable hands each non-empty keys text to parseKeys, which splits it at commas and plus
 * signs and asks virtualKeyOf for the last word. The table is filled during static initialisation
 * and never changes: row pointers from findCommand stay valid while the program runs, but
 * initialisers of globals in other files must not rely on it.
 */
#include "commands.h"

#include <cctype>
#include <cstring>

#include "kit/controls/menu.h"

namespace {

using M = qMenuId;
constexpr int push = 1, twoState = 2;

// Rows with id 0 are separators, or sub-menu titles when they have a text.
const std::vector<qCommandInfo> table = {
    // File
    {cmd::open, M::file, "&Open...", "Ctrl+O", "Ctrl+O", "Open a program or a document",
     {2, push, 25, 21, "Open program or document"}},
    {cmd::close, M::file, "&Close", "Ctrl+F4", "Ctrl+F4", "Close the current program or document"},
    {cmd::closeAll, M::file, "Clos&e All", "", "", "Close all programs/documents"},
    {0, M::file, "", "", "", ""},
    {cmd::save, M::file, "&Save", "Ctrl+S", "Ctrl+S", "Save the current document or input file",
     {3, push, 24, 21, "Save document or input file"}},
    {cmd::saveReportAs, M::file, "Save &Report As...", "", "", "Save the current report"},
    {cmd::saveDraftAs, M::file, "Save &Draft As...", "", "", "Save the current draft"},
    {cmd::saveInputFileAs, M::file, "Save Input File As...", "", "", "Save the current input file"},
    {0, M::file, "", "", "", ""},
    {cmd::newInputFile, M::file, "New &Input File", "", "", "Create a new input file"},
    {cmd::openInputFile, M::file, "Open Input &File...", "", "", "Open an input file"},
    {0, M::file, "", "", "", ""},
    {cmd::print, M::file, "&Print...", "Ctrl+P", "Ctrl+P", "Print the current document or input file",
     {6, push, 24, 21, "Print document or input file"}},
    {cmd::printerSetup, M::file, "Prin&ter Setup...", "", "", "Change printer options"},
    {0, M::file, "", "", "", ""},
    {cmd::exit, M::file, "E&xit", "Alt+F4", "Alt+F4", "Exit Pelmor"},
    // The recent-file items are put into the File menu by the settings'
    // list; they share the hint of this row.
    {cmd::firstRecentFile, M::none, "", "", "", "Open this program"},
    // Edit
    {cmd::undo, M::edit, "&Undo", "Ctrl+Z", "Ctrl+Z, Alt+Backspace", "Undo the last editing action",
     {11, push, 25, 21, "Undo"}},
    {cmd::redo, M::edit, "&Redo", "Ctrl+Shift+Z", "Ctrl+Shift+Z, Alt+Shift+Backspace",
     "Redo the last undone editing action",
     {12, push, 24, 21, "Redo"}},
    {0, M::edit, "", "", "", ""},
    {cmd::cut, M::edit, "Cu&t", "Ctrl+X", "Ctrl+X, Shift+Delete",
     "Cut the selected text (copy to the clipboard and delete)",
     {13, push, 24, 21, "Cut"}},
    {cmd::copy, M::edit, "&Copy", "Ctrl+C", "Ctrl+C, Ctrl+Insert", "Copy the selected text to the clipboard",
     {14, push, 24, 21, "Copy"}},
    {cmd::paste, M::edit, "&Paste", "Ctrl+V", "Ctrl+V, Shift+Insert",
     "Paste from the clipboard to the current position",
     {15, push, 24, 21, "Paste"}},
    {cmd::pasteSpecial, M::none, "", "", "", "Paste from the clipboard in a specific format"},
    {cmd::deleteText, M::edit, "D&elete", "Del", "", "Delete the selected text"},
    {cmd::deleteLine, M::edit, "Delete &Line", "Ctrl+Y", "Ctrl+Y", "Delete the line at the current position"},
    {cmd::selectAll, M::edit, "Select &All", "Ctrl+A", "Ctrl+A", "Select the entire text"},
    {cmd::clearDraft, M::edit, "Clear &Draft", "", "", "Clear the Draft document"},
    // Search
    {cmd::find, M::search, "&Find...", "Ctrl+F", "Ctrl+F, Shift+F3", "Find specified text",
     {21, push, 25, 21, "Find"}},
    {cmd::findAgain, M::search, "Find &Again", "F3", "F3", "Find again",
     {22, push, 24, 21, "Find again"}},
    {cmd::replace, M::search, "&Replace...", "Ctrl+H", "Ctrl+H, Shift+F2", "Find and replace specified text",
     {23, push, 24, 21, "Replace"}},
    {cmd::replaceAgain, M::search, "Replace A&gain", "F2", "F2", "Replace again",
     {24, push, 24, 21, "Replace again"}},
    {0, M::search, "", "", "", ""},
    {cmd::goToTop, M::search, "Go to &Top", "Ctrl+Home", "", "Go to top of file"},
    {cmd::goToEnd, M::search, "Go to &End", "Ctrl+End", "", "Go to end of file"},
    {cmd::goToLine, M::search, "Go to &Line...", "", "", "Go to specified line"},
    // Switched with the line item (showGoToPageItem).
    {cmd::goToPage, M::none, "Go to &Page...", "", "", "Go to specified page"},
    // Run
    {cmd::run, M::run, "&Run", "F9", "F9", "Start/Resume running the current program",
     {31, twoState, 25, 21, "Run"}},
    {cmd::pause, M::run, "&Pause", "F6", "F6", "Pause the current program",
     {34, twoState, 24, 21, "Pause"}},
    {cmd::stop, M::run, "&Stop", "F5", "F5", "Stop the current program",
     {35, push, 24, 21, "Stop"}},
    // Options
    {cmd::viewProgramBar, M::options, "View &Program Bar", "", "", "Show the Program bar (turn off to hide)"},
    {cmd::viewStatusBar, M::options, "View &Status Bar", "", "", "Show the Status bar (turn off to hide)"},
    {0, M::options, "", "", "", ""},
    {cmd::viewRuler, M::options, "View Document &Ruler", "", "",
     "Show ruler in the current Document (turn off to hide)"},
    {cmd::viewMargins, M::options, "View Document &Margins", "", "",
     "Show top/bottom margins in the current Document (turn off to hide)"},
    {cmd::viewWholePage, M::options, "View Document &Whole page", "", "",
     "Show the whole page in the current Document (turn off to restore normal view)",
     {52, twoState, 24, 21, "Whole page"}},
    {cmd::viewSpecialCharacters, M::options, "View Document Spe&cial characters", "", "",
     "Show special characters in the current Document (turn off to clear)",
     {51, twoState, 25, 21, "Special characters"}},
    {0, M::options, "Set Document &Units", "", "", ""},
    {cmd::unitsInch, M::units, "&Inch", "", "", "Set the measurement units to Inches in the current Document"},
    {cmd::unitsCentimeters, M::units, "&Centimeters", "", "",
     "Set the measurement units to Centimeters in the current Document"},
    // Window (the MDI system adds the list of windows)
    {cmd::cascade, M::window, "&Cascade", "Shift+F5", "Shift+F5", "Cascade windows"},
    {cmd::tile, M::window, "&Tile", "Shift+F4", "Shift+F4", "Tile windows"},
    {cmd::minimizeAll, M::window, "&Minimize All", "", "", "Minimize all windows"},
    {cmd::arrangeIcons, M::window, "&Arrange Icons", "", "", "Arrange iconized windows"},
    // Help
    {cmd::helpContents, M::help, "&Contents", "F1", "F1", "Show contents of online Help",
     {71, push, 25, 21, "Help"}},
    {cmd::helpSearch, M::none, "", "", "", ""},
    {0, M::help, "", "", "", ""},
    {cmd::about, M::help, "&About Pelmor...", "", "", "Show version number, web site, and e-mail addresses"},
};

// The key names of the keys column.
struct KeyName {
    const char* name;
    int virtualKey;
};
// A named key used in the keys column must stand here, spelled the same and in the same case;
// otherwise virtualKeyOf gives 0 and parseKeys rejects the text.
const KeyName keyNames[] = {
    {"Backspace", kit::vk::back}, {"Delete", kit::vk::del}, {"Insert", kit::vk::insert},
    {"Home", kit::vk::home},      {"End", kit::vk::end},    {"Enter", kit::vk::enter},
};

// The virtual key of one key word: a letter or digit, F1 to F24, or a name.
int virtualKeyOf(const std::string& word) {
    // The cast matters because isalnum and toupper are undefined for negative char values. Lower
    // and upper case give the same key: "z" and "Z" both return 'Z'. A lone "F" is taken here as a
    // letter, before the function-key test.
    if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0])))
        return std::toupper(static_cast<unsigned char>(word[0]));
    if (word.size() >= 2 && word[0] == 'F' && std::isdigit(static_cast<unsigned char>(word[1]))) {
        const int n = std::atoi(word.c_str() + 1);
        // atoi stops at the first non-digit, so the rest of the word is checked as well: "F12"
        // gives f1 + 11, while "F25" and "F1x" end in 0.
        if (n >= 1 && n <= 24 && word.find_first_not_of("0123456789", 1) == std::string::npos)
            return kit::vk::f1 + n - 1;
        return 0;
    }
    for (const KeyName& k : keyNames)
        if (word == k.name) return k.virtualKey;
    return 0;
}

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    // Without this return, substr would be called with npos and throw for an empty or all-space
    // text.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

const std::vector<qCommandInfo>& commandTable() { return table; }

const qCommandInfo* findCommand(int id) {
    // Separators and sub-menu titles have id 0; without this test a search for 0 would return the
    // first separator.
    if (id == 0) return nullptr;
    for (const qCommandInfo& row : table)
        if (row.id == id) return &row;
    return nullptr;
}

std::string commandHint(int id) {
    // The recent-file items 8154 to 8160 say "Open this program".
    if (id > cmd::firstRecentFile && id <= cmd::firstRecentFile + 6) id = cmd::firstRecentFile;
    // The first recent-file id has its own row and needs no mapping; ids that have no row, 0
    // included, end in an empty hint.
    const qCommandInfo* row = findCommand(id);
    return row ? row->hint : "";
}

std::string menuText(const qCommandInfo& row) {
    std::string text = row.text;
    // The label is dereferenced without a null test, as the text and keys are elsewhere, so a new
    // row must give "" rather than leave a string out. The Save row becomes "&Save", a tab and
    // "Ctrl+S".
    if (*row.label) text += std::string("\t") + row.label;
    return text;
}

// Makes one pass over the whole table, so the rows of a pull-down need not be adjacent. Nothing is
// cleared first: calling this twice for one menu appends its items twice.
void buildMenu(qMenuId id, kit::Menu& menu, kit::Menu* units) {
    for (const qCommandInfo& row : table) {
        if (row.menu != id) continue;
        if (row.id != 0) {
            menu.appendItem(row.id, menuText(row));
        } else if (*row.text == 0) {
            menu.appendSeparator();
        } else if (units) {
            // The one sub-menu: the document units.
            buildMenu(qMenuId::units, *units);
            // The sub-menu is filled first, by a call that passes no units pointer, so the
            // recursion ends after one level. With units null, the title row is skipped and the
            // pull-down lacks the sub-menu.
            menu.appendSubMenu(row.text, *units);
        }
    }
}

// Appends one accelerator per comma-separated combination, all with the same command. Existing
// entries in out are kept, and on false the combinations parsed before the bad one have already
// been added.
bool parseKeys(const std::string& text, int command, std::vector<kit::Accelerator>& out) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        // The last combination runs to the end of the text; start then becomes size + 1, which
        // ends the loop.
        if (comma == std::string::npos) comma = text.size();
        const std::string combination = trimmed(text.substr(start, comma - start));
        start = comma + 1;
        if (combination.empty()) {
            // An empty piece is accepted only at the very end, so "" and "F3," succeed, while
            // "F3,,F2" fails at the second comma.
            if (comma == text.size()) break;
            return false;
        }
        kit::Accelerator a;
        a.command = command;
        std::size_t from = 0;
        for (;;) {
            const std::size_t plus = combination.find('+', from);
            const std::string word = combination.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
            // A word with no plus after it is the key; those before it must be modifiers.
            // "Ctrl+Shift+Z" passes twice through the modifier tests, then looks up "Z". A
            // trailing plus leaves an empty last word, which has no key and fails.
            if (plus == std::string::npos) {
                a.virtualKey = virtualKeyOf(word);
                if (a.virtualKey == 0) return false;
                break;
            }
            if (word == "Ctrl") a.modifiers |= kit::mod::ctrl;
            else if (word == "Shift") a.modifiers |= kit::mod::shift;
            else if (word == "Alt") a.modifiers |= kit::mod::alt;
            else return false;
            from = plus + 1;
        }
        out.push_back(a);
    }
    return true;
}

std::vector<kit::Accelerator> acceleratorTable() {
    std::vector<kit::Accelerator> keys;
    // Rows with a label but empty keys, such as Delete with "Del", add no accelerator here. A row
    // outside the menus would still be taken in if it had keys.
    for (const qCommandInfo& row : table)
        if (row.id != 0 && *row.keys) parseKeys(row.keys, row.id, keys);
    return keys;
}
