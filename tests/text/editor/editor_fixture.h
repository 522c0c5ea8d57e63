// An editor in a shown MDI child with the keyboard focus, driven the
// way a user drives it: posted keys, characters and mouse events through the
// kit, then the event queue settled. Scripts are written in a small
// language (see run()).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/dialogs/message.h"
#include "kit/draw/display.h"
#include "kit/draw/recording_display.h"
#include "kit/system/application.h"
#include "kit/window/input.h"
#include "kit/window_fixture.h"
#include "text/editor/texteditor.h"
#include "text/store/opmanager.h"
#include "text/store/store_helpers.h"

namespace edtest {

using kittest::settle;

// Puts the lines into the editor as loaded text: no history, caret at the
// start, nothing modified.
inline void setText(qTextEditor& e, const Lines& lines) {
    e.clearAll();
    e.undoRecorder()->suspendRecording();
    for (const std::string& l : lines) e.qTextStream::insertLine(e.lineCount(), l.data(), int(l.size()));
    e.undoRecorder()->resumeRecording();
    e.syncLineCount();
    e.invalidate(true);
    e.update();
}

inline Lines textOf(qTextEditor& e) { return linesOf(e); }

// The log of painting one row of the view on a recording display, the font
// lines left out (they name the installed face).
inline std::vector<std::string> paintRowLog(qTextEditor& e, int row) {
    kit::RecordingDisplay rec(kit::displaykind::window, 96, 1000, 1000);
    const int top = e.textTop + row * e.lineHeight;
    rec.setUpdateRect({0, top, e.clientArea.right, top + e.lineHeight});
    e.draw(rec);
    std::vector<std::string> log;
    for (const std::string& l : rec.log())
        if (l.rfind("font ", 0) != 0) log.push_back(l);
    return log;
}

struct Caret {
    int line, col;
    friend bool operator==(const Caret&, const Caret&) = default;
};
inline std::ostream& operator<<(std::ostream& o, const Caret& c) { return o << "(" << c.line << "," << c.col << ")"; }

struct Sel {
    int startLine, startCol, endLine, endCol;
    friend bool operator==(const Sel&, const Sel&) = default;
};
inline std::ostream& operator<<(std::ostream& o, const Sel& s) {
    return o << "(" << s.startLine << "," << s.startCol << ")-(" << s.endLine << "," << s.endCol << ")";
}

inline Caret caretOf(qTextEditor& e) {
    int line, col;
    e.getCaretPosition(line, col);
    return {line, col};
}

inline Sel selectionOf(const qTextEditor& e) {
    if (!e.hasSelection()) return {0, 0, 0, 0};
    return {e.selStartLine, e.selStartCol, e.selEndLine, e.selEndCol};
}

// The editor, logging the rectangles it is asked to paint.
class LoggingEditor : public qTextEditor {
public:
    using qTextEditor::qTextEditor;
    std::vector<kit::Rect> painted;
    void draw(kit::Display& d) override {
        painted.push_back(d.updateRect());
        qTextEditor::draw(d);
    }
};

// The fixture for any editor class E; newEditor makes it.
template <class E>
class EditorTestOf : public kittest::FrameTest {
protected:
    // The pane's size inside its MDI child.
    static constexpr int paneWidth = 400;
    static constexpr int paneHeight = 300;

    void SetUp() override {
        kittest::FrameTest::SetUp();
        child = std::make_unique<kit::ChildWindow>(*frame);
        child->move(10, 10, paneWidth + 40, paneHeight + 60);
        child->show(kit::showcmd::normal);
        makeEditor(0, 0);
    }
    void TearDown() override {
        editor.reset();
        child.reset();
        kit::clearKeyStatesForTesting();
        kittest::FrameTest::TearDown();
    }

    virtual std::unique_ptr<E> newEditor(kit::Window& parent, int maxLines, int maxLineLength) = 0;

    void makeEditor(int maxLines, int maxLineLength) {
        editor.reset();
        editor = newEditor(*child, maxLines, maxLineLength);
        ASSERT_EQ(editor->status(), 0u);
        editor->placeAt({0, 0, paneWidth, paneHeight});
        editor->show();
        settle();
        editor->setFocus();
        settle();
        app.runIdlePasses(1);  // the focusing click is over
        beeps0 = kit::beepCount();
    }

    int beeps() const { return kit::beepCount() - beeps0; }

    // The pixel of a cell's left edge (one pixel in) and of its middle row.
    kit::Point cellPoint(int col, int row) const {
        return {editor->textLeft + col * editor->charWidth + 1, editor->textTop + row * editor->lineHeight +
                                                                     editor->lineHeight / 2};
    }

