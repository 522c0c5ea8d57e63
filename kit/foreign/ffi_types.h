// Private to the kit: the libffi types of the foreign-call type codes,
// shared by the prepared calls and the call-backs.
#pragma once

#include <ffi.h>

namespace kit::ffitypes {

// The type of a code 0 to 10 (9: a structure of two doubles), or null.
ffi_type* typeOf(int code);

}  // namespace kit::ffitypes
