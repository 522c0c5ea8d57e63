// Opening files in program windows: the failures with their exact
// messages, every prefix of a program file with bodies, the titles, tabs
// and input-file names of the reference table, document windows.
#include <algorithm>
#include <cstring>
#include <map>

#include "app/files/docfile.h"
#include "core/runtime/settings.h"
#include "core/streams/stream.h"
#include "document/body/docmodel.h"
#include "kit/controls/tabcontrol.h"
#include "kit/dialogs/filedialog.h"
#include "tests/app/expected_texts.h"
#include "tests/app/shell_fixture.h"
#include "tools/listing/bodybuilder.h"
#include "tools/listing/progimage.h"

namespace {

using shelltest::ShellTest;

// Where the header keeps its tags and offsets.
constexpr std::size_t versionTextAt = 24;   // "[1700]"
// This tag and the version tag at 24 are six characters long, so a test can overwrite one in place
// with another six and leave every later offset where it was.
constexpr std::size_t subTagTextAt = 33;    // "[1704]"
constexpr std::size_t moduleListAt = 52;    // u32 moduleListOffset
constexpr std::size_t codeOffsetAt = 56;    // u32 codeOffset

// Copies the four bytes in the machine's own byte order, which also works at an unaligned offset.
// Nothing checks the range: the caller must pass a string with at least four bytes from that
// offset on.
std::uint32_t u32At(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The search goes on behind the text just put in, so a replacement that contains what it replaces
// ends properly: doubling the backslash in a\b gives a\\b and stops. The text to look for must not
// be empty, as that would match at each position without end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// This is listing text, not the bytes of a program file. Tests put header lines such as input or
// flags in front of it and pass the whole to assemble.
const std::string tinyProgram = shelltest::mainProgram("", "    var x real\n", "    STATEMENT_LINE 0\n");

// Fixture whose tests begin with a started frame, so that they can open files and look at menus
// straight away.
class Opening : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
    }
    // A document file holding one plain body.
    std::string writeDocument(const std::string& name) {
        qDocModel doc;
        doc.insertParagraph(0, "", 0, false);
        qFileStream out(path(name).c_str(), 'w');
        // EXPECT and not ASSERT, because the fatal checks of GoogleTest return without a value and
        // so can't stand in a function that returns a string.
        EXPECT_EQ(docfile::writeDocumentFile(out, doc), 1);
        EXPECT_TRUE(out.close());
        return path(name);
    }
};

// Runs a table of broken files through the same steps: write the bytes, open, expect exactly one
// box with the row's text and no program window, remove the file.
TEST_F(Opening, FailuresShowTheirMessagesAndLeaveNoWindow) {
    const std::string good = shelltest::readFile(assemble("good.cvx", tinyProgram));
    // The last row cuts three bytes off the end of this one, which leaves the header whole and
    // puts the damage in the document's body.
    const std::string rep = shelltest::readFile(writeDocument("good.rep"));
    // Overwrites as many bytes as the new text has, on a fresh copy of the good file. The length
    // and all offsets stay the same, so the patched bytes are the only difference the opening can
    // trip over.
    auto patched = [&](std::size_t at, const std::string& with) {
        std::string b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    std::string noModuleList = good;
    // Only the offset of the module list becomes zero. The marker and both tags stay valid, so the
    // opening gets past the header checks and fails in the body.
    std::memset(noModuleList.data() + moduleListAt, 0, 4);
    struct Case {
        const char* situation;
        std::string bytes;  // empty: no file at all
        const char* name;
        std::string message;
    } cases[] = {
        {"missing file", "", "demo.cvx", expected::openFailureRows[0].text},
        {"header unreadable", "not a program at all", "demo.cvx", expected::openFailureRows[1].text},
        {"wrong marker", patched(0, "\xAA\xBB"), "demo.cvx", expected::openFailureRows[1].text},
        {"version 1701", patched(versionTextAt, "[1701]"), "demo.cvx", expected::openFailureRows[2].text},
        {"program of another sub-version", patched(subTagTextAt, "[1705]"), "demo.cvx", expected::versionMismatch},
        {"program body damaged", noModuleList, "demo.cvx", expected::openFailureRows[3].text},
        {"document body damaged", rep.substr(0, rep.size() - 3), "r.rep", expected::openFailureRows[4].text},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty()) shelltest::writeFile(path(c.name), c.bytes);
        // A new answerer for each row, so that the count of boxes starts at zero and index 0 is
        // this row's box.
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(open(path(c.name)), nullptr) << c.situation;
        // Fatal, since the lines below index the first box and would read past the end if none had
        // come.
        ASSERT_EQ(boxes.shown().size(), 1u) << c.situation;
        EXPECT_EQ(boxes.shown()[0].text, c.message) << c.situation;
        EXPECT_EQ(boxes.shown()[0].caption, "Pelmor");
        // The mask keeps the icon bits alone, so this check says nothing about the buttons.
        EXPECT_EQ(boxes.shown()[0].style & kit::mb::iconMask, kit::mb::iconExclamation);
        EXPECT_EQ(frame->programCount(), 0) << c.situation;
        // Most rows share one name, so the file goes before the next row. For the row with no file
        // this does nothing: removing a missing path is no error.
        std::filesystem::remove(path(c.name));
    }
}

