/*
 * Lays out a document model without a window and paints single sheets of it. layOut must run
 * first: it gathers and places the paragraphs of the headers, the footers and the main text, and
 * paintPage draws from the lists and page records it leaves. The layout holds a reference to the
 * model and plain pointers to its lines, so the model must outlive it.
 */
#include "tools/pagepaint.h"

#include <cstdio>

#include "core/streams/stream.h"
#include "document/body/docmodel.h"
#include "document/layout/drawline.h"
#include "document/para/paraspec.h"
#include "kit/draw/display.h"
#include "text/store/editstr.h"

namespace tools {

std::vector<qEditLine*> sectionParagraphs(qDocModel& model, qSection s) {
    if (s == qSection::main) return mainTextParagraphs(model);
    std::vector<qEditLine*> out;
    // A negative start ends the loop at once, and the section comes back as an empty list.
    for (int line = model.sectionStart(s); line >= 0 && line < model.lineCount(); ++line) {
        qEditLine* record = model.lineRecord(line);
        if (!paraSpecOf(record)) break;
        out.push_back(record);
    }
    return out;
}

std::unique_ptr<qDocModel> modelFromBody(const Bytes& body, const std::string& scratchFile,
                                         const std::string& programFolder) {
    {
        std::FILE* f = std::fopen(scratchFile.c_str(), "wb");
        if (!f) return nullptr;
        const bool written = std::fwrite(body.data(), 1, body.size(), f) == body.size();
        // The close comes first in the test so that the file is closed even after a short write.
        // Its own result counts too, since buffered bytes may fail to reach the disk only at this
        // point.
        if (std::fclose(f) != 0 || !written) return nullptr;
    }
    auto model = std::make_unique<qDocModel>(programFolder);
    qFileStream in(scratchFile.c_str(), 'r');
    const int ok = model->readBody(in);
    std::remove(scratchFile.c_str());
    return ok ? std::move(model) : nullptr;
}

DocumentLayout::DocumentLayout(qDocModel& model) : model_(model), main_(model.docInfo) {}

int DocumentLayout::layOut() {
    for (int r = 0; r < kHeaderFooterCount; ++r) {
        const qSection s = sectionAtRecordIndex(r);
        sections_[r] = sectionParagraphs(model_, s);
        PageDriver driver(model_.docInfo);
        // Unpaginated, the section's y starts at 0, so the bottom of its last paragraph is also
        // its height. paintPage needs that height to place a footer.
        driver.run(sections_[r], false);
        model_.section(s).height = sections_[r].empty() ? 0.0 : paraSpecOf(sections_[r].back())->bottom;
    }
    // run copies these two flags into its layout state, so they must be set before it is called.
    main_.widowControl = model_.widowControl;
    main_.orphanControl = model_.orphanControl;
    mainParagraphs_ = mainTextParagraphs(model_);
    return main_.run(mainParagraphs_);
}

// Pages count from 0, so the odd ones are the second, fourth and later even sheets. Page 1 takes
// headerLeft if that is used, otherwise headerNormal.
qSection DocumentLayout::headerFor(int page) {
    if (page == 0 && model_.sectionUsed(qSection::headerFirst)) return qSection::headerFirst;
    if (page % 2 == 1 && model_.sectionUsed(qSection::headerLeft)) return qSection::headerLeft;
    return qSection::headerNormal;
}

qSection DocumentLayout::footerFor(int page) {
    if (page == 0 && model_.sectionUsed(qSection::footerFirst)) return qSection::footerFirst;
    if (page % 2 == 1 && model_.sectionUsed(qSection::footerLeft)) return qSection::footerLeft;
    return qSection::footerNormal;
}

namespace {

qPaintContext contextFor(qDocInfo& doc, int page, kit::Display& display) {
    qPaintContext c;
    c.owner = &doc;
    c.pageIndex = page;
    const kit::Extent size = display.size();
    c.update = {0, 0, size.cx, size.cy};
    c.bandTop = page * doc.paperHeight;
    c.bandBottom = (page + 1) * doc.paperHeight;
    return c;
}

}  // namespace

void DocumentLayout::paintSection(qSection s, double yOrigin, int page, kit::Display& display) {
    qDocInfo& doc = model_.docInfo;
    for (qEditLine* p : sections_[recordIndex(s)]) {
        qPaintContext c = contextFor(doc, page, display);
        // The section's paragraphs have y values of their own, counted from 0; yOrigin moves them
        // to their place on the sheet.
        c.yOrigin = yOrigin;
        c.firstLineY = paraSpecOf(p)->top;
        doclayout::drawParagraph(p, &c);
    }
}

void DocumentLayout::paintPage(int page, kit::Display& display) {
    qDocInfo& doc = model_.docInfo;
    kit::Display* const screen = doc.screenDisplay;
    // The document's own scale, scroll and view fields are overwritten for this painting. The end
    // of the method writes them back by the same indexes, so both lists must keep the same order.
    const double saved[5] = {doc.pxPerMmX, doc.pxPerMmY, doc.deviceYScale, doc.scrollOffsetX, doc.scrollOffsetY};
    const std::int32_t savedView[2] = {doc.viewLeft, doc.viewTop};
    doc.screenDisplay = &display;
    doc.setScreenDpi(display.dpiX(), display.dpiY());
    doc.viewLeft = doc.viewTop = 0;
    doc.scrollOffsetX = 0;
    const double pageTop = page * doc.paperHeight;
    doc.scrollOffsetY = pageTop;

    const kit::Extent size = display.size();
    display.fillRect({0, 0, size.cx, size.cy}, display.backgroundBrush());

    const qSection header = headerFor(page);
    paintSection(header, pageTop + model_.section(header).distance, page, display);
    const qSection footer = footerFor(page);
    // With paper 297 high, a distance of 10 and a height of 12, the footer of page 0 starts at 297
    // - 10 - 12 = 275.
    paintSection(footer, pageTop + doc.paperHeight - model_.section(footer).distance - model_.section(footer).height,
                 page, display);

    // For a page number outside the layout, the main text is left out.
    if (page >= 0 && page < pageCount()) {
        const DriverPage& first = main_.pages[page];
        const bool last = page + 1 >= pageCount();
        const DriverPage* next = last ? nullptr : &main_.pages[page + 1];
        // The next page's first paragraph is included because its opening lines may stand on this
        // page.
        const int end = last ? static_cast<int>(mainParagraphs_.size()) - 1 : next->firstParagraph;
        for (int i = first.firstParagraph; i <= end && i < static_cast<int>(mainParagraphs_.size()); ++i) {
            qEditLine* p = mainParagraphs_[i];
            qPaintContext c = contextFor(doc, page, display);
            c.paragraphIndex = i;
            if (i == first.firstParagraph && first.firstLine > 0) {
                c.firstLine = first.firstLine;
                // The paragraph began on an earlier page, so its own top does not apply; its first
                // line here goes to the top of this page.
                c.firstLineY = first.top;
            } else {
                c.firstLineY = paraSpecOf(p)->top;
            }
            if (next && i == next->firstParagraph) {
                if (next->firstLine == 0) break;
                c.stopLine = next->firstLine;
            }
            doclayout::drawParagraph(p, &c);
        }
    }

    doc.screenDisplay = screen;
    doc.pxPerMmX = saved[0];
    doc.pxPerMmY = saved[1];
    doc.deviceYScale = saved[2];
    doc.scrollOffsetX = saved[3];
    doc.scrollOffsetY = saved[4];
    doc.viewLeft = savedView[0];
    doc.viewTop = savedView[1];
}

}  // namespace tools
