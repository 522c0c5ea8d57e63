// The status bar: the strip at the bottom of the main frame with five
// items: the caret position (line and column in the input editor, page and
// page count in documents), the insert/overwrite mode, the modified mark,
// the run state of the active program and a message. While a menu is open
// the message item shows the hint of the highlighted command.
//
// The bar keeps every item's text in a buffer of its own capacity. The kit
// status line exists only while the bar is shown; hidden, the setters go on
// writing the buffers, and showing the bar again shows what they hold.
// Every setter but the message setter remembers what its item shows and
// touches the line only when that changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class MarginStrip;
class Menu;
class StatusLine;
class Window;
}  // namespace kit

class qStatusBar {
public:
    // A strip at the bottom of `parent` (the main frame) and `itemCount`
    // items without buffers; no line yet.
    qStatusBar(kit::Window& parent, int itemCount, int height);
    virtual ~qStatusBar();
    qStatusBar(const qStatusBar&) = delete;
    qStatusBar& operator=(const qStatusBar&) = delete;

    // The item's buffer takes the text cut to its capacity; a shown line
    // shows the text. A null text empties the line's item and keeps the
    // buffer. Indexes past the items are ignored.
    void setItemText(int index, const char* text);
    // Every buffer handed to its item of the line again.
    void refreshTexts();
    // Every buffer and every item of the line empty.
    virtual void clearAll();

    // Showing is createLine, the strip shown, then show; hiding destroyLine.
    void createLine();
    void destroyLine();
    void show();
    void hide();
    // The system colours changed: the line's background and text anew.
    void updateSysColors();

    bool created() const { return line_ != nullptr && created_; }
    bool shown() const { return shown_; }
    int itemCount() const { return static_cast<int>(items_.size()); }
    // What the item's buffer holds, and its capacity.
    const std::string& itemText(int index) const;
    int itemCapacity(int index) const;
    // What the line shows in the item; empty without a line.
    std::string shownText(int index) const;
    // The pixels the bar takes from the frame.
    int stripHeight() const;

    kit::StatusLine* line() const { return line_.get(); }
    kit::MarginStrip& strip() const { return *strip_; }

protected:
    // The derived bar's items, made with the line (and, without one, only
    // their buffers).
    virtual void createItems() {}
    // Called before the line goes.
    virtual void detachMenuHints() {}

    // A fixed item as wide as its sample text, with a buffer of the
    // sample's length; `flags` tell the kit line how to place it.
    void addTextItem(int index, const char* sample, int flags);
    // The message item, which takes the width the others leave.
    void addFixedItem(int index, int capacity);
    // The buffer alone takes the text (cut to its capacity).
    void storeItemText(int index, const char* text);

private:
    struct Item {
        std::string text;
        int capacity = 0;
        bool hasBuffer = false;
    };
    void sizeBuffer(Item& item, int capacity);

    std::vector<Item> items_;
    int height_;
    bool created_ = false;
    bool shown_ = true;
    std::unique_ptr<kit::MarginStrip> strip_;
    std::unique_ptr<kit::StatusLine> line_;
};

class qProgStatusBar : public qStatusBar {
public:
    // The five items.
    enum { position = 0, mode = 1, modified = 2, runState = 3, message = 4, itemCount = 5 };
    // What the run-state item remembers it shows.
    enum class RunState : std::uint8_t { none = 0, initializing = 1, running = 3, paused = 4 };

    explicit qProgStatusBar(kit::Window& parent);
    ~qProgStatusBar() override;

    void showLineColumn(int line, int column);
    void showPage(int page, int pageCount);
    void showInsertMode(bool insert);
    void showModified(bool on);
    void showInitializing();
    void showRunning();
    void showPaused(bool transient);
    void showStopped(bool transient);
    void clearRunState() { showStopped(false); }
    void setMessage(const char* text);
    void setMessage(const std::string& text) { setMessage(text.c_str()); }
    void clearMessage();
    void clearPosition();
    void clearInsertMode();
    void clearModified();
    void clearAll() override;

    // The menu whose highlighted commands show their hints while the line
    // exists, and where the hints come from (a command id's hint, "" for
    // none). Null detaches.
    void setMenuHints(kit::Menu* menu, std::function<std::string(int id)> hintOf);

    RunState shownRunState() const { return runState_; }

protected:
    void createItems() override;
    void detachMenuHints() override;

private:
    void attachMenuHints();
    void menuHint(int id);

    bool lineMode_ = true;
    bool insertShown_ = false;
    bool modifiedShown_ = false;
    RunState runState_ = RunState::none;
    int line_ = -1, column_ = -1, page_ = -1, pageCount_ = -1;

    kit::Menu* hintMenu_ = nullptr;
    std::function<std::string(int)> hintOf_;
    bool hintShown_ = false;
    std::string savedMessage_;
};
