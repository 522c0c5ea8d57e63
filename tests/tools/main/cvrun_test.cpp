// The real cvrun program run as a process: a program that needs no window
// runs without the window system (where the build loads it on demand),
// programs that open boxes and dialogs, read pictures or an input file load
// it mid-run and print what the runner prints in this process (with the
// application up from the start), and a runner without its window-system
// module fails clearly only when a program needs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/files/docfile.h"
#include "document/body/docmodel.h"
#include "kit/draw/bitmap.h"
#include "objects/graph/graph.h"
#include "tests/support/another_user.h"
#include "tests/support/access_lists.h"
#include "tests/support/asleep_in_poll.h"
#include "tests/support/memory_limit.h"
#include "tests/support/unanswered_pipe.h"
#include "tests/support/waiting_writer.h"
#include "tests/tools/asm_support.h"
#include "tests/tools/process_support.h"
#include "tests/tools/run_support.h"
#include "tools/runner.h"
#include "tools/scripted_user.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

using proctest::quoted;
using proctest::readAll;

fs::path work() {
    const fs::path dir = fs::path(::testing::TempDir()) / "pelmor_cvrun_process";
    fs::create_directories(dir);
    return dir;
}

// Runs `runner` on the command line `args` (the program last), with its
// temporary files in `tmp` when given, and the environment's `settings`
// ("NAME=value ...") before it.
Outcome runProcess(const std::string& runner, const std::vector<std::string>& args, const std::string& tmp = {},
                   const std::string& settings = {}) {
    std::string command = tmp.empty() ? std::string() : "TMPDIR=" + quoted(tmp) + " ";
    command += settings + " " + quoted(runner);
    for (const std::string& arg : args) command += " " + quoted(arg);
    const fs::path errors = work() / "stderr.txt";
    command += " 2>" + quoted(errors.string());
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.out.append(buffer, n);
    const int status = pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.err = readAll(errors);
    return outcome;
}

// A command line for execv: the program and its arguments, and the
// pointers to them that execv takes.
struct CommandLine {
    CommandLine(const std::string& program, const std::vector<std::string>& args) : words{program} {
        words.insert(words.end(), args.begin(), args.end());
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
    }
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;
    std::vector<std::string> words;
    std::vector<char*> argv;
};

// What a child process is given before it starts the program: a
// file-size limit (`ulimit -f`), a user to run as (a test run by root drops
// to them; the program must be one they may reach: reachableCvrun), and
// settings of the environment ("NAME=value") beside the inherited ones.
struct ChildSetup {
    rlim_t sizeLimit = RLIM_INFINITY;
    std::optional<testsupport::OtherUser> as;
    std::vector<std::string> environment;
};

// Runs `runner` on the command line `args` as runProcess does, set up as
// `setup` says.
Outcome runChild(const ChildSetup& setup, const std::string& runner, const std::vector<std::string>& args) {
    CommandLine line(runner, args);
    std::vector<std::string> settings = setup.environment;
    for (char** e = environ; *e; ++e) {
        const std::string setting = *e;
        const std::string name = setting.substr(0, setting.find('=') + 1);
        if (std::none_of(setup.environment.begin(), setup.environment.end(),
                         [&](const std::string& own) { return own.rfind(name, 0) == 0; }))
            settings.push_back(setting);
    }
    std::vector<char*> envp;
    for (std::string& setting : settings) envp.push_back(setting.data());
    envp.push_back(nullptr);
    const std::string out = (work() / "child_stdout.txt").string(), err = (work() / "child_stderr.txt").string();
    Outcome outcome;
    const pid_t child = ::fork();
    if (child < 0) return outcome;
    if (child == 0) {
        rlimit size{};
        ::getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = setup.sizeLimit;
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0 || o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
        if (setup.as && !testsupport::becomeUser(*setup.as)) ::_exit(125);
        ::execve(line.argv[0], line.argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status)) outcome.err = "ended by signal " + std::to_string(WTERMSIG(status)) + "\n";
    outcome.out = readAll(out);
    outcome.err += readAll(err);
    return outcome;
}

// cvrun, with its window-system module where the build loads that on
// demand, copied where the user `as` may run it.
testsupport::ReachableCopy reachableCvrun(const testsupport::OtherUser& as) {
#ifdef PELMOR_KIT_MODULE
    return {PELMOR_CVRUN, {PELMOR_KIT_MODULE}, as};
#else
    return {PELMOR_CVRUN, {}, as};
#endif
}

Outcome runLimited(rlim_t limit, const std::string& runner, const std::vector<std::string>& args) {
    ChildSetup setup;
    setup.sizeLimit = limit;
    return runChild(setup, runner, args);
}

// The names in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What cvrun printed before it loaded the window system on demand: the
// runner in this process, whose application is up from the start.
std::string reportInProcess(const std::vector<std::string>& args) {
    tools::RunCommandLine line;
    std::string error;
    EXPECT_TRUE(tools::parseRunCommandLine(args, line, error)) << error;
    tools::ScriptedUser user(line.answers);
    return tools::formatReport(tools::runProgramFile(line.program, 0, line.inputFile, {}, line.general));
}

std::string mainBody(const std::string& vars, const std::string& ops) {
    return "program\n  proc MAIN main\n" + vars + "    STATEMENT_LINE 0\n" + ops +
           "    STATEMENT_LINE 1\n    END_BODY\n  endproc\nend\n";
}

const std::string numeric = mainBody(
    "    var six real const = 6\n    var seven real const = 7\n    var p real\n    var s string\n"
    "    var hello string const = \"hello\"\n",
    "    PUSH_VAR six\n    PUSH_VAR seven\n    MUL\n    ASSIGN p\n    PUSH_VAR hello\n    ASSIGN s\n"
    "    PUSH_VAR p\n    PRINT_LINE 1\n");

// Numbers first, then a message box, a menu, a file dialog and an input
// dialog, then numbers again.
const std::string asking = mainBody(
    "    var x real const = 5\n    var a string const = \"alpha\"\n    var b string const = \"beta\"\n"
    "    var d string const = \"Text\"\n    var pat string const = \"*.txt\"\n"
    "    var name string const = \"out.txt\"\n    var filters string\n    var yes real\n    var m real\n"
    "    var f string\n    var v real\n    var s string\n    var p real\n",
    "    PUSH_VAR x\n    PUSH_VAR x\n    MUL\n    ASSIGN p\n    PUSH_VAR p\n    PRINT_LINE 1\n"
    "    PUSH_VAR a\n    PUSH_VAR b\n    ASK_YES_NO 1\n    ASSIGN yes\n"
    "    PUSH_VAR x\n    PUSH_VAR x\n    PUSH_VAR a\n    PUSH_VAR b\n    BUILD_VECTOR 2\n    MENU_CHOICE\n"
    "    ASSIGN m\n"
    "    PUSH_VAR d\n    PUSH_VAR pat\n    BUILD_VECTOR 2\n    BUILD_FROM_ROWS 1\n    ASSIGN filters\n"
    "    PUSH_VAR a\n    PUSH_VAR name\n    PUSH_VAR filters\n    FILE_SAVE_DIALOG\n    ASSIGN f\n"
    "    PUSH_VAR a\n    PUSH_VAR v\n    PUSH_VAR b\n    PUSH_VAR s\n    INPUT_DIALOG 2\n"
    "    PUSH_VAR v\n    PUSH_VAR p\n    ADD\n    PRINT_LINE 1\n");

std::string pictureReading(const std::string& file) {
    return mainBody("    var file string const = \"" + file + "\"\n    var m real\n",
                    "    PUSH_VAR file\n    READ_BITMAP\n    ASSIGN m\n    PUSH_VAR m\n    PRINT_LINE 1\n");
}

const std::string inputReading = mainBody("    var a real\n    var b real\n",
                                          "    PUSH_VAR a\n    PUSH_VAR b\n    SET_LIST_COUNT 2\n"
                                          "    INPUT_READ_NUMBER\n    PUSH_VAR a\n    PUSH_VAR b\n    ADD\n"
                                          "    PRINT_LINE 1\n");

#ifdef PELMOR_KIT_ON_DEMAND
constexpr bool onDemand = true;
#else
constexpr bool onDemand = false;
#endif

