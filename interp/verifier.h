// The load-time check of a compiled module, run after it was read and
// before it is linked. The reader keeps every count within the bytes and
// the limits of the format; this check makes sure that what the dispatch
// loop will index with the ops' operands exists, so that a damaged or
// hand-made file is refused instead of being run:
// - every operand in range for its op, by the op table's operand kinds:
//   variables of the table the op addresses (the frame's, or the main
//   body's after SELECT_MAIN_VARS), globals, procedures, labels and
//   expressions of the module and op list;
// - codes with an action only;
// - labels on a block of the body, at most at that block's count;
// - index frames of 0 to 8 entries, counts not negative;
// - a procedure's variables at least its arguments and result;
// - a body that ends in END_BODY, RETURN or RETURN_VALUE, and expressions
//   that end in END_RUN (they run on a nested loop that stops there).
// - library procedures whose structures stay within the largest structure
//   (sizes from a damaged file could otherwise ask for any amount).
#pragma once

#include "core/qstring.h"

class qExModule;

// True when the module may be linked; otherwise `problem` says what is
// wrong and where ("procedure 2 \"f\", op 17: ...").
bool verifyModule(const qExModule& module, qString& problem);
