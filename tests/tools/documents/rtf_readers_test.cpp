// Exported RTF read by real readers: the long form of the body builder
// (every record and code, objects of every letter, with paragraphs added for
// bytes 128-255, escapes, italic, underline, subscript, a Symbol run and the
// alignments) and a plain fixture, each exported by cvrun's document run,
// then read by LibreOffice (text, flat ODF and PDF, one run per format for
// all fixtures, with an installation of its own) and by unrtf. A missing
// reader fails the test.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/process_support.h"
#include "tests/tools/run_support.h"
#include "tools/listing/bodybuilder.h"
#include "tools/listing/bytewriter.h"

namespace {

namespace fs = std::filesystem;
using tools::Bytes;

using proctest::quoted;
using proctest::readAll;

using proctest::have;

std::string run(const std::string& command, int* status = nullptr) { return proctest::commandOutput(command, status); }

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

tools::ParagraphImage paragraph(const Bytes& t, std::uint8_t alignment = 0xFF) {
    tools::ParagraphImage p;
    p.text = t;
    p.format.bytes[1] = alignment;
    return p;
}

// The long form, with the paragraphs it lacks added before its last.
tools::BodyImage longForm() {
    using namespace tools::code;
    tools::BodyImage b = tools::longFormBody();
    std::vector<tools::ParagraphImage>& main = b.lists[6];
    const std::vector<tools::ParagraphImage> more = {
        paragraph(text("Bytes \x80\xE9\xFF and \\ { }")),
        paragraph(attribute(3, 0x25) + text("italic") + attribute(3, 0xFF) + text(" ") + attribute(4, 143 + 3) +
                  text("down") + attribute(4, 255) + text(" ") + attribute(1, 2 + 32) + text("abg") +
                  attribute(1, 255) + text(" end")),
        paragraph(text("Centred"), 1),
        paragraph(text("Right"), 2),
        paragraph(text("\x0C" "Third page")),
    };
    main.insert(main.end() - 1, more.begin(), more.end());
    return b;
}

struct Fixture {
    std::string name;
    tools::BodyImage body;
};

class RtfReaders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::path(::testing::TempDir()) / "pelmor_rtf_readers";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Exports each fixture's Report with cvrun into NAME.rtf.
    static void exportAll(const std::vector<Fixture>& fixtures) {
        for (const Fixture& f : fixtures) {
            const std::string program = runtest::writeProgram(
                "readers_" + f.name + ".cvx",
                "reportbody " + tools::hexText(tools::bodyBytes(f.body)) +
                    "\nprogram\n  proc MAIN main\n    STATEMENT_LINE 0\n    END_BODY\n  endproc\nend\n");
            int status = 0;
            const std::string rtf = (dir_ / (f.name + ".rtf")).string();
            run(quoted(PELMOR_CVRUN) + " --report-rtf " + quoted(rtf) + " " + quoted(program) + " 2>&1", &status);
            ASSERT_EQ(status, 0) << f.name;
        }
    }
    // One LibreOffice run converts every fixture to `format`.
    static void convert(const std::vector<Fixture>& fixtures, const std::string& format) {
        std::string command = "cd " + quoted(dir_.string()) + " && soffice -env:UserInstallation=file://" +
                              (dir_ / "office").string() + " --headless --convert-to " + quoted(format) +
                              " --outdir " + quoted((dir_ / "out").string());
        for (const Fixture& f : fixtures) command += " " + quoted(f.name + ".rtf");
        int status = 0;
        run(command + " >/dev/null 2>&1", &status);
        ASSERT_EQ(status, 0) << command;
    }
    static fs::path dir_;
};

