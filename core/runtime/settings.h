// The application information: the program folder, the settings file and
// the two lists it remembers between runs, the recent files of the File menu
// and the programs that were open at the last exit. The option groups keep
// their one-line values in the same file through readValue and writeValue.
//
// The settings file is text with CR LF line ends (LF alone is read too):
//   [lastfiles]   then up to 5 names, most recent first
//   [programs]    then up to 8 full paths, in order
//   [desktop], [editor], [document]   each followed by one value line
// A section runs from the line after its header to the next line that
// begins with "[", an empty line or the end of the file.
#pragma once

#include "core/text/qstring.h"

namespace kit {
class Menu;
}
class qSettingsReader;

// Command id of the first recent-file item of the File menu; item i has
// kRecentFileCommand + i and opens lastFiles.at(i).
constexpr int kRecentFileCommand = 8154;

class qLastFiles {
public:
    static constexpr int kMax = 5;

    // Moves `name` to the front: a name held already (exact comparison) is
    // moved up and keeps its stored text; a new one takes a free slot, or
    // the slot of the least recently used name when the list is full. Null
    // and empty names are ignored.
    void add(const char* name);

    // The i-th most recent name (from 0); an empty text past the end.
    const qString& at(int i) const;
    int count() const { return count_; }

    // Brings the recent-file items of `menu` up to date; with a `newName`
    // the name is added first. Items have ids firstId, firstId + 1, ... and
    // the texts "&1 name", "&2 name", ...; a separator sets them off from the
    // menu's other items.
    void updateMenu(kit::Menu* menu, int firstId, const char* newName);

    // Takes `name` off the list (exact comparison), and its item off `menu`:
    // the later items move up, and the separator goes with the last item.
    // False when the list does not hold the name.
    bool remove(kit::Menu* menu, int firstId, const qString& name);

    // Appends the names, most recent first, one per line.
    void write(qString& out) const;

    // Stores a name read from the settings file after those held (the
    // first line of the section is the most recent); ignored when full.
    void append(const qString& name);

private:
    void appendItems(kit::Menu& menu, int firstId) const;

    int count_ = 0;
    qString slots_[kMax];
    int order_[kMax] = {0, 1, 2, 3, 4};  // order_[i]: slot of the i-th most recent name
    qString empty_;
};

class qLastPrograms {
public:
    static constexpr int kMax = 8;

    // Appends a path; empty paths and paths past the eighth are ignored.
    void add(const qString& path);
    void clear();
    // Appends the paths in order, one per line.
    void write(qString& out) const;

    qString paths[kMax];
    int count = 0;
    int readIndex = -1;  // the application shell's reading position; -1 when none
};

class qPelInfo {
public:
    // The program folder and "Pelmor.ini" in the user's configuration
    // folder; reads the two lists from it. A missing, unreadable or damaged
    // file leaves what it does not hold empty.
    qPelInfo();
    // The same with a settings file named by the caller.
    qPelInfo(qString programFolder, qString settingsPath);

    // Reads the line after the header of section `name` into `buffer` (at
    // most max - 1 characters and a terminating zero); a line that begins
    // with "[" (another header) gives an empty value. When the file, the
    // section or a readable value line is missing, `buffer` keeps the
    // caller's default.
    void readValue(const char* name, char* buffer, int max) const;
    // The same value line whole, however long; false (and `value` as it
    // was) when the file, the section or a readable value line is missing.
    bool readValue(const char* name, qString& value) const;

    // Appends the section `name` with its one-line value to the settings
    // file (a value is cut at a line break).
    void writeValue(const char* name, const char* value);

    // Rewrites the settings file with the two lists; the option groups then
    // append their sections with writeValue. Every rewrite and every append
    // replaces the file as a whole and safely (see settings.cpp); when it
    // cannot be written the old file stays and nothing is reported.
    void save();
    // Between these two the rewrite and the appends are gathered and the
    // file is replaced once, at the end, with all of them (the exit's save
    // and the option groups' sections).
    void holdWrites();
    void releaseWrites();

    qString progDir;  // the program folder, with a trailing separator
    qString iniPath;  // the settings file
    qLastFiles lastFiles;
    qLastPrograms lastPrograms;

private:
    void load();
    void readLastFiles(qSettingsReader& in);
    void readPrograms(qSettingsReader& in);
    bool commit();

    // The contents the file should have after this run's save and appends.
    qString pending_;
    bool rewriting_ = false;
    bool held_ = false;
};
