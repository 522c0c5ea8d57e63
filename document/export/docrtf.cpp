// The document as RTF: the prolog (font, colour and style tables, paper and
// margins, section settings), the header and footer groups chosen by which
// variants are used, then the main text, each paragraph by the paragraph
// writer.
#include "document/export/docrtf.h"

#include <ostream>
#include <vector>

#include "document/body/docmodel.h"
#include "document/export/paragraphs.h"
#include "document/format/rtfwords.h"

namespace {

// The distance of a header or footer that RTF assumes when none is given.
constexpr double kDefaultDistance = 12.7;

// The paragraphs from store line `first` to the next separator, in a group
// of `groupWord` when one is given; whether the stream is good.
int writeRtfSection(qDocModel& doc, std::ostream& out, int first, const char* groupWord) {
    if (!doc.paraSpec(first)) return out.good() ? 1 : 0;
    // A section of one empty paragraph writes no group.
    if (groupWord && doc.lineLength(first) == 0 && !doc.paraSpec(first + 1)) return out.good() ? 1 : 0;
    if (groupWord) out << "{\\" << groupWord;
    qRtfState state;
    for (int p = first; doc.paraSpec(p); ++p) {
        if (p > first) out.put('\n');
        if (!writeRtfParagraph(*doc.lineRecord(p), out, doc.objects, doc.docInfo.styleTable, state)) return 0;
    }
    if (groupWord) out << "}\n";
    return out.good() ? 1 : 0;
}

}  // namespace

int writeRtfDocument(qDocModel& doc, std::ostream& out) {
    qDocInfo& info = doc.docInfo;
    out << "{\\rtf1\\ansi\\deflang1033\\deff0";
    if (!info.fontTable.writeRtf(out) || !info.colorTable.writeRtf(out) || !info.styleTable.writeRtf(out))
        return 0;
    rtf::word(out, "\\paperw", rtf::twips(info.paperWidth));
    rtf::word(out, "\\paperh", rtf::twips(info.paperHeight));
    rtf::word(out, "\\margl", rtf::twips(info.margins[0]));
    rtf::word(out, "\\margr", rtf::twips(info.margins[2]));
    rtf::word(out, "\\margt", rtf::twips(info.margins[1]));
    rtf::word(out, "\\margb", rtf::twips(info.margins[3]));
    if (doc.widowControl) rtf::word(out, "\\widowctrl");
    rtf::word(out, "\\sectd");
    const double headerDistance = doc.section(qSection::headerNormal).distance;
    const double footerDistance = doc.section(qSection::footerNormal).distance;
    if (headerDistance != kDefaultDistance) rtf::word(out, "\\headery", rtf::twips(headerDistance));
    if (footerDistance != kDefaultDistance) rtf::word(out, "\\footery", rtf::twips(footerDistance));
    const bool firstPage = doc.sectionUsed(qSection::headerFirst) || doc.sectionUsed(qSection::footerFirst);
    const bool facing = doc.sectionUsed(qSection::headerLeft) || doc.sectionUsed(qSection::footerLeft);
    if (firstPage) rtf::word(out, "\\titlepg");
    if (facing) rtf::word(out, "\\facingp");
    out.put('\n');

    // A variant that is not used is written from the normal header or
    // footer, so every page RTF tells apart shows one.
    auto from = [&doc](qSection variant, qSection normal) {
        return doc.sectionStart(doc.sectionUsed(variant) ? variant : normal);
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
        groups.push_back({"headerr", doc.sectionStart(H1)});
        groups.push_back({"footerr", doc.sectionStart(F1)});
        groups.push_back({"headerl", from(qSection::headerLeft, H1)});
        groups.push_back({"footerl", from(qSection::footerLeft, F1)});
    } else {
        groups.push_back({"header", doc.sectionStart(H1)});
        groups.push_back({"footer", doc.sectionStart(F1)});
    }
    for (const Group& g : groups)
        if (!writeRtfSection(doc, out, g.first, g.word)) return 0;
    if (!writeRtfSection(doc, out, doc.mainTextStart(), nullptr)) return 0;
    out.put('}');
    return out.good() ? 1 : 0;
}
