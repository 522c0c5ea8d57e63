// Programs that use the system built-ins through the executor: waiting on
// the program clock, the clock and the date, operating-system commands run
// by the real /bin/sh, the working directory, and the message boxes, whose
// answers a scripted answerer gives.
#include <cfenv>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/text/messages.h"
#include "kit/dialogs/message.h"
#include "kit/system/clock.h"
#include "kit/system/command.h"
#include "tests/tools/run_support.h"

namespace {

namespace fs = std::filesystem;

// A main body: the variables, then the ops as statement 0, then statement 1
// records that the run got there (after = 1).
std::string program(const std::string& vars, const std::string& ops) {
    return "program\n  proc MAIN main\n    var after real\n    var one real const = 1\n" + vars +
           "    STATEMENT_LINE 0\n" + ops + "    STATEMENT_LINE 1\n    PUSH_VAR one\n    ASSIGN after\n"
           "    END_BODY\n  endproc\nend\n";
}

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sets an environment variable for one test and puts it back.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const char* value) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
        setenv(name, value, 1);
        tzset();
    }
    ~EnvironmentValue() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
        tzset();
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// --- WAIT ---------------------------------------------------------------------------

std::string waitProgram(const std::string& seconds) {
    return program("    var secs real const = " + seconds + "\n", "    PUSH_VAR secs\n    WAIT\n");
}

TEST(SystemRun, ShortNegativeAndUndefinedLengthsDoNotWait) {
    kit::ManualClock clock(5000);
    kit::ScopedClock use(clock);
    // 0.0004 s is 0.4 ms, which truncates to no wait.
    for (const char* seconds : {"0", "-1", "0.0004", "nan", "-nan", "-inf", "-1e300"}) {
        runtest::Program p(waitProgram(seconds));
        int status = -1;
        EXPECT_EQ(p.slice(&status), 0) << seconds;
        EXPECT_EQ(status, qExecutor::statusEnd) << seconds;
        EXPECT_DOUBLE_EQ(p.real("after"), 1) << seconds;
        // A NaN was compared quietly: no flag for a later check to find.
        EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_OVERFLOW), 0) << seconds;
        EXPECT_EQ(p.ex().waiting, 0) << seconds;
    }
}

TEST(SystemRun, WaitSuspendsTheRunUntilItsTimeHasPassed) {
    // From an ordinary start and from just before the wrap of the 32-bit
    // millisecond count.
    for (kit::Millis start : {kit::Millis{5000}, kit::Millis{0xFFFFFC00u}}) {
        kit::ManualClock clock(start);
        kit::ScopedClock use(clock);
        runtest::Program p(waitProgram("2"));
        int status = -1;
        EXPECT_EQ(p.slice(&status), qExecutor::resultSuspended) << start;
        EXPECT_EQ(p.ex().waitLength, 2000);
        // Every call while the wait lasts answers 1 at once.
        EXPECT_EQ(p.slice(&status), qExecutor::resultSuspended);
        clock.advance(1999);
        EXPECT_EQ(p.slice(&status), qExecutor::resultSuspended);
        EXPECT_EQ(p.mainVar("after")->value, nullptr);
        clock.advance(1);
        EXPECT_EQ(p.slice(&status), 0);
        EXPECT_EQ(status, qExecutor::statusEnd);
        EXPECT_DOUBLE_EQ(p.real("after"), 1);
    }
}

TEST(SystemRun, VeryLongWaitsLastAtMostTwoToTheThirtyOneMilliseconds) {
    for (const char* seconds : {"1e300", "inf", "2147483.648"}) {
        kit::ManualClock clock(100);
        kit::ScopedClock use(clock);
        runtest::Program p(waitProgram(seconds));
        int status = -1;
        ASSERT_EQ(p.slice(&status), qExecutor::resultSuspended) << seconds;
        EXPECT_EQ(p.ex().waitLength, 2147483647) << seconds;
        EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_OVERFLOW), 0) << seconds;
        clock.advance(2147483646u);
        EXPECT_EQ(p.slice(&status), qExecutor::resultSuspended);
        clock.advance(1);
        EXPECT_EQ(p.slice(&status), 0);
        EXPECT_EQ(status, qExecutor::statusEnd);
    }
}

