/*
 * Reads a program or document file front to back through one stream and gathers what it finds in
 * an OpenedFile. The header comes first and picks the road: a document file holds a single body,
 * while a program goes on to its two documents and then to its modules, which are read into the
 * caller's tree. Each stage runs only when the one before it succeeded, so the flags and failure
 * bits tell how far the reading came.
 */
#include "progfile.h"

#include <string>

#include "core/streams/stream.h"
#include "docfile.h"
#include "interp/module/moduletree.h"
#include "kit/system/open_to_read.h"

namespace progfile {

OpenedFile readProgramFile(qProgramTree& tree, const OpenOptions& options) {
    const qString& programFolder = options.programFolder;
    OpenedFile opened;
    // Judged before it is opened, and read through the descriptor judged:
    // a pipe or a device under the name is refused unopened, so that the
    // open never waits and a writer waiting on the pipe keeps its line.
    std::string why;
    std::FILE* file = kit::openToRead(tree.programPath, kit::Readable::filesOnly, why);
    qFileStream in(nullptr, 'r');
    in.adopt(file, 'r');
    // Older headers lack some fields, and read() leaves those untouched, so the defaults must be
    // in place first.
    opened.header.setDefaults();
    opened.fileOpened = file != nullptr;
    if (!opened.fileOpened) opened.refusal = why;
    opened.headerRead = opened.fileOpened && opened.header.read(in) == 1;
    if (!opened.headerRead) return opened;
    const qProgFileHeader& h = opened.header;
    if (options.acceptHeader && !options.acceptHeader(h)) {
        opened.headerRefused = true;
        return opened;
    }
    if (h.isDocumentOnly()) {
        opened.reportOffset = in.tell();
        opened.failureBits = docfile::readDocumentBody(in, opened.document, programFolder, options.makeModel,
                                                         docfile::folderOfFile(tree.programPath));
        opened.bodiesEnd = in.tell();
        if (opened.failureBits) opened.failure = docfile::kReadError;
        return opened;
    }
    // A tag such as "[20000]" counts as 1600 and has no name here; "[160001]" counts as 1601 and
    // has one.
    if (h.version > 1600) in.readString(opened.inputFile);
    docfile::ProgramDocuments documents;
    opened.failureBits = docfile::readProgramDocuments(in, documents, programFolder, options.makeModel,
                                                        docfile::folderOfFile(tree.programPath));
    if (opened.failureBits) {
        opened.failure = docfile::kReadError;
        return opened;
    }
    opened.report = std::move(documents.report);
    opened.draft = std::move(documents.draft);
    opened.reportOffset = documents.reportOffset;
    opened.draftOffset = documents.draftOffset;
    opened.bodiesEnd = documents.end;
    qProgramLayout layout{h.version, h.flags, h.codeMode, h.moduleListOffset, h.codeOffset, h.subVersionTag};
    opened.bodyRead = tree.readModules(in, layout) == 1;
    if (!opened.bodyRead) {
        opened.failureBits |= docfile::kProgramBodyFailed;
        opened.failure = docfile::kReadError;
        // Both documents were already moved in, so they are dropped again to keep them null on
        // failure; the offsets stay set.
        opened.report.reset();
        opened.draft.reset();
    }
    return opened;
}

}  // namespace progfile
