// Input files that cannot be loaded whole, on both roads that load one: a
// program that names its input file, and File > Open Input File. Nothing of
// such a file stays in the view and the view keeps no name of it, so that
// nothing of it can be saved over it; a box names the file and the reason;
// a file that is no ordinary file (a pipe, a device, a folder) is refused
// at once, nothing read from it, the open never waits, and a pipe is never
// opened: a writer waiting on it for a reader goes on waiting. Refused by
// Open Input File, such a file changes nothing in the view: its text, its
// name and whether it was modified stay as they were.
#include <sys/stat.h>

#include <functional>
#include <optional>

#include "core/runtime/heap.h"
#include "kit/controls/tabcontrol.h"
#include "kit/dialogs/filedialog.h"
#include "kit/system/filenames.h"
#include "kit/system/open_to_read.h"
#include "tests/app/expected_texts.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/unanswered_pipe.h"
#include "tests/support/waiting_writer.h"

namespace {

using shelltest::ShellTest;

using testsupport::UnansweredPipe;

// 10,000 rows of numbers with CR LF: 200 KB, read in several blocks.
std::string rows() {
    std::string bytes;
    for (int i = 0; i < 10000; ++i) bytes += "row " + std::to_string(10000 + i) + " 1.5 2.5 3.5\r\n";
    return bytes;
}

const std::string tinyProgram = shelltest::mainProgram("", "    var x real\n", "    STATEMENT_LINE 0\n");

// How a case makes its file fail, set up before the load and undone after.
struct Failure {
    std::optional<kit::FileOperationFaults> faults;
    std::optional<UnansweredPipe> pipe;
    std::optional<testsupport::WaitingWriter> writer;
    // After the refusal: nothing of the file was opened, a writer that
    // waits on the pipe is still waiting and its line reaches a reader.
    void expectUntouched() {
        if (pipe) {
            EXPECT_FALSE(pipe->answered());  // never waited on
        }
        if (writer) {
            EXPECT_EQ(writer->read(), writersLine + "; writer done");
        }
    }
    static inline const std::string writersLine = "4 5 6\r\n";
};

struct Case {
    const char* what;
    // The file's name in the test's folder.
    const char* name;
    // Makes the file (and whatever makes it fail) at `file`.
    std::function<void(const std::string& file, Failure&)> make;
    const char* reason;
};

// A file that fails part way through its loading.
const Case readError{"a read error after the first block", "big.txt",
                     [](const std::string& file, Failure& f) {
                         shelltest::writeFile(file, rows());
                         f.faults.emplace().failCall(kit::FileOperation::read, 2);
                     },
                     "Input/output error"};

// Files refused before anything is read.
const Case refused[] = {
    {"a named pipe", "feed",
     [](const std::string& file, Failure& f) {
         f.pipe.emplace(file);
         EXPECT_TRUE(f.pipe->made());
     },
     "Is a named pipe"},
    {"a named pipe a writer waits on", "fed",
     [](const std::string& file, Failure& f) {
         ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         f.writer.emplace(file, Failure::writersLine);
         EXPECT_TRUE(f.writer->started());
     },
     "Is a named pipe"},
    {"a folder", "folder", [](const std::string& file, Failure&) { std::filesystem::create_directory(file); },
     "Is a directory"},
};

class InputLoad : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
    }
    // The bytes of an ordinary file (reading a pipe would wait).
    static std::string bytesOf(const std::string& file) {
        return kit::isRegularFile(file) ? shelltest::readFile(file) : std::string();
    }
    static std::string refusal(const std::string& file, const std::string& reason) {
        return "Unable to open file " + file + "   \n" + reason;
    }
    // The one box shown: the refusal of `file` for `reason`.
    static void expectRefusal(const kit::ScriptedAnswerer& boxes, const std::string& file, const std::string& reason) {
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, refusal(file, reason));
        EXPECT_EQ(boxes.shown()[0].caption, "Pelmor");
        EXPECT_EQ(boxes.shown()[0].style & kit::mb::iconMask, kit::mb::iconExclamation);
    }
    // Nothing of a file in the view, the view's line count with it, and no
    // name.
    static void expectEmptyAndUnnamed(qProgram& p) {
        EXPECT_TRUE(p.inputFileName().name.empty()) << p.inputFileName().full;
        EXPECT_TRUE(inputLines(p.inputView()).empty());
        EXPECT_EQ(inputEditor(p.inputView()).paneScroller().vertExtent, 0);
        EXPECT_FALSE(p.inputView()->isModified());
    }
    // Text typed into the view is kept only by a name the user gives:
    // Yes to the question on closing opens Save Input File As (cancelled
    // here: the window stays), No closes without saving.
    void closeAfterTyping(qProgram& p, const std::string& program) {
        pasteInput(p.inputView(), {"typed"});
        {
            kit::ScriptedAnswerer boxes({kit::answer::yes});
            kit::ScriptedFileChooser chooser;
            send(cmd::close);
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, expected::inputChangedUnnamed);
            ASSERT_EQ(chooser.shown().size(), 1u);
            EXPECT_EQ(chooser.shown()[0].request.title, "Save Input File As");
            EXPECT_EQ(chooser.shown()[0].request.initialName, program.substr(0, program.size() - 4) + ".txt");
            EXPECT_EQ(frame->programCount(), 1);
        }
        kit::ScriptedAnswerer boxes({kit::answer::no});
        send(cmd::close);
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(frame->programCount(), 0);
        passes(1);
    }
};

