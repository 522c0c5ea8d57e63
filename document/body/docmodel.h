// The document model: one Report, Draft or stand-alone document as the
// document editor holds it. The paragraph store is the line store the model
// derives from: one line per paragraph carrying its qParaSpec, the six
// header and footer sections and the main text one after another, each
// followed by a separator line without spec. Beside it: the rendering
// information with the style, font and colour tables, the object list, the
// six section records, the page list and the page setup.
//
// Document body, in file order: page-setup record (tag 11), style table
// (tag 1), font table (tag 2), colour table (tag 3); unless the page-setup
// flag 0x2000 is set, the object list (tag 10) and seven paragraph lists in
// store order, each ended by a paragraph record of length -1.
//
// The document editor derives from the model and supplies the steps that
// belong to the view (page geometry, ruler, view switches, relayout, the
// refusal of a save while it is busy) through the hooks below, which do
// nothing here.
#pragma once

#include <cstdint>

#include "core/text/qstring.h"
#include "document/body/pagesetup.h"
#include "document/body/sections.h"
#include "document/embed/objectlist.h"
#include "document/info/docinfo.h"
#include "document/para/pagelist.h"
#include "text/store/textstream.h"

class qParaSpec;

// The field-numbering counters the load clean-up fills.
struct qFieldsInfo {
    int figures = 0;
    int tables = 0;
    int equationNumbers = 0;
    int equations = 0;
};

// The printer the page geometry comes from. With no printer installed: the
// 600 dpi reference printer with A4 paper and no unprintable margins.
struct qPrinterGeometry {
    double paperWidth = 210;
    double paperHeight = 297;
    double unprintable[4] = {};
    int dpiX = qDocInfo::kReferenceDpi;
    int dpiY = qDocInfo::kReferenceDpi;
    qString name;
};

class qDocModel : public qTextStream {
public:
    // Construction status bits.
    static constexpr std::uint32_t kStatusNoPage = 0x1002;
    static constexpr int kMaxObjects = 10000;
    static constexpr int kScreenDpi = 96;

    // A new, empty document (no paragraphs yet): options, paper and margins,
    // the default fonts, colours and styles (from programFolder +
    // "Default.sty" when it loads), the first page record.
    explicit qDocModel(const qString& programFolder = defaultProgramFolder());
    ~qDocModel() override;

    static qString defaultProgramFolder();
    std::uint32_t getCreateStatus() const { return createStatus; }

    // --- the body ------------------------------------------------------------------
    // Reads a whole body into a model that was just constructed: 1, or 0 at
    // the first failure (the model is then partly filled and is discarded).
    int readBody(qFileStream& in);
    // Records 1-4; 0 while the document is busy (isIdle) or on a stream error.
    int writeHeader(qFileStream& out);
    int writeBody(qFileStream& out);
    virtual int writeParagraphLists(qFileStream& out);  // slot 48
    // The paragraphs from store line `first` to the next separator, then
    // the end record.
    int writeParagraphList(qFileStream& out, int first);
    int readParagraphList(qFileStream& in, qSection section);
    // One empty all-inherit paragraph and a separator, at the end.
    int makeEmptySection(qSection section);

    // --- paragraphs ---------------------------------------------------------------
    // Inserts a paragraph at store line `index`, its format from the
    // paragraph before (fromPrevious) or after it; an empty paragraph next
    // to a title or caption keeps the all-inherit format. 1 on success.
    int insertParagraph(int index, const char* text, int length, bool fromPrevious);
    virtual int insertParagraphBefore(int index, const char* text, int length);  // slot 43
    virtual int insertParagraphAfter(int index, const char* text, int length);   // slot 44
    // Keeps section starts and page records right after an insertion at index.
    void shiftSectionStarts(int index);
    // The clean-up after reading (fonts, colours and objects in use, field
    // counts, markers); objects that no anchor names are dropped.
    void reconcileAfterLoad();

    qParaSpec* paraSpec(int line);
    const qParaSpec* paraSpec(int line) const;
    int mainTextStart() { return pages.at(0).firstParagraph; }
    // The record of a header or footer. The main text has none (its start
    // is page 0's, its bounds are the margins), so asking for it is the
    // caller's fault: it stops the program here instead of reaching
    // outside the six records.
    qDocSection& section(qSection s) {
        if (s == qSection::main) noSectionRecord();
        return sections[recordIndex(s)];
    }
    // The first store line of a section (the main text's from page 0).
    int sectionStart(qSection s);
    bool sectionUsed(qSection s);

    // --- document kind and options ------------------------------------------------
    // Style 0 becomes Courier New 10 points; the document is a Draft.
    void makeDraft();
    void setDocumentOnly() { isDocumentOnly = true; }
    // Colours 0-2 from the options (a background equal to the text colour
    // inverted, as a new document has it); objects are told.
    void applyDocumentOptions();

    // --- the editor's steps (hooks, nothing here) ---------------------------------
    // 0 while background layout or queued operations keep the document busy
    // (the editor also beeps); a save is then refused.
    virtual int isIdle() { return 1; }
    virtual void applyPageGeometry() {}
    virtual void setRulerShown(bool on) { rulerShown = on; }
    // The whole-page view as read from a body (the editor queues op 2).
    virtual void applyWholePageView(bool on) { docInfo.wholePageView = on ? 1 : 0; }
    virtual void refreshRuler() {}
    virtual void relayoutAll(bool format) {}
    // The caret into view (the editor queues op 22).
    virtual void queueCaretIntoView() {}
    virtual void repaintAll() {}
    // Reads the printer's geometry and scales; here the reference printer.
    virtual int readPrinterGeometry();
    // The caret to the start of a paragraph (after a body was read).
    virtual void setCaretParagraph(std::int32_t paragraph) { caretParagraph = paragraph; }

    // --- state ----------------------------------------------------------------------
    qDocInfo docInfo;
    qObjectList objects;
    qPageList pages;
    qDocSection sections[kHeaderFooterCount];
    qFieldsInfo fields;
    qPrinterGeometry printer;

    bool isDraft = false;
    bool isDocumentOnly = false;
    bool rulerShown = false;
    bool marginsView = false;
    bool paperFromPrinter = false;
    bool widowControl = false;
    bool orphanControl = false;
    bool optionFlag = false;
    std::int32_t superscriptOffset = 2;
    std::int32_t subscriptOffset = 2;
    std::int32_t caretParagraph = 0;
    std::int32_t maxLaidOut = -1;  // the highest laid-out paragraph (the layout's)
    std::uint32_t createStatus = 0;

private:
    [[noreturn]] static void noSectionRecord();
    // The four faces the document's code relies on, at items 0-3 and in
    // use: settled right after the font table is read, before any object
    // measures a text with them.
    void settleDefaultFaces();

    qString programFolder_;
};
