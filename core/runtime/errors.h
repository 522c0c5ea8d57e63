// The run-time error codes and their texts.
//
// Operations store a code into the interpreter's error word; 0 means no
// error. Codes 1 to 4 are soft (a multi-step operation goes on), codes 1 to
// 32 can be trapped by the program, codes 33 to 37 end the run.
#pragma once

// The one table of codes, names and texts; the enum and the text lookup are
// both generated from it.
#define PELMOR_RUN_ERRORS(X)                                                              \
    X(1, errNumericOverflow, "Numeric overflow")                                          \
    X(2, errDivisionByZero, "Division by zero")                                           \
    X(3, errNotConverging, "Not converging")                                              \
    X(4, errNumeric, "Numeric error")                                                     \
    X(5, errNotMonotonic, "Argument must be monotonic (increasing or decreasing)")        \
    X(6, errComplexIllegal, "Complex is illegal")                                         \
    X(7, errBadDegree, "Degree must be an integer - smaller than the number of data points") \
    X(8, errDimension, "Dimension error")                                                 \
    X(9, errEndOfFile, "End of file")                                                     \
    X(10, errFileOpen, "File Open error")                                                 \
    X(11, errFilePosition, "File Position error")                                         \
    X(12, errFileRead, "File Read error")                                                 \
    X(13, errFileWrite, "File Write error")                                               \
    X(14, errIndexNotInteger, "Index not integer")                                        \
    X(15, errIndexOutOfRange, "Index out of range")                                       \
    X(16, errKind, "Kind error")                                                          \
    X(17, errNotPowerOfTwo, "Length is not a power of 2")                                 \
    X(18, errLengthMismatch, "Length mismatch")                                           \
    X(19, errNotSquare, "Matrix must be square")                                          \
    X(20, errNotPositive, "Must be positive")                                             \
    X(21, errNegativeValue, "Negative value not allowed")                                 \
    X(22, errNonIntegerOrder, "Non-integer order")                                        \
    X(23, errOutput, "Output error")                                                      \
    X(24, errSingularMatrix, "Singular matrix")                                           \
    X(25, errType, "Type error")                                                          \
    X(26, errUndefinedVariable, "Undefined variable")                                     \
    X(27, errNoReturnValue, "Function didn't return a value")                             \
    X(28, errCapacityExceeded, "Variable capacity exceeded")                              \
    X(29, errArrayEmpty, "Array is empty")                                                \
    X(30, errPathNotFound, "Path not found")                                              \
    X(31, errNotInteger, "Must be integer")                                               \
    X(32, errUserBreak, "User Break")                                                     \
    X(33, errCompilerInternal, "Compiler internal error")                                 \
    X(34, errIndex, "Index error")                                                        \
    X(35, errInternal, "Internal error")                                                  \
    X(36, errMemory, "Memory allocation failed")                                          \
    X(37, errStack, "Stack error")

enum RunError : int {
    errNone = 0,
#define PELMOR_RUN_ERROR_ENUM(code, name, text) name = code,
    PELMOR_RUN_ERRORS(PELMOR_RUN_ERROR_ENUM)
#undef PELMOR_RUN_ERROR_ENUM
};

inline constexpr int lastRunError = errStack;
inline constexpr int lastTrappableError = errUserBreak;
inline constexpr int lastSoftError = errNumeric;

// The text of a code: "" for 0, as the table's entry 0 is empty. A code
// outside 0 to 37 has no entry; it gets "Unknown error", so that a message
// built from it still says that something failed.
const char* errorText(int code);

// Codes above 32 end the run; codes 1 to 32 can be trapped.
constexpr bool isFatalError(int code) { return code > lastTrappableError && code <= lastRunError; }

// Codes 1 to 4 are soft: the operation that raised one goes on. A hard
// error (every code above, a library's included) stops it.
constexpr bool isSoftError(int code) { return code > errNone && code <= lastSoftError; }
constexpr bool isHardError(int code) { return code > lastSoftError; }
