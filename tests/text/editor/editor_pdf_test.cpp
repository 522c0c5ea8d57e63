// Printing the editor's text through the kit's printer display into a real
// PDF (the reference printer: 600 pixels per inch, A4), read back with
// poppler's tools.
#include <algorithm>
#include <cstdio>
#include <regex>

#include "editor_fixture.h"
#include "kit/fonts/font.h"
#include "kit/print/print_job.h"
#include "kit/print/printer.h"
#include "support/command_output.h"

namespace {

using namespace edtest;

std::string runTool(const std::string& command) { return testsupport::commandOutput(command); }

bool haveTool(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// 150 numbered rows with a line of 600 letters after the sixth: the wide
// line goes on over as many rows as its letters need in the editor's
// fixed-pitch face, every letter on paper, and the rows after it move down
// the pages by as many rows.
TEST_F(EditorTest, PrintsAPdfWhosePagesHoldTheirHeaderAndLines) {
    std::string letters;
    for (int i = 0; i < 600; ++i) letters += static_cast<char>('a' + i % 26);
    Lines lines;
    for (int i = 0; i < 150; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "row%03d of the input", i);
        lines.push_back(text);
        if (i == 5) lines.push_back(letters);
    }
    setText(*editor, lines);

    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    ASSERT_TRUE(printer.isReferencePrinter());
    // The editor's 13-pixel screen font at 600 dpi, as the page count and
    // the wide line's rows come from it.
    kit::FontRequest request = editor->font->request();
    ASSERT_EQ(request.height, -13);
    request.height = -81;
    const std::unique_ptr<kit::Font> face = kit::Font::create(request);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->matchedFace(), "Liberation Mono");
    printer.pushFont(face.get());
    const kit::Extent x = printer.textExtent("X", 1);
    printer.popFont();
    const int rowHeight = x.cy * 11 / 10;
    const int perPage = printer.size().cy / rowHeight - 2;
    const int perRow = printer.size().cx / x.cx;
    ASSERT_GT(perPage, 10);
    ASSERT_LT(perRow, 600);
    const int wideRows = (600 + perRow - 1) / perRow;
    // The printed rows: rows 0-5, the wide line's, then rows 6-149.
    const auto rowOf = [&](int i) { return i <= 5 ? i : i + wideRows; };
    const int pages = (150 + wideRows + perPage - 1) / perPage;

    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/editor.pdf";
    std::remove(path.c_str());
    editor->setPrintRange(0, "Input");
    kit::PrintJob job(printer, editor->printable());
    job.setTitle("Input");
    job.setOutputFile(path);
    ASSERT_TRUE(job.run()) << job.error();
    EXPECT_EQ(job.pageNumber(), pages);

    // Without poppler's tools the PDF cannot be read back: that fails.
    ASSERT_TRUE(haveTool("/usr/bin/pdfinfo") && haveTool("/usr/bin/pdftotext") && haveTool("/usr/bin/pdffonts"))
        << "poppler-utils is missing";
    const std::string info = runTool("/usr/bin/pdfinfo " + path);
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+" + std::to_string(pages) + "\\n"))) << info;
    for (int page = 1; page <= pages; ++page) {
        const std::string text =
            runTool("/usr/bin/pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                    path + " -");
        // The header: the title, two blanks and the page number.
        EXPECT_TRUE(std::regex_search(text, std::regex("Input\\s+" + std::to_string(page) + "\\s*\\n"))) << text;
        // The numbered rows whose printed rows fall on the page.
        int first = 0, last = -1;
        for (int i = 0; i < 150; ++i) {
            if (rowOf(i) / perPage + 1 < page) first = i + 1;
            if (rowOf(i) / perPage + 1 == page) last = i;
        }
        ASSERT_LE(first, last) << page;
        char firstRow[16], lastRow[16], beyond[16];
        std::snprintf(firstRow, sizeof firstRow, "row%03d", first);
        std::snprintf(lastRow, sizeof lastRow, "row%03d", last);
        std::snprintf(beyond, sizeof beyond, "row%03d", last + 1);
        EXPECT_NE(text.find(firstRow), std::string::npos) << page << "\n" << text;
        EXPECT_NE(text.find(lastRow), std::string::npos) << page << "\n" << text;
        EXPECT_EQ(text.find(beyond), std::string::npos) << page;
        EXPECT_LT(text.find("Input"), text.find(firstRow));
    }
    // Every letter of the wide line, its rows one after the other.
    std::string all = runTool("/usr/bin/pdftotext -f 1 -l 1 " + path + " -");
    all.erase(std::remove(all.begin(), all.end(), '\n'), all.end());
    EXPECT_NE(all.find("row005 of the input" + letters + "row006"), std::string::npos) << all;
    // One face, the editor's.
    const std::string fonts = runTool("/usr/bin/pdffonts " + path);
    EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
    EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 3) << fonts;
    std::remove(path.c_str());
}

}  // namespace
