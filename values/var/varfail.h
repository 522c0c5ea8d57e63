// How the op-code routines of qVar report a failure: the code goes into the
// executor's error word and the offending record's name (its display name,
// else its name; null for a missing stack entry) into the name slot.
#pragma once

#include "values/errorword.h"
#include "var.h"

namespace varfail {

inline void report(int* err, const char** name, int code, const qVar* offender) {
    valueerror::store(err, code);
    if (name) *name = offender ? offender->reportName() : nullptr;
}

}  // namespace varfail
