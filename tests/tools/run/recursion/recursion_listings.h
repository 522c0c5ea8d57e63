// Listings of recursive programs for the run tests: a main body that
// assigns the results of calls, linear, mutual and tree recursions of real
// scalars, and linear ones whose levels hold vectors, matrices and texts.
#pragma once

#include <string>

namespace recursion {

// Globals, a main body of `body` (after the variables r, s, u and `vars`),
// the procedures; with `trapped` the run goes on after trappable errors.
inline std::string program(const std::string& body, const std::string& procs, bool trapped = false,
                           const std::string& vars = "") {
    return std::string("program\n"
                       "  global zero real const = 0\n"
                       "  global one real const = 1\n"
                       "  global two real const = 2\n"
                       "  global eight real const = 8\n"
                       "  global nine real const = 9\n"
                       "  global twelve real const = 12\n"
                       "  global fifteen real const = 15\n"
                       "  global deep real const = 100000\n"
                       "  global big real const = 1e100\n"
                       "  global thirty real const = 30\n"
                       "  global hundred real const = 100\n"
                       "  global thousand real const = 1000\n"
                       "  global twoThousand real const = 2000\n"
                       "  global lots real const = 100000\n"
                       "  global plenty real const = 1200000\n"
                       "  global text string const = \"A level of a recursion holds this.\"\n"
                       "  proc MAIN main\n"
                       "    var r real\n    var s real\n    var u real\n") +
           vars + "    STATEMENT_LINE 0\n" + (trapped ? "    STOP_ON_ERROR_OFF\n" : "") + body +
           "    STATEMENT_LINE 9\n    PUSH_ERROR_CODE\n    ASSIGN u\n    END_BODY\n  endproc\n" + procs + "end\n";
}

// target = f(argument) at `line`.
inline std::string callAt(int line, const std::string& f, const std::string& argument, const char* target = "r") {
    return "    STATEMENT_LINE " + std::to_string(line) + "\n    PUSH_GLOBAL " + argument + "\n    CALL " + f +
           "\n    ASSIGN " + target + "\n";
}

// f(n) = 0 when n < 1, else `before` (a statement at line + 1), then
// callee(n - 1) + 1 at `line` + 2 (a linear recursion; it never ends for
// n = 1e100, whose n - 1 is n); `locals` declares variables of f's own.
inline std::string linear(const std::string& f, const std::string& callee, int line, const std::string& before = "",
                          const std::string& locals = "") {
    const std::string l = std::to_string(line);
    return "  proc " + f + " args=1 types=real,real\n    var " + f + " real\n    param n\n" + locals + "    BIND_ARGS 1\n"
           "    STATEMENT_LINE " + l + "\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    CMP_LT\n    JUMP_IF_FALSE " + f +
           "_rec\n    PUSH_GLOBAL zero\n    RETURN_VALUE\n" + f + "_rec:\n" +
           (before.empty() ? "" : "    STATEMENT_LINE " + std::to_string(line + 1) + "\n" + before) +
           "    STATEMENT_LINE " + std::to_string(line + 2) + "\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    CALL " +
           callee + "\n    PUSH_GLOBAL one\n    ADD\n    RETURN_VALUE\n  endproc\n";
}

// f(n, v) = 0 when n < 1, else f(n - 1, w) + 1 at `line` + 2, where the ops
// `next` make w from v (and n): a linear recursion whose levels each hold
// the argument they were passed.
inline std::string passing(const std::string& f, int line, const std::string& next) {
    const std::string l = std::to_string(line);
    return "  proc " + f + " args=2 types=real,real,real\n    var " + f + " real\n    param n\n    param v\n"
           "    BIND_ARGS 2\n    STATEMENT_LINE " + l + "\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    CMP_LT\n"
           "    JUMP_IF_FALSE " + f + "_rec\n    PUSH_GLOBAL zero\n    RETURN_VALUE\n" + f + "_rec:\n"
           "    STATEMENT_LINE " + std::to_string(line + 2) + "\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n" + next +
           "    CALL " + f + "\n    PUSH_GLOBAL one\n    ADD\n    RETURN_VALUE\n  endproc\n";
}

// The `next` of passing(): v grown by n ([v, n]), v with the text after
// it, v + 1.
inline const std::string vectorGrown = "    PUSH_VAR v\n    PUSH_VAR n\n    BUILD_VECTOR 2\n";
inline const std::string textGrown = "    PUSH_VAR v\n    PUSH_GLOBAL text\n    CONCAT\n";
inline const std::string vectorPlusOne = "    PUSH_VAR v\n    PUSH_GLOBAL one\n    ADD\n";

// target = f(first, second) at `line`.
inline std::string callWithTwoAt(int line, const std::string& f, const std::string& first, const std::string& second,
                                 const char* target = "r") {
    return "    STATEMENT_LINE " + std::to_string(line) + "\n    PUSH_GLOBAL " + first + "\n    PUSH_GLOBAL " + second +
           "\n    CALL " + f + "\n    ASSIGN " + target + "\n";
}

// fib(n) = n when n < 2, else fib(n - 1) + fib(n - 2): a tree recursion of
// the light form's class.
inline const std::string fib =
    "  proc fib args=1 types=real,real\n    var fib real\n    param n\n    BIND_ARGS 1\n    STATEMENT_LINE 30\n"
    "    PUSH_VAR n\n    PUSH_GLOBAL two\n    CMP_LT\n    JUMP_IF_FALSE fib_rec\n    PUSH_VAR n\n    RETURN_VALUE\n"
    "fib_rec:\n    STATEMENT_LINE 31\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    CALL fib\n"
    "    PUSH_VAR n\n    PUSH_GLOBAL two\n    SUB\n    CALL fib\n    ADD\n    RETURN_VALUE\n  endproc\n";

// h(x) = a root of an expression that calls h: each evaluation of the
// expression runs h nested in the root search, whose own search runs h
// again, until the nesting meets its limit (line 41).
inline const std::string rootSearch =
    "  proc h args=1 types=real,real\n    var h real\n    param x\n    BIND_ARGS 1\n    STATEMENT_LINE 40\n"
    "    PUSH_VAR x\n    PUSH_NULL\n    FIND_ROOT e\n    RETURN_VALUE\n    END_BODY\n  expr e\n    PUSH_FRAME_VALUE\n"
    "    CALL h\n    END_RUN\n  endproc\n";

// A level that divides by zero before it recurses.
inline const std::string divides = "    PUSH_VAR n\n    PUSH_GLOBAL zero\n    DIV\n    POP\n";

}  // namespace recursion