TEST_F(Opening, QuietOpeningsOfMissingOrEmptyNamesSayNothing) {
    kit::ScriptedAnswerer boxes;
    // The last argument makes the opening quiet. With false in its place, as in the test of the
    // prefixes below, a failure brings a box.
    EXPECT_FALSE(frame->openProgram(path("gone.cvx"), false, true));
    EXPECT_FALSE(frame->openProgram("", false, true));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(frame->programCount(), 0);
    // Neither joined the recent files.
    EXPECT_EQ(theSettings->lastFiles.count(), 0);
    EXPECT_FALSE(theFileMenu->hasItem(cmd::firstRecentFile));
}

// The recent files are there to open again: a file joins them once it has
// opened, and leaves them when it is chosen and is gone.
TEST_F(Opening, OnlyFilesThatOpenAreRecentFiles) {
    const std::string good = shelltest::readFile(assemble("a.cvx", tinyProgram));
    shelltest::writeFile(path("b.cvx"), good);
    // Reads the names in list order, the latest opened first, which is the order the expected
    // vectors below are written in.
    const auto recent = [] {
        std::vector<std::string> names;
        for (int i = 0; i < theSettings->lastFiles.count(); ++i) names.push_back(theSettings->lastFiles.at(i));
        return names;
    };
    // Picks the items by their ids, which for recent files start at firstRecentFile, and returns
    // their texts in menu order. Separators and the fixed commands stay out as long as their ids
    // are lower.
    const auto menuItems = [] {
        std::vector<std::string> texts;
        for (int i = 0; i < theFileMenu->itemCount(); ++i)
            if (theFileMenu->itemId(i) >= cmd::firstRecentFile) texts.push_back(theFileMenu->itemText(i));
        return texts;
    };
    // One answerer serves the whole test, so the counts below add up: four boxes after the failing
    // files, then a fifth and a sixth from the recent files.
    kit::ScriptedAnswerer boxes;
    ASSERT_NE(open(path("a.cvx")), nullptr);
    ASSERT_NE(open(path("b.cvx")), nullptr);
    // b.cvx was opened last and so comes first; this makes it the file that firstRecentFile stands
    // for further down.
    const std::vector<std::string> opened{path("b.cvx"), path("a.cvx")};
    ASSERT_EQ(recent(), opened);
    const std::vector<std::string> items = menuItems();
    ASSERT_EQ(items.size(), 2u);

    // A picture renamed, an empty file, a text file and a cut program.
    const std::pair<const char*, std::string> failing[] = {
        {"x.cvx", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 29)},
        {"empty.cvx", ""},
        {"notes.cvx", "x = 1\r\nprint x\r\n"},
        {"cut.cvx", good.substr(0, good.size() / 2)},
    };
    for (const auto& [name, bytes] : failing) {
        shelltest::writeFile(path(name), bytes);
        EXPECT_EQ(open(path(name)), nullptr) << name;
    }
    EXPECT_EQ(boxes.shown().size(), 4u);
    // The failed openings must neither add a name nor change the order of the two that are there.
    EXPECT_EQ(recent(), opened);
    EXPECT_EQ(menuItems(), items);

    // Closed, the windows keep their names on the list. Still there but
    // failing to open (damaged here; as well on a share that does not
    // answer), a file chosen there shows why and keeps its place, to be
    // opened once it can be; gone, it leaves the list, its item with it,
    // the others moving up.
    ASSERT_TRUE(frame->closeAll("Close All", false));
    idlePass();
    // The file under the first entry is now cut to half its length: it still exists, but no longer
    // opens.
    shelltest::writeFile(path("b.cvx"), good.substr(0, good.size() / 2));
    frame->openRecentFile(cmd::firstRecentFile);
    ASSERT_EQ(boxes.shown().size(), 5u);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix
    // and leaves the status after it open. The text found is printed if the check fails.
    EXPECT_EQ(boxes.shown()[4].text.rfind("Unable to open b.cvx: Read error.", 0), 0u) << boxes.shown()[4].text;
    EXPECT_EQ(recent(), opened);
    EXPECT_EQ(menuItems(), items);
    std::filesystem::remove(path("b.cvx"));
    // The same entry is chosen again, since the failure before left it first on the list. This
    // time the file is gone.
    frame->openRecentFile(cmd::firstRecentFile);
    ASSERT_EQ(boxes.shown().size(), 6u);
    EXPECT_EQ(boxes.shown()[5].text, "Unable to open b.cvx: File not found.\n[4000]   ");
    EXPECT_EQ(recent(), std::vector<std::string>{path("a.cvx")});
    // The first three characters of an item are its number and a space. The file that was second
    // keeps its name behind them and is now numbered 1.
    EXPECT_EQ(menuItems(), std::vector<std::string>{"&1 " + items[1].substr(3)});
    // The last one takes its separator with it, and a new name brings one.
    const int itemsWithout = theFileMenu->itemCount() - 2;
    std::filesystem::remove(path("a.cvx"));
    frame->openRecentFile(cmd::firstRecentFile);
    EXPECT_TRUE(recent().empty());
    // Two entries fewer than before: the file's item and the separator above it.
    EXPECT_EQ(theFileMenu->itemCount(), itemsWithout);
    EXPECT_FALSE(theFileMenu->isSeparator(theFileMenu->itemCount() - 1));
    shelltest::writeFile(path("a.cvx"), good);
    ASSERT_NE(open(path("a.cvx")), nullptr);
    EXPECT_EQ(theFileMenu->itemCount(), itemsWithout + 2);
    // The two new entries take the indexes itemsWithout and itemsWithout + 1, the separator first
    // and the file's item after it.
    EXPECT_TRUE(theFileMenu->isSeparator(itemsWithout));
}