TEST(SystemRun, WaitChecksItsOperand) {
    kit::ManualClock clock(0);
    kit::ScopedClock use(clock);
    // A text is a type error and is popped: the marker below it is what
    // gets assigned (the run goes on without stopping on errors).
    runtest::Program text(program("    var marker real const = 7\n    var got real\n    var x string const = \"x\"\n",
                                  "    STOP_ON_ERROR_OFF\n    PUSH_VAR marker\n    PUSH_VAR x\n    WAIT\n    ASSIGN got\n"));
    int status = -1;
    EXPECT_EQ(text.slice(&status), -25);
    EXPECT_EQ(status, qExecutor::statusEnd);
    EXPECT_DOUBLE_EQ(text.real("got"), 7);
    EXPECT_EQ(text.ex().errorMessage(25), "Error at line 1: Type error (x)   ");

    runtest::Program undefined(program("    var u real\n", "    PUSH_VAR u\n    WAIT\n"));
    EXPECT_EQ(undefined.slice(&status), -26);
    EXPECT_EQ(undefined.ex().errorMessage(26), "Error at line 1: Undefined variable (u)   ");

    runtest::Program missing(program("", "    PUSH_NULL\n    WAIT\n"));
    EXPECT_EQ(missing.slice(&status), -37);
}

// --- CLOCK and DATE_TIME_TEXT --------------------------------------------------------------

TEST(SystemRun, ClockIsTheProgramClockInMilliseconds) {
    for (kit::Millis now : {kit::Millis{123456}, kit::Millis{0xFFFFFFFFu}}) {
        kit::ManualClock clock(now);
        kit::ScopedClock use(clock);
        runtest::Program p(program("    var t real\n", "    CLOCK\n    ASSIGN t\n"));
        int status = -1;
        ASSERT_EQ(p.slice(&status), 0);
        EXPECT_DOUBLE_EQ(p.real("t"), static_cast<double>(now));
    }
}

TEST(SystemRun, DateAndTimeTextIsEnglishLocalTime) {
    struct Case {
        const char* zone;
        kit::WallSeconds moment;
        const char* text;
    } cases[] = {
        {"UTC0", 1678179903, "Tue Mar 07 09:05:03"},
        {"UTC0", 1678147200, "Tue Mar 07 00:00:00"},
        // The same local time one hour east of Greenwich.
        {"CET-1", 1678176303, "Tue Mar 07 09:05:03"},
        {"UTC0", 1704067199, "Sun Dec 31 23:59:59"},
        {"UTC0", 1709208000, "Thu Feb 29 12:00:00"},
    };
    // A German environment changes nothing (where the locale is installed
    // it is even active).
    EnvironmentValue german("LC_ALL", "de_DE.UTF-8");
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "");
    for (const Case& c : cases) {
        EnvironmentValue zone("TZ", c.zone);
        kit::ManualWallClock wall(c.moment);
        kit::ScopedWallClock use(wall);
        runtest::Program p(program("    var d string\n", "    DATE_TIME_TEXT\n    ASSIGN d\n"));
        int status = -1;
        ASSERT_EQ(p.slice(&status), 0);
        qVar* d = p.mainVar("d");
        ASSERT_TRUE(d && d->value);
        EXPECT_EQ(d->value->getString(), c.text) << c.zone << " " << c.moment;
    }
    std::setlocale(LC_ALL, previous.c_str());
}

// --- SYSTEM_COMMAND -----------------------------------------------------------------------

