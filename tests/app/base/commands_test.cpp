// The command table and what is made from it: the pull-down menus, the
// accelerator table, the hints; and the application's globals: the bits of
// createAppGlobals, the go-to item switch, the font-size list.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/options/options.h"
#include "document/format/facelookup.h"
#include "equation/engine.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

// A menu's items as "id text", separators as "-", sub-menus as "[title]".
std::vector<std::string> itemsOf(kit::Menu& menu) {
    std::vector<std::string> items;
    for (int i = 0; i < menu.itemCount(); ++i) {
        // Separators are tested first and sub-menus second, so only plain items are written with
        // their id; a sub-menu gives its title alone.
        if (menu.isSeparator(i))
            items.push_back("-");
        else if (menu.subMenu(i))
            items.push_back("[" + menu.itemText(i) + "]");
        else
            items.push_back(std::to_string(menu.itemId(i)) + " " + menu.itemText(i));
    }
    return items;
}

TEST(Commands, ThePullDownsHoldTheirItemsInOrder) {
    struct Row {
        qMenuId menu;
        std::vector<std::string> items;
    } rows[] = {
        {qMenuId::file,
         {"8102 &Open...\tCtrl+O", "8103 &Close\tCtrl+F4", "8104 Clos&e All", "-", "8131 &Save\tCtrl+S",
          "8133 Save &Report As...", "8134 Save &Draft As...", "8125 Save Input File As...", "-",
          "8121 New &Input File", "8122 Open Input &File...", "-", "8136 &Print...\tCtrl+P",
          "8137 Prin&ter Setup...", "-", "8153 E&xit\tAlt+F4"}},
        {qMenuId::edit,
         {"8201 &Undo\tCtrl+Z", "8202 &Redo\tCtrl+Shift+Z", "-", "8203 Cu&t\tCtrl+X", "8204 &Copy\tCtrl+C",
          "8205 &Paste\tCtrl+V", "8207 D&elete\tDel", "8208 Delete &Line\tCtrl+Y", "8209 Select &All\tCtrl+A",
          "8210 Clear &Draft"}},
        {qMenuId::search,
         {"8301 &Find...\tCtrl+F", "8302 Find &Again\tF3", "8303 &Replace...\tCtrl+H", "8304 Replace A&gain\tF2", "-",
          "8305 Go to &Top\tCtrl+Home", "8306 Go to &End\tCtrl+End", "8307 Go to &Line..."}},
        {qMenuId::run, {"8403 &Run\tF9", "8406 &Pause\tF6", "8407 &Stop\tF5"}},
        {qMenuId::options,
         {"8503 View &Program Bar", "8505 View &Status Bar", "-", "8508 View Document &Ruler",
          "8509 View Document &Margins", "8510 View Document &Whole page", "8511 View Document Spe&cial characters",
          "[Set Document &Units]"}},
        {qMenuId::units, {"8513 &Inch", "8514 &Centimeters"}},
        {qMenuId::window, {"9501 &Cascade\tShift+F5", "9502 &Tile\tShift+F4", "9503 &Minimize All", "9504 &Arrange Icons"}},
        {qMenuId::help, {"9601 &Contents\tF1", "-", "9603 &About Pelmor..."}},
    };
    for (const Row& row : rows) {
        // Both menus are made anew for each row, so items of one pull-down can't show up in the
        // next. They live until the end of the round, because the sub-menu's items are compared
        // after the main menu's.
        kit::Menu menu, units;
        buildMenu(row.menu, menu, &units);
        EXPECT_EQ(itemsOf(menu), row.items) << static_cast<int>(row.menu);
        if (row.menu == qMenuId::options) {
            // The options menu shows its sub-menu only as a bracketed title, so the contents are
            // checked through the second menu that buildMenu filled. They match what the units
            // menu gives when built by itself.
            EXPECT_EQ(itemsOf(units), (std::vector<std::string>{"8513 &Inch", "8514 &Centimeters"}));
        }
    }
}

