// The op table of the interpreter: every op code with its name, the kind of
// its operand, the shared patterns its action follows and what it does with
// the floating-point status.
//
// The table exists once, as the list below. The op enum, the info table and
// the name lookup are generated from it, and so must be the dispatch loop,
// the assembler, the disassembler and the verifier, so that none of them can
// drift from the others.
//
// Columns: OP(code, NAME, operand kind, patterns, floating-point marks).
//   operand kind  none, variable (index into the selected variable table),
//                 global (index into the module's global table), procedure
//                 (index into the module's procedure table), label (label
//                 number of the current op list), expression (index into the
//                 op list's expressions), count (of stacked values), line
//                 (source line), mode, setting (a run-setting value), flag
//                 (an on/off argument: dimension, digits, centre, form ...)
//   patterns      letters of the shared action patterns: P push, B two-operand
//                 arithmetic, S store into a variable, U unary, K comparison,
//                 L logic, X indexed target, O output, D modal dialog
//   marks         F the floating-point status is checked after the action,
//                 C it is only cleared, M the math-error flag is cleared before
//                 and copied into the error word after; the ops without
//                 floating-point work are listed beside (quietops.h)
// GAP(code) is a code without an action: it fails the run like a code
// outside the table. Entries are in code order without holes, so a code is
// its own index (checked at compile time).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The rows expand with nothing between them, so each pair of macros passed in must bring its own
// comma or semicolon. To fill a gap, turn its GAP row into an OP row with the same code; to extend
// the table, add rows after the last and raise lastOpCode to match. Either way the count asserted
// in optable.cpp changes: 276 rows less the 5 gaps gives 271 now. Apart from the last row, each
// line needs its closing backslash, and a // comment inside the list would swallow the rows joined
// after it.
#define PELMOR_OPS(OP, GAP)                                                   \
    OP(0x00, END_BODY, none, "", "")                                          \
    OP(0x01, BREAK_LINE, none, "", "")                                        \
    OP(0x02, PAUSE, none, "", "")                                             \
    OP(0x03, STATEMENT_LINE, line, "", "")                                    \
    OP(0x04, LINE, line, "", "")                                              \
    OP(0x05, YIELD_POINT, none, "", "")                                       \
    OP(0x06, STOP_ON_ERROR_OFF, none, "", "")                                 \
    OP(0x07, STOP_ON_ERROR_ON, none, "", "")                                  \
    OP(0x08, CLEAR_ERROR, none, "", "C")                                      \
    OP(0x09, PUSH_ERROR_CODE, none, "P", "")                                  \
    OP(0x0a, WAIT, none, "", "")                                              \
    OP(0x0b, BEEP, none, "", "")                                              \
    OP(0x0c, PUSH_GLOBAL, global, "P", "")                                    \
    OP(0x0d, PUSH_VAR, variable, "P", "")                                     \
    OP(0x0e, PUSH_INDEXED, variable, "PX", "")                                \
    OP(0x0f, PUSH_VAR_COPY, variable, "P", "")                                \
    OP(0x10, PUSH_NULL, none, "P", "")                                        \
    OP(0x11, ASSIGN, variable, "", "")                                        \
    OP(0x12, ASSIGN_MASKED, variable, "", "")                                 \
    OP(0x13, ASSIGN_MASKED_NOT, variable, "", "")                             \
    OP(0x14, ASSIGN_LIST, variable, "", "")                                   \
    OP(0x15, ASSIGN_MASKED_LIST, variable, "", "")                            \
    OP(0x16, ASSIGN_MASKED_NOT_LIST, variable, "", "")                        \
    OP(0x17, ASSIGN_SUBARRAY, variable, "X", "")                              \
    OP(0x18, ASSIGN_MASKED_SUBARRAY, variable, "X", "")                       \
    OP(0x19, ASSIGN_MASKED_NOT_SUBARRAY, variable, "X", "")                   \
    OP(0x1a, ASSIGN_LIST_SUBARRAY, variable, "X", "")                         \
    OP(0x1b, ASSIGN_MASKED_LIST_SUBARRAY, variable, "X", "")                  \
    OP(0x1c, ASSIGN_MASKED_NOT_LIST_SUBARRAY, variable, "X", "")              \
    OP(0x1d, BUILD_FROM_ROWS, count, "P", "")                                 \
    OP(0x1e, BUILD_VECTOR, count, "P", "")                                    \
    OP(0x1f, BIND_ARGS, count, "", "")                                        \
    OP(0x20, DISCARD_ASSIGN, variable, "", "")                                \
    OP(0x21, DISCARD_ASSIGN_MASKED, variable, "", "")                         \
    OP(0x22, DISCARD_ASSIGN_MASKED_NOT, variable, "", "")                     \
    OP(0x23, DISCARD_ASSIGN_LIST, variable, "", "")                           \
    OP(0x24, DISCARD_ASSIGN_MASKED_LIST, variable, "", "")                    \
    OP(0x25, DISCARD_ASSIGN_MASKED_NOT_LIST, variable, "", "")                \
    OP(0x26, DISCARD_ASSIGN_SUBARRAY, variable, "X", "")                      \
    OP(0x27, DISCARD_ASSIGN_MASKED_SUBARRAY, variable, "X", "")               \
    OP(0x28, DISCARD_ASSIGN_MASKED_NOT_SUBARRAY, variable, "X", "")           \
    OP(0x29, DISCARD_ASSIGN_LIST_SUBARRAY, variable, "X", "")                 \
    OP(0x2a, DISCARD_ASSIGN_MASKED_LIST_SUBARRAY, variable, "X", "")          \
    OP(0x2b, DISCARD_ASSIGN_MASKED_NOT_LIST_SUBARRAY, variable, "X", "")      \
    OP(0x2c, DIMENSION, variable, "X", "")                                    \
    OP(0x2d, DIMENSION_MODE1, variable, "X", "")                              \
    OP(0x2e, DIMENSION_MODE2, variable, "X", "")                              \
    OP(0x2f, SELECT_MAIN_VARS, none, "", "")                                  \
    OP(0x30, SELECT_FRAME_VARS, none, "", "")                                 \
    OP(0x31, MAKE_ORDINARY, variable, "", "")                                 \
    OP(0x32, MARK_VECTOR, variable, "", "")                                   \
    OP(0x33, MARK_MATRIX, variable, "", "")                                   \
    OP(0x34, PUSH_INDEX_FRAME, count, "", "")                                 \
    OP(0x35, SET_LIST_COUNT, count, "", "")                                   \
    OP(0x36, JUMP, label, "", "")                                             \
    OP(0x37, JUMP_IF_FALSE, label, "", "")                                    \
    OP(0x38, JUMP_IF_TRUE, label, "", "")                                     \
    OP(0x39, SELECT_CALLEE, procedure, "", "")                                \
    OP(0x3a, BIND_CALLEE, procedure, "", "")                                  \
    GAP(0x3b)                                                                 \
    OP(0x3c, CALL, procedure, "", "")                                         \
    OP(0x3d, RETURN_VALUE, none, "", "")                                      \
    OP(0x3e, RETURN, none, "", "")                                            \
    OP(0x3f, POP, none, "", "")                                               \
    OP(0x40, ADD, none, "B", "F")                                             \
    OP(0x41, SUB, none, "B", "F")                                             \
    OP(0x42, MUL, none, "B", "F")                                             \
    OP(0x43, DIV, none, "B", "F")                                             \
    OP(0x44, MOD, none, "B", "F")                                             \
    OP(0x45, POW, none, "B", "MF")                                            \
    OP(0x46, FACTORIAL, none, "U", "")                                        \
    OP(0x47, NEG, none, "U", "")                                              \
    OP(0x48, CONCAT, none, "B", "")                                           \
    OP(0x49, OUTER_ADD, none, "", "")                                         \
    OP(0x4a, OUTER_SUB, none, "", "")                                         \
    OP(0x4b, OUTER_MUL, none, "", "")                                         \
    OP(0x4c, OUTER_DIV, none, "", "")                                         \
    OP(0x4d, OUTER_POW, none, "", "")                                         \
    OP(0x4e, ADD_STORE, variable, "S", "F")                                   \
    OP(0x4f, SUB_STORE, variable, "S", "F")                                   \
    OP(0x50, MUL_STORE, variable, "S", "F")                                   \
    OP(0x51, DIV_STORE, variable, "S", "F")                                   \
    OP(0x52, CONCAT_STORE, variable, "S", "")                                 \
    OP(0x53, ADD_ASSIGN_ELEM, variable, "", "")                               \
    OP(0x54, SUB_ASSIGN_ELEM, variable, "", "")                               \
    OP(0x55, MUL_ASSIGN_ELEM, variable, "", "")                               \
    OP(0x56, DIV_ASSIGN_ELEM, variable, "", "")                               \
    OP(0x57, CONCAT_ASSIGN_ELEM, variable, "", "")                            \
    OP(0x58, CMP_GT, none, "K", "")                                           \
    OP(0x59, CMP_LT, none, "K", "")                                           \
    OP(0x5a, CMP_GE, none, "K", "")                                           \
    OP(0x5b, CMP_LE, none, "K", "")                                           \
    OP(0x5c, CMP_EQ, none, "K", "")                                           \
    OP(0x5d, CMP_NE, none, "K", "")                                           \
    OP(0x5e, CASE_EQ, none, "K", "")                                          \
    OP(0x5f, CONTAINS, none, "", "")                                          \
    OP(0x60, AND, none, "L", "")                                              \
    OP(0x61, XOR, none, "L", "")                                              \
    OP(0x62, OR, none, "L", "")                                               \
    OP(0x63, NOT, none, "U", "")                                              \
    OP(0x64, BUILD_RANGE, none, "P", "")                                      \
    OP(0x65, BUILD_STEPPED_RANGE, none, "P", "")                              \
    OP(0x66, BUILD_COUNTED_RANGE, none, "P", "")                              \
    OP(0x67, OPEN_DATA_FILE, variable, "", "")                                \
    OP(0x68, OPEN_DATA_FILE_MODE1, variable, "", "")                          \
    OP(0x69, CLOSE_DATA_FILE, variable, "", "")                               \
    OP(0x6a, FILE_SIZE, variable, "", "")                                     \
    OP(0x6b, SEEK_DATA_FILE, variable, "", "")                                \
    OP(0x6c, FILE_POSITION, variable, "", "")                                 \
    OP(0x6d, END_OF_FILE, variable, "", "")                                   \
    OP(0x6e, FILE_EXISTS, variable, "", "")                                   \
    OP(0x6f, DELETE_DATA_FILE, variable, "", "")                              \
    OP(0x70, INPUT_DIALOG, count, "D", "")                                    \
    OP(0x71, PRINT_TEXT, count, "O", "F")                                     \
    OP(0x72, PRINT_LINE, count, "O", "F")                                     \
    OP(0x73, PRINT_PAGE, count, "O", "F")                                     \
    OP(0x74, INSERT_GRAPH, count, "O", "F")                                   \
    OP(0x75, INSERT_TABLE, count, "O", "F")                                   \
    OP(0x76, INPUT_SET_POSITION, none, "", "")                                \
    OP(0x77, INPUT_READ_NUMBER, none, "", "F")                                \
    OP(0x78, INPUT_READ_VALUES, none, "", "F")                                \
    OP(0x79, INPUT_READ_LINE, none, "", "C")                                  \
    OP(0x7a, READ_FILE_VALUES, variable, "", "C")                             \
    OP(0x7b, READ_FILE_ELEMENTS, variable, "", "C")                           \
    OP(0x7c, READ_FILE_LINE, variable, "", "C")                               \
    OP(0x7d, WRITE_FILE_VALUES, variable, "", "F")                            \
    OP(0x7e, WRITE_FILE_ELEMENTS, variable, "", "F")                          \
    OP(0x7f, WRITE_FILE_FORMATTED, variable, "", "C")                         \
    OP(0x80, SET_FIELD_WIDTH, setting, "", "")                                \
    OP(0x81, SET_PRECISION, setting, "", "")                                  \
    OP(0x82, SET_FORMAT_FLAGS, setting, "", "")                               \
    OP(0x83, SET_TOLERANCE, setting, "", "")                                  \
    OP(0x84, SET_INDEX_BASE, setting, "", "")                                 \
    OP(0x85, CLEAR_DRAFT, none, "", "")                                       \
    OP(0x86, ZERO_VARS, count, "", "")                                        \
    OP(0x87, RELEASE_VARS, count, "", "")                                     \
    OP(0x88, PUSH_TRUE, none, "P", "")                                        \
    OP(0x89, PUSH_FALSE, none, "P", "")                                       \
    OP(0x8a, PUSH_PI, none, "P", "")                                          \
    OP(0x8b, PUSH_E, none, "P", "")                                           \
    OP(0x8c, PUSH_LARGEST, none, "P", "")                                     \
    OP(0x8d, PUSH_FRAME_VALUE, none, "P", "")                                 \
    OP(0x8e, DIMENSION_COUNT, none, "", "")                                   \
    OP(0x8f, SIZE, none, "", "")                                              \
    OP(0x90, MAX, none, "", "")                                               \
    OP(0x91, MIN, none, "", "")                                               \
    OP(0x92, FIND, mode, "", "")                                              \
    OP(0x93, MAX_INDEX, none, "", "")                                         \
    OP(0x94, MIN_INDEX, none, "", "")                                         \
    OP(0x95, SORT, none, "", "")                                              \
    OP(0x96, SUM, flag, "", "")                                               \
    OP(0x97, PRODUCT, flag, "", "")                                           \
    OP(0x98, MEAN, flag, "", "")                                              \
    OP(0x99, STDDEV, flag, "", "MF")                                          \
    OP(0x9a, VARIANCE, flag, "", "")                                          \
    OP(0x9b, ABS, none, "U", "MF")                                            \
    OP(0x9c, SQUARE, none, "U", "MF")                                         \
    OP(0x9d, ARG, none, "U", "MF")                                            \
    OP(0x9e, REAL_PART, none, "U", "")                                        \
    OP(0x9f, IMAG_PART, none, "U", "")                                        \
    OP(0xa0, CONJ, none, "U", "")                                             \
    OP(0xa1, SIGN, none, "U", "M")                                            \
    OP(0xa2, ROUND, flag, "U", "")                                            \
    OP(0xa3, FLOOR, flag, "U", "")                                            \
    OP(0xa4, CEIL, flag, "U", "")                                             \
    OP(0xa5, TRUNC, flag, "U", "")                                            \
    OP(0xa6, SQRT, none, "U", "MF")                                           \
    OP(0xa7, LN, none, "", "")                                                \
    OP(0xa8, LOG10, none, "", "")                                             \
    OP(0xa9, SIN, none, "", "")                                               \
    OP(0xaa, COS, none, "", "")                                               \
    OP(0xab, TAN, none, "", "")                                               \
    OP(0xac, COT, none, "", "")                                               \
    OP(0xad, ASIN, none, "", "")                                              \
    OP(0xae, ACOS, none, "", "")                                              \
    OP(0xaf, ATAN, none, "", "")                                              \
    OP(0xb0, ATAN2, none, "", "")                                             \
    OP(0xb1, ACOT, none, "", "")                                              \
    OP(0xb2, SINH, none, "", "")                                              \
    OP(0xb3, COSH, none, "", "")                                              \
    OP(0xb4, TANH, none, "", "")                                              \
    OP(0xb5, COTH, none, "", "")                                              \
    OP(0xb6, ASINH, none, "", "")                                             \
    OP(0xb7, ACOSH, none, "", "")                                             \
    OP(0xb8, ATANH, none, "", "")                                             \
    OP(0xb9, ACOTH, none, "", "")                                             \
    OP(0xba, SEC, none, "", "")                                               \
    OP(0xbb, CSC, none, "", "")                                               \
    OP(0xbc, SECH, none, "", "")                                              \
    OP(0xbd, CSCH, none, "", "")                                              \
    OP(0xbe, EXP, none, "", "")                                               \
    OP(0xbf, RANDOM, none, "", "")                                            \
    OP(0xc0, RANDOMIZE_CLOCK, none, "", "")                                   \
    OP(0xc1, RANDOMIZE_SEED, none, "", "")                                    \
    OP(0xc2, ERF, none, "", "")                                               \
    OP(0xc3, GAMMA, none, "", "")                                             \
    OP(0xc4, LN_GAMMA, none, "", "")                                          \
    OP(0xc5, BESSEL_J, none, "", "")                                          \
    OP(0xc6, BESSEL_Y, none, "", "")                                          \
    OP(0xc7, NOP_C7, none, "", "")                                            \
    OP(0xc8, NOP_C8, none, "", "")                                            \
    OP(0xc9, INTERPOLATE_A, none, "", "")                                     \
    OP(0xca, INTERPOLATE_B, none, "", "")                                     \
    OP(0xcb, INTERPOLATE_C, none, "", "")                                     \
    OP(0xcc, INTERPOLATE_D, none, "", "")                                     \
    OP(0xcd, LINE_FIT, none, "", "")                                          \
    OP(0xce, CHEBYSHEV_FIT_A, none, "", "")                                   \
    OP(0xcf, CHEBYSHEV_FIT_B, none, "", "")                                   \
    OP(0xd0, BASIS_FIT, none, "", "")                                         \
    OP(0xd1, POLY_EVAL, none, "", "")                                         \
    OP(0xd2, SWAP_HALVES, none, "", "")                                       \
    OP(0xd3, SWAP_HALVES_ALONG, none, "", "")                                 \
    OP(0xd4, SWAP_HALVES_IN_PLACE, none, "", "")                              \
    OP(0xd5, SWAP_HALVES_ALONG_IN_PLACE, none, "", "")                        \
    OP(0xd6, FFT, flag, "", "")                                               \
    OP(0xd7, INVERSE_FFT, flag, "", "")                                       \
    OP(0xd8, FFT_ALONG, flag, "", "")                                         \
    OP(0xd9, INVERSE_FFT_ALONG, flag, "", "")                                 \
    OP(0xda, FFT_IN_PLACE, flag, "", "")                                      \
    OP(0xdb, INVERSE_FFT_IN_PLACE, flag, "", "")                              \
    OP(0xdc, FFT_ALONG_IN_PLACE, flag, "", "")                                \
    OP(0xdd, INVERSE_FFT_ALONG_IN_PLACE, flag, "", "")                        \
    OP(0xde, DATA_ROOT, none, "", "")                                         \
    OP(0xdf, FIND_ROOT, expression, "", "")                                   \
    OP(0xe0, INTEGRATE_DATA, none, "", "")                                    \
    OP(0xe1, INTEGRATE_FUNCTION_ARRAY, expression, "", "")                    \
    OP(0xe2, INTEGRATE_DATA_RANGE, flag, "", "")                              \
    OP(0xe3, INTEGRATE_FUNCTION, expression, "", "")                          \
    OP(0xe4, DIFFERENTIATE_DATA, none, "", "")                                \
    OP(0xe5, DIFFERENTIATE_FUNCTION, expression, "", "")                      \
    OP(0xe6, TRANSPOSE, none, "", "")                                         \
    OP(0xe7, DETERMINANT, none, "", "")                                       \
    OP(0xe8, INVERSE_MATRIX, none, "", "")                                    \
    OP(0xe9, TRACE, none, "", "")                                             \
    OP(0xea, IDENTITY_MATRIX, none, "", "")                                   \
    OP(0xeb, NOP_EB, none, "", "")                                            \
    OP(0xec, NOP_EC, none, "", "")                                            \
    OP(0xed, SOLVE_LINEAR, none, "", "")                                      \
    OP(0xee, LEAST_SQUARES, none, "", "")                                     \
    OP(0xef, SINGULAR_VALUES, none, "", "")                                   \
    OP(0xf0, INTERLEAVE_COMPLEX, flag, "", "")                                \
    OP(0xf1, DEINTERLEAVE_COMPLEX, flag, "", "")                              \
    OP(0xf2, DIFFRACTION_INTEGRAL, none, "", "")                              \
    OP(0xf3, STRING_LENGTH, flag, "", "")                                     \
    OP(0xf4, UPPER_CASE, none, "", "")                                        \
    OP(0xf5, LOWER_CASE, none, "", "")                                        \
    OP(0xf6, FIND_STRING, none, "", "")                                       \
    OP(0xf7, SUBSTRING, flag, "", "")                                         \
    OP(0xf8, INSERT_STRING, none, "", "")                                     \
    OP(0xf9, DELETE_SUBSTRING, flag, "", "")                                  \
    OP(0xfa, STRING_TO_NUMBER, none, "", "C")                                 \
    OP(0xfb, NUMBER_TO_STRING, none, "", "")                                  \
    OP(0xfc, MSG_INFO, none, "", "")                                          \
    OP(0xfd, MSG_WARNING, none, "", "")                                       \
    OP(0xfe, MSG_STOP, none, "", "")                                          \
    OP(0xff, ASK_YES_NO, flag, "", "")                                        \
    OP(0x100, ASK_YES_NO_CANCEL, flag, "", "")                                \
    OP(0x101, ASK_OK_CANCEL, flag, "", "")                                    \
    OP(0x102, IS_ODD, none, "", "")                                           \
    OP(0x103, IS_EVEN, none, "", "")                                          \
    OP(0x104, READ_BITMAP, none, "", "")                                      \
    OP(0x105, MENU_CHOICE, none, "", "C")                                     \
    OP(0x106, FILE_OPEN_DIALOG, none, "D", "")                                \
    OP(0x107, FILE_SAVE_DIALOG, none, "D", "")                                \
    OP(0x108, CLOCK, none, "", "")                                            \
    OP(0x109, DATE_TIME_TEXT, none, "", "")                                   \
    OP(0x10a, SET_DIRECTORY, none, "", "")                                    \
    GAP(0x10b)                                                                \
    OP(0x10c, END_RUN, none, "", "")                                          \
    GAP(0x10d)                                                                \
    OP(0x10e, STOP_STATUS_7, none, "", "")                                    \
    OP(0x10f, STOP_STATUS_8, none, "", "")                                    \
    OP(0x110, UNLOAD_DLL, flag, "", "")                                       \
    GAP(0x111)                                                                \
    GAP(0x112)                                                                \
    OP(0x113, SYSTEM_COMMAND, none, "", "")

