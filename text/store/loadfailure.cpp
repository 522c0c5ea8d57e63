/*
 * Asks for the system's reason only when the stream itself reports an error.
 */
#include "loadfailure.h"

#include "core/streams/stream.h"
#include "kit/system/filenames.h"

qString loadFailureReason(const qFileStream& in, const char* program) {
    if (in.error()) return kit::lastFileError();
    return qString("The whole file needs more memory than ") + program + " has";
}