TEST(Commands, TheKeysAreTable2101AndNothingElse) {
    using kit::mod::alt;
    using kit::mod::ctrl;
    using kit::mod::shift;
    namespace vk = kit::vk;
    // The map goes from key and modifiers to command, as one command may have several keys: 8201
    // answers both Ctrl+Z and Alt+Backspace. Function keys are offsets from F1, so vk::f1 + 3 is
    // F4. Del, Ctrl+Home and Ctrl+End stand on menu labels but are expected to be absent here, so
    // adding them to the accelerator table fails this test.
    const std::map<std::pair<int, int>, int> expected = {
        {{'O', ctrl}, 8102},           {{vk::f1 + 3, ctrl}, 8103},       {{'S', ctrl}, 8131},
        {{'P', ctrl}, 8136},           {{vk::f1 + 3, alt}, 8153},        {{'Z', ctrl}, 8201},
        {{vk::back, alt}, 8201},       {{'Z', ctrl | shift}, 8202},      {{vk::back, alt | shift}, 8202},
        {{'X', ctrl}, 8203},           {{vk::del, shift}, 8203},         {{'C', ctrl}, 8204},
        {{vk::insert, ctrl}, 8204},    {{'V', ctrl}, 8205},              {{vk::insert, shift}, 8205},
        {{'Y', ctrl}, 8208},           {{'A', ctrl}, 8209},              {{vk::f1 + 2, shift}, 8301},
        {{vk::f1 + 2, 0}, 8302},       {{vk::f1 + 1, shift}, 8303},      {{vk::f1 + 1, 0}, 8304},
        {{vk::f1 + 8, 0}, 8403},       {{vk::f1 + 5, 0}, 8406},          {{vk::f1 + 4, 0}, 8407},
        {{vk::f1 + 4, shift}, 9501},   {{vk::f1 + 3, shift}, 9502},      {{vk::f1, 0}, 9601},
        {{'F', ctrl}, 8301},           {{'H', ctrl}, 8303},
    };
    std::map<std::pair<int, int>, int> table;
    for (const kit::Accelerator& a : acceleratorTable()) {
        // emplace keeps the first entry and reports false when the key pair is already there.
        // Without this check a repeated pair would go unnoticed, because the finished map would
        // look the same as one built without it.
        EXPECT_TRUE(table.emplace(std::pair{a.virtualKey, a.modifiers}, a.command).second)
            << "a key twice: " << a.virtualKey << "/" << a.modifiers;
    }
    // Find and Replace answer the keys their labels show (Ctrl+F, Ctrl+H)
    // beside their function keys.
    EXPECT_EQ(table, expected);
}

TEST(Commands, KeysTextsParseOrAreRefused) {
    std::vector<kit::Accelerator> keys;
    // Alternatives are separated by commas, may have a space after the comma, and are added in the
    // order of the text.
    EXPECT_TRUE(parseKeys("Ctrl+Shift+Z, Alt+Backspace", 1, keys));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].virtualKey, 'Z');
    EXPECT_EQ(keys[0].modifiers, kit::mod::ctrl | kit::mod::shift);
    EXPECT_EQ(keys[1].virtualKey, kit::vk::back);
    // In turn: a modifier with no key after it, an unknown modifier, a function key number out of
    // range, trailing characters after a number, modifiers alone, an empty first entry and an
    // empty middle one. One bad entry refuses the whole text, even when its neighbours are valid,
    // as in "F3,,F4".
    for (const char* bad : {"Ctrl+", "Hyper+A", "F25", "F3x", "Ctrl+Shift", ",F3", "F3,,F4"}) {
        std::vector<kit::Accelerator> none;
        EXPECT_FALSE(parseKeys(bad, 1, none)) << bad;
    }
}

TEST(Commands, HintsComeFromTheTable) {
    EXPECT_EQ(commandHint(cmd::open), "Open a program or a document");
    EXPECT_EQ(commandHint(cmd::pasteSpecial), "Paste from the clipboard in a specific format");
    EXPECT_EQ(commandHint(cmd::goToPage), "Go to specified page");
    // The ids 8154 to 8160 share one hint. The range ends there: 8161 gives an empty text, as does
    // an id unknown to the table such as 4242.
    for (int id = 8154; id <= 8160; ++id) EXPECT_EQ(commandHint(id), "Open this program") << id;
    EXPECT_EQ(commandHint(8161), "");
    EXPECT_EQ(commandHint(cmd::helpSearch), "");
    EXPECT_EQ(commandHint(4242), "");
    // Every item of every menu has a hint.
    for (const qCommandInfo& row : commandTable())
        if (row.id != 0 && row.menu != qMenuId::none) {
            // The hint is a C string, so its characters are compared here and not its address.
            EXPECT_STRNE(row.hint, "") << row.id;
        }
}