    void key(int vk, int mods = 0) { app.postKeyForTesting(vk, mods); }
    void chars(const std::string& text) {
        for (char c : text) app.postKeyForTesting(0, 0, std::string(1, c));
    }
    void mouse(kit::MouseAction action, kit::Point p, int button = 1, int mods = 0) {
        app.postMouseForTesting(*editor, action, p.x, p.y, button, mods);
    }

    // Runs a script and settles after it. Steps, separated by blanks:
    //   "text"        types the characters (a '"' inside is written \")
    //   <Key>         a key: Left Right Up Down Home End PgUp PgDn Del BS
    //                 Enter Tab Ins Esc F12, or a letter A-Z; prefixes S- C- A- add Shift,
    //                 Ctrl, Alt (S-C-<End>)
    //   click(c,r)    a left click at the left edge of cell (c, r) of the
    //                 view; S-click with Shift; dbl(c,r) a double click;
    //                 rclick(c,r) a right click; down(c,r) move(c,r) up(c,r)
    //                 the parts of a drag (cells may be negative or past
    //                 the view)
    //   idle(n)       n idle passes
    void run(const std::string& script) {
        static const std::map<std::string, int> keys = {
            {"Left", kit::vk::left},   {"Right", kit::vk::right}, {"Up", kit::vk::up},
            {"Down", kit::vk::down},   {"Home", kit::vk::home},   {"End", kit::vk::end},
            {"PgUp", kit::vk::pageUp}, {"PgDn", kit::vk::pageDown}, {"Del", kit::vk::del},
            {"BS", kit::vk::back},     {"Enter", kit::vk::enter}, {"Tab", kit::vk::tab},
            {"Ins", kit::vk::insert},  {"Esc", kit::vk::escape},  {"F12", kit::vk::f1 + 11}};
        std::size_t i = 0;
        while (i < script.size()) {
            if (script[i] == ' ') {
                ++i;
                continue;
            }
            if (script[i] == '"') {
                std::string text;
                for (++i; i < script.size() && script[i] != '"'; ++i) {
                    if (script[i] == '\\' && i + 1 < script.size()) ++i;
                    text += script[i];
                }
                ++i;
                chars(text);
                settle();
                continue;
            }
            int mods = 0;
            for (;;) {
                if (script.compare(i, 2, "S-") == 0) mods |= kit::mod::shift;
                else if (script.compare(i, 2, "C-") == 0) mods |= kit::mod::ctrl;
                else if (script.compare(i, 2, "A-") == 0) mods |= kit::mod::alt;
                else break;
                i += 2;
            }
            if (script[i] == '<') {
                const std::size_t end = script.find('>', i);
                const std::string name = script.substr(i + 1, end - i - 1);
                const bool letter = name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z';
                EXPECT_TRUE(letter || keys.count(name)) << "unknown key " << name;
                key(letter ? name[0] : keys.at(name), mods);
                settle();
                i = end + 1;
                continue;
            }
            const std::size_t open = script.find('(', i);
            const std::size_t close = script.find(')', open);
            const std::string word = script.substr(i, open - i);
            std::istringstream args(script.substr(open + 1, close - open - 1));
            int a = 0, b = 0;
            char comma;
            args >> a >> comma >> b;
            i = close + 1;
            const int keysHeld = (mods & kit::mod::shift) ? kit::mod::shift : 0;
            if (word == "idle") {
                app.runIdlePasses(a);
            } else if (word == "click" || word == "rclick") {
                const int button = word == "click" ? 1 : 2;
                mouse(kit::MouseAction::press, cellPoint(a, b), button, keysHeld);
                mouse(kit::MouseAction::release, cellPoint(a, b), button, keysHeld);
            } else if (word == "dbl") {
                mouse(kit::MouseAction::press, cellPoint(a, b));
                mouse(kit::MouseAction::release, cellPoint(a, b));
                mouse(kit::MouseAction::doubleClick, cellPoint(a, b));
                mouse(kit::MouseAction::release, cellPoint(a, b));
            } else if (word == "down") {
                mouse(kit::MouseAction::press, cellPoint(a, b), 1, keysHeld);
            } else if (word == "move") {
                mouse(kit::MouseAction::move, cellPoint(a, b), 1, keysHeld);
            } else if (word == "up") {
                mouse(kit::MouseAction::release, cellPoint(a, b), 1, keysHeld);
            } else {
                ADD_FAILURE() << "unknown step " << word;
            }
            settle();
        }
    }

    kit::Application& app = *kit::Application::instance();
    std::unique_ptr<kit::ChildWindow> child;
    std::unique_ptr<E> editor;
    int beeps0 = 0;
};

class EditorTest : public EditorTestOf<LoggingEditor> {
protected:
    std::unique_ptr<LoggingEditor> newEditor(kit::Window& parent, int maxLines, int maxLineLength) override {
        return std::make_unique<LoggingEditor>(parent, maxLines, maxLineLength);
    }
};

}  // namespace edtest