// The op codes that have an action. The op word stores the code as an i16.
enum class qOp : std::int16_t {
// Uses the first two columns and drops the rest: the ADD row becomes ADD = 0x40 with a comma, and
// the comma after the last enumerator is allowed. The name is macro-expanded before it lands here,
// while buildTable turns it into a string unexpanded, so no macro in force where this header is
// included may carry the name of an op.
#define PELMOR_OP_ENUM(code, name, operand, patterns, marks) name = code,
// A gap expands to nothing, so 0x3b has no enumerator. Since the underlying type is fixed, a cast
// from a raw 0x3b still gives a valid qOp value without a name; having the type qOp is therefore
// no proof that a code has an action.
#define PELMOR_GAP_ENUM(code)
    // The enum accepts two names with the same code and takes the rows in any order. It is
    // buildTable, expanding the same list, that rejects such rows; a repeated name already fails
    // here as a second declaration.
    PELMOR_OPS(PELMOR_OP_ENUM, PELMOR_GAP_ENUM)
#undef PELMOR_OP_ENUM
#undef PELMOR_GAP_ENUM
};

// The dispatch table has one slot per code from 0 to lastOpCode.
inline constexpr int lastOpCode = 0x113;
// Codes start at 0 and the last one needs a slot too, hence the one added: 0x113 is 275, which
// makes 276 slots. lastOpCode is written by hand, and buildTable compares this count with the rows
// it has really seen.
inline constexpr int opSlotCount = lastOpCode + 1;

