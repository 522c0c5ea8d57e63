// Document bodies inside the files a program window opens: the Report and
// the Draft of a program file, and the one body of a stand-alone document
// (.rep, .drf: the program-file header with the document-only flag 0x20,
// then one body).
//
// A body that cannot be read fails the open with "Read error." and the
// failure bit of its kind (0x40 in a program, 0x80 in a document file); the
// documents read so far are dropped, so nothing is left half-opened.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/text/qstring.h"

class qDocModel;
class qFileStream;

namespace docfile {

// Makes the empty model a body is read into: the program window's documents
// are models with a view. Null makes a plain qDocModel.
using ModelMaker = std::function<std::unique_ptr<qDocModel>(const qString& programFolder)>;

inline constexpr const char* kReadError = "Read error.";
inline constexpr std::uint32_t kProgramBodyFailed = 0x40;
inline constexpr std::uint32_t kDocumentBodyFailed = 0x80;
// The header flags a document file is written with (the defaults and the
// document-only flag).
inline constexpr std::uint32_t kDocumentFileFlags = 0x67;

// The two documents of a program, read from the stream behind the
// input-file name: 0, or kProgramBodyFailed with both documents dropped.
struct ProgramDocuments {
    std::unique_ptr<qDocModel> report;
    std::unique_ptr<qDocModel> draft;
    // Where each body starts in the file, and where the Draft's ends.
    std::uint32_t reportOffset = 0;
    std::uint32_t draftOffset = 0;
    std::uint32_t end = 0;
};
// `documentFolder` is the folder of the file being read: the files its
// objects link to are found there.
std::uint32_t readProgramDocuments(qFileStream& in, ProgramDocuments& documents, const qString& programFolder,
                                   const ModelMaker& makeModel = nullptr, const qString& documentFolder = {});

// The body of a document file (the stream behind the header): 0, or
// kDocumentBodyFailed with the document dropped (also when the stream failed
// before). The document comes back marked document-only.
std::uint32_t readDocumentBody(qFileStream& in, std::unique_ptr<qDocModel>& document, const qString& programFolder,
                               const ModelMaker& makeModel = nullptr, const qString& documentFolder = {});

// The folder part of a file name (either separator); empty for a bare name.
qString folderOfFile(const qString& path);

// A document file onto a stream: the header (flags 0x67, the newest form)
// and the document's body. 1 when everything was written; the caller closes
// the stream (a safe save writes to a temporary file and renames it).
int writeDocumentFile(qFileStream& out, qDocModel& document);

}  // namespace docfile