TEST(CvrunProcess, LoadsTheWindowSystemOnlyForProgramsThatNeedItAndPrintsTheSame) {
    const fs::path dir = work();
    kit::Bitmap picture(3, 2);
    for (int i = 0; i < 6; ++i) picture.setPixel(i % 3, i / 3, 0x010203u * static_cast<unsigned>(i + 1));
    ASSERT_TRUE(picture.save((dir / "picture.bmp").string()));
    std::ofstream(dir / "input.txt", std::ios::binary) << "2.5 4\r\n";
    struct Case {
        std::string name;
        std::string listing;
        std::vector<std::string> options;
        bool needsWindows;
    } cases[] = {
        {"numeric", numeric, {}, false},
        {"numeric_general", numeric, {"--general"}, false},
        {"asking", asking, {"--pick", "2", "--answer", "/data/one.txt", "--answer", "1.5", "--answer", "caf\xC3\xA9"}, true},
        // A cancelled input dialog is a user break.
        {"asking_cancel", asking, {"--pick", "0", "--cancel", "--cancel"}, true},
        {"picture", pictureReading((dir / "picture.bmp").string()), {}, true},
        {"no_picture", pictureReading((dir / "missing.bmp").string()), {}, true},
        {"input", inputReading, {"--input", (dir / "input.txt").string()}, false},
    };
    for (const Case& c : cases) {
        const std::string path = runtest::writeProgram("cvrun_" + c.name + ".cvx", c.listing);
        std::vector<std::string> args = c.options;
        args.push_back(path);
        const std::string expected = reportInProcess(args);
        args.insert(args.begin(), "--stats");
        const Outcome run = runProcess(PELMOR_CVRUN, args);
        EXPECT_EQ(run.out, expected) << c.name << "\n" << run.err;
        EXPECT_EQ(run.exitCode, expected.find("End of program") != std::string::npos ? 0 : 3) << c.name;
        const bool loaded = run.err.find("window system loaded") != std::string::npos;
        const bool notLoaded = run.err.find("window system not loaded") != std::string::npos;
        EXPECT_TRUE(loaded != notLoaded) << c.name << ": " << run.err;
        if (c.needsWindows || !onDemand) { EXPECT_TRUE(loaded) << c.name << ": " << run.err; }
        if (!c.needsWindows && onDemand && c.name == "numeric") {
            EXPECT_TRUE(notLoaded) << run.err;
            // Not one Qt library came into the process (the dynamic loader
            // lists every library it loads).
            const Outcome listed = runProcess(PELMOR_CVRUN, args, {}, "LD_DEBUG=libs");
            EXPECT_EQ(listed.out, expected);
            EXPECT_NE(listed.err.find("libstdc++"), std::string::npos) << listed.err;
            EXPECT_EQ(listed.err.find("libQt6"), std::string::npos) << listed.err;
        }
    }
}

// With --fixed-slices a slice ends after a count of statements, not a time:
// the run reads its clock at one boundary in 256 and the clock moves one
// millisecond a reading, so a slice of 62 ms takes 61 sampled boundaries,
// 61 x 256 = 15,616 statements and the next. 100,000 rounds of two
// statements and the three around them take 13 slices, on every run and
// whatever the machine's load, and print what a run cut by time prints. A
// wait of two seconds still ends: each of its tests reads the clock.
TEST(CvrunProcess, FixedSlicesEndAfterACountOfStatementsAndComputeTheSame) {
    const std::string vars =
        "    var i real\n    var zero real const = 0\n    var one real const = 1\n"
        "    var n real const = 100000\n    var two real const = 2\n";
    const std::string loop = runtest::writeProgram(
        "cvrun_fixed_slices.cvx",
        mainBody(vars, "    PUSH_VAR zero\n    ASSIGN i\ntop:\n    STATEMENT_LINE 2\n    PUSH_VAR i\n    PUSH_VAR n\n"
                       "    CMP_LT\n    JUMP_IF_FALSE done\n    STATEMENT_LINE 3\n    PUSH_VAR one\n"
                       "    ADD_STORE i\n    JUMP top\ndone:\n"));
    const std::string expected = reportInProcess({loop});
    EXPECT_NE(expected.find("End of program\ni = 100000\n"), std::string::npos) << expected;
    for (int run = 0; run < 2; ++run) {
        const Outcome fixed = runProcess(PELMOR_CVRUN, {"--stats", "--fixed-slices", loop});
        EXPECT_EQ(fixed.exitCode, 0) << fixed.err;
        EXPECT_EQ(fixed.out, expected);
        EXPECT_NE(fixed.err.find(" slices 13 "), std::string::npos) << fixed.err;
    }
    const std::string wait = runtest::writeProgram(
        "cvrun_fixed_wait.cvx", mainBody(vars, "    PUSH_VAR two\n    WAIT\n    PUSH_VAR two\n    ASSIGN i\n"));
    const Outcome waited = runProcess(PELMOR_CVRUN, {"--fixed-slices", wait});
    EXPECT_EQ(waited.exitCode, 0) << waited.err;
    EXPECT_NE(waited.out.find("End of program\ni = 2\n"), std::string::npos) << waited.out;
}

// The private home is made only for a program that needs it: with no
// temporary folder to make it in, a program that computes runs as ever, and
// one that starts a command or a window fails clearly. Where it can be
// made, the command sees it, and it is gone afterwards.
TEST(CvrunProcess, MakesThePrivateHomeOnlyForAProgramThatNeedsIt) {
    const fs::path dir = work();
    const fs::path seen = dir / "home_seen.txt";
    const std::string command = mainBody("    var cmd string const = \"echo $HOME $TMPDIR > '" + seen.string() +
                                             "'\"\n    var status real\n",
                                         "    PUSH_VAR cmd\n    SYSTEM_COMMAND\n    ASSIGN status\n");
    const std::string missing = (dir / "no_such_folder").string();
    struct Case {
        std::string name;
        std::string listing;
        std::vector<std::string> options;
        bool needsHome;
    } cases[] = {
        {"numeric", numeric, {}, false},
        {"numeric_general", numeric, {"--general"}, false},
        {"command", command, {}, true},
        {"asking", asking, {"--pick", "1", "--cancel"}, true},
    };
    for (const Case& c : cases) {
        const std::string path = runtest::writeProgram("cvrun_home_" + c.name + ".cvx", c.listing);
        std::vector<std::string> args = c.options;
        args.push_back(path);
        const Outcome run = runProcess(PELMOR_CVRUN, args, missing);
        if (c.needsHome) {
            EXPECT_EQ(run.exitCode, 1) << c.name;
            EXPECT_EQ(run.err.rfind("cannot make a private home folder: ", 0), 0u) << c.name << ": " << run.err;
        } else {
            EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
            EXPECT_EQ(run.out, reportInProcess(args)) << c.name;
        }
    }

    const fs::path tmp = dir / "home_tmp";
    fs::create_directories(tmp);
    fs::remove(seen);
    const Outcome run = runProcess(PELMOR_CVRUN, {runtest::writeProgram("cvrun_home_command.cvx", command)},
                                   tmp.string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("status = 0"), std::string::npos) << run.out;
    std::ifstream in(seen);
    std::string home, temp;
    in >> home >> temp;
    EXPECT_EQ(fs::path(home).parent_path(), tmp) << home;
    EXPECT_EQ(fs::path(home).filename().string().rfind("pelmor-test-", 0), 0u) << home;
    EXPECT_EQ(temp, home + "/tmp/");
    EXPECT_TRUE(fs::is_empty(tmp));
}

// Text case, sorting of texts, numbers to text and back, in a program that
// loads the window system first (which sets the whole locale from the
// environment) and in one that never loads it.
std::string localeProgram(bool windowFirst) {
    const std::string vars =
        "    var w1 string const = \"\xC3\x89t\xC3\xA9 caf\xC3\xA9\"\n    var w2 string const = \"zo\xC3\xAB\"\n"
        "    var w3 string const = \"\xC3\x89" "clair\"\n    var w4 string const = \"abc\"\n"
        "    var x real const = 1234.5\n    var t string const = \"2.5e3\"\n    var a string const = \"a\"\n"
        "    var zero real const = 0\n    var yes real\n";
    // The box nobody answers gives 0.
    std::string ops = windowFirst ? "    PUSH_VAR a\n    PUSH_VAR a\n    ASK_YES_NO 1\n    ASSIGN yes\n"
                                  : "    PUSH_VAR zero\n    ASSIGN yes\n";
    ops += "    PUSH_VAR w1\n    UPPER_CASE\n    PRINT_LINE 1\n    PUSH_VAR w1\n    LOWER_CASE\n    PRINT_LINE 1\n"
           "    PUSH_VAR w1\n    PUSH_VAR w2\n    PUSH_VAR w3\n    PUSH_VAR w4\n    BUILD_VECTOR 4\n    SORT\n"
           "    PRINT_LINE 1\n    PUSH_VAR x\n    NUMBER_TO_STRING\n    PRINT_LINE 1\n"
           "    PUSH_VAR t\n    STRING_TO_NUMBER\n    PRINT_LINE 1\n";
    return mainBody(vars, ops);
}