// What the operand half of an op word means (see the table's columns).
enum class qOperandKind : std::uint8_t {
    // The operand column spells these enumerators and buildTable puts qOperandKind:: in front, so
    // a new kind must be declared here before a row can use it, and a misspelt one does not
    // compile. none is also the default in qOpInfo and therefore the kind of each gap, so it does
    // not show that a code has an action.
    none,
    variable,
    // Carried by PUSH_GLOBAL alone. PUSH_VAR has the same P pattern but the variable kind, so it
    // is the kind and not the pattern that says which table the index belongs to.
    global,
    // SELECT_CALLEE, BIND_CALLEE and CALL all carry a procedure index of their own.
    procedure,
    // Carried by the three jumps, 0x36 to 0x38. The operand is a label's number, not a position in
    // the op list, so it has to be resolved through the labels before it can be used as a target.
    label,
    // Carried by FIND_ROOT, INTEGRATE_FUNCTION_ARRAY, INTEGRATE_FUNCTION and
    // DIFFERENTIATE_FUNCTION. The index is relative to the op list that holds the op, so it loses
    // its meaning if the op is moved to another list unchanged.
    expression,
    // A quantity and not an index, so it must not be checked against the size of a table as the
    // index kinds can be.
    count,
    line,
    // Carried by FIND alone.
    mode,
    // The operand is itself the value for the run setting; which setting is meant follows from the
    // op, one of 0x80 to 0x84.
    setting,
    // What on and off stand for differs from op to op, so code that shows or checks a flag needs
    // the op code beside the operand.
    flag,
};