// Programs run in a folder of their own, which is their working directory.
class CommandRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / "pelmor_system_run";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        cwdBefore_ = fs::current_path();
    }
    void TearDown() override {
        kit::setCommandShellForTesting(nullptr);
        EXPECT_EQ(fs::current_path(), cwdBefore_);
        fs::remove_all(folder_);
    }
    std::unique_ptr<runtest::Program> load(const std::string& listing) {
        auto p = std::make_unique<runtest::Program>(listing, nullptr, "system.cvx");
        EXPECT_TRUE(p->linked());
        if (p->linked()) p->ex().workDir = folder_.string() + "/";
        return p;
    }
    // status = SYSTEM_COMMAND(command)
    std::unique_ptr<runtest::Program> command(const std::string& text) {
        return load(program("    var cmd string const = \"" + text + "\"\n    var status real\n",
                            "    PUSH_VAR cmd\n    SYSTEM_COMMAND\n    ASSIGN status\n"));
    }

    fs::path folder_;
    fs::path cwdBefore_;
};

TEST_F(CommandRun, StatusOfTheCommand) {
    struct Case {
        const char* command;
        double status;
    } cases[] = {
        {"exit 3", 3},
        {"kill -9 $$", 137},
        {"exec 2>/dev/null; sh -c 'kill -TERM $$'", 143},
        {"pelmor_no_such_command_anywhere 2>/dev/null", 127},
    };
    for (const Case& c : cases) {
        auto p = command(c.command);
        int status = -1;
        ASSERT_EQ(p->slice(&status), 0) << c.command;
        EXPECT_DOUBLE_EQ(p->real("status"), c.status) << c.command;
    }
}

TEST_F(CommandRun, RunsInTheWorkingDirectory) {
    auto p = command("pwd -P > where.txt");
    int status = -1;
    ASSERT_EQ(p->slice(&status), 0);
    EXPECT_DOUBLE_EQ(p->real("status"), 0);
    EXPECT_EQ(contents(folder_ / "where.txt"), fs::canonical(folder_).string() + "\n");
}

