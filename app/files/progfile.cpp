#include "progfile.h"

#include "core/streams/stream.h"
#include "docfile.h"
#include "interp/module/moduletree.h"

namespace progfile {

OpenedFile readProgramFile(qProgramTree& tree, const OpenOptions& options) {
    const qString& programFolder = options.programFolder;
    OpenedFile opened;
    qFileStream in(tree.programPath.c_str(), 'r');
    opened.header.setDefaults();
    opened.fileOpened = !in.error();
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
        opened.report.reset();
        opened.draft.reset();
    }
    return opened;
}

}  // namespace progfile