// --- the globals ------------------------------------------------------------------------

class Globals : public ShellTest {};

// Each round makes chosen services fail, starts the frame, checks the status and the error box,
// then destroys the frame so that the next round starts from empty globals.
TEST_F(Globals, MissingServicesRaiseTheirBitsAndStopTheRest) {
    struct Case {
        std::uint32_t failing;
        std::uint32_t result;
    } cases[] = {
        {appbits::settings, 0x201},
        {appbits::date, 0x220},
        {appbits::menus, 0x240},
        {appbits::bars, 0x280},
        {appbits::options, 0x300},
        {appbits::settings | appbits::bars, 0x281},
        {appbits::printManager, 0x202},
        {appbits::clipboard, 0x204},
        {appbits::equations, 0x210},
    };
    // The results combine 0x200 with the bits of what failed. Settings alone gives 0x201 and bars
    // alone 0x280, while both together give 0x281, so a failure of settings doesn't keep the bars
    // failure from being reported as well.
    for (const Case& c : cases) {
        kit::ScriptedAnswerer boxes;
        // The failures have to be set before startFrame, which creates the globals. The answerer
        // above must already exist too, as the error box comes up during that call.
        failAppGlobalsForTesting(c.failing);
        startFrame();
        EXPECT_EQ(frame->initStatus(), c.result) << std::hex << c.failing;
        if (c.result) {
            char bits[8];
            // The width of four pads with spaces, so 0x201 becomes " 201" and the message ends in
            // "[ 201]" followed by three spaces. Changing the padding changes the text users see
            // and breaks the comparison below.
            std::snprintf(bits, sizeof bits, "%4x", c.result);
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, std::string("Error while initializing Pelmor: Quitting!\n[") + bits + "]   ");
            EXPECT_EQ(boxes.shown()[0].caption, "Pelmor");
            // Nothing after the failure ran: no lists, no menu bar.
            EXPECT_TRUE(theFontSizeList.empty());
            EXPECT_EQ(frame->menuBar(), nullptr);
        } else {
            EXPECT_TRUE(boxes.shown().empty());
            EXPECT_EQ(theFontSizeList.size(), 124u);
            // The engine's font caches resolve faces in the shell's list.
            ASSERT_NE(theEqEditor, nullptr);
            EXPECT_EQ(theEqEditor->screenFonts().faceList(), appFaceList());
            EXPECT_EQ(theEqEditor->printerFonts().faceList(), appFaceList());
            EXPECT_EQ(frame->menuBar(), theMenuBar);
        }
        // Destroying the frame has to clear the global pointers too, or they would still point to
        // objects of the finished round.
        frame.reset();
        // Nothing is left behind.
        EXPECT_EQ(theSettings, nullptr);
        EXPECT_EQ(theEqEditor, nullptr);
        EXPECT_EQ(theMenuBar, nullptr);
        EXPECT_EQ(theProgBar, nullptr);
        kittest::settle();
    }
}

TEST_F(Globals, TheMenuBarHoldsThePullDownsInOrder) {
    startFrame();
    std::vector<std::string> titles;
    for (int i = 0; i < theMenuBar->itemCount(); ++i) titles.push_back(theMenuBar->itemText(i));
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Search", "&Run", "&Options", "&Window", "&Help"}));
    // The addresses are compared: the global must refer to the frame's own window menu, not to a
    // separate menu with equal items.
    EXPECT_EQ(theWindowMenu, &frame->windowMenu());
    EXPECT_EQ(theStyleCount, 8);
    EXPECT_STREQ(theStyleNameList[3], "Caption");
}

