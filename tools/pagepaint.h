// A document laid out whole and painted page by page, without a window: the
// main text paginated by the page driver, every header and footer laid out
// in its own coordinates, and a page painted as the printed sheet shows it
// (the header at its distance from the paper's top edge, the footer at its
// distance from the bottom edge, the main text between the margins). For
// the tools that draw pages to pictures and for their tests.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "document/body/sections.h"
#include "tools/listing/bytewriter.h"
#include "tools/pagedriver.h"

class qDocModel;
class qEditLine;
namespace kit {
class Display;
}

namespace tools {

class DocumentLayout {
public:
    explicit DocumentLayout(qDocModel& model);

    // Lays out the headers and footers and the main text; the page count.
    int layOut();
    int pageCount() const { return static_cast<int>(main_.pages.size()); }
    const PageDriver& mainText() const { return main_; }
    const std::vector<qEditLine*>& mainParagraphs() const { return mainParagraphs_; }

    // Paints page `page` (from 0) on the display, which shows the whole
    // sheet from its top-left corner at the display's resolution: the paper
    // in the background colour, then the page's header, main text and
    // footer.
    void paintPage(int page, kit::Display& display);

private:
    qSection headerFor(int page);
    qSection footerFor(int page);
    void paintSection(qSection s, double yOrigin, int page, kit::Display& display);

    qDocModel& model_;
    PageDriver main_;
    std::vector<qEditLine*> mainParagraphs_;
    std::array<std::vector<qEditLine*>, kHeaderFooterCount> sections_;
};

// The paragraphs of a section of the model, from its first store line to
// its separator.
std::vector<qEditLine*> sectionParagraphs(qDocModel& model, qSection s);

// A document model read from body bytes (written to `scratchFile` first);
// null when the body is refused.
std::unique_ptr<qDocModel> modelFromBody(const Bytes& body, const std::string& scratchFile,
                                         const std::string& programFolder);

}  // namespace tools
