// The ops without floating-point work: after these the run loop does not
// read the floating-point status, beside what the op table's marks say.
//
// After any other op that neither checks nor clears the status the loop
// reads it and drops the code flags the op's own work raised, so that no
// later checked op reports them as its own and a program's errors do not
// depend on where its slices end. A read costs more than many whole ops;
// the ops below raise no flag, so it is skipped after them.
//
// No floating-point work is meant strictly. A number read through the
// 80-bit unit raises the invalid flag when it is a signalling NaN, a plain
// copy included: an op that reads a size, a position, a subscript or a
// value it copies is not quiet, however little else it does (the dimension
// statement, the string built-ins that take positions or counts, the
// numbers' texts). An op whose values may be numbers or not (an assignment,
// a vector built of stacked values) is quiet when none of the values it
// takes is a number; a type it refuses is refused before its value is read.
// The comparisons and the value a function returns are left out: they are
// numbers nearly always, and asking would cost them about what the read
// costs.
//
// Two kinds, by what the status may hold when the op begins: the ops between
// computations (pushes, jumps, statement boundaries, selections, binding and
// calls of program procedures) carry it on as it is. A library's code may
// leave flags of its own behind (the status is then in doubt); a quiet op
// drops them as any computing op does, and after it the status is known
// clean again.
#pragma once

#include <cstdint>

#include "optable.h"

enum class qStatusUse : std::uint8_t {
    read,     // not listed: the op's work may raise code flags
    carried,  // no read; the status stays as clean, or as much in doubt, as it was
    quiet,    // read only while the status is in doubt, or when a value taken is a number
};

// Where a quiet op's values may be numbers: nowhere (a number there is
// refused before it is read); the stack's top entry, or as many entries as
// its count operand says, before the action; the variable it stored into,
// after it (a number is stored only into a numeric variable).
enum class qNumbersAt : std::uint8_t { nowhere, top, counted, target };

struct qQuietOp {
    qOp op;
    qStatusUse use;
    qNumbersAt numbers = qNumbersAt::nowhere;
};