TEST(CvrunProcess, WhatAProgramComputesDoesNotDependOnWhetherItLoadedTheWindowSystem) {
    if (!onDemand) GTEST_SKIP() << "this build links the window system into cvrun";
    // A single-byte locale classifies and cases the bytes above 127, unlike
    // "C" and the UTF-8 ones: made here, as few systems have one installed.
    const fs::path locales = work() / "locales";
    fs::create_directories(locales);
    const std::string locale = "fr_FR.ISO-8859-1";
    const std::string make = "localedef -i fr_FR -f ISO-8859-1 " + quoted((locales / locale).string()) + " 2>/dev/null";
    const std::string settings = "LOCPATH=" + quoted(locales.string()) + " LC_ALL=" + locale;
    std::string charmap;
    if (std::system(make.c_str()) == 0 || fs::exists(locales / locale)) {
        FILE* pipe = popen((settings + " locale charmap 2>/dev/null").c_str(), "r");
        char buffer[64] = {};
        if (pipe && std::fgets(buffer, sizeof buffer, pipe)) charmap = buffer;
        if (pipe) pclose(pipe);
    }
    if (charmap != "ISO-8859-1\n") GTEST_SKIP() << "cannot make the locale " << locale;

    const std::string alone = runtest::writeProgram("cvrun_locale_alone.cvx", localeProgram(false));
    const std::string windowFirst = runtest::writeProgram("cvrun_locale_window.cvx", localeProgram(true));
    for (const std::string& environment : {settings, std::string("LC_ALL=C.UTF-8"), std::string("LC_ALL=C")}) {
        const Outcome without = runProcess(PELMOR_CVRUN, {"--stats", alone}, {}, environment);
        const Outcome with = runProcess(PELMOR_CVRUN, {"--stats", windowFirst}, {}, environment);
        EXPECT_NE(without.err.find("window system not loaded"), std::string::npos) << environment << without.err;
        EXPECT_NE(with.err.find("window system loaded"), std::string::npos) << environment << with.err;
        EXPECT_EQ(without.exitCode, 0) << environment << without.err;
        EXPECT_EQ(with.exitCode, 0) << environment << with.err;
        EXPECT_EQ(with.out, without.out) << environment;
        EXPECT_NE(without.out.find("1234.5 \n2500 \nEnd of program\n"), std::string::npos)
            << environment << "\n" << without.out;
    }
}

TEST(CvrunProcess, WithoutItsModuleTheRunnerFailsClearlyOnlyWhereTheWindowSystemIsNeeded) {
    if (!onDemand) GTEST_SKIP() << "this build links the window system into cvrun";
    const fs::path alone = work() / "alone";
    const fs::path tmp = work() / "alone_tmp";
    fs::create_directories(alone);
    fs::create_directories(tmp);
    fs::copy_file(PELMOR_CVRUN, alone / "cvrun", fs::copy_options::overwrite_existing);
    const std::string runner = (alone / "cvrun").string();

    const std::string plain = runtest::writeProgram("cvrun_alone_numeric.cvx", numeric);
    const Outcome ran = runProcess(runner, {plain}, tmp.string());
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.out, "42 \nEnd of program\nsix = 6\nseven = 7\np = 42\ns = hello\nhello = hello\n");

    const std::string asks = runtest::writeProgram("cvrun_alone_asking.cvx", asking);
    const Outcome failed = runProcess(runner, {"--pick", "1", asks}, tmp.string());
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err.rfind("cvrun: cannot load the window system: ", 0), 0u) << failed.err;
    EXPECT_NE(failed.err.find("libpelmor_kitwin.so"), std::string::npos) << failed.err;
    // Nothing is reported of a run that could not go on; the private home
    // folders are gone either way.
    EXPECT_EQ(failed.out, "");
    EXPECT_TRUE(fs::is_empty(tmp));
}

