// The load-time check of a compiled module, run after it was read and
// before it is linked, and again over the linked tree before a run. The
// reader keeps every count within the bytes and the limits of the format;
// this check makes sure that what the dispatch loop will index with the
// ops' operands exists, so that a damaged or hand-made file is refused
// instead of being run. It refuses what no run could read safely and
// nothing else:
// - globals, procedures, labels and expressions named by an operand exist;
// - a variable operand names a variable of every table the op may address
//   on some path to it; END_OF_FILE with a negative operand asks the
//   program's input text instead, and RETURN_VALUE needs variable 0;
// - labels lie on a block of the body, at most at that block's count;
// - index frames of 0 to 8 entries, counts not negative;
// - a procedure's variables at least its arguments and result;
// - no path runs past the last op of a body (END_BODY, RETURN and
//   RETURN_VALUE end it; an empty main body is allowed) or of an expression
//   (END_RUN ends it: expressions run on a nested loop that stops there).
// - library procedures whose structures stay within the largest structure
//   (sizes from a damaged file could otherwise ask for any amount).
// Codes without an action are no reason: they store 35 when they run.
//
// Which table an op addresses follows the ops along every path, across
// labels and jumps: a body starts on its frame's table; SELECT_MAIN_VARS
// and SELECT_FRAME_VARS switch; a CALL of a procedure with a body comes back
// on the caller's own table, while a library procedure leaves the selection
// as it was; an inline expression runs on whatever table the op that
// evaluates it found, and leaves the table where its last evaluation
// stopped. A reference's target is known only once the tree is linked: at
// load a fault that depends on it waits for the check after linking.
#pragma once

#include "core/text/qstring.h"

class qExModule;

// True when the module may be linked; otherwise `problem` says what is
// wrong and where ("procedure 2 \"f\", op 17: ...").
bool verifyModule(const qExModule& module, qString& problem);

// The check once more over the linked tree rooted at `main`, every call's
// target now known. Null when every module passes; otherwise the module
// refused, with `problem` as above.
const qExModule* verifyLinkedTree(const qExModule& main, qString& problem);