// Pattern bits, one per letter of the patterns column.
namespace opPattern {
// Each pattern has a bit of its own so that one op can follow several. PUSH_INDEXED, with the
// letters PX, gets 0x001 | 0x040 = 0x041. A new pattern needs the next free bit here, a case in
// patternBits and a letter in the column notes above.
inline constexpr std::uint16_t push = 0x001;      // P
// Carried by ADD to POW and by CONCAT. The forms that work on a variable, such as ADD_STORE, carry
// the store bit instead, so a test for this bit alone does not find them.
inline constexpr std::uint16_t binary = 0x002;    // B
// Marks ADD_STORE to CONCAT_STORE, 0x4e to 0x52, which all have a variable as their operand.
inline constexpr std::uint16_t store = 0x004;     // S
// NOT belongs here and not with the logical ops: its row has U, while AND, XOR and OR have L.
inline constexpr std::uint16_t unary = 0x008;     // U
// Covers 0x58 to 0x5e, so CASE_EQ follows the same pattern as the six plain comparisons before it.
inline constexpr std::uint16_t compare = 0x010;   // K
inline constexpr std::uint16_t logical = 0x020;   // L
// Combines with others: PUSH_INDEXED has it together with push, whereas the ASSIGN ops on
// subarrays and the DIMENSION ops have it without push. Test the bit, not the whole patterns
// value, to find them all.
inline constexpr std::uint16_t indexed = 0x040;   // X
// Marks PRINT_TEXT to INSERT_TABLE, 0x71 to 0x75. These five also share the count operand and the
// F mark.
inline constexpr std::uint16_t output = 0x080;    // O
// The ninth bit, which is why patterns need 16 bits: in an 8-bit field 0x100 would be cut to 0 and
// the pattern would vanish.
inline constexpr std::uint16_t dialog = 0x100;    // D
}  // namespace opPattern