// The document run: what the runner prints is what it prints without one;
// a file that cannot be written is named after the report, with exit
// status 4, and an option without its file does not read.
TEST(CvrunProcess, ADocumentRunPrintsWhatAPlainRunPrintsAndNamesAFileItCannotWrite) {
    const std::string path = runtest::writeProgram(
        "cvrun_documents.cvx", "report \"Report text\"\ndraft \"Draft text\"\n" + numeric);
    const Outcome plain = runProcess(PELMOR_CVRUN, {path});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const std::string draft = (work() / "documents_draft.rtf").string();
    const std::string report = (work() / "documents_report.rtf").string();
    const Outcome written = runProcess(PELMOR_CVRUN, {"--report-rtf", report, "--draft-rtf", draft, path});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(written.out, plain.out);
    // The Draft holds the printed line after its own text; the Report its
    // own. Both are RTF files with CR LF line ends.
    const std::string draftRtf = readAll(draft);
    const std::string reportRtf = readAll(report);
    EXPECT_EQ(draftRtf.rfind("{\\rtf1\\ansi", 0), 0u) << draftRtf;
    // (the output goes at the end of the Draft's text)
    EXPECT_NE(draftRtf.find("Draft text42 \\par\r\n"), std::string::npos) << draftRtf;
    EXPECT_NE(reportRtf.find("Report text\\par}"), std::string::npos) << reportRtf;
    EXPECT_EQ(reportRtf.find("42 "), std::string::npos) << reportRtf;

    const std::string unwritable = (work() / "no_such_folder" / "draft.rtf").string();
    const Outcome run = runProcess(PELMOR_CVRUN, {"--draft-rtf", unwritable, path});
    EXPECT_EQ(run.out, plain.out);
    EXPECT_EQ(run.err, "cvrun: cannot write " + unwritable + ": " + std::strerror(ENOENT) + "\n");
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_FALSE(fs::exists(unwritable));

    const Outcome missing = runProcess(PELMOR_CVRUN, {"--report-rtf"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err.rfind("cvrun: --report-rtf needs a file\n", 0), 0u) << missing.err;
}

// The Draft printed to a PDF file: every page of it, in order, each line
// once, titled after the program file; a file that cannot be written is
// reported as the other documents are.
TEST(CvrunProcess, TheDraftPrintsToAPdfPageByPage) {
    for (const char* tool : {"/usr/bin/pdfinfo", "/usr/bin/pdftotext"})
        ASSERT_TRUE(fs::exists(tool)) << tool << " is missing (poppler-utils)";
    const std::string loop =
        "program\n  global one real const = 1\n  global zero real const = 0\n  global limit real const = 150\n"
        "  proc MAIN main\n    var i real\n    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN i\n"
        "top:\n    STATEMENT_LINE 1\n    PUSH_VAR i\n    PUSH_GLOBAL limit\n    CMP_LT\n    JUMP_IF_FALSE done\n"
        "    STATEMENT_LINE 2\n    PUSH_GLOBAL one\n    ADD_STORE i\n    PUSH_VAR i\n    PRINT_LINE 1\n"
        "    JUMP top\ndone:\n    STATEMENT_LINE 3\n    END_BODY\n  endproc\nend\n";
    const std::string path = runtest::writeProgram("cvrun_lines.cvx", loop);
    const std::string pdf = (work() / "lines.pdf").string();
    fs::remove(pdf);
    const Outcome ran = runProcess(PELMOR_CVRUN, {"--draft-pdf", pdf, path});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    const Outcome info = runProcess("/usr/bin/pdfinfo", {pdf});
    EXPECT_NE(info.out.find("Title:           Pelmor - Document: cvrun_lines.cvx\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
    const std::size_t at = info.out.find("Pages:");
    ASSERT_NE(at, std::string::npos);
    const int pages = std::atoi(info.out.c_str() + at + 6);
    ASSERT_GE(pages, 3);
    // Page by page the numbers 1 to 150, each once, in order; every page
    // holds some.
    int next = 1;
    for (int page = 1; page <= pages; ++page) {
        const std::string k = std::to_string(page);
        const Outcome text = runProcess("/usr/bin/pdftotext", {"-f", k, "-l", k, "-layout", pdf, "-"});
        std::istringstream lines(text.out);
        std::string line;
        int onPage = 0;
        while (std::getline(lines, line)) {
            const std::size_t digit = line.find_first_not_of(" \f");
            if (digit == std::string::npos) continue;
            EXPECT_EQ(std::atoi(line.c_str() + digit), next) << "page " << page << ": " << line;
            ++next;
            ++onPage;
        }
        EXPECT_GT(onPage, 0) << page;
    }
    EXPECT_EQ(next, 151);

    const std::string unwritable = (work() / "no_such_folder" / "lines.pdf").string();
    const Outcome failed = runProcess(PELMOR_CVRUN, {"--draft-pdf", unwritable, path});
    EXPECT_EQ(failed.err, "cvrun: cannot write " + unwritable + ": " + std::strerror(ENOENT) + "\n");
    EXPECT_EQ(failed.exitCode, 4);
}

// --save-report and --save-draft write the documents as the window's Save
// As does: a Report graph bound to y and a Draft graph the program
// inserted read back frozen with the values of the run; the program file
// stays as it was. The program is assembled by cvasm as a process without a
// window system (its object statement starts one of its own).
TEST(CvrunProcess, TheDocumentsSavedAfterARunReadBackFrozen) {
    const std::string listing = (work() / "cvrun_graphs.lst").string(), path = (work() / "cvrun_graphs.cvx").string();
    std::ofstream(listing, std::ios::binary) << R"(report "\o0"
reportobject graph y=y
program
  proc MAIN main
    var y real
    var none real
    var start real const dims=3 data=000000000000f03f00000000000000400000000000000840
    var one real const = 1
    var title string const = "shifted"
    STATEMENT_LINE 0
    PUSH_VAR start
    ASSIGN y
    PUSH_VAR y
    PUSH_VAR one
    ADD
    PUSH_VAR none
    PUSH_VAR none
    PUSH_VAR title
    INSERT_GRAPH 1
    END_BODY
  endproc
end
)";
    const Outcome assembled = runProcess(PELMOR_CVASM, {listing, path}, {}, "env -u QT_QPA_PLATFORM -u DISPLAY");
    ASSERT_EQ(assembled.exitCode, 0) << assembled.err;
    const std::string program = readAll(path);
    const std::string report = (work() / "graphs.rep").string(), draft = (work() / "graphs.drf").string();
    const Outcome run = runProcess(PELMOR_CVRUN, {"--save-report", report, "--save-draft", draft, path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readAll(path), program);

    asmtest::ScopedObjectClasses classes;
    const struct {
        const std::string* file;
        std::vector<double> values;
    } saved[] = {{&report, {1, 2, 3}}, {&draft, {2, 3, 4}}};
    for (const auto& s : saved) {
        SCOPED_TRACE(*s.file);
        qFileStream in(s.file->c_str(), 'r');
        in.skip(72);  // the document file's header
        std::unique_ptr<qDocModel> doc;
        ASSERT_EQ(docfile::readDocumentBody(in, doc, "/nonexistent-program-folder/"), 0u);
        auto* g = dynamic_cast<qGraph*>(doc->objects.liveObject(0));
        ASSERT_NE(g, nullptr);
        EXPECT_NE(g->graphFlags & qGraph::keepData, 0);
        const qVar* y = g->traces[0].current[0];
        ASSERT_NE(y, nullptr);
        ASSERT_EQ(y->dimCount, 1);
        std::vector<double> values;
        for (std::uint32_t i = 0; i < y->dims[0]; ++i) values.push_back(static_cast<double>(y->value->getRealAt(i)));
        EXPECT_EQ(values, s.values);
    }
}

// A name with no Windows-1252 form is refused on every road by which the
// command line gives one: the line does not read (status 2), the message
// names the real bytes, nothing runs, and the file whose name holds '?'
// where the characters were (what the code page's stand-in names, here a
// program that runs, an input file and an older file of every document
// option) is neither run, read nor written.
TEST(CvrunProcess, ANameWithoutAWindows1252FormIsRefusedOnEveryRoad) {
    const fs::path dir = work() / "names";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string program = runtest::writeProgram("cvrun_names.cvx", "report \"R\"\ndraft \"D\"\n" + inputReading);
    const std::string input = (dir / "input.txt").string();
    std::ofstream(input, std::ios::binary) << "2.5 4\r\n";
    ASSERT_EQ(runProcess(PELMOR_CVRUN, {"--input", input, program}).exitCode, 0);
    const struct {
        const char* bytes;  // as the command line gives them
        const char* shown;  // as the message names them
        const char* stand;  // with the stand-in '?'
    } names[] = {
        {"x\xFFy", "x\\xFFy", "x?y"},
        {"\xCE\xA9", "\\xCE\\xA9", "?"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\\xE6\\x97\\xA5\\xE6\\x9C\\xAC", "??"},
    };
    const char* roads[] = {"program",      "--input",      "--report-rtf",  "--draft-rtf",
                           "--report-pdf", "--draft-pdf",  "--save-report", "--save-draft"};
    for (const auto& name : names) {
        for (const std::string road : roads) {
            SCOPED_TRACE(road + " " + name.stand);
            const std::string file = road == "program" ? ".cvx" : road == "--input" ? ".txt" : "-out";
            const std::string named = (dir / (std::string(name.bytes) + file)).string();
            const std::string decoy = (dir / (std::string(name.stand) + file)).string();
            if (road == "program") fs::copy_file(program, decoy, fs::copy_options::overwrite_existing);
            else if (road == "--input") fs::copy_file(input, decoy, fs::copy_options::overwrite_existing);
            else std::ofstream(decoy, std::ios::binary) << "an older file";
            const std::string bytes = readAll(decoy);
            const auto modified = fs::last_write_time(decoy);
            std::vector<std::string> args{named};
            if (road != "program") args = {road, named, program};
            const Outcome run = runProcess(PELMOR_CVRUN, args);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err.rfind("cvrun: The name " + (dir / name.shown).string() + file +
                                        " has characters outside the Windows-1252 set and cannot be used.\n",
                                    0),
                      0u)
                << run.err;
            EXPECT_EQ(readAll(decoy), bytes);
            EXPECT_EQ(fs::last_write_time(decoy), modified);
            EXPECT_FALSE(fs::exists(named));
        }
    }
}

// A document's file named with the wildcard extension ("x.*") takes the
// document's own extension, as the program window's dialogs give it: each
// option writes x.rep, x.drf, x.rtf or x.pdf, the file "x" beside it is
// neither written nor backed up, and a file that cannot be written is named
// by the name it would have had.
TEST(CvrunProcess, AWildcardExtensionTakesTheDocumentsOwn) {
    const fs::path dir = work() / "wildcard";
    const std::string program = runtest::writeProgram("cvrun_wildcard.cvx", "report \"R\"\ndraft \"D\"\n" + numeric);
    const struct {
        const char* option;
        const char* written;
        const char* beginning;
    } options[] = {
        {"--save-report", "x.rep", "\xAA\xAA"}, {"--save-draft", "x.drf", "\xAA\xAA"},
        {"--report-rtf", "x.rtf", "{\\rtf1"},   {"--draft-rtf", "x.rtf", "{\\rtf1"},
        {"--report-pdf", "x.pdf", "%PDF-"},     {"--draft-pdf", "x.pdf", "%PDF-"},
    };
    for (const auto& o : options) {
        SCOPED_TRACE(o.option);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "x", std::ios::binary) << "the user's x";
        const Outcome run = runProcess(PELMOR_CVRUN, {o.option, (dir / "x.*").string(), program});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readAll(dir / o.written).rfind(o.beginning, 0), 0u);
        EXPECT_EQ(readAll(dir / "x"), "the user's x");
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"x", o.written}));

        const fs::path missing = dir / "no_such_folder";
        const Outcome failed = runProcess(PELMOR_CVRUN, {o.option, (missing / "x.*").string(), program});
        EXPECT_EQ(failed.exitCode, 4);
        EXPECT_EQ(failed.err,
                  "cvrun: cannot write " + (missing / o.written).string() + ": " + std::strerror(ENOENT) + "\n");
    }
}