TEST_F(Opening, AcceptedVersionsAndDocumentsOfAnySubVersion) {
    const std::string good = shelltest::readFile(assemble("good.cvx", tinyProgram));
    kit::ScriptedAnswerer boxes;
    // Version 1700 opens.
    ASSERT_NE(open(path("good.cvx")), nullptr);
    // A document needs no particular sub-version tag.
    std::string rep = shelltest::readFile(writeDocument("any.rep"));
    // The tag is swapped for one of the same length at the same place where a program with another
    // tag is refused in the failures test.
    rep.replace(subTagTextAt, 6, "[1600]");
    shelltest::writeFile(path("any.rep"), rep);
    qProgram* doc = open(path("any.rep"));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->isDocumentOnly());
    // One answerer covers both openings, so this holds for the program as well as for the
    // document.
    EXPECT_TRUE(boxes.shown().empty());
}

// Cuts one file at every length from nothing to whole and compares what opens with what the cut
// point predicts. The file's sections lie one after the other, so the predicted outcome only moves
// forward as the cut grows.
TEST_F(Opening, EveryPrefixOfAFileWithBodiesFailsAsTheCutPointSays) {
    // A program with a Report of one paragraph (a body of empty tables and
    // lists, the smallest with text), an empty Draft and one imported
    // module.
    const std::string listing =
                                "program\n  import Lib \"lib.cvp\"\n  proc MAIN main\n    var x real\n"
                                "    STATEMENT_LINE 0\n    END_BODY\n  endproc\n  ref Lib.f args=0 vars=1\nend\n"
                                "module Lib\n  proc MAIN main\n    END_BODY\n  endproc\n"
                                "  proc f args=0 types=real\n    var f real\n    RETURN\n  endproc\nend\n";
    tools::ListingError error;
    std::optional<tools::ProgramImage> image = tools::parseListing(listing, error);
    ASSERT_TRUE(image) << error.text();
    tools::BodyImage report;
    // These six bytes are the text that plainText must give back below, which proves that the body
    // was written and read before any cutting starts.
    report.lists[6].push_back(tools::ParagraphImage{0, {}, tools::Bytes{'R', 'e', 'p', 'o', 'r', 't'}});
    image->report = tools::bodyBytes(report);
    std::string why;
    ASSERT_TRUE(tools::writeProgramFile(*image, path("whole.cvx"), why)) << why;
    const std::string whole = shelltest::readFile(path("whole.cvx"));
    {
        // The uncut file has to open first; otherwise the failures in the loop would prove
        // nothing. The window is closed again so that the loop starts with an empty frame.
        qProgram* p = open(path("whole.cvx"));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->report()->plainText(), "Report");
        frame->closeAll("Close All", false);
        passes(1);
    }
    const std::uint32_t moduleList = u32At(whole, moduleListAt);
    const std::uint32_t code = u32At(whole, codeOffsetAt);
    // The imported module's section: its list record (empty folder, no
    // imports) and its code section.
    const std::string importTag("\xA0\x00\x00\x00\x00\x00\x0B\x01", 8);
    // Searches from the end, because the same bytes might also occur earlier in the file. The
    // checks below make sure that the match lies behind the program's code.
    const std::size_t imports = whole.rfind(importTag);
    ASSERT_NE(imports, std::string::npos);
    ASSERT_GT(imports, code);
    // Together with the check above this fixes the order module list, code, imports, on which the
    // comparisons in expectedFor rest.
    ASSERT_GT(code, moduleList);

    enum class Outcome { headerError, bodyError, noCode, noImports, whole };
    // A cut is the number of bytes kept, and the header takes 72. So 71 is a header error and 72 a
    // body error; a cut equal to the code offset keeps everything before the code and counts as
    // noCode.
    auto expectedFor = [&](std::size_t cut) {
        if (cut < 72) return Outcome::headerError;
        if (cut < code) return Outcome::bodyError;
        if (cut < imports) return Outcome::noCode;
        if (cut < whole.size()) return Outcome::noImports;
        return Outcome::whole;
    };
    // Counts how often each outcome was predicted. The check after the loop wants all five, so
    // that no branch of the switch passes merely because it was never reached.
    std::map<Outcome, int> seen;
    // The upper bound is included: the last round writes the whole file and is the only one with
    // the outcome whole.
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        shelltest::writeFile(path("cut.cvx"), whole.substr(0, cut));
        kit::ScriptedAnswerer boxes;
        qProgram* p = nullptr;
        // The program is fetched only after a successful opening. After a failure p stays null,
        // which the error outcomes check.
        if (frame->openProgram(path("cut.cvx"), false, false)) {
            kittest::settle();
            p = frame->activeProgram();
        }
        const Outcome want = expectedFor(cut);
        ++seen[want];
        switch (want) {
            case Outcome::headerError:
            case Outcome::bodyError: {
                EXPECT_EQ(p, nullptr) << cut;
                ASSERT_EQ(boxes.shown().size(), 1u) << cut;
                // The message is the same for both errors; only the status tells a cut in the
                // header from one behind it.
                const char* status = want == Outcome::headerError ? "[4000]" : "[4040]";
                EXPECT_EQ(boxes.shown()[0].text, std::string("Unable to open cut.cvx: Read error.\n") + status + "   ")
                    << cut;
                break;
            }
            case Outcome::noCode:
                ASSERT_NE(p, nullptr) << cut;
                EXPECT_TRUE(boxes.shown().empty()) << cut;
                // A file that ends inside the program's code still opens without a box, but as a
                // program without code.
                EXPECT_FALSE(p->hasCode()) << cut;
                break;
            case Outcome::noImports:
            case Outcome::whole: {
                ASSERT_NE(p, nullptr) << cut;
                EXPECT_TRUE(boxes.shown().empty()) << cut;
                ASSERT_TRUE(p->hasCode()) << cut;
                qModule* lib = p->tree()->rootList().modules.at(0);
                // The imported module is in the tree in both outcomes. Its exModule is null as
                // soon as even the last byte of the file is missing, though the main program has
                // its code.
                EXPECT_EQ(lib->exModule() != nullptr, want == Outcome::whole) << cut;
                break;
            }
        }
        // Without this the window would still be open in the next round, where activeProgram has
        // to mean the file just opened.
        if (p) {
            frame->closeAll("Close All", false);
            passes(1);
        }
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(Opening, TheInputFileNameOfACutFileIsAReadError) {
    // The input-file name is the first thing after the header: a file cut
    // inside it fails like any damaged body.
    const std::string whole = shelltest::readFile(assemble("named.cvx", "input \"data/in.txt\"\n" + tinyProgram));
    // With a header of 72 bytes these cuts leave 1, 3 and 10 bytes of the body. The name alone has
    // 11 characters, so even the longest cut ends before the name does.
    for (std::size_t cut : {73u, 75u, 82u}) {
        shelltest::writeFile(path("named.cvx"), whole.substr(0, cut));
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(open(path("named.cvx")), nullptr);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Unable to open named.cvx: Read error.\n[4040]   ");
    }
}