TEST_F(Globals, TheGoToItemSwitchesOnceEachWay) {
    startFrame();
    // Reads the menu afresh at each call, so the same lambda sees the item before and after every
    // switch.
    auto last = [] { return theSearchMenu->itemId(theSearchMenu->itemCount() - 1); };
    EXPECT_TRUE(goToLineShown);
    EXPECT_EQ(last(), cmd::goToLine);
    const int count = theSearchMenu->itemCount();
    // The second call must change nothing. Along with the unchanged count below, this shows that
    // the page item replaces the line item in the last place and is not appended a second time.
    showGoToPageItem();
    showGoToPageItem();
    EXPECT_FALSE(goToLineShown);
    EXPECT_EQ(last(), cmd::goToPage);
    EXPECT_EQ(theSearchMenu->itemText(count - 1), "Go to &Page...");
    EXPECT_EQ(theSearchMenu->itemCount(), count);
    showGoToLineItem();
    showGoToLineItem();
    EXPECT_TRUE(goToLineShown);
    EXPECT_EQ(last(), cmd::goToLine);
    EXPECT_EQ(theSearchMenu->itemText(count - 1), "Go to &Line...");
    EXPECT_FALSE(theSearchMenu->hasItem(cmd::goToPage));
    EXPECT_EQ(theSearchMenu->itemCount(), count);
}

// Positions 0 to 123 stand for sizes 4 to 127, so size 10 is at position 10 - 4 = 6. The two
// directions signal a bad argument differently: fontSizeAt gives 0, fontSizeIndex gives -1,
// because 0 is a valid position.
TEST(FontSizes, PositionsAndSizesAtTheirEdges) {
    struct Case {
        int position, size;
    } at[] = {{-1, 0}, {0, 4}, {1, 5}, {122, 126}, {123, 127}, {124, 0}, {1000, 0}};
    for (const Case& c : at) EXPECT_EQ(fontSizeAt(c.position), c.size) << c.position;
    // The index is checked: outside 4..127 it is -1, which callers test.
    struct Index {
        int size, index;
    } index[] = {{-5, -1}, {0, -1}, {3, -1}, {4, 0}, {10, 6}, {127, 123}, {128, -1}, {100000, -1}};
    for (const Index& c : index) EXPECT_EQ(fontSizeIndex(c.size), c.index) << c.size;
    buildFontSizeList();
    ASSERT_EQ(theFontSizeList.size(), 124u);
    // A round trip over the whole list: each text, read as a number, must lead back to its own
    // position. This catches a gap, a wrong order or a shifted start.
    for (int p = 0; p < 124; ++p) EXPECT_EQ(fontSizeIndex(std::stoi(theFontSizeList[static_cast<std::size_t>(p)])), p);
    // The list is a global that outlives this test, and the test of failing services expects to
    // find it empty.
    theFontSizeList.clear();
}

TEST(Options, DefaultsAndTheFrameRectangle) {
    qDesktopOptions desktop;
    EXPECT_EQ(desktop.programBarShown, 1);
    EXPECT_EQ(desktop.statusBarShown, 1);
    EXPECT_EQ(desktop.frameMaximised, 1);
    // With the frame not maximised, the rectangle is taken over as the one to remember, here left
    // 10 and right 310.
    desktop.setFrame(false, kit::Rect{10, 20, 310, 220});
    EXPECT_EQ(desktop.frameMaximised, 0);
    EXPECT_EQ(desktop.frameRight, 310);
    // A maximised frame keeps the remembered rectangle.
    desktop.setFrame(true, kit::Rect{0, 0, 800, 800});
    EXPECT_EQ(desktop.frameMaximised, 1);
    // 10 and 220 come from the first call; 0 and 800 would mean that the maximised rectangle had
    // overwritten them.
    EXPECT_EQ(desktop.frameLeft, 10);
    EXPECT_EQ(desktop.frameBottom, 220);

    qEditorOptions editor;
    EXPECT_EQ(editor.valid, 1);
    EXPECT_EQ(editor.faceName, "Default");
    EXPECT_EQ(editor.size, 10);
    EXPECT_EQ(editor.regularFont, editor.boldFont);
    // Only the sign is checked, so the test doesn't depend on the exact height of the font in use.
    EXPECT_GT(editor.charHeight, 0);
    EXPECT_EQ(editor.reserved, 25);
    qDocumentOptions document;
    EXPECT_EQ(document.valid, 1);
    EXPECT_EQ(document.rulerShown, 1);
    EXPECT_EQ(document.units, 0);
    EXPECT_EQ(document.reserved, 25);
}

}  // namespace
