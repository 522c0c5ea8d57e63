// A printed document written into the file that Print to File named (or a
// tool's PDF option): through the save, as every file written over a
// user's is, so that the file keeps its owner, group, permissions and other
// names, a link stays a link and its target gets the document, the old PDF
// becomes the backup, and a file that cannot be written is told in the
// save's own box. The print job lies below the save and cannot call it: it
// hands its finished bytes to a writer made of these.
#pragma once

#include <string_view>

#include "core/text/qstring.h"

class qFileStream;

namespace printedfile {

// Writes the document's bytes, all of them, on the save's stream; false
// when a write failed.
bool writeDocument(qFileStream& out, std::string_view document);

// Saves the document into `file` (Windows-1252) through the save, whose
// boxes say "Print" above them, as every box of a print does: a failure is
// told there, with Retry and Cancel. True when the file holds the document.
bool save(const qString& file, std::string_view document);

}  // namespace printedfile