// At the process's file-size limit (`ulimit -f`, as a login script or a
// batch queue sets it) a write fails as on a full disk, and the programs
// live: cvrun reports the run, names the document's file with the reason
// and ends with status 4, the file and its backup as they were and no
// temporary file left; cvasm says that it cannot write its program file.
TEST(CvrunProcess, AWritePastTheFileSizeLimitFailsAsOnAFullDisk) {
    const fs::path dir = work() / "size_limit";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string listing = (dir / "lines.lst").string(), program = (dir / "lines.cvx").string();
    // 150 lines of output: a Draft file of some 6 KB.
    std::ofstream(listing, std::ios::binary)
        << "program\n  global one real const = 1\n  global zero real const = 0\n  global limit real const = 150\n"
           "  proc MAIN main\n    var i real\n    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN i\n"
           "top:\n    STATEMENT_LINE 1\n    PUSH_VAR i\n    PUSH_GLOBAL limit\n    CMP_LT\n    JUMP_IF_FALSE done\n"
           "    STATEMENT_LINE 2\n    PUSH_GLOBAL one\n    ADD_STORE i\n    PUSH_VAR i\n    PRINT_LINE 1\n"
           "    JUMP top\ndone:\n    STATEMENT_LINE 3\n    END_BODY\n  endproc\nend\n";
    ASSERT_EQ(runProcess(PELMOR_CVASM, {listing, program}).exitCode, 0);
    const std::string draft = (dir / "x.drf").string();
    std::ofstream(draft, std::ios::binary) << "the user's draft";
    std::ofstream(dir / "x~.drf", std::ios::binary) << "its backup";
    const std::vector<std::string> before = namesIn(dir);

    const Outcome limited = runLimited(4096, PELMOR_CVRUN, {"--save-draft", draft, program});
    EXPECT_EQ(limited.exitCode, 4) << limited.err;
    EXPECT_EQ(limited.err, "cvrun: cannot write " + draft + ": " + std::strerror(EFBIG) + "\n");
    EXPECT_NE(limited.out.find("End of program\ni = 150\n"), std::string::npos) << limited.out;
    EXPECT_EQ(readAll(draft), "the user's draft");
    EXPECT_EQ(readAll(dir / "x~.drf"), "its backup");
    EXPECT_EQ(namesIn(dir), before);
    // Without the limit the same save writes the Draft.
    ASSERT_EQ(runProcess(PELMOR_CVRUN, {"--save-draft", draft, program}).exitCode, 0);
    EXPECT_GT(fs::file_size(draft), 4096u);

    const std::string large = (dir / "large.cvx").string();
    // The program file is some 450 bytes.
    const Outcome assembled = runLimited(256, PELMOR_CVASM, {listing, large});
    EXPECT_EQ(assembled.exitCode, 1) << assembled.err;
    EXPECT_EQ(assembled.err, "cvasm: " + listing + ": cannot write " + large + "\n");
}

// A document's file named by a link to its own backup's name (x.rep ->
// x~.rep, the user's data in x~.rep): the save goes through the link, so
// x~.rep gets the Report and its own backup x~~.rep the data; x.rep stays
// the link.
TEST(CvrunProcess, ASaveThroughALinkToItsBackupsNameKeepsTheData) {
    const fs::path dir = work() / "link_to_backup";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string program = runtest::writeProgram("cvrun_link.cvx", "report \"R\"\ndraft \"D\"\n" + numeric);
    std::ofstream(dir / "x~.rep", std::ios::binary) << "the user's data";
    fs::create_symlink("x~.rep", dir / "x.rep");
    const Outcome run = runProcess(PELMOR_CVRUN, {"--save-report", (dir / "x.rep").string(), program});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(fs::is_symlink(dir / "x.rep"));
    EXPECT_EQ(fs::read_symlink(dir / "x.rep"), "x~.rep");
    EXPECT_EQ(readAll(dir / "x~.rep").rfind("\xAA\xAA", 0), 0u);
    EXPECT_EQ(readAll(dir / "x~~.rep"), "the user's data");
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"x.rep", "x~.rep", "x~~.rep"}));
}

// A file's owner, group, permissions and identity.
struct Owned {
    unsigned owner = 0, group = 0, mode = 0;
    ino_t inode = 0;
};

Owned ownedOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {info.st_uid, info.st_gid, info.st_mode & 07777, info.st_ino};
}

// A save by someone of a file that someone else may own, in a folder of
// another's: who saves (a user and groups, the first their own; root is
// uid 0), the file's owner, group and mode, the folder's owner, whether the
// file has a second name, whether the save keeps the file itself
// (rewritten in place) rather than putting a new file under its name, and
// the backup's owner, group and mode.
struct OwnedSave {
    const char* what;
    uid_t saver;
    std::vector<gid_t> groups;
    Owned file;
    uid_t folderOwner;
    bool secondName;
    bool inPlace;
    Owned backup;
    // The file's access list (none where empty), which the file keeps, and
    // the backup too where it could be given the owner; where it could not,
    // the backup's (the old owner named in it).
    std::string accessList = {};
    std::string backupAccessList = {};
};

// User 1003 may read the file; its group may read it (labList) or also
// write it (groupWrites).
const std::string labList = testsupport::labList();
const std::string groupWrites = testsupport::accessList(
    {{testsupport::userObj, 6, testsupport::anyId}, {testsupport::namedUser, 4, 1003},
     {testsupport::groupObj, 6, testsupport::anyId}, {testsupport::maskTag, 6, testsupport::anyId},
     {testsupport::otherTag, 0, testsupport::anyId}});

std::ostream& operator<<(std::ostream& out, const OwnedSave& s) { return out << s.what; }

const OwnedSave ownedSaves[] = {
    // The new file is given the owner and group; the backup is the old file.
    {"RootSavesAUsersFile", 0, {0}, {1000, 100, 0664}, 0, false, false, {1000, 100, 0664}},
    // The group alone, which a user may give a file of theirs.
    {"AMemberSavesTheGroupsSharedFile", 1000, {1000, 100}, {1000, 100, 0664}, 1000, false, false, {1000, 100, 0664}},
    {"AMemberSavesTheGroupsPrivateFile", 1000, {1000, 100}, {1000, 100, 0640}, 1000, false, false, {1000, 100, 0640}},
    {"AMemberSavesTheirFileWithAnAccessList", 1000, {1000, 100}, {1000, 100, 0640}, 1000, false, false,
     {1000, 100, 0640}, labList},
    // No new file can be another user's, or in a group its user is not
    // in: the file is kept, and its backup, a copy that cannot have its
    // owner either, is read by whoever read the file: the file's group
    // where its user may give it, the file's rights, and the old owner
    // named in its access list.
    {"AMemberSavesAnotherUsersFile", 1000, {1000, 100}, {0, 100, 0664}, 1000, false, true, {1000, 100, 0664}, {},
     testsupport::accessList({{testsupport::userObj, 6, testsupport::anyId}, {testsupport::namedUser, 6, 0},
                              {testsupport::groupObj, 6, testsupport::anyId}, {testsupport::maskTag, 6, testsupport::anyId},
                              {testsupport::otherTag, 4, testsupport::anyId}})},
    {"AUserSavesTheirFileOfAGroupTheyLeft", 1000, {1000}, {1000, 100, 0644}, 1000, false, true, {1000, 1000, 0644}},
    {"AMemberWhoseGroupIsUsersSavesTheLabsPrivateFile", 1000, {100, 1002}, {1002, 1002, 0660}, 1000, false, true,
     {1000, 1002, 0660}, {},
     testsupport::accessList({{testsupport::userObj, 6, testsupport::anyId}, {testsupport::namedUser, 6, 1002},
                              {testsupport::groupObj, 6, testsupport::anyId}, {testsupport::maskTag, 6, testsupport::anyId},
                              {testsupport::otherTag, 0, testsupport::anyId}})},
    {"AMemberSavesTheLabsFileWithAnAccessList", 1000, {100, 1002}, {1002, 1002, 0660}, 1000, false, true,
     {1000, 1002, 0660}, groupWrites,
     testsupport::accessList({{testsupport::userObj, 6, testsupport::anyId}, {testsupport::namedUser, 6, 1002},
                              {testsupport::namedUser, 4, 1003}, {testsupport::groupObj, 6, testsupport::anyId},
                              {testsupport::maskTag, 6, testsupport::anyId}, {testsupport::otherTag, 0, testsupport::anyId}})},
    // A file with a second name is kept, whoever saves it; root gives its
    // backup what the file is, the set-user-ID bit of the user's file too.
    {"RootSavesAFileWithASecondName", 0, {0}, {1000, 100, 0644}, 0, true, true, {1000, 100, 0644}},
    {"RootSavesAUsersSetUserIdFileWithASecondName", 0, {0}, {1000, 100, 04755}, 0, true, true, {1000, 100, 04755}},
    {"RootSavesAFileWithASecondNameAndAnAccessList", 0, {0}, {1000, 100, 0640}, 0, true, true, {1000, 100, 0640},
     labList},
    {"AUserSavesTheirFileWithASecondName", 1000, {1000}, {1000, 1000, 0600}, 1000, true, true, {1000, 1000, 0600}},
};