// Floating-point mark bits, one per letter of the marks column.
namespace opFp {
// Can stand together with mathError: the MF of SQRT gives 0x4 | 0x1 = 0x5. The order of the
// letters carries no meaning, as they only set bits.
inline constexpr std::uint8_t check = 0x1;      // F
// The rows give C by itself, never beside F or M. That fits its meaning, since a status that is
// only cleared is not also checked.
inline constexpr std::uint8_t clear = 0x2;      // C
// Does not imply check. SIGN has M alone and gets 0x4, so a dispatcher must test the two bits
// separately rather than take M for a stronger F.
inline constexpr std::uint8_t mathError = 0x4;  // M
}  // namespace opFp

// One slot of opTable. The defaults describe a code without an action, and a gap keeps all of them
// but the code. buildTable fills a used slot by position, so the field order is part of its
// contract: a field moved or inserted here needs the same change in PELMOR_OP_INFO. Swapping two
// fields of the same type, such as the two letter strings, would still compile and quietly
// exchange their contents.
struct qOpInfo {
    // Equals the slot's own index, for gaps as well. That lets the name index in optable.cpp keep
    // just this number and get back to the full entry. A code too large for 16 bits would be a
    // narrowing error in the braces of buildTable.
    std::int16_t code = 0;
    // "" for a code without an action.
    const char* name = "";
    // For a gap this is merely the default, so look at used before reading a meaning into it.
    qOperandKind operand = qOperandKind::none;
    // The letters as the table gives them ("PX", "MF", ...) and as bits.
    const char* patternLetters = "";
    // Kept beside the bits for code that shows the letters. Both come from the same string of the
    // same row, so they cannot disagree as long as buildTable is the one place that sets them.
    const char* fpLetters = "";
    // The opPattern bits that patternBits works out from patternLetters.
    std::uint16_t patterns = 0;
    // The opFp bits from fpLetters. This is a separate set with its own numbering: 0x1 means check
    // here but push in patterns.
    std::uint8_t fp = 0;
    // True for each OP row, including the NOP ones such as NOP_C7, and false for a GAP row. This
    // is the field that decides whether a code has an action; the name index and isOpCode both
    // rely on it.
    bool used = false;

