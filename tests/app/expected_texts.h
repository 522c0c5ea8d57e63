// What the program window shows, written down from the design before the
// window existed, so that the tests compare the code with an independent
// account: titles of the window kinds and views, the tabs, the input file's
// names in its dialogs, the run-control texts and button states of each run
// state and request, and the exact messages.
//
// Paths are those of the tests' private folder, written here as "<dir>/"
// and put in place by the test (the window shows the folder with its
// trailing separator).
#pragma once

namespace expected {

// --- titles -------------------------------------------------------------------

enum class View { report, draft, input };

struct TitleRow {
    const char* situation;
    bool documentWindow;
    const char* fileName;   // the file the window was opened from, in <dir>/
    View view;
    const char* inputFile;  // the input file's name in <dir>/data/, or "" for none
    bool inputModified;
    const char* title;      // with <dir> standing for the folder
};

inline constexpr TitleRow titleRows[] = {
    {"program, Report shown", false, "demo.cvx", View::report, "", false, "demo.cvx (in <dir>/)"},
    {"program, Draft shown", false, "demo.cvx", View::draft, "", false, "demo.cvx (in <dir>/)"},
    {"program, Report shown, input named and changed", false, "demo.cvx", View::report, "in.txt", true,
     "demo.cvx (in <dir>/)"},
    {"input view, no input file", false, "demo.cvx", View::input, "", false, "demo.cvx: input file"},
    {"input view, no input file, changed", false, "demo.cvx", View::input, "", true, "demo.cvx: input file*"},
    {"input view, named", false, "demo.cvx", View::input, "in.txt", false,
     "demo.cvx: input file - in.txt (in <dir>/data/)"},
    {"input view, named, changed", false, "demo.cvx", View::input, "in.txt", true,
     "demo.cvx: input file - in.txt (in <dir>/data/)*"},
    {"document window from a .rep", true, "r.rep", View::report, "", false, "Document - r.rep (in <dir>/)"},
    {"document window from a .drf", true, "notes.drf", View::report, "", false, "Document - notes.drf (in <dir>/)"},
};

// --- tabs ---------------------------------------------------------------------

struct TabRow {
    const char* label;
    int id;
};
// In the order they are added.
inline constexpr TabRow tabs[] = {{"Input", -2}, {"Report", 0}, {"Draft", 1}};

// --- names proposed by the input file's dialogs ------------------------------------

struct InputNameRow {
    const char* inputFile;     // relative to <dir>/, "" for none
    const char* saveAsName;    // Save Input File As, first proposal
    const char* openName;      // Open Input File, first proposal
};
// The program is <dir>/demo.cvx.
inline constexpr InputNameRow inputNameRows[] = {
    {"", "<dir>/demo.txt", "*.txt"},
    {"data/in.txt", "<dir>/data/in.txt", "<dir>/data/*.txt"},
    {"data/in", "<dir>/data/in", "<dir>/data/*.txt"},
    {"data/in.dat", "<dir>/data/in.dat", "<dir>/data/*.dat"},
};

// --- run states and requests --------------------------------------------------------

struct RunStateRow {
    const char* state;
    bool executing, paused, runRequested, pauseRequested, stopRequested;
    // The program bar's Run and Pause buttons (enabled, pressed) and Stop
    // (enabled); -1: left as it was.
    int runEnabled, runPressed, pauseEnabled, pausePressed, stopEnabled;
    // The status bar's run-state item.
    const char* runText;
};

inline constexpr RunStateRow runStateRows[] = {
    {"idle", false, false, false, false, false, 1, 0, 1, 0, 1, ""},
    {"starting (paused with a run request)", false, true, true, false, false, 0, 1, 0, 0, 1, "Running"},
    {"executing", true, false, false, false, false, 0, 1, 1, 0, 1, "Running"},
    {"executing, pause requested", true, false, false, true, false, 0, 1, 1, 0, 1, "Pausing"},
    {"executing, stop requested", true, false, false, false, true, 0, 1, 1, 0, 1, "Stopping"},
    {"paused", false, true, false, false, false, 1, 0, 0, 1, 1, "Pause"},
    {"paused, stop requested", false, true, false, false, true, 1, 0, 0, 1, 1, "Pause"},
    {"idle, run requested", false, false, true, false, false, 0, 1, 0, 0, 1, "Running"},
    {"idle, stop requested", false, false, false, false, true, 1, -1, 1, 0, 1, "Stopping"},
};

// Commands arriving while a request waits, and on an idle program.
struct RequestRow {
    const char* situation;
    const char* command;  // "Run", "Pause", "Stop"
    bool beep;
    const char* message;  // "" for none; <path> stands for the program's path
};

inline constexpr RequestRow requestRows[] = {
    {"Pause while a run request waits", "Pause", true, ""},
    {"Run while a pause request waits", "Run", true, ""},
    {"Stop on an idle program", "Stop", false, ""},
    {"Stop on a paused program", "Stop", false, "Stop <path>?   "},
};

// --- messages ----------------------------------------------------------------------

inline constexpr const char* errorAtLine12 = "Error at line 12: Division by zero (x)   ";
inline constexpr const char* userBreak = "User Break   ";
inline constexpr const char* stillRunning = "<path> is still running!\nClose anyway?   ";
inline constexpr const char* inputChangedNamed = "Input file <input> has been changed.\nSave before closing?   ";
inline constexpr const char* inputChangedUnnamed = "Input file has been changed.\nSave before closing?   ";
inline constexpr const char* noCode = "No compiled code.   ";
inline constexpr const char* stopQuestion = "Stop <path>?   ";

// Open failures of <name>: the reason and the status in brackets.
struct OpenFailureRow {
    const char* situation;
    const char* text;
};
inline constexpr OpenFailureRow openFailureRows[] = {
    {"missing file", "Unable to open demo.cvx: File not found.\n[4000]   "},
    {"header unreadable", "Unable to open demo.cvx: Read error.\n[4000]   "},
    {"version 1701", "Unable to open demo.cvx: A newer version of Corvane is required (>= 1.701).  \n[4000]   "},
    {"program body damaged", "Unable to open demo.cvx: Read error.\n[4040]   "},
    {"document body damaged", "Unable to open r.rep: Read error.\n[4080]   "},
};
inline constexpr const char* versionMismatch = "Program version doesn't match Pelmor version.   ";

}  // namespace expected
