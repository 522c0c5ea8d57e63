/*
 * Tests opening and saving files through the kit's dialog calls, with a scripted chooser that
 * answers and records, and with the real QFileDialog. A call returns only when its dialog is done,
 * so the real one is worked from a ticker or an idle task that finds the active modal widget,
 * reads or changes it, and then accepts or rejects it. What was seen goes into locals that are
 * mostly checked after the call. Names passed to and from the kit are Windows-1252, while the file
 * system's are UTF-8; nameFromFileSystem() leads from the second to the first. The pattern tests
 * need no dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kit/dialogs/filedialog.h"
#include "kit/dialogs/message.h"
#include "kit/loop_driver.h"
#include "kit/system/application.h"
#include "kit/system/filenames.h"
#include "kit/window_fixture.h"

namespace {

namespace fs = std::filesystem;
using FileDialogs = kittest::FrameTest;

// A fresh folder of its own for each test (a UTF-8 path of the file system).
std::string freshFolder(const char* name) {
    const fs::path folder = fs::path(::testing::TempDir()) / name;
    // Files left by an earlier run would upset the tests that wait for an exact number of rows, so
    // the folder is emptied before it is made.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

// Returns void because a failed ASSERT leaves the function with a plain return; the calling test
// then goes on. The contents end at the first zero byte.
void writeFile(const std::string& name1252, const char* contents) {
    std::FILE* f = kit::openFile(name1252, "wb");
    ASSERT_NE(f, nullptr) << name1252;
    std::fputs(contents, f);
    std::fclose(f);
}

// The order counts: requests and choices name a filter by its index here, so 0 is the executable,
// 1 the program and 4 every file.
const std::vector<kit::FileFilter> openFilters = {
    {"Executable (*.cvx)", "*.cvx"}, {"Program (*.cvp)", "*.cvp"}, {"Report (*.rep)", "*.rep"},
    {"Draft (*.drf)", "*.drf"},      {"All (*.*)", "*.*"},
};

// Each time the file dialog shows, `act` gets it once.
class DialogHand {
public:
    explicit DialogHand(std::function<void(QFileDialog&, int)> act)
        : act_(std::move(act)), ticker_([this] { tick(); }) {}
    int times() const { return times_; }

private:
    void tick() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A tick that finds no visible dialog arms the hand again. That is how a dialog that comes
        // back, or a second one, gets its own call.
        if (!dialog || !dialog->isVisible()) {
            acted_ = false;
            return;
        }
        if (acted_) return;
        // Set before the call, so that a tick arriving while act_ runs an event loop does not
        // enter it a second time. The number passed counts from 0, which lets a test treat the
        // first and second showing differently.
        acted_ = true;
        act_(*dialog, times_++);
    }
    std::function<void(QFileDialog&, int)> act_;
    bool acted_ = false;
    int times_ = 0;
    // Declared last, so it is built after the members that tick() uses and destroyed before them.
    kittest::Ticker ticker_;
};

TEST_F(FileDialogs, TheFakeRecordsEachRequestAndAnswersItsScript) {
    kit::ScriptedFileChooser chooser({{true, "/home/ann/caf\xE9.cvp", 1}});
    kit::FileDialogRequest request{"Open", frame.get(), "/home/ann/*.cvx;*.cvp", openFilters, 1, ".cvp"};
    const kit::FileChoice chosen = kit::openFileDialog(request);
    EXPECT_TRUE(chosen.chosen);
    EXPECT_EQ(chosen.path, "/home/ann/caf\xE9.cvp");
    EXPECT_EQ(chosen.filter, 1);
    // The script had a single answer, so this second request comes back as cancelled, yet it is
    // recorded like the first.
    const kit::FileChoice cancelled = kit::saveFileDialog(kit::FileDialogRequest{"Save Draft As", nullptr, "", {}, 0, ""});
    EXPECT_FALSE(cancelled.chosen);
    ASSERT_EQ(chooser.shown().size(), 2u);
    EXPECT_FALSE(chooser.shown()[0].save);
    EXPECT_EQ(chooser.shown()[0].request.initialName, "/home/ann/*.cvx;*.cvp");
    EXPECT_EQ(chooser.shown()[0].request.filters.size(), 5u);
    EXPECT_EQ(chooser.shown()[0].request.defaultExtension, ".cvp");
    EXPECT_TRUE(chooser.shown()[1].save);
    EXPECT_EQ(chooser.shown()[1].request.title, "Save Draft As");
}

TEST_F(FileDialogs, TheFakeCanAnswerThroughAFunctionCalledWhileTheDialogIsOpen) {
    std::vector<std::string> asked;
    // A function in place of the script: it gets the kind of call and the request, and what it
    // returns is the answer.
    kit::ScriptedFileChooser chooser([&](bool save, const kit::FileDialogRequest& request) {
        asked.push_back((save ? "save " : "open ") + request.title);
        // The dialog is recorded before it is answered.
        EXPECT_EQ(kit::ScriptedFileChooser::innermost()->shown().size(), asked.size());
        // Opening is answered with a choice and saving with a cancel, so the two calls below can
        // be told apart by their results.
        return kit::FileChoice{!save, "/data/" + request.title, 0};
    });
    const kit::FileChoice opened = kit::openFileDialog(kit::FileDialogRequest{"a", nullptr, "", {}, 0, ""});
    const kit::FileChoice saved = kit::saveFileDialog(kit::FileDialogRequest{"b", nullptr, "", {}, 0, ""});
    EXPECT_TRUE(opened.chosen);
    EXPECT_EQ(opened.path, "/data/a");
    EXPECT_FALSE(saved.chosen);
    EXPECT_EQ(asked, (std::vector<std::string>{"open a", "save b"}));
    EXPECT_EQ(chooser.shown().size(), 2u);
}

TEST_F(FileDialogs, TheOptionsReachTheDialogAndTheChoiceComesBack) {
    kittest::RealModals real;
    const std::string folder = freshFolder("options");
    const std::string folder1252 = kit::nameFromFileSystem(folder);
    writeFile(folder1252 + "/prog.cvp", "x");
    // The name starts as "(none)" so that a name field that was not found fails the check for an
    // empty text instead of passing it.
    QString title, directory, selected, suffix, typedName = QStringLiteral("(none)");
    QStringList filters;
    bool openMode = false;
    QSize size;
    DialogHand hand([&](QFileDialog& d, int) {
        // The patterns of the proposed name are the filter's business: the
        // name field is empty.
        if (auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) typedName = edit->text();
        size = d.size();
        title = d.windowTitle();
        directory = d.directory().absolutePath();
        filters = d.nameFilters();
        selected = d.selectedNameFilter();
        suffix = d.defaultSuffix();
        openMode = d.acceptMode() == QFileDialog::AcceptOpen && d.fileMode() == QFileDialog::ExistingFile;
        // From here the hand acts as the user. QFileDialog keeps accept() protected, while QDialog
        // has it public; the cast allows the call, which being virtual still runs the file
        // dialog's own version.
        d.selectFile(QString::fromStdString(folder) + "/prog.cvp");
        static_cast<QDialog&>(d).accept();
    });
    const kit::FileChoice chosen = kit::openFileDialog(
        kit::FileDialogRequest{"Open", frame.get(), folder1252 + "/*.cvx;*.cvp", openFilters, 1, ".cvp"});
    EXPECT_EQ(title, QStringLiteral("Open"));
    EXPECT_EQ(directory, QString::fromStdString(folder));
    EXPECT_EQ(filters, (QStringList{"Executable (*.cvx)", "Program (*.cvp)", "Report (*.rep)", "Draft (*.drf)",
                                    "All (*.*)"}));
    EXPECT_EQ(selected, QStringLiteral("Program (*.cvp)"));
    EXPECT_EQ(typedName, QString());
    // Room for the columns of the detail view.
    EXPECT_GE(size.width(), 700);
    EXPECT_GE(size.height(), 450);
    // The request gives the extension with its dot, ".cvp", and Qt's suffix is kept without it.
    EXPECT_EQ(suffix, QStringLiteral("cvp"));
    EXPECT_TRUE(openMode);
    EXPECT_TRUE(chosen.chosen);
    EXPECT_EQ(chosen.path, folder1252 + "/prog.cvp");
    EXPECT_EQ(chosen.filter, 1);
}

// The file dialog that shows now, with its listing's model and detail
// view; nulls while none shows.
struct Listing {
    QFileDialog* dialog = nullptr;
    QFileSystemModel* model = nullptr;
    QTreeView* details = nullptr;
};
Listing shownListing() {
    Listing l;
    l.dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!l.dialog) return l;
    l.model = l.dialog->findChild<QFileSystemModel*>();
    l.details = l.dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    // Either all three pointers are set or none is, so callers need to test only the model. The
    // lookups rely on the child widgets of Qt's own dialog.
    if (!l.model || !l.details) return Listing{};
    return l;
}

// The files listed in `folder` with their Type column's texts, once
// `count` files are listed each with its type (the listing comes in from
// the model's own thread); empty before.
std::map<std::string, std::string> listedTypes(QFileSystemModel& model, const QString& folder, int count) {
    const QModelIndex root = model.index(folder);
    // Any other row count means that the listing is still coming in, or that another filter is in
    // force. Callers take the empty map as "not yet" and ask again at the next tick.
    if (model.rowCount(root) != count) return {};
    std::map<std::string, std::string> types;
    for (int row = 0; row < count; ++row) {
        // Column 2 of QFileSystemModel is the type and column 0 the name. One row without its type
        // makes the whole listing count as unfinished.
        const std::string type = model.index(row, 2, root).data().toString().toStdString();
        if (type.empty()) return {};
        types[model.index(row, 0, root).data().toString().toStdString()] = type;
    }
    return types;
}

// The columns after the name that are narrower than their texts, each as
// "Header: width < need".
std::vector<std::string> cutColumns(QTreeView* details) {
    std::vector<std::string> cut;
    for (int column = 1; column < details->header()->count(); ++column) {
        // The need is the larger of the widest cell and the header's own text. The cast is there
        // because QTreeView makes sizeHintForColumn() protected, while its base class has it
        // public. With cells that need 85, a header that needs 50 and a width of 60, the Size
        // column is reported as "Size: 60 < 85".
        const int need = std::max(static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column),
                                  details->header()->sectionSizeHint(column));
        if (details->header()->sectionSize(column) < need)
            cut.push_back(details->model()->headerData(column, Qt::Horizontal).toString().toStdString() + ": " +
                          std::to_string(details->header()->sectionSize(column)) + " < " + std::to_string(need));
    }
    return cut;
}

// The detail view's columns after the name take the width their texts
// need, in every folder the dialog lists.
TEST_F(FileDialogs, TheSizeTypeAndDateColumnsShowTheirTextsWhole) {
    kittest::RealModals real;
    const std::string first = freshFolder("columns1");
    const std::string second = freshFolder("columns2");
    writeFile(kit::nameFromFileSystem(first) + "/a.cvx", "x");
    // This file has 26017 bytes against 1 in the first folder, so its size text is longer, and
    // widths fitted to the first folder would cut it.
    writeFile(kit::nameFromFileSystem(second) + "/a long file name of the second folder.cvx",
              std::string(25 * 1024 + 417, 'x').c_str());
    std::vector<std::string> cut;
    bool checked = false, asked = false;
    kittest::Ticker user([&] {
        const auto [dialog, model, details] = shownListing();
        if (!model || asked) return;
        // Set before the folder changes, so that later ticks neither connect a second time nor
        // change the folder again.
        asked = true;
        // The second folder is listed afresh: its listing comes in later,
        // after the dialog has heard of it.
        QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [&, dialog, details](const QString& path) {
            // The model reports each folder it loads, and only the second one is measured.
            // Rejecting the dialog afterwards is what lets openFileDialog() return.
            if (path != QString::fromStdString(second)) return;
            cut = cutColumns(details);
            checked = true;
            static_cast<QDialog*>(dialog)->reject();
        });
        // The connection has to stand before this call, or the signal for the second folder could
        // be missed.
        dialog->setDirectory(QString::fromStdString(second));
    });
    kit::openFileDialog(kit::FileDialogRequest{"Open", frame.get(), kit::nameFromFileSystem(first) + "/*.cvx",
                                               openFilters, 0, ".cvx"});
    // Without this check the test would pass when nothing was measured, since the list of cut
    // columns starts empty. The front() below is evaluated only when that list has an entry,
    // because gtest builds the message on failure alone.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(cut.empty()) << cut.front();
}

// A filter that shows other files of the folder listed fits the columns to
// their texts again.
TEST_F(FileDialogs, TheColumnsFitTheFilesAnotherFilterShows) {
    kittest::RealModals real;
    const std::string folder = freshFolder("columns3");
    writeFile(kit::nameFromFileSystem(folder) + "/a.cvx", "x");
    // The filter *.cvx hides this file, so the listing grows from one row to two when the filter
    // of every file is picked, and the longer size text comes with it.
    writeFile(kit::nameFromFileSystem(folder) + "/notes.txt", std::string(25 * 1024 + 417, 'x').c_str());
    const QString path = QString::fromStdString(folder);
    std::vector<std::string> cut;
    bool picked = false, checked = false;
    kittest::Ticker user([&] {
        const auto [dialog, model, details] = shownListing();
        auto* combo = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")) : nullptr;
        if (!model || !combo || checked) return;
        // Two stages over many ticks: wait for the one program and switch the filter, then wait
        // for both files and measure.
        if (!picked) {
            // The program listed, the user picks the filter of every file.
            if (listedTypes(*model, path, 1).empty()) return;
            picked = true;
            // Setting the index from code does not emit activated() or textActivated() as a user's
            // pick does, so both are emitted by hand.
            combo->setCurrentIndex(4);
            Q_EMIT combo->activated(4);
            Q_EMIT combo->textActivated(combo->itemText(4));
            return;
        }
        if (listedTypes(*model, path, 2).empty()) return;
        // Lets queued work, such as a new fit of the columns, finish before the widths are read.
        kittest::settle();
        cut = cutColumns(details);
        checked = true;
        static_cast<QDialog*>(dialog)->reject();
    });
    kit::openFileDialog(kit::FileDialogRequest{"Open", frame.get(), kit::nameFromFileSystem(folder) + "/*.cvx",
                                               openFilters, 0, ".cvx"});
    ASSERT_TRUE(checked);
    EXPECT_TRUE(cut.empty()) << cut.front();
}

// The Type column names the files as the dialog's filters do; what only
// the filter of every file lists keeps the system's name for its type.
TEST_F(FileDialogs, TheTypeColumnNamesTheKindsTheFiltersName) {
    kittest::RealModals real;
    const std::string folder = freshFolder("kinds");
    const std::vector<std::string> names = {"a.cvx", "B.CVP", "c.rep", "d.drf", "notes.txt"};
    for (const std::string& name : names) writeFile(kit::nameFromFileSystem(folder) + "/" + name, "\x01\x02x");
    const QString path = QString::fromStdString(folder);
    std::map<std::string, std::string> types;
    // The user looks once every file is listed with its type.
    kittest::Ticker user([&] {
        const auto [dialog, model, details] = shownListing();
        if (!model || !types.empty()) return;
        // The map stays empty until all five files have their types, so each tick tries again and
        // the dialog is closed only on a full answer.
        types = listedTypes(*model, path, static_cast<int>(names.size()));
        if (!types.empty()) static_cast<QDialog*>(dialog)->reject();
    });
    kit::openFileDialog(
        kit::FileDialogRequest{"Open", frame.get(), kit::nameFromFileSystem(folder) + "/*.*", openFilters, 4, ".cvp"});
    // The expected text is asked of Qt's icon provider, since the system's name for a text file
    // differs between machines.
    const std::string systemsTxt = QFileIconProvider().type(QFileInfo(path + "/notes.txt")).toStdString();
    EXPECT_NE(systemsTxt, "unknown");
    // The type is the filter's name without its pattern, "Executable (*.cvx)" giving "Executable",
    // and B.CVP shows that the case of the extension makes no difference. The text file is matched
    // only by *.*, which names no kind.
    EXPECT_EQ(types, (std::map<std::string, std::string>{{"a.cvx", "Executable"},
                                                         {"B.CVP", "Program"},
                                                         {"c.rep", "Report"},
                                                         {"d.drf", "Draft"},
                                                         {"notes.txt", systemsTxt}}));
}

TEST(FileDialogPatterns, StarDotStarIsEveryFileAndLettersMatchInEitherCase) {
    struct Case {
        const char* patterns;
        const char* name;
        bool matches;
    };
    for (const Case& c : std::vector<Case>{{"*.*", "README", true},
                                           {"*.*", "a.bmp", true},
                                           {"*.bmp", "A.BMP", true},
                                           {"*.bmp", "frame7.Bmp", true},
                                           {"*.bmp", "a.wmf", false},
                                           {"*.cvx;*.cvp", "P.CVP", true},
                                           {"*.cvx;*.cvp", "p.rep", false}}) {
        // The kit's patterns are separated by semicolons, the converted ones by spaces. README has
        // no dot, so *.* must not be taken literally as a wildcard.
        const QStringList patterns =
            QString::fromStdString(kit::matchingPatterns(c.patterns)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_EQ(QDir::match(patterns, QString::fromLatin1(c.name)), c.matches) << c.patterns << " " << c.name;
    }
}

TEST_F(FileDialogs, TheListingMatchesAsWindowsDid) {
    kittest::RealModals real;
    const std::string folder = freshFolder("patterns");
    QStringList first, all;
    DialogHand hand([&](QFileDialog& d, int) {
        if (auto* model = d.findChild<QFileSystemModel*>()) {
            // Read from the model rather than from the dialog, because these are the patterns that
            // decide which files are listed.
            first = model->nameFilters();
            // The user picks the last filter.
            if (auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                combo->setCurrentIndex(2);
                // As a click emits them: the index, then the text.
                Q_EMIT combo->activated(2);
                Q_EMIT combo->textActivated(combo->itemText(2));
            }
            all = model->nameFilters();
        }
        static_cast<QDialog&>(d).reject();
    });
    kit::openFileDialog(kit::FileDialogRequest{
        "Insert Picture", frame.get(), kit::nameFromFileSystem(folder) + "/*.bmp",
        {{"Bitmap    (*.bmp)", "*.bmp"}, {"Metafile  (*.wmf)", "*.wmf"}, {"All Files (*.*)", "*.*"}}, 0, ""});
    // Each letter becomes a pair, so bmp turns into [bB][mM][pP] and finds A.BMP even where the
    // file system tells cases apart. *.* turns into a single star, which also lists names without
    // a dot.
    EXPECT_EQ(first, QStringList{QStringLiteral("*.[bB][mM][pP]")});
    EXPECT_EQ(all, QStringList{QStringLiteral("*")});
}

TEST_F(FileDialogs, TheSaveDialogAsksNoReplaceQuestionAndAddsTheDefaultExtension) {
    kittest::RealModals real;
    const std::string folder = freshFolder("save");
    const std::string folder1252 = kit::nameFromFileSystem(folder);
    writeFile(folder1252 + "/old.txt", "x");
    bool noQuestion = false;
    QStringList filters;
    DialogHand hand([&](QFileDialog& d, int time) {
        noQuestion = d.acceptMode() == QFileDialog::AcceptSave && d.testOption(QFileDialog::DontConfirmOverwrite);
        filters = d.nameFilters();
        // One hand serves both calls below: the first dialog gets a new name without an extension,
        // the second the file that already exists.
        d.selectFile(time == 0 ? QStringLiteral("notes") : QStringLiteral("old.txt"));
        static_cast<QDialog&>(d).accept();
    });
    const kit::FileDialogRequest request{
        "Save Input File As", nullptr, folder1252 + "/", {{"Text Files", "*.txt;*.log"}, {"All (*.*)", "*.*"}}, 0,
        ".txt"};
    const kit::FileChoice typed = kit::saveFileDialog(request);
    EXPECT_TRUE(noQuestion);
    // A filter name that lacks its patterns gets them added, with spaces for semicolons; "All
    // (*.*)" already shows its own and stays as it is.
    EXPECT_EQ(filters, (QStringList{"Text Files (*.txt *.log)", "All (*.*)"}));
    EXPECT_EQ(typed.path, folder1252 + "/notes.txt");
    // An existing file is chosen without a question (the callers ask).
    const kit::FileChoice existing = kit::saveFileDialog(request);
    EXPECT_TRUE(existing.chosen);
    EXPECT_EQ(existing.path, folder1252 + "/old.txt");
}

// A name typed without an extension takes the selected filter's, so that
// the type chosen in the dialog is the type the name says; a filter of
// every file gives the default extension, and a typed one is kept.
TEST_F(FileDialogs, ANameTypedWithoutAnExtensionTakesTheSelectedFiltersOne) {
    kittest::RealModals real;
    const std::string folder1252 = kit::nameFromFileSystem(freshFolder("suffix"));
    // With .rep as the default, "notes" becomes notes.rtf under filter 1, whose pattern is *.rtf.
    // Filter 2 is *.* and has no extension to give, so the default makes it notes.rep. "x.rep"
    // stays as typed, although filter 1 is selected.
    const struct {
        int filter;  // picked by the user; -1 keeps the one the dialog starts with
        const char* typed;
        const char* chosen;
    } cases[] = {
        {-1, "notes", "notes.rep"}, {1, "notes", "notes.rtf"},     {2, "notes", "notes.rep"},
        {1, "x.rep", "x.rep"},      {0, "notes.txt", "notes.txt"},
    };
    for (const auto& c : cases) {
        // A new hand for each case starts unarmed by what came before, so every dialog is handled
        // exactly once.
        DialogHand hand([&](QFileDialog& d, int) {
            if (auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); combo && c.filter >= 0) {
                combo->setCurrentIndex(c.filter);
                Q_EMIT combo->activated(c.filter);
                Q_EMIT combo->textActivated(combo->itemText(c.filter));
            }
            if (auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(c.typed);
            static_cast<QDialog&>(d).accept();
        });
        const kit::FileChoice choice = kit::saveFileDialog(kit::FileDialogRequest{
            "Save Report As", nullptr, folder1252 + "/demo",
            {{"Report (*.rep)", "*.rep"}, {"Rich Text Format (*.rtf)", "*.rtf"}, {"All (*.*)", "*.*"}}, 0, ".rep"});
        ASSERT_TRUE(choice.chosen) << c.typed;
        EXPECT_EQ(choice.path, folder1252 + "/" + c.chosen) << c.filter << " " << c.typed;
        // The choice reports the filter in force at the end, which is the starting index 0 when
        // the user picked none.
        EXPECT_EQ(choice.filter, c.filter < 0 ? 0 : c.filter) << c.typed;
    }
}

TEST(FileDialogPatterns, AnExtensionNamesTheFirstFilterOfItsType) {
    const std::vector<kit::FileFilter> filters = {{"Report (*.rep)", "*.rep"},
                                                  {"Rich Text Format (*.rtf)", "*.rtf"},
                                                  {"Text Files", "*.txt;*.log"},
                                                  {"Frames", "frame*.bmp;*.b?p"},
                                                  {"All (*.*)", "*.*"}};
    const struct {
        const char* extension;
        int filter;
    } cases[] = {{".rep", 0}, {".RTF", 1}, {".Rtf", 1}, {".log", 2}, {".bmp", -1},
                 {".bap", -1}, {".drf", -1}, {"", -1}, {".*", -1}, {".rtf.", -1}};
    // Only patterns of the plain form *.ext count, compared without regard to case and anywhere in
    // a filter's list: .log is the second pattern of filter 2. The frame*.bmp and *.b?p patterns
    // claim neither .bmp nor .bap, and *.* claims nothing, so those give -1.
    for (const auto& c : cases) EXPECT_EQ(kit::filterOfExtension(filters, c.extension), c.filter) << c.extension;
    // In the other direction the first pattern decides: "*.txt;*.log" gives .txt, while a first
    // pattern with more than a leading star, or *.*, gives an empty text.
    const std::string named[] = {".rep", ".rtf", ".txt", "", ""};
    for (std::size_t i = 0; i < filters.size(); ++i) EXPECT_EQ(kit::filterExtension(filters[i]), named[i]) << i;
}

TEST_F(FileDialogs, AFileNamedWithWindows1252CharactersOpensThroughTheHelper) {
    kittest::RealModals real;
    const std::string folder = freshFolder("accented");
    const std::string folder1252 = kit::nameFromFileSystem(folder);
    // In Windows-1252 the two bytes E9 and 85 are an accented e and an ellipsis. In UTF-8 they
    // take two and three bytes, C3 A9 and E2 80 A6.
    writeFile(folder1252 + "/\xE9\x85.txt", "caf\xE9");
    // On disk the name is UTF-8.
    EXPECT_TRUE(fs::exists(fs::path(folder) / "\xC3\xA9\xE2\x80\xA6.txt"));
    DialogHand hand([&](QFileDialog& d, int) {
        d.selectFile(QString::fromUtf8("\xC3\xA9\xE2\x80\xA6.txt"));
        static_cast<QDialog&>(d).accept();
    });
    const kit::FileChoice chosen = kit::openFileDialog(kit::FileDialogRequest{
        "Open Input File", nullptr, folder1252 + "/*.txt", {{"Text Files (*.txt)", "*.txt"}}, 0, ""});
    ASSERT_TRUE(chosen.chosen);
    EXPECT_EQ(chosen.path, folder1252 + "/\xE9\x85.txt");
    std::FILE* f = kit::openFile(chosen.path, "rb");
    ASSERT_NE(f, nullptr);
    char read[8] = {};
    // Only names are converted, not contents: the four bytes written come back as four. The zeroed
    // buffer of eight ends the text for the comparison below.
    EXPECT_EQ(std::fread(read, 1, sizeof read, f), 4u);
    std::fclose(f);
    EXPECT_EQ(std::string(read), "caf\xE9");
}

TEST_F(FileDialogs, ANameWithoutAWindows1252FormIsRefusedAndTheDialogComesBack) {
    kittest::RealModals real;
    const std::string folder = freshFolder("refused");
    // Made with QFile because writeFile() takes a Windows-1252 name, and this character has none.
    QFile outside(QString::fromStdString(folder) + QString::fromUtf8("/\xC4\x81.txt"));  // U+0101
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // Answers the message box that reports the refusal and records it; nobody is there to close
    // it.
    kit::ScriptedAnswerer answerer;
    DialogHand hand([&](QFileDialog& d, int time) {
        // The first showing picks the name that is refused. The dialog then shows again, and this
        // time it is cancelled, which makes the two showings counted below.
        if (time == 0) {
            d.selectFile(QString::fromUtf8("\xC4\x81.txt"));
            static_cast<QDialog&>(d).accept();
        } else {
            d.reject();
        }
    });
    const kit::FileChoice chosen = kit::openFileDialog(
        kit::FileDialogRequest{"Open", nullptr, kit::nameFromFileSystem(folder) + "/", {{"All (*.*)", "*.*"}}, 0, ""});
    EXPECT_FALSE(chosen.chosen);
    EXPECT_EQ(hand.times(), 2);
    ASSERT_EQ(answerer.shown().size(), 1u);
    EXPECT_EQ(answerer.shown()[0].caption, "Open");
    EXPECT_EQ(answerer.shown()[0].style, kit::mb::ok | kit::mb::iconExclamation);
    // Named by its bytes: a '?' in their place would be another name.
    EXPECT_EQ(answerer.shown()[0].text, "The name\n" + kit::nameFromFileSystem(folder) +
                                            "/\\xC4\\x81.txt\nhas characters outside the Windows-1252 set and "
                                            "cannot be used.\nPlease choose another name.");
}

TEST_F(FileDialogs, IdlePassesRunUnderAFileDialog) {
    kittest::RealModals real;
    kit::Application& app = *kit::Application::instance();
    int passes = 0;
    const kit::IdleTaskId task = app.addIdleTask([&] {
        // The dialog is closed from the third idle pass and from nowhere else, so the call below
        // can return only if passes run while it is open.
        if (++passes == 3) {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) d->reject();
        }
        return 0;
    });
    const kit::FileChoice chosen = kit::openFileDialog(kit::FileDialogRequest{"Open", nullptr, "", {}, 0, ""});
    // The task refers to locals of this test, so it has to go before they do.
    app.removeIdleTask(task);
    EXPECT_FALSE(chosen.chosen);
    EXPECT_GE(passes, 3);  // the loop may finish its round after the reject
}

}  // namespace
