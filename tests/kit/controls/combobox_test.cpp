// Combo boxes of the three kinds in a shown dialog: only what the user does
// reaches the handlers, typed and pasted text arrives as edits, a choice
// from the list shows its text, and a handler may put a text back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/system/application.h"
#include "kit/window/clipboard.h"
#include "kit/controls/combobox.h"
#include "kit/host_dialog.h"

namespace {

using kittest::settle;
using ComboBoxes = kittest::FrameTest;

// Logs what the user does; a field that refuses texts with an 'x' puts the
// last accepted one back.
class LogCombo : public kit::ComboBox {
public:
    LogCombo(kit::Window& parent, kit::ComboKind kind) : kit::ComboBox(parent, 300, kind) {
        for (const char* item : {"Arial", "Courier New", "Times New Roman"}) addItem(item);
    }
    std::vector<std::string> log;
    std::string accepted;

protected:
    bool selectionChanged(int index) override {
        log.push_back("pick " + std::to_string(index) + " " + text());
        return false;
    }
    bool textEdited() override {
        if (text().find('x') != std::string::npos) {
            setText(accepted);
            log.push_back("refused");
            return true;
        }
        accepted = text();
        log.push_back("edit " + text());
        return false;
    }
};

using Host = kittest::HostDialog;

TEST_F(ComboBoxes, TypingAndPastingAreEditsAndTheProgramsChangesTellNothing) {
    kit::Application& app = *kit::Application::instance();
    for (kit::ComboKind kind : {kit::ComboKind::dropDownEdit, kit::ComboKind::simpleEdit}) {
        Host host;
        LogCombo combo(host, kind);
        combo.move(10, 10, 160, kind == kit::ComboKind::simpleEdit ? 120 : 24);
        combo.show();
        host.showNow();
        combo.setSelection(1);
        combo.setText("Ari");
        EXPECT_EQ(combo.selection(), 1);
        EXPECT_TRUE(combo.log.empty());

        combo.setFocus();
        combo.selectText(0, 99);
        EXPECT_EQ(combo.textSelection(), (std::pair<int, int>{0, 3}));
        app.postKeyForTesting('1');
        app.postKeyForTesting('2');
        app.postKeyForTesting('X');  // refused: "12" comes back
        kit::clipboard().setText(".5");
        app.postKeyForTesting('V', kit::mod::ctrl);
        settle();
        EXPECT_EQ(combo.log, (std::vector<std::string>{"edit 1", "edit 12", "refused", "edit 12.5"}))
            << static_cast<int>(kind);
        EXPECT_EQ(combo.text(), "12.5");
        EXPECT_TRUE(combo.hasFocusInside());
        // The refused edit was handled; the others went on to the dialog.
        EXPECT_EQ(host.commands, (std::vector<std::string>(3, "300/5")));

        combo.setTextLimit(4);
        app.postKeyForTesting('7');
        settle();
        EXPECT_EQ(combo.text(), "12.5");
    }
}

TEST_F(ComboBoxes, AChoiceFromTheListShowsItsTextAndTellsTheHandler) {
    kit::Application& app = *kit::Application::instance();
    Host host;
    LogCombo list(host, kit::ComboKind::staticList);
    list.move(10, 10, 160, 24);
    list.show();
    LogCombo simple(host, kit::ComboKind::simpleEdit);
    simple.move(10, 40, 160, 80);
    simple.show();
    host.showNow();
    for (int i = 0; i < 3; ++i) list.setItemSwatch(i, 0xFF0000);
    EXPECT_EQ(list.itemCount(), 3);
    EXPECT_EQ(list.itemText(2), "Times New Roman");
    EXPECT_EQ(list.itemText(3), "");
    EXPECT_EQ(list.selection(), -1);
    EXPECT_EQ(list.text(), "");

    // The static list by the keyboard.
    list.setSelection(0);
    list.setFocus();
    app.postKeyForTesting(kit::vk::down);
    settle();
    EXPECT_EQ(list.log, (std::vector<std::string>{"pick 1 Courier New"}));
    EXPECT_EQ(list.text(), "Courier New");
    EXPECT_EQ(host.commands, (std::vector<std::string>{"300/1"}));
    list.setSelection(7);
    EXPECT_EQ(list.selection(), -1);

    // The simple kind's list by the mouse: its second row.
    list.showList(true);
    settle();
    EXPECT_TRUE(list.listShown());
    list.showList(false);
    settle();
    EXPECT_TRUE(simple.listShown());
    // A click into the first row; then Down in the field walks the list.
    app.postMouseForTesting(simple, kit::MouseAction::press, 20, 34);
    app.postMouseForTesting(simple, kit::MouseAction::release, 20, 34);
    settle();
    simple.setFocus();
    app.postKeyForTesting(kit::vk::down);
    settle();
    EXPECT_EQ(simple.log, (std::vector<std::string>{"pick 0 Arial", "pick 1 Courier New"}));
    EXPECT_EQ(simple.text(), "Courier New");
    simple.log.clear();
    simple.setSelection(2);
    EXPECT_EQ(simple.text(), "Times New Roman");
    EXPECT_TRUE(simple.log.empty());
    simple.clearItems();
    EXPECT_EQ(simple.itemCount(), 0);
    EXPECT_EQ(simple.text(), "Times New Roman");  // the typed text stays
}

}  // namespace
