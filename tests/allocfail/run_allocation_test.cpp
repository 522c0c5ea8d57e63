// Runs whose allocations fail, each in turn with every one after it,
// whether the system's heap or a standard container asked for the memory:
// the run ends with the memory error or gives its values, never anything
// else, and gives back every block it took. The programs run on the general
// path, the op-by-op fast paths and the bodies' internal code: recursions
// (fib(8), fib(9) partly in the light form on the spare copies fib(8) left,
// 12 levels of a linear recursion) with a text joined, and the string
// built-ins and the texts of the system's built-ins (the date, a file
// dialog's answer), each making its result in a record of its own.
#include <cstdint>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "kit/dialogs/filedialog.h"
#include "tests/tools/corpus.h"
#include "tests/tools/run/recursion/recursion_listings.h"
#include "tests/tools/run_support.h"

namespace {

using namespace recursion;

struct Case {
    const char* name;
    std::string listing;
    std::vector<const char*> variables;
    // What the run leaves when no allocation fails.
    std::string complete;
};

// The recursions, and a text joined from two (the standard library's
// string takes its room).
Case recursions() {
    std::string l = program(callAt(1, "fib", "eight") + callAt(2, "fib", "nine", "s") + callAt(3, "f", "twelve", "v") +
                                "    STATEMENT_LINE 4\n    PUSH_GLOBAL left\n    PUSH_GLOBAL right\n    CONCAT\n"
                                "    ASSIGN w\n",
                            fib + linear("f", "f", 11), false, "    var v real\n    var w string\n");
    l.insert(std::string("program\n").size(), "  global left string const = \"a text longer than\"\n"
                                               "  global right string const = \" a short one\"\n");
    return {"recursions", l, {"r", "s", "u", "v", "w"},
            "result 0 status 3 |  |  | r = 21 | s = 34 | u = 0 | v = 12 | w = a text longer than a short one"};
}

// Every string built-in, on scalars and on a vector of texts: the functions
// into new records, the statements on variables, joins and an element.
Case texts() {
    const std::string listing =
        "program\n"
        "  global greeting string const = \"Hello, World of many texts\"\n"
        "  global tail string const = \" and more\"\n"
        "  global comma string const = \",\"\n"
        "  global number string const = \"  42.5 rest\"\n"
        "  global one real const = 1\n"
        "  global two real const = 2\n"
        "  global four real const = 4\n"
        "  global twenty real const = 20\n"
        "  global thirty real const = 30\n"
        "  global quarter real const = 3.25\n"
        "  proc MAIN main\n"
        "    var a string\n    var b string\n    var c string\n    var d string\n    var e string\n"
        "    var f string\n    var g string\n    var v string\n    var k real\n    var m real\n    var x real\n"
        "    var y real\n"
        "    STATEMENT_LINE 1\n    PUSH_GLOBAL greeting\n    UPPER_CASE\n    ASSIGN a\n"
        "    STATEMENT_LINE 2\n    PUSH_VAR a\n    LOWER_CASE\n    PUSH_GLOBAL tail\n    CONCAT\n    ASSIGN b\n"
        "    STATEMENT_LINE 3\n    PUSH_VAR b\n    PUSH_GLOBAL two\n    PUSH_GLOBAL twenty\n    SUBSTRING 1\n"
        "    ASSIGN c\n"
        "    STATEMENT_LINE 4\n    PUSH_VAR b\n    PUSH_GLOBAL comma\n    FIND_STRING\n    ASSIGN k\n"
        "    STATEMENT_LINE 5\n    PUSH_GLOBAL quarter\n    NUMBER_TO_STRING\n    ASSIGN d\n"
        "    STATEMENT_LINE 6\n    PUSH_GLOBAL number\n    STRING_TO_NUMBER\n    ASSIGN m\n"
        "    STATEMENT_LINE 7\n    PUSH_VAR d\n    PUSH_GLOBAL one\n    PUSH_VAR c\n    INSERT_STRING\n"
        "    STATEMENT_LINE 8\n    PUSH_VAR b\n    PUSH_GLOBAL four\n    DELETE_SUBSTRING 0\n"
        "    STATEMENT_LINE 9\n    PUSH_VAR b\n    PUSH_GLOBAL thirty\n    STRING_LENGTH 1\n"
        "    STATEMENT_LINE 10\n    PUSH_VAR b\n    STRING_LENGTH 0\n    ASSIGN x\n"
        "    STATEMENT_LINE 11\n    PUSH_VAR a\n    PUSH_VAR c\n    PUSH_VAR d\n    BUILD_VECTOR 3\n    ASSIGN v\n"
        "    STATEMENT_LINE 12\n    PUSH_VAR v\n    LOWER_CASE\n    SORT\n    ASSIGN v\n"
        "    STATEMENT_LINE 13\n    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL tail\n"
        "    CONCAT_ASSIGN_ELEM v\n"
        "    STATEMENT_LINE 14\n    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n    UPPER_CASE\n"
        "    ASSIGN e\n"
        "    STATEMENT_LINE 15\n    PUSH_GLOBAL comma\n    CONCAT_STORE e\n"
        "    STATEMENT_LINE 16\n    PUSH_VAR_COPY a\n    PUSH_GLOBAL comma\n    CONCAT\n    ASSIGN f\n"
        "    STATEMENT_LINE 17\n    DATE_TIME_TEXT\n    STRING_LENGTH 0\n    ASSIGN y\n"
        "    STATEMENT_LINE 18\n    PUSH_GLOBAL greeting\n    PUSH_GLOBAL tail\n    PUSH_GLOBAL greeting\n"
        "    PUSH_GLOBAL comma\n    BUILD_VECTOR 2\n    BUILD_FROM_ROWS 1\n    FILE_OPEN_DIALOG\n    ASSIGN g\n"
        "    STATEMENT_LINE 19\n    END_BODY\n  endproc\nend\n";
    return {"texts", listing, {"a", "b", "c", "d", "e", "f", "g", "v", "k", "m", "x", "y"},
            "result 0 status 3 |  |  | a = HELLO, WORLD OF MANY TEXTS | b = hell | c = llo, world of many t | "
            "d = 3llo, world of many t.25 | e = HELLO, WORLD OF MANY TEXTS AND MORE, | "
            "f = HELLO, WORLD OF MANY TEXTS, | g = /home/ann/a chosen data file.txt | "
            "v = 3llo, world of many t.25 hello, world of many texts and more llo, world of many t | k = 5 | "
            "m = 42.5 | x = 30 | y = 19"};
}

// The run of one way with allocation `failing` and every one after it
// failing (none when negative): its end (answer, status, message, text,
// variables) in `end`, whose room is made beforehand. The allocations the run
// attempted go to *attempts; false when it kept blocks.
bool run(const Case& c, int way, std::int64_t failing, std::string& end, std::uint64_t* attempts = nullptr) {
    const std::int64_t live = heap::liveBlocks();
    {
        // The file dialog's answer.
        kit::ScriptedFileChooser chooser({{true, "/home/ann/a chosen data file.txt", 1}});
        runtest::Program p(c.listing);
        corpus::keptListings().pop_back();
        p.ex().fastPaths = way > 0;
        p.ex().internalCode = way == 2;
        int status = 0;
        const std::uint64_t first = heap::attempts();
        int r = 0;
        {
            std::optional<heap::FailureGuard> fail;
            if (failing >= 0) fail.emplace(static_cast<std::uint64_t>(failing));
            r = p.runToEnd(&status);
        }
        if (attempts) *attempts = heap::attempts() - first;
        std::ostringstream out;
        out << "result " << r << " status " << status << " | " << (r < 0 ? p.ex().errorMessage(-r) : "") << " | "
            << p.text();
        for (const char* name : c.variables)
            if (qVar* v = p.mainVar(name)) out << " | " << name << " = " << tools::valueText(*v);
        end.assign(out.str());
    }
    return heap::liveBlocks() == live;
}

TEST(RunAllocations, EachFailingEndsTheRunWithTheMemoryErrorOrLeavesItsValues) {
    const std::regex failed("result -36 status 0 \\| Fatal Error at line [0-9]+: Memory allocation failed    \\|  \\|.*");
    std::string end;
    end.reserve(1024);
    for (const Case& c : {recursions(), texts()}) {
        SCOPED_TRACE(c.name);
        // What the process keeps from its first run (its caches) is not the
        // run's.
        run(c, 0, -1, end);
        for (int way = 0; way < 3; ++way) {
            std::uint64_t attempts = 0;
            ASSERT_TRUE(run(c, way, -1, end, &attempts)) << "way " << way;
            ASSERT_EQ(end, c.complete) << "way " << way;
            ASSERT_GT(attempts, 30u) << "way " << way;
            for (std::int64_t n = 0; n <= static_cast<std::int64_t>(attempts); ++n) {
                EXPECT_TRUE(run(c, way, n, end)) << "way " << way << ", allocation " << n << ": blocks kept " << end;
                EXPECT_TRUE(end == c.complete || std::regex_match(end, failed))
                    << "way " << way << ", allocation " << n << ": " << end;
            }
        }
    }
}

}  // namespace
