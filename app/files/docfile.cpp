#include "docfile.h"

#include "core/streams/stream.h"
#include "document/body/docmodel.h"
#include "progfileheader.h"

namespace docfile {

namespace {

// A new document read from the stream; null when it cannot be made or read.
std::unique_ptr<qDocModel> readOne(qFileStream& in, const qString& folder, bool draft, const ModelMaker& makeModel,
                                   const qString& documentFolder) {
    if (in.error()) return nullptr;
    std::unique_ptr<qDocModel> doc = makeModel ? makeModel(folder) : std::make_unique<qDocModel>(folder);
    if (!doc || doc->getCreateStatus() != 0) return nullptr;
    // Linked objects read their files while the body is read.
    doc->docInfo.documentFolder = documentFolder;
    if (!doc->readBody(in) || in.error()) return nullptr;
    // After the body: its style table would put the stored face back over
    // the Draft's own, and program output lines up in fixed columns.
    if (draft) doc->makeDraft();
    return doc;
}

}  // namespace

std::uint32_t readProgramDocuments(qFileStream& in, ProgramDocuments& documents, const qString& programFolder,
                                   const ModelMaker& makeModel, const qString& documentFolder) {
    documents = ProgramDocuments{};
    documents.reportOffset = in.tell();
    auto report = readOne(in, programFolder, false, makeModel, documentFolder);
    documents.draftOffset = in.tell();
    auto draft = report ? readOne(in, programFolder, true, makeModel, documentFolder) : nullptr;
    documents.end = in.tell();
    if (!report || !draft) {
        documents = ProgramDocuments{};
        return kProgramBodyFailed;
    }
    documents.report = std::move(report);
    documents.draft = std::move(draft);
    return 0;
}

std::uint32_t readDocumentBody(qFileStream& in, std::unique_ptr<qDocModel>& document, const qString& programFolder,
                               const ModelMaker& makeModel, const qString& documentFolder) {
    document = readOne(in, programFolder, false, makeModel, documentFolder);
    if (!document) return kDocumentBodyFailed;
    document->setDocumentOnly();
    return 0;
}

qString folderOfFile(const qString& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == qString::npos ? qString() : path.substr(0, slash == 0 ? 1 : slash);
}

int writeDocumentFile(qFileStream& out, qDocModel& document) {
    qProgFileHeader header;
    header.setDefaults();
    header.flags = kDocumentFileFlags;
    if (!header.write(out)) return 0;
    return document.writeBody(out);
}

}  // namespace docfile