TEST_F(Opening, TitlesOfTheWindowKindsAndViews) {
    std::filesystem::create_directories(path("data"));
    shelltest::writeFile(path("data/in.txt"), "1 2 3\r\n");
    shelltest::writeFile(path("in.txt"), "");
    writeDocument("r.rep");
    writeDocument("notes.drf");
    for (const expected::TitleRow& row : expected::titleRows) {
        // The document files were written above; the programs are assembled here for each row. A
        // name that isn't empty gets the data folder in front, while an empty one is stored as it
        // is.
        if (!row.documentWindow)
            assemble(row.fileName,
                     (std::string(*row.inputFile ? "input \"data/" : "input \"") + row.inputFile + "\"\n") + tinyProgram);
        kit::ScriptedAnswerer boxes;
        qProgram* p = open(path(row.fileName));
        ASSERT_NE(p, nullptr) << row.situation;
        EXPECT_EQ(p->isDocumentOnly(), row.documentWindow);
        if (!row.documentWindow) {
            // Pasting changes the input view, which gives the title of a modified input file
            // something to show.
            if (row.inputModified) pasteInput(p->inputView(), {"changed"});
            const int tab = row.view == expected::View::input    ? qProgram::inputTab
                            : row.view == expected::View::report ? qProgram::reportTab
                                                                 : qProgram::draftTab;
            p->tabs()->selectTab(tab);
            kittest::settle();
            p->updateTitle();
        }
        // The table can't know the test's folder, so its rows hold a placeholder that is filled in
        // here.
        EXPECT_EQ(p->title(), replaceAll(row.title, "<dir>", dir)) << row.situation;
        frame->closeAll("Close All", false);
        passes(1);
    }
}

