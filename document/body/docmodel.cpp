/*
 * Builds an empty document, reads and writes its body, and inserts paragraphs, on a line store
 * where a line with a spec is a paragraph and a line without one ends a section. The constructor
 * fills the tables and appends page 0, which readBody relies on because that page's record holds
 * the main text's start. readBody takes the records in the order writeBody emits them, then runs
 * the clean-up before the caret and layout steps. insertParagraphBefore and insertParagraphAfter
 * share insertParagraph, which also moves the starts behind the new line.
 */
#include "document/body/docmodel.h"

#include <cstdio>
#include <cstdlib>

#include "core/streams/stream.h"
#include "document/embed/object.h"
#include "document/format/docoptions.h"
#include "document/para/paraspec.h"
#include "kit/system/system.h"
#include "text/store/opmanager.h"

// The slash is needed because a file name is joined straight onto this folder.
qString qDocModel::defaultProgramFolder() { return kit::programFolder() + "/"; }

void qDocModel::noSectionRecord() {
    std::fputs("qDocModel::section: the main text has no section record\n", stderr);
    std::abort();
}

// Virtual calls made during construction reach this class's own versions. applyPageGeometry
// therefore does nothing here and readPrinterGeometry sets the reference printer, even when an
// editor that overrides them is being built.
qDocModel::qDocModel(const qString& programFolder) : qTextStream(0, 1), programFolder_(programFolder) {
    const qDocOptions& options = documentOptions();
    rulerShown = options.rulerShown;
    marginsView = options.marginsView;
    optionFlag = options.optionFlag;
    paperFromPrinter = options.paperFromPrinter;
    docInfo.wholePageView = options.wholePageView ? 1 : 0;
    docInfo.showSpecialChars = options.specialChars ? 1 : 0;
    docInfo.unitsInch = options.unitsInch ? 1 : 0;
    widowControl = options.widowControl;
    orphanControl = options.orphanControl;

    docInfo.setScreenDpi(kScreenDpi, kScreenDpi);
    // At 96 dpi the vertical unit is 48 and the horizontal one 24.
    docInfo.baseScrollUnitY = docInfo.scrollUnitY = kScreenDpi / 2;
    docInfo.scrollUnitX = kScreenDpi / 4;
    docInfo.paperWidth = 210;
    docInfo.paperHeight = 297;
    const double margins[4] = {31.75, 25.4, 31.75, 25.4};
    for (int i = 0; i < 4; ++i) docInfo.margins[i] = docInfo.laidOutMargins[i] = margins[i];
    docInfo.pageGapPx = 4.0001;
    docInfo.viewLeft = 0;
    docInfo.viewTop = 1;
    docInfo.defaultTabInterval = 12.7;

    docInfo.objectList = &objects;
    objects.setOwner(&docInfo);
    objects.setMaxCount(kMaxObjects);
    applyPageGeometry();

    initDefaultFonts(docInfo.fontTable);
    initDefaultColors(docInfo.colorTable, options.colors);
    // The style sheet is given the font and colour tables, so both are filled first.
    initStyleSheet(docInfo.styleTable, docInfo.fontTable, docInfo.colorTable, programFolder_);
    section(qSection::headerNormal).used = 1;
    section(qSection::footerNormal).used = 1;
    readPrinterGeometry();
    // A constructor has no result, so the failure is left in createStatus for the caller to check;
    // mainTextStart and the readers use page 0 without testing for it.
    if (!pages.append()) createStatus = kStatusNoPage;
}

qDocModel::~qDocModel() = default;

int qDocModel::readPrinterGeometry() {
    // No printer is installed here: the reference printer serves.
    printer = qPrinterGeometry{};
    docInfo.setPrinterDpi(printer.dpiX, printer.dpiY);
    docInfo.printerName = printer.name;
    return 0;
}

qParaSpec* qDocModel::paraSpec(int line) { return paraSpecOf(lineRecord(line)); }
const qParaSpec* qDocModel::paraSpec(int line) const {
    return paraSpecOf(const_cast<qDocModel*>(this)->lineRecord(line));
}

int qDocModel::sectionStart(qSection s) {
    // The main text is answered from page 0, since section() aborts the program for it.
    return s == qSection::main ? mainTextStart() : section(s).firstParagraph;
}