    // With several bits in the mask, one match is enough: push | indexed is 0x041, and PUSH_VAR
    // with 0x001 already answers true. To require both, call it once for each bit. A mask of 0 is
    // always false.
    constexpr bool hasPattern(std::uint16_t bit) const { return (patterns & bit) != 0; }
    // Takes opFp bits only. The masks are plain integers, so the compiler does not object to a
    // pattern bit here: opPattern::push is 0x001 and would be read as check.
    constexpr bool hasFp(std::uint8_t bit) const { return (fp & bit) != 0; }
};

namespace optable_detail {

// A letter outside its column's alphabet stops the compilation: the throw is
// not a constant expression.
constexpr std::uint16_t patternBits(const char* letters) {
    // Stays 0 if there are no letters, since the loop then never runs.
    std::uint16_t bits = 0;
    // Walks to the terminating zero, so letters must point to a real string and not be null. Bits
    // are only ever added, so order and repeats make no difference: PX, XP and PXX all give 0x041.
    for (const char* p = letters; *p; ++p) {
        // For PX the P case takes bits from 0 to 0x001 and the X case on to 0x041.
        switch (*p) {
            case 'P': bits |= opPattern::push; break;
            case 'B': bits |= opPattern::binary; break;
            case 'S': bits |= opPattern::store; break;
            case 'U': bits |= opPattern::unary; break;
            case 'K': bits |= opPattern::compare; break;
            case 'L': bits |= opPattern::logical; break;
            case 'X': bits |= opPattern::indexed; break;
            case 'O': bits |= opPattern::output; break;
            case 'D': bits |= opPattern::dialog; break;
            default: throw "unknown pattern letter in the op table";
        }
    }
    return bits;
}

constexpr std::uint8_t fpBits(const char* letters) {
    // Works like patternBits, but with the marks alphabet and an 8-bit result.
    std::uint8_t bits = 0;
    for (const char* p = letters; *p; ++p) {
        // For MF, bits go from 0 to 0x4 and then to 0x5. The two alphabets share no letter, so a
        // row with its patterns and marks swapped does not compile as soon as one of them holds a
        // letter: the F of ADD would reach the default case of patternBits. A letter added to
        // either column should keep them apart.
        switch (*p) {
            case 'F': bits |= opFp::check; break;
            case 'C': bits |= opFp::clear; break;
            case 'M': bits |= opFp::mathError; break;
            default: throw "unknown floating-point mark in the op table";
        }
    }
    return bits;
}

// Turns the list into the array behind opTable. Since opTable is constexpr, this runs in the
// compiler, and each throw is a failed build instead of an exception at run time. Every row
// becomes a few plain statements, executed in row order. An OP row replaces its whole slot; a GAP
// row writes only the code.
constexpr std::array<qOpInfo, opSlotCount> buildTable() {
    // The empty braces give each slot the defaults of qOpInfo. Gaps depend on that, because
    // nothing else sets their used, name or operand.
    std::array<qOpInfo, opSlotCount> table{};
    // Serves as the code expected from the next row and as the slot it goes to. If the SUB row
    // were deleted, MUL would arrive with 0x42 while next is still 0x41, and the build would stop
    // there. If SUB stood twice, the second would bring 0x41 when next is already 0x42.
    int next = 0;
    // Each entry must carry the code of its position: a missing or doubled
    // line would otherwise shift every later op silently.
#define PELMOR_OP_INFO(code_, name_, operand_, patterns_, marks_)                               \
    if (code_ != next) throw "op table out of order";                                         \
    table[next] = qOpInfo{code_,     #name_, qOperandKind::operand_, patterns_, marks_,          \
                          patternBits(patterns_), fpBits(marks_), true};                       \
    ++next;
// A gap still has to pass the order check and advance next, or each later row would seem one code
// too high. The underscore in code_ matters: a parameter called code would also be replaced inside
// .code and break the assignment.
#define PELMOR_GAP_INFO(code_)                                                                 \
    if (code_ != next) throw "op table out of order";                                         \
    table[next].code = code_;                                                                  \
    ++next;
    // Here the rows become statements, and afterwards next is the number of rows. The check below
    // the #undef lines then catches a lastOpCode raised without a row for it. The opposite slip, a
    // row added past lastOpCode, fails earlier: it would write to table[276], and an access
    // outside the array is not a constant expression.
    PELMOR_OPS(PELMOR_OP_INFO, PELMOR_GAP_INFO)
#undef PELMOR_OP_INFO
#undef PELMOR_GAP_INFO
    if (next != opSlotCount) throw "op table does not end at the last op code";
    // Reached only with all 276 slots visited once and each slot holding its own index as code.
    // The lookups below index by code directly on the strength of this.
    return table;
}

}  // namespace optable_detail