TEST_F(Opening, TabsAndTheViewTheyShow) {
    assemble("demo.cvx", "flags 0x45\n" + tinyProgram);
    qProgram* p = open(path("demo.cvx"));
    ASSERT_NE(p, nullptr);
    kit::TabControl& tabs = *p->tabs();
    ASSERT_EQ(tabs.tabCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs.tabLabel(i), expected::tabs[i].label);
        EXPECT_EQ(tabs.tabId(i), expected::tabs[i].id);
    }
    // The header asked for the Draft (flag 0x02 clear); the Report shows
    // after opening all the same.
    EXPECT_EQ(tabs.selectedId(), qProgram::reportTab);
    EXPECT_EQ(p->currentDocument(), p->report());
    EXPECT_TRUE(p->report()->window().isVisible());
    EXPECT_FALSE(p->draft()->window().isVisible());
    EXPECT_FALSE(p->inputView()->window().isVisible());
    // One row for each tab change: which of the three views may be visible afterwards, and which
    // command the last item of the Search menu must carry. The Input tab is entered from both the
    // Draft and the Report and left for both, so that the menu item has to change in both
    // directions.
    struct Step {
        int tab;
        bool report, draft, input;
        int goToItem;
    } steps[] = {
        {qProgram::draftTab, false, true, false, cmd::goToPage},
        {qProgram::inputTab, false, false, true, cmd::goToLine},
        {qProgram::reportTab, true, false, false, cmd::goToPage},
        {qProgram::inputTab, false, false, true, cmd::goToLine},
        {qProgram::draftTab, false, true, false, cmd::goToPage},
    };
    for (const Step& s : steps) {
        tabs.selectTab(s.tab);
        kittest::settle();
        EXPECT_EQ(p->report()->window().isVisible(), s.report) << s.tab;
        EXPECT_EQ(p->draft()->window().isVisible(), s.draft) << s.tab;
        EXPECT_EQ(p->inputView()->window().isVisible(), s.input) << s.tab;
        // The go-to command is looked up by its place at the end of the menu, so an item added
        // behind it would break this check.
        EXPECT_EQ(theSearchMenu->itemId(theSearchMenu->itemCount() - 1), s.goToItem) << s.tab;
    }
    // The save names of the Report and the Draft follow the program's.
    EXPECT_EQ(p->reportFileName().full, path("demo.rep"));
    EXPECT_EQ(p->draftFileName().full, path("demo.drf"));
}

