// Why a plain text could not be loaded into a line store, in the words of
// the message that names the file.
#pragma once

#include "core/text/qstring.h"

class qFileStream;

// Why qTextStream::loadText failed on `in`: the system's reason when the file
// could not be opened or read ("Permission denied", "Input/output error");
// else, the stream being sound, memory ran out: "The whole file needs more
// memory than " + program + " has".
qString loadFailureReason(const qFileStream& in, const char* program);