TEST_F(CommandRun, DataFilesAreCompleteAndNotInherited) {
    // The data file is open and its text still in its buffer when the
    // command copies it and lists its own descriptors.
    auto p = load(program(
        "    var f datafile\n    var name string const = \"sys_data.txt\"\n    var two real const = 2\n"
        "    var copy string const = \"cat sys_data.txt > copy.txt\"\n"
        "    var fds string const = \"ls -l /proc/self/fd/ > fds.txt\"\n    var s1 real\n    var s2 real\n",
        "    PUSH_VAR name\n    OPEN_DATA_FILE f\n    PUSH_VAR one\n    PUSH_VAR two\n    SET_LIST_COUNT 2\n"
        "    WRITE_FILE_FORMATTED f\n    PUSH_VAR copy\n    SYSTEM_COMMAND\n    ASSIGN s1\n"
        "    PUSH_VAR fds\n    SYSTEM_COMMAND\n    ASSIGN s2\n"));
    int status = -1;
    ASSERT_EQ(p->slice(&status), 0);
    EXPECT_DOUBLE_EQ(p->real("s1"), 0);
    EXPECT_DOUBLE_EQ(p->real("s2"), 0);
    // The data file was still open: its descriptor was there to inherit.
    qVar* f = p->mainVar("f");
    ASSERT_TRUE(f && f->value);
    p.reset();  // closes the file
    const std::string written = contents(folder_ / "sys_data.txt");
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(contents(folder_ / "copy.txt"), written);
    const std::string fds = contents(folder_ / "fds.txt");
    EXPECT_NE(fds.find("/proc/"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("sys_data.txt"), std::string::npos) << fds;
}

TEST_F(CommandRun, ACommandThatCannotStartGivesMinusOne) {
    kit::setCommandShellForTesting("/nonexistent/pelmor/sh");
    auto p = command("exit 0");
    int status = -1;
    ASSERT_EQ(p->slice(&status), 0);
    EXPECT_DOUBLE_EQ(p->real("status"), -1);
}

TEST_F(CommandRun, OnlyATextScalarRuns) {
    // A vector of texts and a number are refused by name; -1 takes their
    // place.
    struct Case {
        std::string setup;
        int code;
        const char* message;
    } cases[] = {
        {"    PUSH_VAR a\n    PUSH_VAR b\n    BUILD_VECTOR 2\n    ASSIGN v\n", 8,
         "Error at line 1: Dimension error (v)   "},
        {"    PUSH_VAR one\n    ASSIGN v\n", 25, "Error at line 1: Type error (v)   "},
    };
    for (const Case& c : cases) {
        auto p = load(program("    var a string const = \"exit 1\"\n    var b string const = \"exit 2\"\n"
                              "    var v unset\n    var status real\n",
                              "    STOP_ON_ERROR_OFF\n" + c.setup + "    PUSH_VAR v\n    SYSTEM_COMMAND\n    ASSIGN status\n"));
        int status = -1;
        EXPECT_EQ(p->slice(&status), -c.code);
        EXPECT_EQ(p->ex().errorMessage(c.code), c.message);
        EXPECT_DOUBLE_EQ(p->real("status"), -1);
    }
}

// --- SET_DIRECTORY ------------------------------------------------------------------------

TEST_F(CommandRun, SetDirectoryNamesTheFolderWithoutChangingTheProcesssOwn) {
    fs::create_directories(folder_ / "data" / "inner");
    std::ofstream(folder_ / "plain.txt") << "x";
    const std::string base = folder_.string();
    struct Case {
        std::string workDir;
        std::string text;
        std::string expected;
        int code;
    } cases[] = {
        {base + "/", "data", base + "/data/", 0},
        // A working directory without its final separator gets one.
        {base, "data\\\\inner", base + "/data/inner/", 0},
        {base + "/", "\\\\tmp", "/tmp/", 0},
        {base + "/", "C:\\\\tmp", "/tmp/", 0},
        {base + "/", "C:\\\\tmp\\\\", "/tmp/", 0},
        // A folder that is missing or is a file: 30, and the text is kept.
        {base + "/", "D:\\\\pelmor_missing_x", "/pelmor_missing_x/", 30},
        {base + "/", "plain.txt", base + "/plain.txt/", 30},
        // An empty text changes nothing.
        {base + "/", "", base + "/", 30},
        // Without a working directory an absolute text stands alone and a
        // relative one is taken from the process's folder.
        {"", "\\\\tmp", "/tmp/", 0},
        {"", ".", "./", 0},
    };
    for (const Case& c : cases) {
        auto p = load(program("    var dir string const = \"" + c.text + "\"\n", "    PUSH_VAR dir\n    SET_DIRECTORY\n"));
        p->ex().workDir = c.workDir;
        int status = -1;
        EXPECT_EQ(p->slice(&status), -c.code) << c.text;
        EXPECT_EQ(p->ex().workDir, c.expected) << c.text;
        if (c.code) {
            EXPECT_EQ(p->ex().errorMessage(c.code), "Error at line 1: Path not found   ") << c.text;
        }
        EXPECT_EQ(fs::current_path(), cwdBefore_) << c.text;
    }
}

TEST_F(CommandRun, SetDirectoryChecksItsOperand) {
    struct Case {
        std::string vars;
        int code;
        const char* message;
    } cases[] = {
        {"    var dir real const = 3\n", 25, "Error at line 1: Type error (dir)   "},
        {"    var dir string\n", 26, "Error at line 1: Undefined variable (dir)   "},
    };
    for (const Case& c : cases) {
        auto p = load(program(c.vars, "    PUSH_VAR dir\n    SET_DIRECTORY\n"));
        int status = -1;
        EXPECT_EQ(p->slice(&status), -c.code);
        EXPECT_EQ(p->ex().errorMessage(c.code), c.message);
        EXPECT_EQ(p->ex().workDir, folder_.string() + "/");
    }
}

TEST_F(CommandRun, DataFilesOpenedAfterwardsLandInTheNewFolder) {
    fs::create_directories(folder_ / "data");
    auto p = load(program("    var dir string const = \"data\"\n    var f datafile\n"
                          "    var name string const = \"moved.txt\"\n",
                          "    PUSH_VAR dir\n    SET_DIRECTORY\n    PUSH_VAR name\n    OPEN_DATA_FILE f\n"
                          "    PUSH_VAR one\n    SET_LIST_COUNT 1\n    WRITE_FILE_FORMATTED f\n    CLOSE_DATA_FILE f\n"));
    int status = -1;
    ASSERT_EQ(p->slice(&status), 0);
    EXPECT_TRUE(fs::exists(folder_ / "data" / "moved.txt"));
    EXPECT_FALSE(fs::exists(folder_ / "moved.txt"));
    EXPECT_FALSE(fs::exists(cwdBefore_ / "moved.txt"));
}

// --- message boxes ------------------------------------------------------------------------

// The caption and text pushed, the op, then a pause so that the stack can
// be looked at.
std::string boxProgram(const std::string& op, const std::string& extraVars = "", const std::string& pushes = "") {
    return program("    var caption string const = \"Title\"\n    var text string const = \"Go on?\"\n" + extraVars,
                   (pushes.empty() ? "    PUSH_VAR caption\n    PUSH_VAR text\n" : pushes) + "    " + op +
                       "\n    PAUSE\n");
}

TEST(SystemRun, NoticesShowTextCaptionAndStyleAndPopBoth) {
    struct Case {
        const char* op;
        int style;
    } cases[] = {{"MSG_INFO", qIMessage::style}, {"MSG_WARNING", qEMessage::style}, {"MSG_STOP", qHMessage::style}};
    for (const Case& c : cases) {
        kit::ScriptedAnswerer answers;
        runtest::Program p(boxProgram(c.op));
        int status = -1;
        ASSERT_EQ(p.slice(&status), 0) << c.op;
        EXPECT_EQ(status, qExecutor::statusPause);
        ASSERT_EQ(answers.shown().size(), 1u) << c.op;
        EXPECT_EQ(answers.shown()[0].text, "Go on?");
        EXPECT_EQ(answers.shown()[0].caption, "Title");
        EXPECT_EQ(answers.shown()[0].style, c.style) << c.op;
        EXPECT_TRUE(p.ex().stack->empty()) << c.op;
    }
}

TEST(SystemRun, QuestionsAnswerWithOneValueInPlaceOfCaptionAndText) {
    using namespace kit::answer;
    struct Case {
        const char* op;
        int style;
        int button;
        double value;
    } cases[] = {
        {"ASK_YES_NO", qYNMessage::style, yes, 1},
        {"ASK_YES_NO", qYNMessage::style, no, -1},
        {"ASK_YES_NO_CANCEL", qYNCMessage::style, yes, 1},
        {"ASK_YES_NO_CANCEL", qYNCMessage::style, no, -1},
        // Cancel, and the box closed by its close button or Escape, which
        // the kit answers as cancel.
        {"ASK_YES_NO_CANCEL", qYNCMessage::style, cancel, 0},
        {"ASK_OK_CANCEL", qOKCMessage::style, ok, 1},
        {"ASK_OK_CANCEL", qOKCMessage::style, cancel, 0},
    };
    for (const Case& c : cases) {
        kit::ScriptedAnswerer answers({c.button});
        runtest::Program p(program("    var caption string const = \"Title\"\n    var text string const = \"Go on?\"\n"
                                   "    var answer real\n",
                                   "    PUSH_VAR caption\n    PUSH_VAR text\n    " + std::string(c.op) +
                                       " 1\n    ASSIGN answer\n    PAUSE\n"));
        int status = -1;
        ASSERT_EQ(p.slice(&status), 0) << c.op;
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].style, c.style);
        EXPECT_EQ(answers.shown()[0].text, "Go on?");
        EXPECT_EQ(answers.shown()[0].caption, "Title");
        EXPECT_DOUBLE_EQ(p.real("answer"), c.value) << c.op << " " << c.button;
        EXPECT_TRUE(p.ex().stack->empty());
        // The named caption is not touched by the answer taking its place.
        EXPECT_EQ(p.mainVar("caption")->value->getString(), "Title");
    }
    // Without an answer wanted nothing is left.
    for (const char* op : {"ASK_YES_NO 0", "ASK_YES_NO_CANCEL 0", "ASK_OK_CANCEL 0"}) {
        kit::ScriptedAnswerer answers({yes});
        runtest::Program p(boxProgram(op));
        int status = -1;
        ASSERT_EQ(p.slice(&status), 0) << op;
        EXPECT_EQ(answers.shown().size(), 1u);
        EXPECT_TRUE(p.ex().stack->empty()) << op;
    }
}

