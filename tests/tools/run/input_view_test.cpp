// Programs reading a real input-file view end to end: the listing
// assembled, linked and run by the executor against a qEditor offscreen
// that loaded an input file written with CR LF line ends (one line of bytes
// 128-255), and the same programs through the headless runner (cvrun's
// --input, and the input file a program names).
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "core/text/controlbytes.h"
#include "kit/dialogs/formdialog.h"
#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"
#include "kit/window/mdi.h"
#include "tests/kit/window_fixture.h"
#include "tests/text/editor/editor_host_fake.h"
#include "tests/tools/run_support.h"
#include "tools/runner.h"
#include "values/support/text_input.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own (sanitizer/allocator_interface.h, which GCC does not
// install): up to five hooks told of every allocation and release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*allocated)(const volatile void*, std::size_t),
                                                         void (*released)(const volatile void*));
#endif

namespace {

namespace fs = std::filesystem;

fs::path folder() { return fs::path(::testing::TempDir()) / "pelmor_executor_tests"; }

// Eight lines with CR LF: numbers, a column table, a line of high bytes, a
// line to skip, an empty line, and two numbers.
const std::string inputBytes =
    "3.5 1 2 3\r\n1 10\r\n2\r\n3\r\ncaf\xe9 \xc0\xff\x80 end\r\nskip me\r\n\r\n7 8\r\n";

std::string writeInput(const std::string& name) {
    fs::create_directories(folder());
    const std::string path = (folder() / name).string();
    std::ofstream(path, std::ios::binary) << inputBytes;
    return path;
}

// One statement per step of the reading; the last one runs out of input.
std::string readingProgram(const std::string& inputName = "") {
    std::string ops;
    int line = 0;
    const auto statement = [&](const std::string& body) {
        ops += "    STATEMENT_LINE " + std::to_string(line++) + "\n" + body;
    };
    statement("    PUSH_VAR zero\n    PUSH_VAR zero\n    PUSH_VAR zero\n    BUILD_VECTOR 3\n    ASSIGN v\n"
              "    PUSH_VAR v\n    ASSIGN v2\n    PUSH_VAR v\n    ASSIGN w\n    PUSH_VAR zero\n    ASSIGN n\n"
              "    PUSH_VAR zero\n    ASSIGN s\n"
              "    PUSH_VAR a\n    PUSH_VAR v\n    SET_LIST_COUNT 2\n    INPUT_READ_NUMBER\n");
    statement("    PUSH_NULL\n    INPUT_READ_LINE\n");
    statement("    PUSH_VAR v2\n    PUSH_VAR s\n    SET_LIST_COUNT 2\n    INPUT_READ_VALUES\n");
    statement("    PUSH_VAR t\n    INPUT_READ_LINE\n    PUSH_NULL\n    INPUT_READ_LINE\n    PUSH_VAR e\n"
              "    INPUT_READ_LINE\n");
    statement("    PUSH_VAR one\n    PUSH_VAR one\n    INPUT_SET_POSITION\n    PUSH_VAR first\n    SET_LIST_COUNT 1\n"
              "    INPUT_READ_NUMBER\n    PUSH_VAR one\n    PUSH_VAR one\n    INPUT_SET_POSITION\n");
    ops += "top:\n";
    statement("    END_OF_FILE #-1\n    JUMP_IF_TRUE counted\n    PUSH_NULL\n    INPUT_READ_LINE\n    PUSH_VAR one\n"
              "    ADD_STORE n\n    JUMP top\ncounted:\n");
    statement("    PUSH_VAR eight\n    PUSH_VAR one\n    INPUT_SET_POSITION\n    PUSH_VAR w\n    SET_LIST_COUNT 1\n"
              "    INPUT_READ_NUMBER\n");
    statement("");
    return (inputName.empty() ? std::string() : "input \"" + inputName + "\"\n") +
           "program\n  proc MAIN main\n    var a real\n    var v real\n    var v2 real\n    var s real\n"
           "    var t string\n    var e string\n    var first real\n    var n real\n    var w real\n"
           "    var zero real const = 0\n    var one real const = 1\n    var eight real const = 8\n" +
           ops + "    END_BODY\n  endproc\nend\n";
}

// What the run leaves: the error of the last statement and every variable.
const std::string expectedReport =
    "Error at line 7: File Read error (w)   \n"
    "a = 3.5\nv = 1 2 3\nv2 = 1 2 3\ns = 10\nt = caf\xe9 \xc0\xff\x80 end\ne = \nfirst = 3.5\nn = 8\n"
    "w = 7 8 0\nzero = 0\none = 1\neight = 8\n";

class InputViewRun : public kittest::FrameTest {
protected:
    void SetUp() override {
        kittest::FrameTest::SetUp();
        child = std::make_unique<kit::ChildWindow>(*frame);
        child->move(10, 10, 400, 300);
        child->show(kit::showcmd::normal);
        view = std::make_unique<qEditor>(*child, host);
        view->placeToFill();
        view->show();
        kittest::settle();
        qFileStream in(writeInput("view_input.txt").c_str(), 't');
        ASSERT_EQ(view->loadText(in), 1);
        pointer = view.get();
    }
    void TearDown() override {
        view.reset();
        child.reset();
        kittest::FrameTest::TearDown();
    }
    // A run as the program window starts one: the view rewound and
    // read-only, the executor holding the window's view pointer.
    void start(runtest::Program& p) {
        view->rewindInput();
        view->setEditable(0);
        p.ex().owner = &pointer;
    }
    std::string variable(runtest::Program& p, const char* name) {
        qVar* v = p.mainVar(name);
        if (!v || !v->value) return "undefined";
        std::ostringstream out;
        int width = 0;
        const double none = 0;
        v->formatToStream(out, &width, &none);
        std::string s = out.str();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    RecordingHost host;
    std::unique_ptr<kit::ChildWindow> child;
    std::unique_ptr<qEditor> view;
    qInputText* pointer = nullptr;
};

TEST_F(InputViewRun, TheInputOpsReadTheViewsText) {
    EXPECT_EQ(view->lineCount(), 8);
    runtest::Program p(readingProgram());
    ASSERT_TRUE(p.linked());
    start(p);
    int status = -1;
    EXPECT_EQ(p.runToEnd(&status), -12);
    EXPECT_EQ(p.ex().errorMessage(12), "Error at line 7: File Read error (w)   ");
    EXPECT_EQ(variable(p, "a"), "3.5");
    EXPECT_EQ(variable(p, "v"), "1 2 3");
    EXPECT_EQ(variable(p, "v2"), "1 2 3");
    EXPECT_EQ(variable(p, "s"), "10");
    EXPECT_EQ(p.mainVar("t")->value->getString(), "caf\xe9 \xc0\xff\x80 end");
    EXPECT_EQ(p.mainVar("e")->value->getString(), "");
    EXPECT_EQ(variable(p, "first"), "3.5");
    EXPECT_EQ(variable(p, "n"), "8");
    EXPECT_EQ(variable(p, "w"), "7 8 0");  // what was read before the input ran out stays
    // The reading moved the read position, never the text or the caret.
    EXPECT_TRUE(view->atLastLineEnd());
    EXPECT_EQ(view->lineCount(), 8);
    int line, col;
    view->getCaretPosition(line, col);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(col, 0);
    EXPECT_FALSE(view->isModified());
}

TEST_F(InputViewRun, TheSameThroughTheRunner) {
    const std::string program = runtest::writeProgram("view_reading.cvx", readingProgram());
    const tools::RunReport given = tools::runProgramFile(program, 0, writeInput("view_given.txt"));
    ASSERT_TRUE(given.ran) << given.failure;
    EXPECT_EQ(tools::formatReport(given), expectedReport);
    // The input file the program names, in its folder.
    writeInput("view_named.txt");
    const tools::RunReport named =
        tools::runProgramFile(runtest::writeProgram("view_named.cvx", readingProgram("view_named.txt")));
    ASSERT_TRUE(named.ran) << named.failure;
    EXPECT_EQ(tools::formatReport(named), expectedReport);
    // --input wins over the named file; a named file that is missing leaves
    // an empty view; a --input that is missing is refused.
    const tools::RunReport missing =
        tools::runProgramFile(runtest::writeProgram("view_missing.cvx", readingProgram("no_such_input.txt")));
    ASSERT_TRUE(missing.ran) << missing.failure;
    EXPECT_EQ(missing.finalStatus, "Error at line 1: File Read error (a)   ");
    const tools::RunReport overridden = tools::runProgramFile(
        runtest::writeProgram("view_overridden.cvx", readingProgram("no_such_input.txt")), 0, writeInput("view_given.txt"));
    ASSERT_TRUE(overridden.ran) << overridden.failure;
    EXPECT_EQ(tools::formatReport(overridden), expectedReport);
    const tools::RunReport refused = tools::runProgramFile(program, 0, (folder() / "no_such_input.txt").string());
    EXPECT_FALSE(refused.ran);
    EXPECT_EQ(refused.failure,
              "Cannot read the input file " + (folder() / "no_such_input.txt").string() + ": No such file or directory");
    // No input file at all: no input view.
    const tools::RunReport none = tools::runProgramFile(program);
    ASSERT_TRUE(none.ran);
    EXPECT_EQ(none.finalStatus, "Error at line 1: File Open error (Input)   ");
}

// A given input file that cannot be loaded whole stops the run before it
// starts, with the system's reason or memory's; one that is a pipe is read
// as command-line tools read their input.
TEST_F(InputViewRun, TheRunnerSaysWhyAGivenInputFileCannotBeReadAndReadsAPipe) {
    const std::string program = runtest::writeProgram("view_reading.cvx", readingProgram());
    // 50,000 lines: 1.2 MB, many blocks of the loader's reading.
    const std::string big = (folder() / "view_big.txt").string();
    {
        std::ofstream out(big, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 50000; ++i) out << "line " << 100000 + i << " of the file\r\n";
    }
    const std::string empty = (folder() / "view_empty.txt").string();
    std::ofstream(empty, std::ios::binary | std::ios::trunc).flush();
    // The allocations of a whole run on an empty input file: a run on the
    // big one takes as many before its load starts.
    heap::resetCounters();
    ASSERT_TRUE(tools::runProgramFile(program, 0, empty).ran);
    const std::uint64_t run = heap::attempts();
    ASSERT_LT(run + 1000, 50000u);
    const struct {
        const char* what;
        std::string file;
        std::function<void(std::optional<kit::FileOperationFaults>&, std::optional<heap::FailureGuard>&)> fail;
        std::string reason;
    } cases[] = {
        {"a folder", folder().string(), [](auto&, auto&) {}, "Is a directory"},
        {"a read error after the first block", big,
         [](auto& faults, auto&) { faults.emplace().failCall(kit::FileOperation::read, 2); }, "Input/output error"},
        {"memory running out while it loads", big, [&](auto&, auto& guard) { guard.emplace(run + 1000); },
         "The whole file needs more memory than cvrun has"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<kit::FileOperationFaults> faults;
        std::optional<heap::FailureGuard> guard;
        c.fail(faults, guard);
        const tools::RunReport report = tools::runProgramFile(program, 0, c.file);
        guard.reset();
        EXPECT_FALSE(report.ran);
        EXPECT_EQ(report.failure, "Cannot read the input file " + c.file + ": " + c.reason);
    }
    // What a producer wrote into a pipe, the pipe's name given as the file.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], inputBytes.data(), inputBytes.size()), static_cast<ssize_t>(inputBytes.size()));
    ::close(ends[1]);
    const tools::RunReport piped = tools::runProgramFile(program, 0, "/dev/fd/" + std::to_string(ends[0]));
    ::close(ends[0]);
    ASSERT_TRUE(piped.ran) << piped.failure;
    EXPECT_EQ(tools::formatReport(piped), expectedReport);
}

// The allocations this thread asks of the C library (malloc, new) once the
// heap's attempt number `failing` was made: the sanitizer tells each one.
class AskedAfterFailure {
public:
    explicit AskedAfterFailure(std::uint64_t failing) {
        failing_ = failing;
        thread_ = ::pthread_self();
        count_ = 0;
        watching_ = true;
    }
    ~AskedAfterFailure() { watching_ = false; }
    AskedAfterFailure(const AskedAfterFailure&) = delete;
    AskedAfterFailure& operator=(const AskedAfterFailure&) = delete;
    int count() const { return count_; }
    // False where the build has no sanitizer to tell the allocations.
    static bool install() {
#if defined(__SANITIZE_ADDRESS__)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&allocated, &released) != 0;
        return installed;
#else
        return false;
#endif
    }

private:
    static void allocated(const volatile void*, std::size_t) {
        if (watching_ && ::pthread_equal(::pthread_self(), thread_) && heap::attempts() > failing_) ++count_;
    }
    // Both hooks are needed; releases are no request for memory.
    static void released(const volatile void*) {}
    static inline std::atomic<bool> watching_{false};
    static inline pthread_t thread_{};
    static inline std::uint64_t failing_ = 0;
    static inline std::atomic<int> count_{0};
};

// Memory that runs out while a file loads may stay short after: the failed
// load gives the lines it read back asking for no memory, neither of the
// heap nor of the C library. The view never showed them, so nothing is
// repainted (a repaint's region took memory of Qt, which threw
// std::bad_alloc there and ended cvrun).
TEST_F(InputViewRun, AFailedLoadGivesItsLinesBackAskingForNoMemory) {
    if (!AskedAfterFailure::install()) GTEST_SKIP() << "the build has no sanitizer to tell the allocations";
    const std::string big = (folder() / "view_big.txt").string();
    {
        std::ofstream out(big, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 50000; ++i) out << "line " << 100000 + i << " of the file\r\n";
    }
    view->setEditable(1);
    view->clearAll();
    heap::resetCounters();
    {
        qFileStream in(big.c_str(), 'r');
        ASSERT_EQ(view->loadText(in), 1);
    }
    const std::uint64_t whole = heap::attempts();
    ASSERT_GT(whole, 1000u);
    for (const std::uint64_t failing : {std::uint64_t{1}, whole / 2, whole - 1}) {
        SCOPED_TRACE("the heap's attempt " + std::to_string(failing) + " of " + std::to_string(whole) + " fails");
        view->clearAll();
        qFileStream in(big.c_str(), 'r');
        heap::resetCounters();
        {
            const heap::FailureGuard shortOfMemory(failing);
            const AskedAfterFailure asked(failing);
            EXPECT_EQ(view->loadText(in), 0);
            EXPECT_EQ(asked.count(), 0) << "allocations of the C library after the heap's failed";
            EXPECT_EQ(heap::attempts(), failing + 1) << "the heap was asked again after it failed";
        }
        EXPECT_EQ(view->lineCount(), 0);
        EXPECT_EQ(view->paneScroller().vertExtent, 0);
    }
    // The view shows the empty text, and loads the file whole afterwards.
    view->invalidate(true);
    view->update();
    qFileStream in(big.c_str(), 'r');
    ASSERT_EQ(view->loadText(in), 1);
    EXPECT_EQ(view->lineCount(), 50000);
}

// The rows of a table end quietly at the end of the text, and at an empty
// last line as there.
TEST_F(InputViewRun, ReadValuesStopsQuietlyWhenTheTextEnds) {
    const struct {
        const char* bytes;
        char mode;
        int lines;
    } cases[] = {
        {"1 10\r\n2\r\n", 't', 2},
        {"1 10\r\n2\r\n\r\n", 'r', 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string path = (folder() / "view_two_lines.txt").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        view->setEditable(1);
        view->clearAll();
        qFileStream in(path.c_str(), c.mode);
        ASSERT_EQ(view->loadText(in), 1);
        ASSERT_EQ(view->lineCount(), c.lines);
        runtest::Program p("program\n  proc MAIN main\n    var v real\n    var s real\n    var nine real const = 9\n"
                           "    STATEMENT_LINE 0\n    PUSH_VAR nine\n    PUSH_VAR nine\n    PUSH_VAR nine\n"
                           "    BUILD_VECTOR 3\n    ASSIGN v\n    PUSH_VAR nine\n    ASSIGN s\n    PUSH_VAR v\n"
                           "    PUSH_VAR s\n    SET_LIST_COUNT 2\n    INPUT_READ_VALUES\n    STATEMENT_LINE 1\n"
                           "    END_BODY\n  endproc\nend\n");
        start(p);
        int status = -1;
        EXPECT_EQ(p.runToEnd(&status), 0);
        EXPECT_EQ(variable(p, "v"), "1 2 9");
        EXPECT_EQ(variable(p, "s"), "10");
    }
}

// Loops that read until END_OF_FILE, as programs read their data files,
// over the rows "1 2" and "3 4" as a file may end them. The input ends at
// the end of its last line, so at the start of an empty last line: such a
// line is no data, and a loop stops before it, as it stops at a last line
// end; an empty line with another after it is read. Each loop reads in
// statement 2 (the error's "line 3") and counts or sums in statement 3, so
// a read that runs out of input stops the run before its count. Every road
// a program reads by: the runner's input view on the default and the
// general paths, the window's input view, the test double of the text.
TEST_F(InputViewRun, LoopsUntilEndOfFileStopAtTheLastLinesEnd) {
    struct Loop {
        const char* name;
        const char* read;   // statement 2
        const char* count;  // statement 3
    };
    const Loop loops[] = {
        {"lines", "    PUSH_VAR s\n    INPUT_READ_LINE\n", "    PUSH_GLOBAL one\n    ADD_STORE n\n"},
        {"numbers", "    PUSH_VAR x\n    SET_LIST_COUNT 1\n    INPUT_READ_NUMBER\n    PUSH_NULL\n    INPUT_READ_LINE\n",
         "    PUSH_VAR x\n    ADD_STORE n\n"},
        {"words", "    PUSH_VAR w\n    SET_LIST_COUNT 1\n    INPUT_READ_NUMBER\n",
         "    PUSH_GLOBAL one\n    ADD_STORE n\n"},
        {"values", "    PUSH_VAR a\n    PUSH_VAR b\n    SET_LIST_COUNT 2\n    INPUT_READ_VALUES\n",
         "    PUSH_VAR a\n    ADD_STORE n\n    PUSH_VAR b\n    ADD_STORE n\n"},
    };
    const char* const ends[] = {"1 2\n3 4", "1 2\n3 4\n", "1 2\n3 4\n\n", "1 2\r\n3 4\r\n\r\n", "1 2\n3 4\n\n\n"};
    // Per loop and file end: the count or sum, and the target named by
    // the "File Read error" that stopped the run ("" for its normal end).
    struct Outcome {
        int n;
        const char* stoppedAt;
    };
    const Outcome expected[][std::size(ends)] = {
        {{2, ""}, {2, ""}, {2, ""}, {2, ""}, {3, ""}},
        {{4, ""}, {4, ""}, {4, ""}, {4, ""}, {4, "x"}},
        // After "4" the position is at the end of a line that is not the
        // last: the next word is looked for past the empty lines.
        {{4, ""}, {4, ""}, {4, "w"}, {4, "w"}, {4, "w"}},
        {{10, ""}, {10, ""}, {10, ""}, {10, ""}, {10, "a"}},
    };
    const auto listing = [](const Loop& loop) {
        return std::string("program\n  global zero real const = 0\n  global one real const = 1\n"
                           "  proc MAIN main\n    var n real\n    var x real\n    var a real\n    var b real\n"
                           "    var w string\n    var s string\n"
                           "    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN n\n    PUSH_GLOBAL zero\n"
                           "    ASSIGN a\n    PUSH_GLOBAL zero\n    ASSIGN b\n"
                           "top:\n    STATEMENT_LINE 1\n    END_OF_FILE #-1\n    JUMP_IF_TRUE done\n"
                           "    STATEMENT_LINE 2\n") +
               loop.read + "    STATEMENT_LINE 3\n" + loop.count +
               "    JUMP top\ndone:\n    STATEMENT_LINE 4\n    END_BODY\n  endproc\nend\n";
    };
    // The run's final status and count as the runner reports them.
    const auto said = [](const std::string& status, const std::string& n) { return status + ", n = " + n; };
    const auto executorRun = [&](const Loop& loop, qInputText* text) {
        runtest::Program p(listing(loop));
        if (!p.linked()) return std::string("not linked");
        qInputText* owner = text;
        text->rewindInput();
        p.ex().owner = &owner;
        int status = -1;
        const int r = p.runToEnd(&status);
        return said(r == 0 ? std::string("End of program") : p.ex().errorMessage(-r), variable(p, "n"));
    };
    const std::string path = (folder() / "view_rows.txt").string();
    fs::create_directories(folder());
    for (std::size_t l = 0; l < std::size(loops); ++l) {
        const std::string program = runtest::writeProgram(std::string("view_rows_") + loops[l].name + ".cvx",
                                                          listing(loops[l]));
        for (std::size_t e = 0; e < std::size(ends); ++e) {
            SCOPED_TRACE(testing::Message() << loops[l].name << " over " << testing::PrintToString(std::string(ends[e])));
            std::ofstream(path, std::ios::binary | std::ios::trunc) << ends[e];
            const Outcome& o = expected[l][e];
            const std::string want =
                said(*o.stoppedAt ? std::string("Error at line 3: File Read error (") + o.stoppedAt + ")   "
                                  : std::string("End of program"),
                     std::to_string(o.n));
            for (const bool general : {false, true}) {
                const tools::RunReport run = tools::runProgramFile(program, 0, path, {}, general);
                ASSERT_TRUE(run.ran) << run.failure;
                std::string n = "?";
                for (const std::string& v : run.variables)
                    if (v.rfind("n = ", 0) == 0) n = v.substr(4);
                EXPECT_EQ(said(run.finalStatus, n), want) << (general ? "general path" : "default paths");
            }
            view->setEditable(1);
            view->clearAll();
            qFileStream in(path.c_str(), 'r');
            ASSERT_EQ(view->loadText(in), 1);
            view->setEditable(0);
            EXPECT_EQ(executorRun(loops[l], view.get()), want) << "the window's input view";
            qTextInput inMemory(ends[e]);
            EXPECT_EQ(executorRun(loops[l], &inMemory), want) << "the test double";
        }
    }
}

// A program reading its input line by line until END_OF_FILE, as a
// line-counting program does, reads the lines the view shows but an empty
// last line: the input ends at its start, however the text ends. The test
// double of the input text splits the same texts into the same lines.
TEST_F(InputViewRun, ALineLoopReadsTheLinesTheViewShowsButAnEmptyLastOne) {
    const std::string listing(
        "program\n  global one real const = 1\n  global zero real const = 0\n"
        "  global bar string const = \"|\"\n  global none string const = \"\"\n"
        "  proc MAIN main\n    var n real\n    var s string\n    var all string\n"
        "    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN n\n    PUSH_GLOBAL none\n    ASSIGN all\n"
        "top:\n    STATEMENT_LINE 1\n    END_OF_FILE #-1\n    JUMP_IF_TRUE done\n"
        "    STATEMENT_LINE 2\n    PUSH_VAR s\n    INPUT_READ_LINE\n    PUSH_VAR s\n    CONCAT_STORE all\n"
        "    PUSH_GLOBAL bar\n    CONCAT_STORE all\n    PUSH_GLOBAL one\n    ADD_STORE n\n    JUMP top\n"
        "done:\n    STATEMENT_LINE 3\n    END_BODY\n  endproc\nend\n");
    struct Case {
        std::string text;
        std::vector<std::string> lines;  // as the view shows them
        std::size_t read;                // how many of them the loop reads
    };
    const Case cases[] = {
        {"a", {"a"}, 1},
        {"a\n", {"a"}, 1},
        {"a\n\n", {"a", ""}, 1},
        {"\n", {""}, 0},
        {"\n\n", {"", ""}, 1},
        {"", {}, 0},
        {"a\r\n", {"a"}, 1},
        {"a\r\n\r\n", {"a", ""}, 1},
        {"\r\n", {""}, 0},
        {"\r\n\r\n", {"", ""}, 1},
        {"a\nb", {"a", "b"}, 2},
        {"a\r\nb", {"a", "b"}, 2},
        {"a\nb\nc\n\n", {"a", "b", "c", ""}, 3},
        {"a\n\nb\n", {"a", "", "b"}, 3},
        {"a\r", {"a\r"}, 1},
        {"\t1\t2\r\n\r\n\r\n", {"\t1\t2", "", ""}, 2},
    };
    // What the loop gathers from the first lines: each line as the program
    // reads it (a TAB as a blank, another control byte as '~'), each
    // followed by "|".
    const auto gathered = [](const std::vector<std::string>& lines, std::size_t count) {
        std::string all;
        for (std::size_t i = 0; i < count; ++i) {
            for (const char c : lines[i]) all += readAsChar(c);
            all += '|';
        }
        return all;
    };
    // The lines counted and gathered by a run over the text.
    const auto run = [&](qInputText* text) {
        runtest::Program p(listing);
        if (!p.linked()) return std::make_pair(std::string("not linked"), std::string());
        qInputText* owner = text;
        text->rewindInput();
        p.ex().owner = &owner;
        int status = -1;
        EXPECT_EQ(p.runToEnd(&status), 0);
        return std::make_pair(variable(p, "n"), p.mainVar("all")->value->getString());
    };
    const std::string path = (folder() / "view_lines.txt").string();
    fs::create_directories(folder());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        view->clearAll();
        qFileStream in(path.c_str(), 'r');
        ASSERT_EQ(view->loadText(in), 1);
        std::vector<std::string> shown;
        for (int i = 0; i < view->lineCount(); ++i) {
            const char* text = view->textAt(i, 0);
            shown.emplace_back(text ? text : "", static_cast<std::size_t>(view->lineLength(i)));
        }
        EXPECT_EQ(shown, c.lines);
        const auto expected = std::make_pair(std::to_string(c.read), gathered(c.lines, c.read));
        EXPECT_EQ(run(view.get()), expected);
        qTextInput inMemory(c.text);
        EXPECT_EQ(run(&inMemory), expected);
    }
}

TEST_F(InputViewRun, SetPositionWantsWholeNumbers) {
    runtest::Program p("program\n  proc MAIN main\n    var x real\n    var one real const = 1\n"
                       "    var half real const = 2.5\n    STATEMENT_LINE 0\n    PUSH_VAR one\n    PUSH_VAR one\n"
                       "    INPUT_SET_POSITION\n    PUSH_VAR x\n    SET_LIST_COUNT 1\n    INPUT_READ_NUMBER\n"
                       "    STATEMENT_LINE 1\n    PUSH_VAR half\n    PUSH_VAR one\n    INPUT_SET_POSITION\n"
                       "    STATEMENT_LINE 2\n    END_BODY\n  endproc\nend\n");
    start(p);
    view->seekInput(7, 0);
    int status = -1;
    EXPECT_EQ(p.runToEnd(&status), -11);
    EXPECT_EQ(p.ex().errorMessage(11), "Error at line 2: File Position error (half)   ");
    EXPECT_EQ(variable(p, "x"), "3.5");
    EXPECT_EQ(view->inputLine(), 0);
    EXPECT_EQ(view->inputCol(), 3);
}

TEST_F(InputViewRun, TypingIntoTheViewDuringARunBeepsAndChangesNothing) {
    // A program that pauses: the user types meanwhile.
    runtest::Program p("program\n  proc MAIN main\n    var x real\n    STATEMENT_LINE 0\n    PAUSE\n"
                       "    STATEMENT_LINE 1\n    PUSH_VAR x\n    SET_LIST_COUNT 1\n    INPUT_READ_NUMBER\n"
                       "    STATEMENT_LINE 2\n    END_BODY\n  endproc\nend\n");
    start(p);
    view->setFocus();
    kittest::settle();
    kit::Application& app = *kit::Application::instance();
    app.runIdlePasses(1);
    const int beeps = kit::beepCount();
    int status = -1;
    ASSERT_EQ(p.slice(&status), 0);
    ASSERT_EQ(status, qExecutor::statusPause);
    app.postKeyForTesting(0, 0, "9");
    for (int key : {kit::vk::back, kit::vk::enter, kit::vk::del}) app.postKeyForTesting(key);
    kittest::settle();
    EXPECT_EQ(kit::beepCount() - beeps, 3);  // the Delete key is refused quietly
    EXPECT_EQ(p.runToEnd(&status), 0);
    EXPECT_EQ(variable(p, "x"), "3.5");
    view->setEditable(1);
    EXPECT_EQ(view->lineCount(), 8);
    EXPECT_EQ(view->lineLength(0), 9);
    EXPECT_FALSE(view->isModified());
}

}  // namespace