TEST_F(InputLoad, AProgramWhoseInputFileCannotBeLoadedOpensWithTheViewEmptyAndUnnamed) {
    std::vector<const Case*> cases{&readError};
    for (const Case& c : refused) cases.push_back(&c);
    for (const Case* named : cases) {
        const Case& c = *named;
        SCOPED_TRACE(c.what);
        const std::string file = path(c.name);
        const std::string program = assemble("prog.cvx", std::string("input \"") + c.name + "\"\n" + tinyProgram);
        qProgram* p = nullptr;
        std::string before;
        {
            Failure failure;
            c.make(file, failure);
            before = bytesOf(file);
            kit::ScriptedAnswerer boxes;
            p = open(program);
            ASSERT_NE(p, nullptr);
            expectRefusal(boxes, file, c.reason);
            failure.expectUntouched();
        }
        expectEmptyAndUnnamed(*p);
        closeAfterTyping(*p, program);
        EXPECT_TRUE(bytesOf(file) == before);  // whole, never a part of it
        std::filesystem::remove_all(file);
    }
}

TEST_F(InputLoad, OpenInputFileOfAFileThatFailsWhileItLoadsLeavesTheViewEmptyAndUnnamed) {
    shelltest::writeFile(path("good.txt"), "1 2 3\r\n");
    const std::string program = assemble("prog.cvx", "input \"good.txt\"\n" + tinyProgram);
    // Memory runs out while the file loads: the allocations fail from a
    // little after the file was chosen.
    const Case memory{"memory running out", "big.txt",
                      [](const std::string& file, Failure&) { shelltest::writeFile(file, rows()); },
                      "The whole file needs more memory than Pelmor has"};
    for (const Case* c : {&memory, &readError}) {
        SCOPED_TRACE(c->what);
        const std::string file = path(c->name);
        qProgram* p = open(program);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(inputLines(p->inputView()), std::vector<std::string>{"1 2 3"});
        std::string before;
        {
            Failure failure;
            c->make(file, failure);
            before = bytesOf(file);
            kit::ScriptedAnswerer boxes;
            kit::ScriptedFileChooser chooser([&](bool, const kit::FileDialogRequest&) {
                if (c == &memory) heap::failAfter(1000);
                return kit::FileChoice{true, file, 1};
            });
            send(cmd::openInputFile);
            heap::clearFailure();
            expectRefusal(boxes, file, c->reason);
            failure.expectUntouched();
        }
        expectEmptyAndUnnamed(*p);
        EXPECT_EQ(p->tabs()->selectedId(), qProgram::inputTab);
        closeAfterTyping(*p, program);
        EXPECT_TRUE(bytesOf(file) == before);  // whole, never a part of it
        std::filesystem::remove_all(file);
    }
}