TEST(SystemRun, FailedChecksShowNothingAndStillTakeTheOperands) {
    struct Case {
        std::string op;
        std::string pushes;
        int code;
        const char* message;
        int left;  // entries on the stack afterwards
    } cases[] = {
        {"MSG_INFO", "    PUSH_VAR caption\n    PUSH_VAR texts\n", 8, "Error at line 1: Dimension error (texts)   ", 0},
        {"MSG_STOP", "    PUSH_VAR texts\n    PUSH_VAR text\n", 8, "Error at line 1: Dimension error (texts)   ", 0},
        {"MSG_WARNING", "    PUSH_VAR number\n    PUSH_VAR text\n", 25, "Error at line 1: Type error (number)   ", 0},
        {"MSG_INFO", "    PUSH_VAR caption\n    PUSH_VAR u\n", 26, "Error at line 1: Undefined variable (u)   ", 0},
        // A question with an answer wanted leaves the answer 0.
        {"ASK_YES_NO 1", "    PUSH_VAR caption\n    PUSH_VAR number\n", 25, "Error at line 1: Type error (number)   ", 1},
        {"ASK_OK_CANCEL 0", "    PUSH_VAR u\n    PUSH_VAR text\n", 26, "Error at line 1: Undefined variable (u)   ", 0},
        // An error earlier in the statement: nothing is asked, and the stack
        // keeps the shape the statement expects (the caption stands in for
        // the answer).
        {"ASK_YES_NO 1", "    PUSH_VAR caption\n    PUSH_VAR u\n    PUSH_VAR one\n    ADD\n", 26,
         "Error at line 1: Undefined variable (u)   ", 1},
        {"ASK_YES_NO 0", "    PUSH_VAR caption\n    PUSH_VAR u\n    PUSH_VAR one\n    ADD\n", 26,
         "Error at line 1: Undefined variable (u)   ", 0},
    };
    const std::string vars = "    var texts string\n    var number real const = 4\n    var u string\n";
    for (const Case& c : cases) {
        kit::ScriptedAnswerer answers;
        runtest::Program p(boxProgram(c.op, vars,
                                      "    PUSH_VAR caption\n    PUSH_VAR text\n    BUILD_VECTOR 2\n    ASSIGN texts\n" +
                                          c.pushes));
        int status = -1;
        ASSERT_EQ(p.slice(&status), 0) << c.op << c.pushes;
        EXPECT_EQ(status, qExecutor::statusPause);
        EXPECT_TRUE(answers.shown().empty()) << c.op;
        EXPECT_EQ(p.ex().stack->topIndex() + 1, c.left) << c.op << c.pushes;
        if (c.left == 1 && c.op == "ASK_YES_NO 1" && c.code == 25) {
            qVar* answer = p.ex().stack->top();
            ASSERT_TRUE(answer && answer->value);
            EXPECT_DOUBLE_EQ(static_cast<double>(answer->value->getReal()), 0);
        }
        EXPECT_EQ(p.slice(&status), -c.code) << c.op;
        EXPECT_EQ(p.ex().errorMessage(c.code), c.message) << c.op << c.pushes;
    }
    // A missing operand ends the run.
    kit::ScriptedAnswerer answers;
    runtest::Program p(boxProgram("MSG_INFO", "", "    PUSH_VAR text\n"));
    int status = -1;
    EXPECT_EQ(p.slice(&status), -37);
    EXPECT_TRUE(answers.shown().empty());
}