inline constexpr qQuietOp quietOps[] = {
    // Between computations.
    {qOp::STATEMENT_LINE, qStatusUse::carried},
    {qOp::LINE, qStatusUse::carried},
    {qOp::YIELD_POINT, qStatusUse::carried},
    {qOp::PUSH_GLOBAL, qStatusUse::carried},
    {qOp::PUSH_VAR, qStatusUse::carried},
    {qOp::PUSH_NULL, qStatusUse::carried},
    {qOp::PUSH_TRUE, qStatusUse::carried},
    {qOp::PUSH_FALSE, qStatusUse::carried},
    {qOp::PUSH_PI, qStatusUse::carried},
    {qOp::PUSH_E, qStatusUse::carried},
    {qOp::PUSH_LARGEST, qStatusUse::carried},
    {qOp::SELECT_MAIN_VARS, qStatusUse::carried},
    {qOp::SELECT_FRAME_VARS, qStatusUse::carried},
    {qOp::SET_LIST_COUNT, qStatusUse::carried},
    {qOp::PUSH_INDEX_FRAME, qStatusUse::carried},
    {qOp::JUMP, qStatusUse::carried},
    {qOp::JUMP_IF_FALSE, qStatusUse::carried},  // a boolean tested
    {qOp::JUMP_IF_TRUE, qStatusUse::carried},
    {qOp::SELECT_CALLEE, qStatusUse::carried},
    {qOp::BIND_CALLEE, qStatusUse::carried},
    {qOp::BIND_ARGS, qStatusUse::carried},
    {qOp::CALL, qStatusUse::carried},  // a library call makes the status doubtful itself
    {qOp::RETURN, qStatusUse::carried},
    {qOp::POP, qStatusUse::carried},
    // Texts, whose values are never numbers.
    {qOp::CONCAT, qStatusUse::quiet},
    {qOp::CONCAT_STORE, qStatusUse::quiet},
    {qOp::UPPER_CASE, qStatusUse::quiet},
    {qOp::LOWER_CASE, qStatusUse::quiet},
    {qOp::FIND_STRING, qStatusUse::quiet},
    {qOp::STRING_LENGTH, qStatusUse::quiet, qNumbersAt::top},  // the text, or the lengths it is given
    // Booleans.
    {qOp::AND, qStatusUse::quiet},
    {qOp::OR, qStatusUse::quiet},
    {qOp::XOR, qStatusUse::quiet},
    {qOp::NOT, qStatusUse::quiet},
    // Values of any type.
    {qOp::ASSIGN, qStatusUse::quiet, qNumbersAt::target},
    {qOp::BUILD_VECTOR, qStatusUse::quiet, qNumbersAt::counted},
    // Operands only popped, kinds marked, settings and stops.
    {qOp::DISCARD_ASSIGN, qStatusUse::quiet},
    {qOp::DISCARD_ASSIGN_MASKED, qStatusUse::quiet},
    {qOp::DISCARD_ASSIGN_MASKED_NOT, qStatusUse::quiet},
    {qOp::DISCARD_ASSIGN_LIST, qStatusUse::quiet},
    {qOp::DISCARD_ASSIGN_MASKED_LIST, qStatusUse::quiet},
    {qOp::DISCARD_ASSIGN_MASKED_NOT_LIST, qStatusUse::quiet},
    {qOp::DISCARD_ASSIGN_SUBARRAY, qStatusUse::quiet},
    {qOp::DISCARD_ASSIGN_MASKED_SUBARRAY, qStatusUse::quiet},
    {qOp::DISCARD_ASSIGN_MASKED_NOT_SUBARRAY, qStatusUse::quiet},
    {qOp::DISCARD_ASSIGN_LIST_SUBARRAY, qStatusUse::quiet},
    {qOp::DISCARD_ASSIGN_MASKED_LIST_SUBARRAY, qStatusUse::quiet},
    {qOp::DISCARD_ASSIGN_MASKED_NOT_LIST_SUBARRAY, qStatusUse::quiet},
    {qOp::RELEASE_VARS, qStatusUse::quiet},
    {qOp::MAKE_ORDINARY, qStatusUse::quiet},
    {qOp::MARK_VECTOR, qStatusUse::quiet},
    {qOp::MARK_MATRIX, qStatusUse::quiet},
    {qOp::PUSH_FRAME_VALUE, qStatusUse::quiet},
    {qOp::STOP_ON_ERROR_OFF, qStatusUse::quiet},
    {qOp::STOP_ON_ERROR_ON, qStatusUse::quiet},
    {qOp::SET_FIELD_WIDTH, qStatusUse::quiet},
    {qOp::SET_PRECISION, qStatusUse::quiet},
    {qOp::SET_FORMAT_FLAGS, qStatusUse::quiet},
    {qOp::SET_INDEX_BASE, qStatusUse::quiet},
    {qOp::PAUSE, qStatusUse::quiet},
    {qOp::END_RUN, qStatusUse::quiet},
    {qOp::STOP_STATUS_7, qStatusUse::quiet},
    {qOp::STOP_STATUS_8, qStatusUse::quiet},
    {qOp::NOP_C7, qStatusUse::quiet},
    {qOp::NOP_C8, qStatusUse::quiet},
    {qOp::NOP_EB, qStatusUse::quiet},
    {qOp::NOP_EC, qStatusUse::quiet},
};

// The row of an op code; {code's op, read} when it has none.
constexpr qQuietOp quietOpOf(int code) {
    for (const qQuietOp& q : quietOps)
        if (static_cast<int>(q.op) == code) return q;
    return {static_cast<qOp>(code), qStatusUse::read};
}

namespace quietops_detail {

// Each op once; none that checks, clears or takes the math flag as well;
// numbers asked for only where the op's operand gives their place.
constexpr bool wellFormed() {
    for (const qQuietOp& q : quietOps) {
        if (opTable[static_cast<int>(q.op)].fp != 0) return false;
        if (q.use == qStatusUse::read) return false;
        if (q.use == qStatusUse::carried && q.numbers != qNumbersAt::nowhere) return false;
        if (q.numbers == qNumbersAt::target && opTable[static_cast<int>(q.op)].operand != qOperandKind::variable)
            return false;
        if (q.numbers == qNumbersAt::counted && opTable[static_cast<int>(q.op)].operand != qOperandKind::count)
            return false;
        int seen = 0;
        for (const qQuietOp& r : quietOps) seen += r.op == q.op;
        if (seen != 1) return false;
    }
    return true;
}
static_assert(wellFormed(), "a quiet op is listed twice, has a floating-point mark, has no use of its own or asks for "
                             "numbers where its operand names none");

}  // namespace quietops_detail
