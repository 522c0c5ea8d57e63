// Printing the editor's text through the kit's printer display into a real
// PDF (the reference printer: 600 pixels per inch, A4), read back with
// poppler's tools.
#include <cstdio>
#include <regex>

#include "editor_fixture.h"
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

TEST_F(EditorTest, PrintsAPdfWhosePagesHoldTheirHeaderAndLines) {
    Lines lines;
    for (int i = 0; i < 150; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "row%03d of the input", i);
        lines.push_back(text);
    }
    setText(*editor, lines);

    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    ASSERT_TRUE(printer.isReferencePrinter());
    // The page count from the height of an 'X' on the printer.
    const int rowHeight = printer.textExtent("X", 1).cy * 11 / 10;
    const int perPage = printer.size().cy / rowHeight - 2;
    ASSERT_GT(perPage, 10);
    const int pages = (150 + perPage - 1) / perPage;

    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/editor.pdf";
    std::remove(path.c_str());
    editor->setPrintRange(0, "Input");
    kit::PrintJob job(printer, editor->printable());
    job.setTitle("Input");
    job.setOutputFile(path);
    ASSERT_TRUE(job.run()) << job.error();
    EXPECT_EQ(job.pageNumber(), pages);

    // Without poppler's tools the PDF cannot be read back: that fails.
    ASSERT_TRUE(haveTool("/usr/bin/pdfinfo") && haveTool("/usr/bin/pdftotext")) << "poppler-utils is missing";
    const std::string info = runTool("/usr/bin/pdfinfo " + path);
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+" + std::to_string(pages) + "\\n"))) << info;
    for (int page = 1; page <= pages; ++page) {
        const std::string text =
            runTool("/usr/bin/pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                    path + " -");
        // The header: the title, two blanks and the page number.
        EXPECT_TRUE(std::regex_search(text, std::regex("Input\\s+" + std::to_string(page) + "\\s*\\n"))) << text;
        const int first = (page - 1) * perPage;
        const int last = std::min(page * perPage, 150) - 1;
        char firstRow[16], lastRow[16], beyond[16];
        std::snprintf(firstRow, sizeof firstRow, "row%03d", first);
        std::snprintf(lastRow, sizeof lastRow, "row%03d", last);
        std::snprintf(beyond, sizeof beyond, "row%03d", last + 1);
        EXPECT_NE(text.find(firstRow), std::string::npos) << page << "\n" << text;
        EXPECT_NE(text.find(lastRow), std::string::npos) << page << "\n" << text;
        EXPECT_EQ(text.find(beyond), std::string::npos) << page;
        EXPECT_LT(text.find("Input"), text.find(firstRow));
    }
    std::remove(path.c_str());
}

}  // namespace