fs::path RtfReaders::dir_;

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST_F(RtfReaders, LibreOfficeAndUnrtfReadWhatWasWritten) {
    for (const char* reader : {"soffice", "unrtf", "pdftotext"}) ASSERT_TRUE(have(reader)) << reader << " is missing";
    std::vector<Fixture> fixtures = {{"longform", longForm()},
                                     {"plain", tools::plainBody({"First", "Second \x93quoted\x94", ""})}};
    exportAll(fixtures);
    convert(fixtures, "txt:Text (encoded):UTF8");
    convert(fixtures, "fodt");
    convert(fixtures, "pdf");

    // --- the text: each paragraph's plain text in the reader's known forms
    // (a BOM first, a hard space as U+00A0, Symbol bytes as U+F0xx, a line
    // break as a line feed and a page break as a paragraph's end, a page
    // number as 0, pictures and dates absent; an object still kept gives its
    // kept text).
    const std::string nbsp = "\xC2\xA0";
    const std::string sixPerEm = "\xE2\x80\x86";
    std::vector<std::string> expected = {
        "\xEF\xBB\xBF" "A long document",
        "Garamond 14 bold up coloured inherit",
        "tab\thard" + nbsp + "space",
        "page",
        "lineno-op",
        "_abc?x",
        "See Figure 12, Table 3 and 49729 on page 0, ",
        // The graph, the image and the embedded pictures are pictures (the
        // image's line holds nothing else); the linked picture's file is
        // missing. The table is rows of its own, a cell a line: the headers, then the
        // three values (right-aligned, two hard spaces of margin) beside the
        // empty second column (one of margin), then seven empty rows.
        "",
        "Values {v}",
        "Y",
        "0.500" + nbsp + nbsp, " " + nbsp,
        "1.500" + nbsp + nbsp, " " + nbsp,
        "2.500" + nbsp + nbsp, " " + nbsp,
    };
    for (int row = 0; row < 7; ++row) {
        expected.push_back(" " + nbsp + nbsp);
        expected.push_back(" " + nbsp);
    }
    // The variable text is its snapshot's number in a field of its width
    // (the reader writes a run of blanks with six-per-em spaces between).
    const std::vector<std::string> rest = {
        " value" + sixPerEm + " " + sixPerEm + " " + sixPerEm + " " + sixPerEm +
            " 0.500CANNOT DRAW PICTURE",
        // The numbered equation's data is no equation.
        "CANNOT DRAW EQUATION",
        "Bytes \xE2\x82\xAC\xC3\xA9\xC3\xBF and \\ { }",
        "italic down \xEF\x81\xA1\xEF\x81\xA2\xEF\x81\xA7 end",
        "Centred",
        "Right",
        "Third page",
        "",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(lines(readAll(dir_ / "out" / "longform.txt")), expected);
    EXPECT_EQ(lines(readAll(dir_ / "out" / "plain.txt")),
              (std::vector<std::string>{"\xEF\xBB\xBF" "First", "Second \xE2\x80\x9Cquoted\xE2\x80\x9D", ""}));

    // --- the pages: the page breaks give three, each with its header and
    // footer variant (the first page's own, then left and right pages).
    const std::string pdf = (dir_ / "out" / "longform.pdf").string();
    std::vector<std::string> pages;
    for (int page = 1; page <= 3; ++page)
        pages.push_back(run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                            quoted(pdf) + " -"));
    const std::string info = run("pdfinfo " + quoted(pdf));
    const std::size_t pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pagesAt + 6), 3) << info;
    EXPECT_NE(pages[0].find("First page"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("A long document"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("Header 2 of"), std::string::npos) << pages[1];
    EXPECT_NE(pages[1].find("Left footer"), std::string::npos) << pages[1];
    EXPECT_NE(pages[2].find("Header 3 of"), std::string::npos) << pages[2];
    EXPECT_NE(pages[2].find("Footer"), std::string::npos) << pages[2];
    EXPECT_NE(pages[2].find("Third page"), std::string::npos) << pages[2];

    // --- the flat ODF: page size and margins (written in inches) within
    // 0.1 mm, and the formats on their spans.
    const std::string fodt = readAll(dir_ / "out" / "longform.fodt");
    const std::size_t layout = fodt.find("<style:page-layout-properties fo:page-width");
    ASSERT_NE(layout, std::string::npos);
    auto inches = [&](const std::string& attribute) {
        const std::size_t at = fodt.find(attribute + "=\"", layout);
        if (at == std::string::npos) return -1.0;
        return std::atof(fodt.c_str() + at + attribute.size() + 2) * 25.4;
    };
    EXPECT_NEAR(inches("fo:page-width"), 215.9, 0.1);
    EXPECT_NEAR(inches("fo:page-height"), 279.4, 0.1);
    EXPECT_NEAR(inches("fo:margin-left"), 25.0, 0.1);
    EXPECT_NEAR(inches("fo:margin-right"), 25.0, 0.1);
    // The style of the span that holds a text, and its properties.
    auto spanStyle = [&](const std::string& text) {
        const std::size_t at = fodt.find(">" + text + "<");
        if (at == std::string::npos) return std::string();
        const std::size_t open = fodt.rfind("<text:span text:style-name=\"", at);
        if (open == std::string::npos) return std::string();
        const std::size_t nameAt = open + 28;
        const std::string name = fodt.substr(nameAt, fodt.find('"', nameAt) - nameAt);
        const std::size_t def = fodt.find("<style:style style:name=\"" + name + "\"");
        if (def == std::string::npos) return std::string();
        return fodt.substr(def, fodt.find("</style:style>", def) - def);
    };
    EXPECT_NE(spanStyle("coloured").find("fo:color=\"#0c2238\""), std::string::npos) << spanStyle("coloured");
    // A face that is not installed is named "???" in the font table.
    EXPECT_NE(spanStyle("Garamond ").find("style:font-name=\"???\""), std::string::npos) << spanStyle("Garamond ");
    EXPECT_NE(fodt.find("style:font-name=\"Symbol\""), std::string::npos);
    EXPECT_NE(spanStyle("bold ").find("fo:font-weight=\"bold\""), std::string::npos) << spanStyle("bold ");
    EXPECT_NE(spanStyle("italic").find("fo:font-style=\"italic\""), std::string::npos) << spanStyle("italic");
    EXPECT_NE(spanStyle("italic").find("style:text-underline-style=\"solid\""), std::string::npos);
    EXPECT_NE(fodt.find("fo:text-align=\"center\""), std::string::npos);
    EXPECT_NE(fodt.find("fo:text-align=\"end\""), std::string::npos);
    EXPECT_NE(fodt.find("fo:text-align=\"justify\""), std::string::npos);

    // --- unrtf (run in a folder of its own: it writes the pictures it
    // finds there) gives the ASCII words and the escaped characters; it
    // drops bytes 128-255 and hard spaces, which the reader above covers.
    const fs::path unrtfDir = dir_ / "unrtf";
    fs::create_directories(unrtfDir);
    const std::string plainText =
        run("cd " + quoted(unrtfDir.string()) + " && unrtf --text " + quoted((dir_ / "longform.rtf").string()) +
            " 2>/dev/null");
    for (const char* words : {"A long document", "Garamond 14 bold up coloured inherit", "_abc?x", "See Figure 12",
                              "picture data found, WMF type is MM_ANISOTROPIC", "Bytes",
                              "and \\ { }", "Third page"})
        EXPECT_NE(plainText.find(words), std::string::npos) << words << "\n" << plainText;
    // Four pictures: the graph's, the image's and the two embedded
    // pictures' (the linked picture's file is missing).
    const std::string found = "picture data found";
    int pictures = 0;
    for (std::size_t at = plainText.find(found); at != std::string::npos; at = plainText.find(found, at + 1))
        ++pictures;
    EXPECT_EQ(pictures, 4) << plainText;
}

}  // namespace