// --- returns, the end of the program and the line step --------------------------------

TEST(SystemRun, AFunctionThatSetsNoResultGivesAnUndefinedRecordAndError27) {
    // f declares a real result and never sets it; g has no result.
    const std::string procs =
        "  proc f args=0 types=real\n    var f real\n    STATEMENT_LINE 10\n    RETURN\n  endproc\n"
        "  proc g args=0\n    var g unset\n    STATEMENT_LINE 20\n    RETURN\n  endproc\nend\n";
    struct Case {
        const char* callee;
        int code;
    } cases[] = {{"f", 27}, {"g", 0}};
    for (const Case& c : cases) {
        runtest::Program p("program\n  proc MAIN main\n    STATEMENT_LINE 0\n    CALL " + std::string(c.callee) +
                           "\n    PAUSE\n    POP\n    STATEMENT_LINE 1\n    END_BODY\n  endproc\n" + procs);
        int status = -1;
        ASSERT_EQ(p.slice(&status), 0) << c.callee;
        ASSERT_EQ(status, qExecutor::statusPause);
        // The caller received one undefined record named after the result.
        EXPECT_EQ(p.ex().stack->topIndex(), 0);
        qVar* r = p.ex().stack->top();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->value, nullptr);
        ASSERT_NE(r->displayName, nullptr);
        EXPECT_STREQ(r->displayName, c.callee);
        EXPECT_EQ(p.ex().latchedCode, c.code);
        EXPECT_EQ(p.slice(&status), -c.code);
        if (c.code) {
            EXPECT_EQ(p.ex().errorMessage(c.code), "Error at line 1: Function didn't return a value (f)   ");
        }
    }
}