bool qDocModel::sectionUsed(qSection s) { return s == qSection::main || section(s).used != 0; }

// --- reading --------------------------------------------------------------------------------------------

int qDocModel::readBody(qFileStream& in) {
    // The record goes into a local first, so a bad page setup leaves the model's own settings
    // untouched. Later failures return with the model partly changed.
    qPageSetup setup;
    if (!setup.readFromFile(in)) return 0;
    if (!docInfo.styleTable.readFromFile(in) || !docInfo.fontTable.readFromFile(in)) return 0;
    docInfo.fontTable.rebindFaces();
    settleDefaultFaces();
    if (!docInfo.colorTable.readFromFile(in)) return 0;
    initDefaultColors(docInfo.colorTable, documentOptions().colors);

    const std::uint16_t f = setup.flags;
    superscriptOffset = setup.superscriptOffset;
    subscriptOffset = setup.subscriptOffset;
    marginsView = f & qPageSetup::kMarginsView;
    orphanControl = f & qPageSetup::kOrphanControl;
    optionFlag = f & qPageSetup::kOptionFlag;
    paperFromPrinter = f & qPageSetup::kPaperFromPrinter;
    docInfo.showSpecialChars = (f & qPageSetup::kSpecialChars) ? 1 : 0;
    docInfo.unitsInch = (f & qPageSetup::kUnitsInch) ? 1 : 0;
    widowControl = f & qPageSetup::kWidowControl;
    // r counts in record order, not file order: r = 3 gives (3 & 1) * 3 + 3 / 2 = 4, the
    // first-page footer, whose flag is 0x0200. Normal sections have flag 0 and keep the used mark
    // set by the constructor.
    for (int r = 0; r < kHeaderFooterCount; ++r) {
        const qSection s = sectionAtRecordIndex(r);
        if (usedFlag(s)) sections[r].used = (f & usedFlag(s)) ? 1 : 0;
        sections[r].distance = isHeader(s) ? setup.headerDistance : setup.footerDistance;
    }
    docInfo.defaultTabInterval = setup.defaultDistance;
    docInfo.paperWidth = setup.paperWidth;
    docInfo.paperHeight = setup.paperHeight;
    for (int i = 0; i < 4; ++i) docInfo.margins[i] = docInfo.laidOutMargins[i] = setup.margins[i];
    // The printer's paper size replaces the one just taken from the file. This must be settled
    // before applyPageGeometry runs.
    if (paperFromPrinter) {
        for (int i = 0; i < 4; ++i) docInfo.unprintable[i] = printer.unprintable[i];
        docInfo.paperWidth = printer.paperWidth;
        docInfo.paperHeight = printer.paperHeight;
    } else {
        for (double& u : docInfo.unprintable) u = 0;
    }
    applyPageGeometry();
    setRulerShown(f & qPageSetup::kRuler);
    applyWholePageView(f & qPageSetup::kWholePage);
    refreshRuler();

    // Recording is off while the lists are filled, and is resumed on failure too, before the early
    // return.
    opManager_->suspendRecording();
    bool ok = true;
    if (!(f & qPageSetup::kNoLists)) {
        ok = objects.readFromFile(in) != 0;
        for (int s = 0; ok && s < kSectionCount; ++s) ok = readParagraphList(in, sectionAtStoreIndex(s)) != 0;
    } else {
        for (int s = 0; ok && s < kSectionCount; ++s) ok = makeEmptySection(sectionAtStoreIndex(s)) != 0;
    }
    // The clean-up looks up anchors found in the paragraphs in the object list, so both must be
    // complete.
    if (ok) reconcileAfterLoad();
    opManager_->resumeRecording();
    if (!ok) return 0;
    // Page 0 got its first paragraph when the main text, the last section, was read; before that
    // there is no right place for the caret.
    setCaretParagraph(mainTextStart());
    relayoutAll(true);
    queueCaretIntoView();
    return 1;
}