// Indexed by op code; unused slots have used == false and an empty name.
inline constexpr std::array<qOpInfo, opSlotCount> opTable = optable_detail::buildTable();

// The entry of a code; null for a code outside 0 to lastOpCode.
constexpr const qOpInfo* opInfo(int code) {
    // Both bounds are tested before the cast, because a negative code would turn into a huge
    // index. So -1 and 0x114 give null, while 0x113 gives the last slot. A gap such as 0x3b is
    // inside the range and returns a real entry with used false, so a non-null result does not
    // mean that the code has an action. The pointer refers to the static table: it stays valid for
    // the whole run and must not be freed.
    return code >= 0 && code <= lastOpCode ? &opTable[static_cast<std::size_t>(code)] : nullptr;
}

// The form for a known op: no range check and no null to handle, since every enumerator lies
// within the table. A qOp cast from an arbitrary number may lie outside and would index past the
// array, so raw codes should go through the int form first. The two overloads do not get mixed up,
// as a scoped enum does not convert to int by itself.
constexpr const qOpInfo& opInfo(qOp op) { return opTable[static_cast<std::size_t>(op)]; }

// The name of a code: "" for a code without an action or outside the table.
constexpr const char* opName(int code) {
    // Goes through the checked int form, so any number may be passed in, even one read from a
    // damaged op word.
    const qOpInfo* info = opInfo(code);
    // Never null, so the result can be printed or compared without a test. 0x40 gives ADD, while
    // 0x3b and -1 give the same empty name; a caller that must tell a gap from a code outside the
    // table has to use opInfo.
    return info ? info->name : "";
}

// Whether a code has an action (the run loop's other codes end the run).
constexpr bool isOpCode(int code) {
    // Null here means outside the table; a gap still yields an entry.
    const qOpInfo* info = opInfo(code);
    // The pointer is tested first, so used is read only from an existing entry. 0x114 fails on the
    // pointer and 0x3b on used, while NOP_C7 passes both and counts as an op.
    return info && info->used;
}

// The op of a name as the table spells it (case matters); null when no op
// has that name.
const qOpInfo* opByName(std::string_view name);