TEST(SystemRun, BreakLineStopsAtTheNextLine) {
    struct Case {
        std::string before;  // ops of statement 0 before the break
        std::string next;    // the op after BREAK_LINE
        int result;
        int line;
    } cases[] = {
        {"", "    LINE 12\n", 0, 12},
        // A latched error comes with the line when the run stops on errors.
        {"    PUSH_VAR one\n    PUSH_VAR zero\n    DIV\n    POP\n", "    LINE 12\n", -2, 12},
        {"    STOP_ON_ERROR_OFF\n    PUSH_VAR one\n    PUSH_VAR zero\n    DIV\n    POP\n", "    LINE 12\n", 0, 12},
        // Before any other op the break stops where it is; the error waits
        // for the next statement boundary.
        {"    PUSH_VAR one\n    PUSH_VAR zero\n    DIV\n    POP\n", "    YIELD_POINT\n", 0, 0},
    };
    for (const Case& c : cases) {
        runtest::Program p("program\n  proc MAIN main\n    var one real const = 1\n    var zero real const = 0\n"
                           "    var after real\n    STATEMENT_LINE 0\n" + c.before + "    BREAK_LINE\n" + c.next +
                           "    PUSH_VAR one\n    ASSIGN after\n    STATEMENT_LINE 30\n    END_BODY\n  endproc\nend\n");
        int status = -1;
        EXPECT_EQ(p.slice(&status), c.result) << c.before << c.next;
        EXPECT_EQ(status, qExecutor::statusBreakLine);
        EXPECT_EQ(p.ex().frame->line, c.line);
        EXPECT_EQ(p.mainVar("after")->value, nullptr);
        if (c.result != 0) {
            EXPECT_EQ(p.ex().latchedCode, 0);
        }
        // Going on runs the line that was stopped at.
        const int rest = p.slice(&status);
        if (c.next == "    YIELD_POINT\n") {
            EXPECT_EQ(rest, -2);
            EXPECT_EQ(p.slice(&status), 0);
        } else {
            EXPECT_EQ(rest, c.before.find("STOP_ON_ERROR_OFF") != std::string::npos ? -2 : 0);
        }
        EXPECT_EQ(status, qExecutor::statusEnd);
    }
}