int qDocModel::readParagraphList(qFileStream& in, qSection s) {
    const int first = lineCount();
    if (s == qSection::main)
        pages.at(0).firstParagraph = first;
    else
        section(s).firstParagraph = first;
    for (;;) {
        auto* spec = new qParaSpec;
        if (!spec) return 0;
        std::int32_t length = 0;
        if (!spec->readFromFile(in, length)) {
            delete spec;
            return 0;
        }
        // A negative length marks the end record, whose spec belongs to no paragraph and is
        // dropped.
        if (length < 0) {
            delete spec;
            break;
        }
        qEditLine* line = readLine(in, length);
        if (!line || in.error()) {
            delete spec;
            return 0;
        }
        // Up to this point the spec is deleted here on failure; from now on it goes with the line.
        line->attach(spec);
    }
    // The separator is not in the file; reading zero bytes adds it as an empty line without a
    // spec.
    return readLine(in, 0) ? 1 : 0;
}

// Each call adds two lines, so seven calls on an empty store put the section starts at 0, 2, 4 and
// so on, with the main text at 12.
int qDocModel::makeEmptySection(qSection s) {
    const int first = lineCount();
    if (s == qSection::main)
        pages.at(0).firstParagraph = first;
    else
        section(s).firstParagraph = first;
    auto* spec = new qParaSpec;
    if (!spec) return 0;
    if (!insertLine(first, nullptr, 0)) {
        delete spec;
        return 0;
    }
    lineRecord(first)->attach(spec);
    return insertLine(first + 1, nullptr, 0);
}

// --- writing ------------------------------------------------------------------------------------------

int qDocModel::writeHeader(qFileStream& out) {
    if (!isIdle()) return 0;
    qPageSetup setup;
    std::uint16_t f = 0;
    if (rulerShown) f |= qPageSetup::kRuler;
    if (marginsView) f |= qPageSetup::kMarginsView;
    if (docInfo.wholePageView) f |= qPageSetup::kWholePage;
    if (docInfo.showSpecialChars) f |= qPageSetup::kSpecialChars;
    if (docInfo.unitsInch) f |= qPageSetup::kUnitsInch;
    if (widowControl) f |= qPageSetup::kWidowControl;
    if (orphanControl) f |= qPageSetup::kOrphanControl;
    if (optionFlag) f |= qPageSetup::kOptionFlag;
    if (paperFromPrinter) f |= qPageSetup::kPaperFromPrinter;
    // The normal sections contribute 0 here. kNoLists stays clear, which tells readBody that the
    // object and paragraph lists follow.
    for (int r = 0; r < kHeaderFooterCount; ++r)
        if (sections[r].used) f |= usedFlag(sectionAtRecordIndex(r));
    setup.flags = f;
    setup.superscriptOffset = static_cast<std::int16_t>(superscriptOffset);
    setup.subscriptOffset = static_cast<std::int16_t>(subscriptOffset);
    setup.defaultDistance = docInfo.defaultTabInterval;
    setup.paperWidth = docInfo.paperWidth;
    setup.paperHeight = docInfo.paperHeight;
    for (int i = 0; i < 4; ++i) setup.margins[i] = docInfo.margins[i];
    // One distance is stored for headers and one for footers, taken from the normal variants;
    // readBody gives it to all three variants.
    setup.headerDistance = section(qSection::headerNormal).distance;
    setup.footerDistance = section(qSection::footerNormal).distance;
    return setup.writeToFile(out) && docInfo.styleTable.writeToFile(out) && docInfo.fontTable.writeToFile(out) &&
                   docInfo.colorTable.writeToFile(out)
               ? 1
               : 0;
}

int qDocModel::writeBody(qFileStream& out) {
    if (!writeHeader(out)) return 0;
    if (!objects.writeToFileWithData(out)) return 0;
    return writeParagraphLists(out);
}

int qDocModel::writeParagraphLists(qFileStream& out) {
    for (int s = 0; s < kSectionCount; ++s)
        if (!writeParagraphList(out, sectionStart(sectionAtStoreIndex(s)))) return 0;
    return 1;
}