class OwnedSaves : public ::testing::TestWithParam<OwnedSave> {};

// Each save keeps the file's owner, group and permissions and its other
// names, the backup holds the old bytes, and no file of the save's own
// stays. Run by root, which can make the files and drop to the users.
TEST_P(OwnedSaves, TheFileKeepsItsOwnerGroupModeAndNames) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: it gives files to other users and runs cvrun as them";
    const OwnedSave& s = GetParam();
    const testsupport::OtherUser saver{s.saver, s.groups};
    const testsupport::ReachableCopy cvrun = reachableCvrun(saver);
    if (!cvrun.needs().empty()) GTEST_SKIP() << cvrun.needs();
    // The tests' own temporary folder is root's alone.
    const testsupport::SharedFolder shared;
    ASSERT_FALSE(shared.path().empty()) << shared.error();
    const fs::path dir = shared.path();
    const fs::path home = dir / "home";
    fs::create_directories(home);
    ASSERT_EQ(::chown(home.c_str(), s.saver, s.groups[0]), 0);
    ASSERT_EQ(::chmod(home.c_str(), 0700), 0);
    const fs::path folder = dir / "folder";
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), s.folderOwner, s.folderOwner == 0 ? 0 : 1000), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0775), 0);
    const std::string program = (dir / "owned.cvx").string();
    fs::copy_file(runtest::writeProgram("cvrun_owned.cvx", "report \"R\"\ndraft \"D\"\n" + numeric), program);
    const fs::path file = folder / "x.drf", second = folder / "y.drf";
    std::ofstream(file, std::ios::binary) << "the old bytes";
    ASSERT_EQ(::chown(file.c_str(), s.file.owner, s.file.group), 0);
    ASSERT_EQ(::chmod(file.c_str(), s.file.mode), 0);
    if (s.secondName) fs::create_hard_link(file, second);
    const std::string& list = s.accessList;
    if (!list.empty() && ::setxattr(file.c_str(), testsupport::kAccessList, list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "needs a file system that keeps access lists: " << std::strerror(errno);
    const Owned before = ownedOf(file);

    ChildSetup setup;
    setup.as = saver;
    setup.environment = cvrun.environment();
    for (const char* name : {"HOME=", "TMPDIR=", "XDG_RUNTIME_DIR="}) setup.environment.push_back(name + home.string());
    const Outcome run = runChild(setup, cvrun.program(), {"--save-draft", file.string(), program});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readAll(file).rfind("\xAA\xAA", 0), 0u);
    EXPECT_EQ(readAll(folder / "x~.drf"), "the old bytes");
    const Owned backup = ownedOf(folder / "x~.drf");
    EXPECT_EQ(backup.owner, s.backup.owner);
    EXPECT_EQ(backup.group, s.backup.group);
    EXPECT_EQ(backup.mode, s.backup.mode);
    if (!list.empty()) {
        EXPECT_EQ(testsupport::attributeOf(file.string(), testsupport::kAccessList), list);
    }
    const std::string backupList = s.backup.owner == s.file.owner ? list : s.backupAccessList;
    if (!list.empty() || !backupList.empty()) {
        EXPECT_EQ(testsupport::attributeOf((folder / "x~.drf").string(), testsupport::kAccessList),
                  backupList.empty() ? testsupport::noAttribute() : backupList);
    }
    const Owned after = ownedOf(file);
    EXPECT_EQ(after.owner, s.file.owner);
    EXPECT_EQ(after.group, s.file.group);
    EXPECT_EQ(after.mode, s.file.mode);
    EXPECT_EQ(after.inode == before.inode, s.inPlace);
    if (s.secondName) {
        EXPECT_EQ(ownedOf(second).inode, after.inode);
    }
    std::vector<std::string> names{"x.drf", "x~.drf"};
    if (s.secondName) names.push_back("y.drf");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(namesIn(folder), names);
}

INSTANTIATE_TEST_SUITE_P(BySomeoneElse, OwnedSaves, ::testing::ValuesIn(ownedSaves),
                         [](const ::testing::TestParamInfo<OwnedSave>& info) { return std::string(info.param.what); });

// --report-pdf and --draft-pdf onto "x.pdf" over what is there, saved as
// the window's Print to File saves it: the names made before (a file of
// those bytes, "-> TARGET" a symbolic link, "=> NAME" a second name of the
// file NAME, "| pipe" a named pipe), the file "x.pdf" leads to and the
// owner, group and permissions it is given (owner 0: as the test made it),
// the names after, and cvrun's status. Run as root where a file is
// another user's: root gives it, and cvrun runs as root over it.
struct PrintedPdf {
    const char* what;
    const char* option;
    std::vector<std::pair<std::string, std::string>> made;
    const char* file;
    Owned given;
    std::vector<std::string> after;
    int status;
};

std::ostream& operator<<(std::ostream& out, const PrintedPdf& p) { return out << p.what; }

const PrintedPdf printedPdfs[] = {
    {"AColleaguesSharedPdf", "--report-pdf", {{"x.pdf", "old"}}, "x.pdf", {1000, 100, 0664}, {"x.pdf", "x~.pdf"}, 0},
    {"APdfWithASecondName", "--draft-pdf", {{"x.pdf", "old"}, {"z.pdf", "=> x.pdf"}}, "x.pdf", {},
     {"x.pdf", "x~.pdf", "z.pdf"}, 0},
    {"ALinkToAPdf", "--draft-pdf", {{"shelf/y.pdf", "old"}, {"x.pdf", "-> shelf/y.pdf"}}, "shelf/y.pdf", {},
     {"shelf", "shelf/y.pdf", "shelf/y~.pdf", "x.pdf"}, 0},
    {"ALinkToAColleaguesSharedPdf", "--report-pdf", {{"shelf/y.pdf", "old"}, {"x.pdf", "-> shelf/y.pdf"}},
     "shelf/y.pdf", {1000, 100, 0664}, {"shelf", "shelf/y.pdf", "shelf/y~.pdf", "x.pdf"}, 0},
    // Only an ordinary file is replaced.
    {"ANamedPipe", "--report-pdf", {{"x.pdf", "| pipe"}}, "x.pdf", {}, {"x.pdf"}, 4},
};

class PrintedPdfs : public ::testing::TestWithParam<PrintedPdf> {};