TEST_F(Opening, TheInputFileDialogsProposeTheNamesOfTheTable) {
    std::filesystem::create_directories(path("data"));
    for (const expected::InputNameRow& row : expected::inputNameRows) {
        assemble("demo.cvx", std::string("input \"") + row.inputFile + "\"\n" + tinyProgram);
        qProgram* p = open(path("demo.cvx"));
        ASSERT_NE(p, nullptr) << row.inputFile;
        kit::ScriptedFileChooser chooser;  // each dialog cancelled
        // The order of the two commands decides the indexes below: the save dialog is 0 and the
        // open dialog 1.
        send(cmd::saveInputFileAs);
        send(cmd::openInputFile);
        ASSERT_EQ(chooser.shown().size(), 2u) << row.inputFile;
        EXPECT_TRUE(chooser.shown()[0].save);
        EXPECT_EQ(chooser.shown()[0].request.title, "Save Input File As");
        EXPECT_EQ(chooser.shown()[0].request.initialName, replaceAll(row.saveAsName, "<dir>", dir)) << row.inputFile;
        EXPECT_EQ(chooser.shown()[0].request.defaultExtension, ".txt");
        EXPECT_FALSE(chooser.shown()[1].save);
        EXPECT_EQ(chooser.shown()[1].request.title, "Open Input File");
        EXPECT_EQ(chooser.shown()[1].request.initialName, replaceAll(row.openName, "<dir>", dir)) << row.inputFile;
        // The Input tab is shown after Open Input File.
        EXPECT_EQ(p->tabs()->selectedId(), qProgram::inputTab);
        // The next row assembles a new demo.cvx under the same name, so this window is closed
        // first.
        frame->closeAll("Close All", false);
        passes(1);
    }
}

TEST_F(Opening, AStoredInputFileIsLoadedAndRelativeNamesResolveInTheProgramsFolder) {
    std::filesystem::create_directories(path("data"));
    // The byte above 0x7F has to reach the input view unchanged, neither dropped nor converted.
    shelltest::writeFile(path("data/in.txt"), "1 2 3\r\nlast\xE9\r\n");
    // A Windows name whose folder does not exist here is taken in the
    // program's folder, as data files are.
    for (const char* stored : {"data/in.txt", "data\\in.txt"}) {
        // The listing wants a backslash inside quotes written twice, so data\in.txt goes into it
        // as data\\in.txt.
        assemble("demo.cvx", std::string("input \"") + replaceAll(stored, "\\", "\\\\") + "\"\n" + tinyProgram);
        qProgram* p = open(path("demo.cvx"));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->inputFileName().full, path("data/in.txt")) << stored;
        // Two lines and not three: the line end that closes the file starts no further empty line.
        EXPECT_EQ(inputLines(p->inputView()), (std::vector<std::string>{"1 2 3", "last\xE9"}));
        EXPECT_FALSE(p->inputView()->isModified());
        frame->closeAll("Close All", false);
        passes(1);
    }
}

TEST_F(Opening, DocumentWindowsHaveOneDocumentAndNoRunState) {
    writeDocument("r.rep");
    qProgram* p = open(path("r.rep"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isDocumentOnly());
    // A document window has no tabs, draft, input view or executor at all. Code that takes any
    // window must check these pointers before using them; only report() can be used here.
    EXPECT_EQ(p->tabs(), nullptr);
    EXPECT_EQ(p->draft(), nullptr);
    EXPECT_EQ(p->inputView(), nullptr);
    EXPECT_EQ(p->executor(), nullptr);
    EXPECT_TRUE(p->report()->model().isDocumentOnly);
    // Run does nothing there; the run commands are greyed, Clear Draft too.
    send(cmd::run);
    // The command is sent although its menu item is greyed, so this checks the handling of the
    // command itself and not just the menu.
    EXPECT_FALSE(p->runState().executing);
    EXPECT_FALSE(theMenuBar->isItemEnabled(cmd::run));
    EXPECT_FALSE(theMenuBar->isItemEnabled(cmd::clearDraft));
    EXPECT_FALSE(theProgBar->isEnabled(bar::run));
    EXPECT_TRUE(theProgBar->isEnabled(bar::save));
    EXPECT_EQ(theSearchMenu->itemId(theSearchMenu->itemCount() - 1), cmd::goToPage);
}

}  // namespace