int qDocModel::writeParagraphList(qFileStream& out, int first) {
    for (int i = first; i >= 0 && i < lineCount() && !out.error(); ++i) {
        qEditLine* line = lineRecord(i);
        const qParaSpec* spec = paraSpecOf(line);
        // The separator has no spec and ends the section; without this the next section would be
        // written into the same list.
        if (!spec) break;
        if (!spec->writeToFile(out, line->length)) return 0;
        if (line->length > 0) out.writeBytes(line->text, static_cast<std::uint32_t>(line->length));
    }
    // The end record is just the tag and the length -1, and is written for an empty section as
    // well.
    out.writeByte(qParaSpec::kTag).writeRaw(static_cast<std::int16_t>(-1));
    return out.error() ? 0 : 1;
}

// --- paragraphs ---------------------------------------------------------------------------------------

int qDocModel::insertParagraph(int index, const char* text, int length, bool fromPrevious) {
    // Tested before anything is allocated or inserted, so a refused text leaves the store as it
    // was.
    if (length > qParaSpec::kMaxLength) {
        reportLineTooLong();
        return 0;
    }
    auto* spec = new qParaSpec;
    if (!spec) return 0;
    if (!insertLine(index, nullptr, 0)) {
        delete spec;
        return 0;
    }
    qEditLine* line = lineRecord(index);
    // The text goes in as bytes: paragraph text holds 0 bytes and codes.
    if (length > 0 && text && line->insertChars(0, text, length, false) != 0) {
        delete spec;
        deleteLine(index);
        reportOutOfMemory();
        return 0;
    }
    line->attach(spec);
    const qParaSpec* before = fromPrevious ? paraSpec(index - 1) : nullptr;
    // A separator yields no spec, so a paragraph added right after one takes its format from the
    // line below.
    const qParaSpec* neighbour = before ? before : paraSpec(index + 1);
    if (neighbour) {
        // With length 0 beside style 2 the new paragraph keeps its default format; with text, or
        // beside style 0 or 4, it copies the neighbour's.
        if (length > 0 || neighbour->style < 1 || neighbour->style > 3) spec->copyFormat(*neighbour);
        // Both edges meet the neighbour, giving the paragraph zero height for now.
        spec->top = spec->bottom = before ? neighbour->bottom : neighbour->top;
    }
    // Comes last, so the failure returns above leave the recorded starts unshifted.
    shiftSectionStarts(index);
    return 1;
}

int qDocModel::insertParagraphBefore(int index, const char* text, int length) {
    return insertParagraph(index, text, length, false);
}

int qDocModel::insertParagraphAfter(int index, const char* text, int length) {
    return insertParagraph(index + 1, text, length, true);
}

void qDocModel::shiftSectionStarts(int index) {
    if (maxLaidOut >= index) ++maxLaidOut;
    // Walks back from the last page and stops at the first one that starts before the insertion,
    // which needs page starts in ascending order.
    for (std::int64_t p = static_cast<std::int64_t>(pages.count()) - 1; p >= 0; --p) {
        qPageEntry& e = pages.at(p);
        if (e.firstParagraph < index) break;
        if (e.firstParagraph > index || e.firstLine > 0) ++e.firstParagraph;
    }
    // The main text has no record here; its start moved with page 0 above. A section starting
    // exactly at index keeps its start, so the new paragraph becomes its first.
    for (int s = kHeaderFooterCount - 1; s >= 0; --s) {
        qDocSection& sec = section(sectionAtStoreIndex(s));
        if (sec.firstParagraph <= index) break;
        ++sec.firstParagraph;
    }
}

// --- kind and options ---------------------------------------------------------------------------------

void qDocModel::makeDraft() {
    qCharAttr& normal = docInfo.styleTable.style(0).chars;
    // Font item 3 is the place where settleDefaultFaces puts Courier New.
    normal.font = 3;
    normal.size = 10;
    isDraft = true;
}

void qDocModel::applyDocumentOptions() {
    const qReservedColors r = reservedColors(documentOptions().colors);
    // Entries 0 to 2 are overwritten in place, so text that refers to them by index takes the new
    // colours at the repaint.
    docInfo.colorTable.setEntry(0, r.text.red, r.text.green, r.text.blue);
    docInfo.colorTable.setEntry(1, r.background.red, r.background.green, r.background.blue);
    docInfo.colorTable.setEntry(2, r.grey.red, r.grey.green, r.grey.blue);
    objects.notifyOptionsChanged();
    repaintAll();
}