// Open Input File of a file that is refused before anything is read (a
// pipe, with or without a writer waiting on it, the null device, a
// folder): the view keeps its text, its undo steps, its name and whether it
// was modified, whether its text was saved and unchanged or changed (the
// question before replacing it answered Yes).
TEST_F(InputLoad, OpenInputFileOfARefusedFileLeavesTheViewAsItWas) {
    shelltest::writeFile(path("good.txt"), "1 2 3\r\n");
    const std::string program = assemble("prog.cvx", "input \"good.txt\"\n" + tinyProgram);
    const Case nullDevice{"the null device", "/dev/null", [](const std::string&, Failure&) {}, "Is a device"};
    std::vector<const Case*> cases{&nullDevice};
    for (const Case& c : refused) cases.push_back(&c);
    for (const Case* c : cases) {
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(std::string(c->what) + (changed ? ", the text changed" : ", the text saved"));
            const bool ours = c != &nullDevice;
            const std::string file = ours ? path(c->name) : c->name;
            qProgram* p = open(program);
            ASSERT_NE(p, nullptr);
            if (changed) pasteInput(p->inputView(), {"typed"});
            const std::vector<std::string> lines = inputLines(p->inputView());
            const std::string title =
                "prog.cvx: input file - good.txt (in " + dir + "/)" + (changed ? "*" : "");
            {
                Failure failure;
                c->make(file, failure);
                kit::ScriptedAnswerer boxes({kit::answer::yes});
                kit::ScriptedFileChooser chooser({{true, file, 1}});
                send(cmd::openInputFile);
                ASSERT_EQ(boxes.shown().size(), changed ? 2u : 1u);
                if (changed) {
                    EXPECT_EQ(boxes.shown()[0].text, "Current Input File not Saved\nReplace anyway?");
                }
                const kit::ShownMessage& box = boxes.shown().back();
                EXPECT_EQ(box.text, refusal(file, c->reason));
                EXPECT_EQ(box.caption, "Pelmor");
                EXPECT_EQ(box.style & kit::mb::iconMask, kit::mb::iconExclamation);
                failure.expectUntouched();
            }
            EXPECT_EQ(inputLines(p->inputView()), lines);
            EXPECT_EQ(p->inputFileName().full, path("good.txt"));
            EXPECT_EQ(p->inputView()->isModified(), changed);
            EXPECT_EQ(p->tabs()->selectedId(), qProgram::inputTab);
            EXPECT_EQ(p->title(), title);
            if (changed) {
                // The typing can still be undone, back to the file's text.
                qEditor& editor = inputEditor(p->inputView());
                while (editor.canUndo()) editor.undo();
                EXPECT_EQ(inputLines(p->inputView()), std::vector<std::string>{"1 2 3"});
                EXPECT_FALSE(p->inputView()->isModified());
            }
            kit::ScriptedAnswerer boxes;
            send(cmd::close);
            EXPECT_TRUE(boxes.shown().empty());
            EXPECT_EQ(frame->programCount(), 0);
            passes(1);
            if (ours) std::filesystem::remove_all(file);
        }
    }
}

// A name that is an ordinary file when the window looks at it (whether it
// is missing) and a named pipe that nobody writes to when it is opened: on
// both roads it is refused at once, as the pipe it is, and the open never
// waits for a writer.
TEST_F(InputLoad, ANameThatBecomesANamedPipeBeforeItIsOpenedIsRefusedAtOnce) {
    shelltest::writeFile(path("good.txt"), "1 2 3\r\n");
    const std::string file = path("feed");
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named by the program" : "Open Input File");
        shelltest::writeFile(file, "4 5 6\r\n");
        const std::string program =
            assemble("prog.cvx", std::string("input \"") + (named ? "feed" : "good.txt") + "\"\n" + tinyProgram);
        std::optional<UnansweredPipe> pipe;
        const kit::BeforeOpening swap([&](const std::string& name) {
            if (name != file || pipe) return;
            std::filesystem::remove(name);
            pipe.emplace(name);
        });
        qProgram* p = nullptr;
        {
            kit::ScriptedAnswerer boxes;
            p = open(program);
            ASSERT_NE(p, nullptr);
            if (!named) {
                ASSERT_EQ(inputLines(p->inputView()), std::vector<std::string>{"1 2 3"});
                kit::ScriptedFileChooser chooser(
                    [&](bool, const kit::FileDialogRequest&) { return kit::FileChoice{true, file, 1}; });
                send(cmd::openInputFile);
            }
            ASSERT_TRUE(pipe.has_value()) << "the name was never opened";
            EXPECT_TRUE(pipe->made());
            expectRefusal(boxes, file, "Is a named pipe");
            EXPECT_FALSE(pipe->answered());  // never waited on
        }
        if (named) {
            expectEmptyAndUnnamed(*p);
            closeAfterTyping(*p, program);
        } else {
            // Refused, the file changed nothing in the view.
            EXPECT_EQ(inputLines(p->inputView()), std::vector<std::string>{"1 2 3"});
            EXPECT_EQ(p->inputFileName().full, path("good.txt"));
            EXPECT_FALSE(p->inputView()->isModified());
            kit::ScriptedAnswerer boxes;
            send(cmd::close);
            EXPECT_TRUE(boxes.shown().empty());
            passes(1);
        }
        pipe.reset();
        std::filesystem::remove(file);
    }
}

}  // namespace
