// What a program that a user library starts finds of Pelmor: no signal
// ignored. The print system's library ignores SIGPIPE as the frame starts
// up; an ignored signal stays ignored across exec, so a command started by
// system() would meet "Broken pipe" errors where a shell's command ends
// quietly. Pelmor itself still lives through a write to a pipe nobody reads.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

// A program whose user library ("a.dll" of tests/tools/userlibs) starts,
// by system(), a command that writes its own SigIgn line into `status`.
std::string commandProgram(const std::string& status) {
    return "program\n  dll \"a.dll\"\n  proc MAIN main\n    var r real\n"
           "    var command string const = \"grep ^SigIgn: /proc/self/status > " +
           status +
           "\"\n    STATEMENT_LINE 0\n    PUSH_VAR command\n    CALL run\n    ASSIGN r\n"
           "    STATEMENT_LINE 1\n    END_BODY\n  endproc\n"
           "  dllproc run args=1 alias=\"run_command\"\n    desc 5 0 1 0 0\n    desc 1 1 0 0 0\n"
           "    var run real\n  endproc\nend\n";
}

class StartedPrograms : public ShellTest {};

TEST_F(StartedPrograms, ACommandAUserLibraryStartsFindsNoSignalIgnored) {
    startFrame();
    // Pelmor lives through a write to a pipe nobody reads: the write fails.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    errno = 0;
    EXPECT_EQ(::write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);

    std::filesystem::copy_file(std::filesystem::path(PELMOR_USER_LIBS) / "a.dll", path("a.dll"),
                               std::filesystem::copy_options::overwrite_existing);
    const std::string status = path("status.txt");
    qProgram* p = open(assemble("command.cvx", commandProgram(status)));
    ASSERT_NE(p, nullptr);
    send(cmd::run);
    runToRest(*p);
    EXPECT_EQ(real(*p, "r"), 0);  // the command's status

    const std::string line = shelltest::readFile(status);
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << "SIGPIPE ignored: " << line;
    EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << "SIGXFSZ ignored: " << line;
}

}  // namespace
