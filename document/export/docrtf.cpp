// The document as RTF: the prolog (font, colour and style tables, paper and
// margins, section settings), the header and footer groups chosen by which
// variants are used, then the main text, each paragraph by the paragraph
// writer. The pending background layout is run to its end first: the
// paragraph writer writes the text of laid-out paragraphs only, so a save
// during layout would otherwise lose text.
#include <ostream>
#include <vector>

#include "core/streams/stream.h"
#include "document/editor/doceditor.h"
#include "document/export/filebuf.h"
#include "document/export/paragraphs.h"
#include "document/format/rtfwords.h"

namespace {

// The distance of a header or footer that RTF assumes when none is given.
constexpr double kDefaultDistance = 12.7;

}  // namespace

int qDocEditor::writeRtfSection(std::ostream& out, int first, const char* groupWord) {
    if (!paraSpec(first)) return out.good() ? 1 : 0;
    // A section of one empty paragraph writes no group.
    if (groupWord && lineLength(first) == 0 && !paraSpec(first + 1)) return out.good() ? 1 : 0;
    if (groupWord) out << "{\\" << groupWord;
    qRtfState state;
    for (int p = first; paraSpec(p); ++p) {
        if (p > first) out.put('\n');
        if (!writeRtfParagraph(*lineRecord(p), out, objects, docInfo.styleTable, state)) return 0;
    }
    if (groupWord) out << "}\n";
    return out.good() ? 1 : 0;
}

int qDocEditor::exportRtf(std::ostream& out) {
    completePendingWork();
    out << "{\\rtf1\\ansi\\deflang1033\\deff0";
    if (!docInfo.fontTable.writeRtf(out) || !docInfo.colorTable.writeRtf(out) || !docInfo.styleTable.writeRtf(out))
        return 0;
    rtf::word(out, "\\paperw", rtf::twips(docInfo.paperWidth));
    rtf::word(out, "\\paperh", rtf::twips(docInfo.paperHeight));
    rtf::word(out, "\\margl", rtf::twips(docInfo.margins[0]));
    rtf::word(out, "\\margr", rtf::twips(docInfo.margins[2]));
    rtf::word(out, "\\margt", rtf::twips(docInfo.margins[1]));
    rtf::word(out, "\\margb", rtf::twips(docInfo.margins[3]));
    if (widowControl) rtf::word(out, "\\widowctrl");
    rtf::word(out, "\\sectd");
    const double headerDistance = section(qSection::headerNormal).distance;
    const double footerDistance = section(qSection::footerNormal).distance;
    if (headerDistance != kDefaultDistance) rtf::word(out, "\\headery", rtf::twips(headerDistance));
    if (footerDistance != kDefaultDistance) rtf::word(out, "\\footery", rtf::twips(footerDistance));
    const bool firstPage = sectionUsed(qSection::headerFirst) || sectionUsed(qSection::footerFirst);
    const bool facing = sectionUsed(qSection::headerLeft) || sectionUsed(qSection::footerLeft);
    if (firstPage) rtf::word(out, "\\titlepg");
    if (facing) rtf::word(out, "\\facingp");
    out.put('\n');

    // A variant that is not used is written from the normal header or
    // footer, so every page RTF tells apart shows one.
    auto from = [this](qSection variant, qSection normal) {
        return sectionStart(sectionUsed(variant) ? variant : normal);
    };
    const qSection H1 = qSection::headerNormal, F1 = qSection::footerNormal;
    struct Group {
        const char* word;
        int first;
    };
    std::vector<Group> groups;
    if (firstPage) {
        groups.push_back({"headerf", from(qSection::headerFirst, H1)});
        groups.push_back({"footerf", from(qSection::footerFirst, F1)});
    }
    if (facing) {
        groups.push_back({"headerr", sectionStart(H1)});
        groups.push_back({"footerr", sectionStart(F1)});
        groups.push_back({"headerl", from(qSection::headerLeft, H1)});
        groups.push_back({"footerl", from(qSection::footerLeft, F1)});
    } else {
        groups.push_back({"header", sectionStart(H1)});
        groups.push_back({"footer", sectionStart(F1)});
    }
    for (const Group& g : groups)
        if (!writeRtfSection(out, g.first, g.word)) return 0;
    if (!writeRtfSection(out, mainTextStart(), nullptr)) return 0;
    out.put('}');
    return out.good() ? 1 : 0;
}

int qDocEditor::exportRtf(qFileStream& file) {
    qFileOStream out(file);
    const int written = exportRtf(static_cast<std::ostream&>(out));
    out.flush();
    return written == 1 && out.good() && !file.error() ? 1 : 0;
}