// The file keeps its owner, group, permissions and other names, a link
// stays the link, the old bytes go to the backup beside the file; what is
// no ordinary file is refused with the save's reason, and stays.
TEST_P(PrintedPdfs, TheFileKeepsItsOwnerGroupModeAndNames) {
    const PrintedPdf& p = GetParam();
    if (p.given.owner != 0 && ::geteuid() != 0) GTEST_SKIP() << "needs root: it gives the file to another user";
    const fs::path dir = work() / ("printed_" + std::string(p.what));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, what] : p.made) {
        const fs::path at = dir / name;
        fs::create_directories(at.parent_path());
        if (what.rfind("-> ", 0) == 0) fs::create_symlink(what.substr(3), at);
        else if (what.rfind("=> ", 0) == 0) fs::create_hard_link(dir / what.substr(3), at);
        else if (what == "| pipe") ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
        else std::ofstream(at, std::ios::binary) << what;
    }
    const fs::path file = dir / p.file;
    if (p.given.owner != 0) {
        ASSERT_EQ(::chown(file.c_str(), p.given.owner, p.given.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), p.given.mode), 0);
    }
    const Owned before = ownedOf(file);
    const std::string program = runtest::writeProgram("cvrun_printed.cvx", "report \"R\"\ndraft \"D\"\n" + numeric);
    const std::string target = (dir / "x.pdf").string();
    const Outcome run = runProcess(PELMOR_CVRUN, {p.option, target, program});
    EXPECT_EQ(run.exitCode, p.status) << run.err;
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().lexically_relative(dir).string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, p.after);
    const Owned after = ownedOf(file);
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.group, before.group);
    EXPECT_EQ(after.mode, before.mode);
    for (const auto& [name, what] : p.made) {
        if (what.rfind("-> ", 0) == 0) {
            if (!fs::is_symlink(dir / name)) ADD_FAILURE() << name << " is no longer a link";
            else EXPECT_EQ(fs::read_symlink(dir / name).string(), what.substr(3));
        } else if (what.rfind("=> ", 0) == 0) {
            EXPECT_EQ(ownedOf(dir / name).inode, after.inode) << name << " is no longer a name of " << p.file;
        }
    }
    if (p.status != 0) {
        EXPECT_EQ(run.err, "cvrun: cannot write " + target + ": Is a named pipe\n");
        EXPECT_TRUE(fs::is_fifo(file));
        return;
    }
    EXPECT_EQ(readAll(file).rfind("%PDF-", 0), 0u);
    const fs::path backup = file.parent_path() / (file.stem().string() + "~.pdf");
    EXPECT_EQ(readAll(backup), "old");
}

INSTANTIATE_TEST_SUITE_P(OverAFileThatIsThere, PrintedPdfs, ::testing::ValuesIn(printedPdfs),
                         [](const ::testing::TestParamInfo<PrintedPdf>& info) { return std::string(info.param.what); });

// A file the user may write, named by a link of theirs, in a folder that
// takes no new file from them: the save cannot make its files there, and
// says which folder refused; the file is as it was.
TEST(CvrunProcess, AFolderThatRefusesNewFilesIsNamed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: it makes a folder of root's and runs cvrun as another user";
    const testsupport::OtherUser user{1000, {1000}};
    const testsupport::ReachableCopy cvrun = reachableCvrun(user);
    if (!cvrun.needs().empty()) GTEST_SKIP() << cvrun.needs();
    const testsupport::SharedFolder folder;
    ASSERT_FALSE(folder.path().empty()) << folder.error();
    const fs::path dir = folder.path();
    const fs::path mine = dir / "mine", shared = dir / "shared";
    fs::create_directories(mine);
    fs::create_directories(shared);
    ASSERT_EQ(::chown(mine.c_str(), 1000, 1000), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    std::ofstream(shared / "x.drf", std::ios::binary) << "the old bytes";
    ASSERT_EQ(::chmod((shared / "x.drf").c_str(), 0666), 0);
    fs::create_symlink(shared / "x.drf", mine / "link.drf");
    const std::string program = (dir / "refusing.cvx").string();
    fs::copy_file(runtest::writeProgram("cvrun_refusing.cvx", "report \"R\"\ndraft \"D\"\n" + numeric), program);
    ChildSetup setup;
    setup.as = user;
    setup.environment = cvrun.environment();
    for (const char* name : {"HOME=", "TMPDIR=", "XDG_RUNTIME_DIR="}) setup.environment.push_back(name + mine.string());
    const Outcome run = runChild(setup, cvrun.program(), {"--save-draft", (mine / "link.drf").string(), program});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err, "cvrun: cannot write " + (mine / "link.drf").string() + ": No new file can be made in " +
                           shared.string() + "/: " + std::strerror(EACCES) + "\n");
    EXPECT_EQ(readAll(shared / "x.drf"), "the old bytes");
    EXPECT_EQ(namesIn(shared), std::vector<std::string>{"x.drf"});
}

// Where the previous version cannot be kept, or the file that must be
// kept in place cannot be written, cvrun saves nothing and says what is in
// the way: an old backup that another member left in the group's folder
// whose files only their owners may move (mode 3775), a read-only file of
// the user's with a second name. Every file stays as it was.
TEST(CvrunProcess, WhereThePreviousVersionCannotBeKeptCvrunSaysWhatIsInTheWay) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: it gives files to other users and runs cvrun as one";
    const testsupport::OtherUser member{1000, {1000, 100}};
    const testsupport::ReachableCopy cvrun = reachableCvrun(member);
    if (!cvrun.needs().empty()) GTEST_SKIP() << cvrun.needs();
    const testsupport::SharedFolder shared;
    ASSERT_FALSE(shared.path().empty()) << shared.error();
    const fs::path dir = shared.path(), home = dir / "home", lab = dir / "lab";
    const std::string program = (dir / "lab.cvx").string();
    fs::copy_file(runtest::writeProgram("cvrun_lab.cvx", "report \"R\"\ndraft \"D\"\n" + numeric), program);
    fs::create_directories(home);
    ASSERT_EQ(::chown(home.c_str(), 1000, 1000), 0);
    // A file of the folder: its name, bytes, owner, group and mode.
    struct Made {
        const char* name;
        const char* bytes;
        Owned owned;
    };
    const struct {
        const char* what;
        Owned folder;
        std::vector<Made> made;
        const char* secondName;
        std::string inTheWay;
    } cases[] = {
        {"another member's backup",
         {0, 100, 03775},
         {{"st.drf", "the member's draft", {1000, 100, 0664}}, {"st~.drf", "another member's backup", {1001, 100, 0644}}},
         nullptr,
         "The old backup " + (lab / "st~.drf").string() + " cannot be moved aside: " + std::strerror(EPERM)},
        {"a read-only file with a second name",
         {1000, 1000, 0755},
         {{"st.drf", "the user's draft", {1000, 1000, 0444}}},
         "again.drf",
         (lab / "st.drf").string() + " is read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(lab);
        fs::create_directories(lab);
        for (const Made& m : c.made) {
            std::ofstream(lab / m.name, std::ios::binary) << m.bytes;
            ASSERT_EQ(::chown((lab / m.name).c_str(), m.owned.owner, m.owned.group), 0);
            ASSERT_EQ(::chmod((lab / m.name).c_str(), m.owned.mode), 0);
        }
        if (c.secondName) fs::create_hard_link(lab / "st.drf", lab / c.secondName);
        ASSERT_EQ(::chown(lab.c_str(), c.folder.owner, c.folder.group), 0);
        ASSERT_EQ(::chmod(lab.c_str(), c.folder.mode), 0);
        const std::vector<std::string> names = namesIn(lab);
        ChildSetup setup;
        setup.as = member;
        setup.environment = cvrun.environment();
        for (const char* name : {"HOME=", "TMPDIR=", "XDG_RUNTIME_DIR="}) setup.environment.push_back(name + home.string());
        const std::string file = (lab / "st.drf").string();
        const Outcome run = runChild(setup, cvrun.program(), {"--save-draft", file, program});
        EXPECT_EQ(run.exitCode, 4);
        EXPECT_EQ(run.err, "cvrun: cannot write " + file + ": " + c.inTheWay + "\n");
        EXPECT_EQ(namesIn(lab), names);
        for (const Made& m : c.made) {
            EXPECT_EQ(readAll(lab / m.name), m.bytes) << m.name;
            const Owned now = ownedOf(lab / m.name);
            EXPECT_EQ(now.owner, m.owned.owner) << m.name;
            EXPECT_EQ(now.mode, m.owned.mode) << m.name;
        }
    }
}

// Runs cvrun with `args`, its standard input `input` (a descriptor this
// function closes), calling `meanwhile(child)` every few milliseconds until
// it answers true: what a test does once cvrun has come to a point of its
// run. The child is killed past a gigabyte of resident memory (a device read
// for ever) or after a minute.
Outcome runFed(const std::vector<std::string>& args, int input,
               const std::function<bool(pid_t)>& meanwhile = [](pid_t) { return true; }) {
    CommandLine line(PELMOR_CVRUN, args);
    const std::string out = (work() / "fed_stdout.txt").string(), err = (work() / "fed_stderr.txt").string();
    Outcome outcome;
    const pid_t child = ::fork();
    if (child == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || ::dup2(input, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
        ::execv(line.argv[0], line.argv.data());
        ::_exit(127);
    }
    ::close(input);
    if (child < 0) return outcome;
    bool done = false;
    int status = 0;
    const auto begun = std::chrono::steady_clock::now();
    for (;;) {
        if (!done) done = meanwhile(child);
        if (::waitpid(child, &status, WNOHANG) == child) break;
        const long long resident = testsupport::residentBytes(child);
        if (resident > (1ll << 30) || std::chrono::steady_clock::now() - begun > std::chrono::minutes(1)) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            outcome.err = "killed at " + std::to_string(resident >> 20) + " MiB after " +
                          std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::steady_clock::now() - begun).count()) + " s\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status)) outcome.err += "ended by signal " + std::to_string(WTERMSIG(status)) + "\n";
    if (!done) outcome.err += "ended before its test was done with it\n";
    outcome.out = readAll(out);
    outcome.err += readAll(err);
    return outcome;
}

