// The ops after which the general path does not read the floating-point
// status (interp/module/quietops.h) raise no code flag, whatever they are
// given: each op of the table, given signalling NaNs wherever a number can
// go (and its own kinds of values), leaves the status as clean as a checked
// op left it. An op that reads a number through the 80-bit unit would leave
// the invalid flag there for a later checked op to report as its own.
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/runtime/errors.h"
#include "core/runtime/fpstatus.h"
#include "interp/module/quietops.h"
#include "kit/system/clock.h"
#include "tests/tools/run_support.h"

namespace {

// A signalling NaN, 0x7ff0000000000001, and vectors and a matrix of them.
const char* const signalling = "010000000000f07f";
std::string signallings(int n) {
    std::string hex;
    for (int i = 0; i < n; ++i) hex += signalling;
    return hex;
}

// The op under test after a checked sum (the status is known clean), then
// a pause that ends the slice. The main body's variables get their values
// when it starts. f binds its argument and pauses; g returns; h returns its
// argument.
std::string program(const std::string& ops) {
    const auto [declarations, assignments] = runtest::initialised(
        "    var x real data=" + std::string(signalling) + "\n    var v real dims=2 data=" + signallings(2) +
        "\n    var m real dims=2,2 data=" + signallings(4) + "\n    var t string = \"abc\"\n");
    return "program\n"
           "  global one real const = 1\n"
           "  global text string const = \"a text of some length\"\n"
           "  global snan real const data=" + std::string(signalling) + "\n"
           "  proc MAIN main\n" + declarations + "    STATEMENT_LINE 0\n" + assignments +
           "    STATEMENT_LINE 1\n    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n    ADD\n    POP\n" + ops +
           "    PAUSE\n    STATEMENT_LINE 2\n    END_BODY\n  endproc\n"
           "  proc f args=1 types=real,real\n    var f real\n    param n\n    BIND_ARGS 1\n    PAUSE\n"
           "    PUSH_VAR n\n    RETURN_VALUE\n  endproc\n"
           "  proc g args=0 types=real\n    var g real\n    BIND_ARGS 0\n    RETURN\n  endproc\n"
           "  proc h args=1 types=real,real\n    var h real\n    param n\n    BIND_ARGS 1\n    PUSH_VAR n\n"
           "    RETURN_VALUE\n  endproc\n"
           "end\n";
}

qOp opNamed(std::string_view name) { return static_cast<qOp>(opByName(name)->code); }

// Pushes of the named values, then the op.
std::string with(std::initializer_list<std::string_view> values, const std::string& op) {
    std::string ops;
    for (std::string_view v : values) {
        const bool global = v == "snan" || v == "text" || v == "one";
        ops += std::string(global ? "    PUSH_GLOBAL " : "    PUSH_VAR ") + std::string(v) + "\n";
    }
    return ops + "    " + op + "\n";
}

// One way an op is tried: the ops, and the code the op under test stores
// (its refusal of a value of the wrong kind, taken before the value is
// read); 0 when it does its work.
struct Case {
    Case(const char* ops) : ops(ops) {}
    Case(std::string ops, int code = 0) : ops(std::move(ops)), code(code) {}
    std::string ops;
    int code = 0;
};

// Every way each op of the table is tried.
std::map<qOp, std::vector<Case>> cases() {
    std::map<qOp, std::vector<Case>> c;
    c[qOp::STATEMENT_LINE] = {"    STATEMENT_LINE 5\n"};
    c[qOp::LINE] = {"    LINE 5\n"};
    c[qOp::YIELD_POINT] = {"    YIELD_POINT\n"};
    c[qOp::PUSH_GLOBAL] = {with({"snan"}, "POP")};
    c[qOp::PUSH_VAR] = {with({"x", "v", "m"}, "POP")};
    for (const char* push : {"PUSH_NULL", "PUSH_TRUE", "PUSH_FALSE", "PUSH_PI", "PUSH_E", "PUSH_LARGEST"})
        c[opNamed(push)] = {std::string("    ") + push + "\n"};
    c[qOp::SELECT_MAIN_VARS] = {"    SELECT_MAIN_VARS\n"};
    c[qOp::SELECT_FRAME_VARS] = {"    SELECT_MAIN_VARS\n    SELECT_FRAME_VARS\n"};
    c[qOp::SET_LIST_COUNT] = {"    SET_LIST_COUNT 2\n"};
    c[qOp::PUSH_INDEX_FRAME] = {with({"snan", "x"}, "PUSH_INDEX_FRAME 2")};
    c[qOp::JUMP] = {"    JUMP on\non:\n"};
    c[qOp::JUMP_IF_FALSE] = {"    PUSH_TRUE\n    JUMP_IF_FALSE on\non:\n", {with({"x"}, "JUMP_IF_FALSE on\non:"), errType}};
    c[qOp::JUMP_IF_TRUE] = {"    PUSH_TRUE\n    JUMP_IF_TRUE on\non:\n", {with({"x"}, "JUMP_IF_TRUE on\non:"), errType}};
    c[qOp::SELECT_CALLEE] = {"    SELECT_CALLEE h\n"};
    c[qOp::BIND_CALLEE] = {"    SELECT_CALLEE h\n    BIND_CALLEE h\n"};
    c[qOp::BIND_ARGS] = c[qOp::CALL] = {with({"x"}, "CALL f"), with({"snan"}, "CALL f")};
    // g returns without a value.
    c[qOp::RETURN] = {{"    CALL g\n", errNoReturnValue}};
    c[qOp::POP] = {with({"x"}, "POP")};
    c[qOp::CONCAT] = {with({"text", "text"}, "CONCAT"), {with({"snan", "text"}, "CONCAT"), errType},
                      {with({"text", "x"}, "CONCAT"), errType}};
    c[qOp::CONCAT_STORE] = {with({"text"}, "CONCAT_STORE t"), {with({"snan"}, "CONCAT_STORE t"), errType},
                            {with({"text"}, "CONCAT_STORE x"), errType}};
    for (const char* op : {"UPPER_CASE", "LOWER_CASE"})
        c[opNamed(op)] = {with({"text"}, op), {with({"snan"}, op), errType}};
    c[qOp::FIND_STRING] = {with({"text", "t"}, "FIND_STRING"), {with({"text", "snan"}, "FIND_STRING"), errType},
                           {with({"x", "t"}, "FIND_STRING"), errType}};
    // The lengths a text is given are read: NaN is no length, given alone
    // or in a vector.
    c[qOp::STRING_LENGTH] = {with({"text"}, "STRING_LENGTH 0"), {with({"snan"}, "STRING_LENGTH 0"), errType},
                             {with({"t", "snan"}, "STRING_LENGTH 1"), errCapacityExceeded},
                             {with({"t", "v"}, "STRING_LENGTH 1"), errCapacityExceeded}};
    for (const char* op : {"AND", "OR", "XOR"})
        c[opNamed(op)] = {"    PUSH_TRUE\n    PUSH_FALSE\n    " + std::string(op) + "\n", {with({"x", "snan"}, op), errType}};
    c[qOp::NOT] = {"    PUSH_TRUE\n    NOT\n", {with({"snan"}, "NOT"), errType}};
    c[qOp::ASSIGN] = {with({"text"}, "ASSIGN t"), with({"snan"}, "ASSIGN x"), {with({"snan"}, "ASSIGN t"), errType},
                      with({"v"}, "ASSIGN x"), {with({"text"}, "ASSIGN x"), errType}};
    c[qOp::BUILD_VECTOR] = {with({"text", "t"}, "BUILD_VECTOR 2"), with({"snan", "x"}, "BUILD_VECTOR 2"),
                            {with({"snan", "text"}, "BUILD_VECTOR 2"), errType},
                            {with({"text", "snan"}, "BUILD_VECTOR 2"), errType}};
    for (const char* op : {"DISCARD_ASSIGN", "DISCARD_ASSIGN_MASKED", "DISCARD_ASSIGN_MASKED_NOT"})
        c[opNamed(op)] = {"    PUSH_TRUE\n" + with({"snan"}, std::string(op) + " x")};
    for (const char* op : {"DISCARD_ASSIGN_LIST", "DISCARD_ASSIGN_MASKED_LIST", "DISCARD_ASSIGN_MASKED_NOT_LIST"})
        c[opNamed(op)] = {"    PUSH_TRUE\n" + with({"snan", "x"}, "SET_LIST_COUNT 2\n    " + std::string(op) + " x")};
    for (const char* op : {"DISCARD_ASSIGN_SUBARRAY", "DISCARD_ASSIGN_MASKED_SUBARRAY",
                           "DISCARD_ASSIGN_MASKED_NOT_SUBARRAY", "DISCARD_ASSIGN_LIST_SUBARRAY",
                           "DISCARD_ASSIGN_MASKED_LIST_SUBARRAY", "DISCARD_ASSIGN_MASKED_NOT_LIST_SUBARRAY"})
        c[opNamed(op)] = {with({"snan"}, "PUSH_INDEX_FRAME 1") + "    PUSH_TRUE\n" +
                           with({"snan", "x"}, "SET_LIST_COUNT 2\n    " + std::string(op) + " v")};
    c[qOp::RELEASE_VARS] = {with({"x", "v"}, "RELEASE_VARS 2")};
    c[qOp::MAKE_ORDINARY] = {"    MAKE_ORDINARY m\n"};
    c[qOp::MARK_VECTOR] = {"    MARK_VECTOR v\n", {"    MARK_VECTOR m\n", errDimension}};
    c[qOp::MARK_MATRIX] = {"    MARK_MATRIX m\n", {"    MARK_MATRIX x\n", errDimension}};
    c[qOp::PUSH_FRAME_VALUE] = {"    PUSH_FRAME_VALUE\n"};
    for (const char* op : {"STOP_ON_ERROR_OFF", "STOP_ON_ERROR_ON", "PAUSE", "END_RUN", "STOP_STATUS_7",
                           "STOP_STATUS_8", "NOP_C7", "NOP_C8", "NOP_EB", "NOP_EC"})
        c[opNamed(op)] = {std::string("    ") + op + "\n"};
    for (const char* op : {"SET_FIELD_WIDTH 12", "SET_PRECISION 3", "SET_FORMAT_FLAGS 2", "SET_INDEX_BASE 0"})
        c[opNamed(std::string_view(op).substr(0, std::string_view(op).find(' ')))] = {std::string("    ") + op + "\n"};
    return c;
}

TEST(QuietOps, RaiseNoFlagWhateverTheyAreGiven) {
    // One slice: the clock never reaches its end.
    kit::ManualClock clock(0);
    kit::ScopedClock useClock(clock);
    const auto all = cases();
    for (const qQuietOp& q : quietOps) {
        const char* name = opTable[static_cast<int>(q.op)].name;
        const auto found = all.find(q.op);
        if (found == all.end()) {
            ADD_FAILURE() << name << " has no case";
            continue;
        }
        for (const Case& c : found->second) {
            SCOPED_TRACE(std::string(name) + ":\n" + c.ops);
            runtest::Program p(program(c.ops));
            ASSERT_TRUE(p.linked());
            p.ex().fastPaths = false;
            int status = -1;
            // The slice ends at the pause after the op (or at the op, when
            // it ends slices itself), with what the status holds.
            EXPECT_EQ(p.slice(&status), 0);
            // The op ran on the values it was given: it did its work, or
            // refused them for their kind, not for a value missing.
            EXPECT_EQ(p.ex().errorCode, c.code);
            EXPECT_FALSE(fpu::codeFlagRaised());
            fpu::clearStatus();
        }
    }
}

}  // namespace
