// Program and document files that are no ordinary files, or that the user
// may not read, on every road a user names one by: File > Open, the
// command line and the recent files. A pipe (with a writer waiting on it
// or none), a device and a folder are refused at once with their kind: no
// pipe is opened, so the window never waits on one and a writer waiting
// for its reader keeps its line; the window answers the next key. A file
// the user may not read says the system's reason.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>

#include "app/files/docfile.h"
#include "core/runtime/settings.h"
#include "document/body/docmodel.h"
#include "kit/dialogs/filedialog.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/another_user.h"
#include "tests/support/unanswered_pipe.h"
#include "tests/support/waiting_writer.h"

namespace {

using shelltest::ShellTest;
using Clock = std::chrono::steady_clock;

std::string openFailure(const std::string& shownName, const std::string& reason) {
    return "Unable to open " + shownName + ": " + reason + "\n[4000]   ";
}

// What stands under a name, made before the road opens it and checked after.
struct Standing {
    std::optional<testsupport::UnansweredPipe> pipe;
    std::optional<testsupport::WaitingWriter> writer;
    static inline const std::string writersLine = "a writer's line\n";
    // Nothing was opened: the pipe was never waited on, and the writer
    // still waits and its line reaches the reader that comes now.
    void expectUntouched() {
        if (pipe) {
            EXPECT_FALSE(pipe->answered());
        }
        if (writer) {
            EXPECT_EQ(writer->read(), writersLine + "; writer done");
        }
    }
};

struct Kind {
    const char* what;
    // The file's name: in the test's folder, or absolute.
    const char* name;
    // What stands under it, given its path.
    std::function<void(const std::string&, Standing&)> make;
    const char* shown;  // the name and extension the box gives
    const char* reason;
};

const Kind kinds[] = {
    {"a named pipe nobody writes to", "p.cvx",
     [](const std::string& file, Standing& s) {
         s.pipe.emplace(file);
         EXPECT_TRUE(s.pipe->made());
     },
     "p.cvx", "Is a named pipe"},
    {"a document's named pipe a writer waits on", "w.rep",
     [](const std::string& file, Standing& s) {
         ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         s.writer.emplace(file, Standing::writersLine);
         EXPECT_TRUE(s.writer->started());
     },
     "w.rep", "Is a named pipe"},
    {"the null device", "/dev/null", [](const std::string&, Standing&) {}, "null", "Is a device"},
    {"a folder", "d.drf", [](const std::string& file, Standing&) { std::filesystem::create_directory(file); },
     "d.drf", "Is a directory"},
};

enum class Road { openDialog, commandLine, recentFile };

class OpenKinds : public ShellTest, public ::testing::WithParamInterface<Road> {};

// Each kind on the road: one box, no window, nothing opened; the window
// answers the next key (Ctrl+O brings the Open dialog), all within a
// second.
TEST_P(OpenKinds, WhatIsNoOrdinaryFileIsRefusedAtOnceWithItsKind) {
    const Road road = GetParam();
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const std::string file = kind.name[0] == '/' ? std::string(kind.name) : path(kind.name);
        if (road != Road::commandLine) startFrame();
        if (road == Road::recentFile) theSettings->lastFiles.updateMenu(theFileMenu, cmd::firstRecentFile, file.c_str());
        Standing standing;
        kind.make(file, standing);
        kit::ScriptedAnswerer boxes;
        kit::ScriptedFileChooser chooser;
        if (road == Road::openDialog) chooser.push({true, file, 0});
        Clock::time_point start = Clock::now();
        switch (road) {
            case Road::openDialog:
                app().postKeyForTesting('O', kit::mod::ctrl);
                kittest::settle();
                // Refused, the dialog comes again with the name (cancelled
                // here).
                ASSERT_EQ(chooser.shown().size(), 2u);
                EXPECT_EQ(chooser.shown()[1].request.initialName, file);
                break;
            case Road::commandLine:
                // The frame's own start is not timed.
                startFrame(file);
                start = Clock::now();
                break;
            case Road::recentFile: frame->openRecentFile(cmd::firstRecentFile); break;
        }
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, openFailure(kind.shown, kind.reason));
        EXPECT_EQ(boxes.shown()[0].caption, "Pelmor");
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::ok | kit::mb::iconExclamation);
        EXPECT_EQ(frame->programCount(), 0);
        const std::size_t dialogs = chooser.shown().size();
        app().postKeyForTesting('O', kit::mod::ctrl);
        kittest::settle();
        EXPECT_EQ(chooser.shown().size(), dialogs + 1);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        standing.expectUntouched();
        if (road == Road::recentFile) {
            // Still there, it stays on the list, to be opened once it can be.
            ASSERT_EQ(theSettings->lastFiles.count(), 1);
            EXPECT_EQ(theSettings->lastFiles.at(0), file);
            theSettings->lastFiles.remove(theFileMenu, cmd::firstRecentFile, file);
        }
        if (kind.name[0] != '/') std::filesystem::remove_all(file);
    }
}

std::string roadName(const ::testing::TestParamInfo<Road>& info) {
    static const char* const names[] = {"FileOpen", "CommandLine", "RecentFile"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Roads, OpenKinds, ::testing::Values(Road::openDialog, Road::commandLine, Road::recentFile),
                         roadName);

// A document file the user may not read, and a program in a folder the
// user may not enter: the box gives the system's reason. Run by root, the
// test acts as a member of a lab, whom the files are closed to.
class OpenUnreadable : public ShellTest {};

TEST_F(OpenUnreadable, AFileTheUserMayNotReadSaysTheSystemsReason) {
    const bool root = ::geteuid() == 0;
    // The test's own folder may lie in one that only root enters.
    const testsupport::SharedFolder lab;
    ASSERT_FALSE(lab.path().empty()) << lab.error();
    const std::string folder = lab.path().string();
    {
        qDocModel doc;
        doc.insertParagraph(0, "", 0, false);
        qFileStream out((folder + "/x~.drf").c_str(), 'w');
        ASSERT_EQ(docfile::writeDocumentFile(out, doc), 1);
        ASSERT_TRUE(out.close());
    }
    std::filesystem::create_directory(folder + "/closed");
    std::string error;
    ASSERT_TRUE(tools::assembleListing(shelltest::mainProgram("", "    var x real\n", "    STATEMENT_LINE 0\n"),
                                       folder + "/closed/x.cvx", error))
        << error;
    ASSERT_EQ(::chmod((folder + "/x~.drf").c_str(), root ? 0600 : 0), 0);
    ASSERT_EQ(::chmod((folder + "/closed").c_str(), root ? 0700 : 0), 0);
    startFrame();
    const struct {
        std::string file;
        std::string text;
    } cases[] = {
        {folder + "/x~.drf", openFailure("x~.drf", std::strerror(EACCES))},
        {folder + "/closed/x.cvx", openFailure("x.cvx", std::strerror(EACCES))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        kit::ScriptedAnswerer boxes;
        {
            std::optional<testsupport::ActingAs> member;
            if (root) {
                member.emplace(1001, std::vector<gid_t>{1001, 100});
                ASSERT_TRUE(member->acting());
            }
            EXPECT_FALSE(frame->openProgram(c.file, false, false));
        }
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.text);
        EXPECT_EQ(boxes.shown()[0].caption, "Pelmor");
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::ok | kit::mb::iconExclamation);
    }
    EXPECT_EQ(frame->programCount(), 0);
    ::chmod((folder + "/closed").c_str(), 0700);
}

}  // namespace
