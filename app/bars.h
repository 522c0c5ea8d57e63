// The program bar and the status bar as the shell drives them: the
// operations the program window, the frame and the views call, with the
// state they keep (the buttons' flags, the items' texts). They show nothing
// yet: each call is also written to a log that tests read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The program bar's buttons by their index in its table.
namespace bar {
constexpr int open = 0;
constexpr int save = 1;
constexpr int print = 2;
constexpr int undo = 3;
constexpr int redo = 4;
constexpr int cut = 5;
constexpr int copy = 6;
constexpr int paste = 7;
constexpr int find = 8;
constexpr int findAgain = 9;
constexpr int replace = 10;
constexpr int replaceAgain = 11;
constexpr int run = 12;
constexpr int pause = 13;
constexpr int stop = 14;
constexpr int specialCharacters = 15;
constexpr int wholePage = 16;
constexpr int help = 17;
constexpr int count = 18;
}  // namespace bar

class qProgBar {
public:
    static constexpr std::uint32_t flagEnabled = 1;
    static constexpr std::uint32_t flagPressed = 2;

    qProgBar();

    // The command each button sends.
    int commandOf(int index) const;

    void enableButton(int index, bool on);
    void setButtonPressed(int index, bool on);
    void releaseAndDisableAll();
    void enableAll();
    // Shown or hidden with the desktop option; the flags stay either way.
    void createBar();
    void destroyBar();
    void show();
    void hide();
    void updateSysColors();

    bool isEnabled(int index) const;
    bool isPressed(int index) const;
    bool created() const { return created_; }
    bool shown() const { return shown_; }

    // Every call in order: "enable 12 1", "press 13 0", "releaseAndDisableAll" ...
    std::vector<std::string> log;

private:
    bool valid(int index) const { return index >= 0 && index < bar::count; }
    std::uint32_t flags_[bar::count] = {};
    bool created_ = false;
    bool shown_ = true;
};

class qProgStatusBar {
public:
    // The five items.
    enum { position = 0, mode = 1, modified = 2, runState = 3, message = 4, itemCount = 5 };
    // What the run-state item remembers it shows.
    enum class RunState : std::uint8_t { none = 0, initializing = 1, running = 3, paused = 4 };

    qProgStatusBar();

    void showLineColumn(int line, int column);
    void showPage(int page, int pageCount);
    void showInsertMode(bool insert);
    void showModified(bool on);
    void showInitializing();
    void showRunning();
    void showPaused(bool transient);
    void showStopped(bool transient);
    void clearRunState() { showStopped(false); }
    void setMessage(const std::string& text);
    void clearMessage();
    void clearPosition();
    void clearInsertMode();
    void clearModified();
    void clearAll();
    // Shown or hidden with the desktop option; the texts stay either way.
    void createLine();
    void destroyLine();
    void show();
    void hide();
    void updateSysColors();

    const std::string& itemText(int index) const;
    bool created() const { return created_; }
    bool shown() const { return shown_; }

    // Every call in order: "running", "paused 1", "message Document saved" ...
    std::vector<std::string> log;

private:
    void setItemText(int index, const std::string& text);

    std::string texts_[itemCount];
    bool lineMode_ = true;
    bool insertShown_ = false;
    bool modifiedShown_ = false;
    RunState runState_ = RunState::none;
    int line_ = -1, column_ = -1, page_ = -1, pageCount_ = -1;
    bool created_ = false;
    bool shown_ = true;
};