TEST(SystemRun, ARecursionCopyGoesOnReturnAndTheTemplateKeepsItsVariables) {
    // sum(n) = n + sum(n - 1), sum(1) = 1, each level keeping n in a local;
    // the innermost level pauses.
    runtest::Program p(
        "program\n  global one real const = 1\n  global three real const = 3\n"
        "  proc MAIN main\n    var r real\n    var r2 real\n    STATEMENT_LINE 0\n    PUSH_GLOBAL three\n"
        "    CALL sum\n    ASSIGN r\n    PAUSE\n    PUSH_GLOBAL three\n    CALL sum\n    ASSIGN r2\n    END_BODY\n"
        "  endproc\n"
        "  proc sum args=1 types=real,real\n    var sum real\n    param n\n    var keep real\n    BIND_ARGS 1\n"
        "    STATEMENT_LINE 10\n    PUSH_VAR n\n    ASSIGN keep\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    CMP_LE\n"
        "    JUMP_IF_FALSE deeper\n    PAUSE\n    PUSH_VAR keep\n    RETURN_VALUE\n"
        "deeper:\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    CALL sum\n    PUSH_VAR keep\n    ADD\n"
        "    RETURN_VALUE\n  endproc\nend\n");
    int status = -1;
    // Three levels deep: two copies over the template.
    ASSERT_EQ(p.slice(&status), 0);
    ASSERT_EQ(status, qExecutor::statusPause);
    qFrame* innermost = p.ex().frame;
    ASSERT_EQ(innermost->active, -1);
    ASSERT_EQ(innermost->caller->active, -1);
    qFrame* first = innermost->caller->caller;
    ASSERT_EQ(first->active, 1);
    qVar* keep = first->vars[2];
    ASSERT_TRUE(keep && keep->value);
    EXPECT_DOUBLE_EQ(static_cast<double>(keep->value->getReal()), 3);
    EXPECT_NE(innermost->vars[2], keep);

    // Back in the main body: the copies are out of the chain, the template
    // is idle and still has its own variable records.
    ASSERT_EQ(p.slice(&status), 0);
    ASSERT_EQ(status, qExecutor::statusPause);
    EXPECT_DOUBLE_EQ(p.real("r"), 6);
    EXPECT_EQ(p.ex().frame->caller, nullptr);
    EXPECT_EQ(first->active, 0);
    EXPECT_EQ(first->caller, nullptr);
    EXPECT_EQ(first->vars[2], keep);
    ASSERT_NE(keep->name, nullptr);
    EXPECT_STREQ(keep->name, "keep");
    EXPECT_STREQ(first->vars[0]->name, "sum");

    // The template serves the next call again.
    ASSERT_EQ(p.slice(&status), 0);
    ASSERT_EQ(status, qExecutor::statusPause);
    ASSERT_EQ(p.slice(&status), 0);
    EXPECT_EQ(status, qExecutor::statusEnd);
    EXPECT_DOUBLE_EQ(p.real("r2"), 6);
}

// --- the modal-dialog pattern -------------------------------------------------------------

struct DialogProbe {
    int shown = 0;
    int advanceWhileOpen = -1;
    bool nestedAnswers = false;
    int nestedAnswer = -99;
};

// What the dialog op's routine does: shows the dialog, during which the
// window's idle pass calls run() again and so dispatches the same op anew.
void showDialog(qExecutor& ex, void* context) {
    auto* probe = static_cast<DialogProbe*>(context);
    ++probe->shown;
    probe->advanceWhileOpen = ex.advance;
    probe->nestedAnswers = ex.modalDialog(showDialog, context, &probe->nestedAnswer);
    // The dialog leaves a floating-point flag behind.
    std::feraiseexcept(FE_DIVBYZERO);
}

TEST(SystemRun, AModalDialogSuspendsTheRunWhileItIsOpen) {
    runtest::Program p(program("", ""));
    qExecutor& ex = p.ex();
    DialogProbe probe;
    int answer = -1;
    ASSERT_TRUE(ex.modalDialog(showDialog, &probe, &answer));
    EXPECT_EQ(answer, qExecutor::resultDialogDone);
    // Shown once; the call made while it was open answered 2 at once.
    EXPECT_EQ(probe.shown, 1);
    EXPECT_EQ(probe.advanceWhileOpen, 0);
    EXPECT_TRUE(probe.nestedAnswers);
    EXPECT_EQ(probe.nestedAnswer, qExecutor::resultDialogOpen);
    // Closed: the op is over, and the flag the dialog left is gone.
    EXPECT_EQ(ex.advance, 1);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    EXPECT_EQ(ex.errorCode, 0);
    int status = -1;
    EXPECT_EQ(p.slice(&status), 0);
    EXPECT_EQ(status, qExecutor::statusEnd);
    EXPECT_DOUBLE_EQ(p.real("after"), 1);
}

}  // namespace