// Descriptors for cvrun's standard input, holding "42.5 7" LF and its end.
int pipeHolding(const std::string& bytes) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    return ends[0];
}

int socketHolding(const std::string& bytes) {
    int ends[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    EXPECT_EQ(::write(ends[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[0]);
    return ends[1];
}

// A terminal where the line was typed and then Ctrl+D: its end.
int terminalHolding(const std::string& bytes, int& master) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(::grantpt(master), 0);
    EXPECT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    const std::string typed = bytes + "\x04";
    EXPECT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    return terminal;
}

// cvrun --input FILE for each kind of file: a device that is no terminal
// and a folder are refused at once with their reason and status 1, but the
// null device reads as an empty file; a named pipe is read, one that nobody
// writes to yet once a writer came; /dev/stdin is read whether it is a
// pipe, an ordinary file, a socket, a terminal or the null device.
TEST(CvrunProcess, TheInputFileIsReadAsAToolReadsItsInputAndADeviceIsRefused) {
    const fs::path dir = work() / "input_kinds";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string program = runtest::writeProgram("cvrun_input_kinds.cvx", inputReading);
    const std::string bytes = "42.5 7\n", file = (dir / "input.txt").string(), fifo = (dir / "feed").string();
    std::ofstream(file, std::ios::binary) << bytes;
    const std::string read = reportInProcess({"--input", file, program});
    ASSERT_NE(read.find("49.5"), std::string::npos) << read;
    const auto refused = [](const std::string& name, const std::string& why) {
        return "Cannot read the input file " + name + ": " + why + "\n";
    };
    const auto nothing = [] { return ::open("/dev/null", O_RDONLY); };
    // What an empty ordinary file gives: the null device gives the same.
    const std::string emptyFile = (dir / "empty.txt").string();
    std::ofstream(emptyFile, std::ios::binary).flush();
    const Outcome empty = runFed({"--input", emptyFile, program}, nothing());
    ASSERT_EQ(empty.err, "");
    ASSERT_EQ(empty.out.find("Cannot read"), std::string::npos) << empty.out;
    int master = -1;
    std::thread producer;
    const struct {
        const char* what;
        std::string name;
        std::function<int()> input;
        std::function<bool(pid_t)> meanwhile;
        std::string out;
        int status;
    } cases[] = {
        {"/dev/zero", "/dev/zero", nothing, {}, refused("/dev/zero", "Is a device"), 1},
        {"/dev/null", "/dev/null", nothing, {}, empty.out, empty.exitCode},
        {"a folder", dir.string(), nothing, {}, refused(dir.string(), "Is a directory"), 1},
        {"a missing file", (dir / "missing.txt").string(), nothing, {},
         refused((dir / "missing.txt").string(), "No such file or directory"), 1},
        {"a named pipe a producer writes into", fifo,
         [&] {
             EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             producer = std::thread([&] {
                 const int fd = ::open(fifo.c_str(), O_WRONLY);
                 EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
                 ::close(fd);
             });
             return nothing();
         },
         {}, read, 0},
        {"a named pipe that nobody writes to until cvrun waits", fifo,
         [&] {
             EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             return nothing();
         },
         [&](pid_t child) {
             if (!testsupport::asleepInPoll("/proc/" + std::to_string(child))) return false;
             // A poll of its own before it opened the pipe leaves the pipe
             // without a reader: the writer cannot open it yet.
             const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
             if (fd < 0 && errno == ENXIO) return false;
             EXPECT_GE(fd, 0) << std::strerror(errno);
             EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
             ::close(fd);
             return true;
         },
         read, 0},
        {"/dev/stdin, a pipe", "/dev/stdin", [&] { return pipeHolding(bytes); }, {}, read, 0},
        {"/dev/stdin, an ordinary file", "/dev/stdin", [&] { return ::open(file.c_str(), O_RDONLY); }, {}, read, 0},
        {"/dev/stdin, a socket", "/dev/stdin", [&] { return socketHolding(bytes); }, {}, read, 0},
        {"/dev/stdin, a terminal", "/dev/stdin", [&] { return terminalHolding(bytes, master); }, {}, read, 0},
        {"/dev/stdin, /dev/null", "/dev/stdin", nothing, {}, empty.out, empty.exitCode},
        {"/dev/stdin, /dev/zero", "/dev/stdin", [] { return ::open("/dev/zero", O_RDONLY); }, {},
         refused("/dev/stdin", "Is a device"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = c.meanwhile ? runFed({"--input", c.name, program}, c.input(), c.meanwhile)
                                        : runFed({"--input", c.name, program}, c.input());
        EXPECT_EQ(run.exitCode, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        if (producer.joinable()) {
            // A producer that nobody answered is let go.
            const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            producer.join();
            ::close(reader);
        }
        if (master >= 0) ::close(master);
        master = -1;
        fs::remove(fifo);
    }
}


// A program file that is a named pipe: refused at once, status 1, its kind
// said, whether nobody writes to it (cvrun never waits on it) or a writer
// waits for its reader (the writer keeps its line for the reader that
// comes after).
TEST(CvrunProcess, AProgramFileThatIsANamedPipeIsRefusedAtOnce) {
    const fs::path dir = work() / "program_pipe";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string pipe = (dir / "p.cvx").string();
    const std::string refused = "Cannot read the program file " + pipe + ": Is a named pipe\n";
    const std::string line = "a writer's line\n";
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "a writer waits" : "nobody writes");
        std::optional<testsupport::UnansweredPipe> unanswered;
        std::optional<testsupport::WaitingWriter> writer;
        if (writing) {
            ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
            writer.emplace(pipe, line);
            ASSERT_TRUE(writer->started());
        } else {
            unanswered.emplace(pipe);
            ASSERT_TRUE(unanswered->made());
        }
        const Outcome run = runFed({pipe}, ::open("/dev/null", O_RDONLY));
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.out, refused);
        EXPECT_EQ(run.err, "");
        if (writing) {
            EXPECT_EQ(writer->read(), line + "; writer done");
        } else {
            EXPECT_FALSE(unanswered->answered());
        }
        writer.reset();
        unanswered.reset();
        fs::remove(pipe);
    }
}

// cvrun starts no library that ignores signals, and so never asks the
// system about each signal: the system calls that look at a signal's
// handler are counted as it starts and ends (its usage message), under
// strace where that can trace it. (The window looks at every signal around
// the print system's start.)
TEST(CvrunProcess, TheStartLooksAtNoSignalOneByOne) {
    const fs::path trace = work() / "signals.trace";
    fs::remove(trace);
    // The leak check cannot run under a tracer: it is left out.
    const std::string command = "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" strace -f -qq -e trace=rt_sigaction -o " +
                                quoted(trace.string()) + " " + quoted(PELMOR_CVRUN) + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    const std::string traced = readAll(trace);
    if (traced.empty()) GTEST_SKIP() << "needs strace, allowed to trace a program (status " << status << ")";
    ASSERT_TRUE(WIFEXITED(status)) << traced;
    EXPECT_EQ(WEXITSTATUS(status), 2);  // the usage message
    // The signals whose handler was looked at without being set:
    // rt_sigaction(SIGNAL, NULL, ...).
    std::set<std::string> looked;
    std::istringstream lines(traced);
    for (std::string text; std::getline(lines, text);) {
        const std::size_t call = text.find("rt_sigaction(");
        if (call == std::string::npos) continue;
        const std::size_t name = call + 13, comma = text.find(", ", name);
        if (comma != std::string::npos && text.compare(comma + 2, 4, "NULL") == 0)
            looked.insert(text.substr(name, comma - name));
    }
    EXPECT_LT(looked.size(), 8u) << traced;
}

}  // namespace
