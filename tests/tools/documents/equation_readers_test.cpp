// Exported and printed equations read by other programs: a displayed
// equation's RTF picture (a fraction, a sum with limits, a root with its
// index, and the number) through libwmf's wmf2svg; that picture and an
// inline expression's in a small RTF document through LibreOffice to PDF;
// the Report's page printed on the reference printer to PDF; and the tall
// constructions printed (their delimiter pieces bold) with their ink inside
// the printer extents the engine measured. Poppler's tools read the PDFs
// back. A missing reader fails the test (scripts/deps.sh installs them
// all).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/asm_support.h"
#include "document/body/docmodel.h"
#include "document/embed/objectlist.h"
#include "equation/object/equation.h"
#include "tests/tools/equation_fixture.h"
#include "kit/metafile/wmf.h"
#include "kit/print/print_job.h"
#include "kit/print/printer.h"
#include "tests/equation/fixture.h"
#include "tests/equation/tall_templates.h"
#include "tests/kit/metafile/wmf2svg_scene.h"
#include "tests/kit/pixel_files.h"
#include "tests/tools/process_support.h"
#include "tools/listing/bodybuilder.h"
#include "tools/listing/eqbuilder.h"
#include "tools/pagepaint.h"

namespace {

namespace fs = std::filesystem;
using proctest::quoted;
using tools::Bytes;

using proctest::have;

std::string run(const std::string& command, int* status = nullptr) { return proctest::commandOutput(command, status); }

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A word of pdftotext -bbox, in points from the page's top-left.
struct Word {
    double x0, y0, x1, y1;
    std::string text;
};

std::vector<Word> pdfWords(const std::string& pdf, int page = 1) {
    const std::string xml = run("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                                quoted(pdf) + " -");
    std::vector<Word> words;
    const std::regex word("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
    return words;
}

// The words of one text, left to right.
std::vector<Word> all(const std::vector<Word>& words, const std::string& t) {
    std::vector<Word> out;
    for (const Word& w : words)
        if (w.text == t) out.push_back(w);
    std::sort(out.begin(), out.end(), [](const Word& a, const Word& b) { return a.x0 < b.x0; });
    return out;
}

std::string listing(const std::vector<Word>& words) {
    std::string out;
    for (const Word& w : words) out += w.text + " " + std::to_string(w.x0) + "," + std::to_string(w.y0) + "\n";
    return out;
}

// "s = 1/n sum_{i=1}^{n} x  root3(y)" numbered 1, and "x_i" in a line of
// text, in a Report laid out on the reference printer with the installed
// faces.
class EquationReaders : public InstalledEquations {
protected:
    void SetUp() override {
        InstalledEquations::SetUp();
        const Bytes displayed = tools::equationBytes(
            "{<c=y>s<c=x>=<c=z>{\\T4:1 {1}{<c=y>n<c=z>}}{\\T16:229 {<c=y>n<c=z>}{<c=y>x<c=z>}{<c=y>i<c=x>=<c=z>1}}"
            "{\\T6:0 {3}{<c=y>y<c=z>}}}");
        const Bytes inlineEq = tools::equationBytes("{<c=y>x<c=z>{\\T8:0 {<c=y>i<c=z>}}}");
        tools::BodyImage body = tools::plainBody(
            {"Mean " + text(tools::code::object(0)) + " here", text(tools::code::equation(1, 1))});
        body.objects = {tools::record::equation(10, 5, 0, inlineEq, 0), tools::record::equation(20, 8, 1, displayed)};
        model = tools::modelFromBody(tools::bodyBytes(body), asmtest::tempPath("readers-body.bin"),
                                     "/nonexistent-program-folder/");
        ASSERT_TRUE(model);
        layout = std::make_unique<tools::DocumentLayout>(*model);
        ASSERT_EQ(layout->layOut(), 1);
        inlineExpression = dynamic_cast<qEquation*>(model->objects.liveObject(0));
        numbered = dynamic_cast<qEquation*>(model->objects.liveObject(1));
        ASSERT_TRUE(inlineExpression && numbered);
        dir = fs::path(::testing::TempDir()) / "pelmor_equation_readers";
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        layout.reset();
        model.reset();
        InstalledEquations::TearDown();
    }

    std::unique_ptr<qDocModel> model;
    std::unique_ptr<tools::DocumentLayout> layout;
    qEquation* inlineExpression = nullptr;
    qEquation* numbered = nullptr;
    fs::path dir;
};

// A text or line of the SVG, in its units.
struct SvgText {
    std::string family, text;
    double x, y;
};
struct SvgLine {
    double x1, y1, x2, y2;
};

TEST_F(EquationReaders, TheDisplayedPictureThroughWmf2svg) {
    ASSERT_TRUE(have("wmf2svg")) << "wmf2svg is missing (Debian package libwmf-bin)";
    std::ostringstream rtf;
    ASSERT_EQ(numbered->writeRtfNumbered(rtf, 1), 1);
    const kit::Metafile m = wmf2svg::rtfPicture(rtf.str());
    ASSERT_FALSE(m.bytes.empty()) << rtf.str().substr(0, 200);
    Bytes placeable;
    std::string why;
    ASSERT_TRUE(kit::writePlaceable(m, &placeable, &why)) << why;
    const std::string wmf = (dir / "displayed.wmf").string(), svgPath = wmf + ".svg";
    testbytes::writeFile(wmf, placeable);
    int status = 0;
    const std::string out = run("wmf2svg --inline -o " + quoted(svgPath) + " " + quoted(wmf) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    // Bytes, not UTF-8: the Symbol face's texts are its byte codes.
    const std::string svg = proctest::readAll(svgPath);

    std::vector<SvgText> texts;
    const std::regex textElement("font-family:([A-Za-z]+);[^>]*matrix\\([-0-9.]+ [-0-9.]+ [-0-9.]+ [-0-9.]+ ([-0-9.]+) ([-0-9.]+)\\)\"\\s*>([^<]*)</text>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), textElement); it != std::sregex_iterator(); ++it)
        texts.push_back({(*it)[1], (*it)[4], std::stod((*it)[2]), std::stod((*it)[3])});
    // The glyphs of one text record (placed one by one by their advances)
    // joined again: those that follow each other rightward on one baseline
    // in one face.
    std::vector<SvgText> runs;
    for (const SvgText& t : texts) {
        if (!runs.empty() && runs.back().family == t.family && runs.back().y == t.y && t.x > runs.back().x)
            runs.back().text += t.text;
        else
            runs.push_back(t);
    }
    texts = runs;
    std::vector<SvgLine> lines;
    const std::regex lineElement("<line x1=\"([-0-9.]+)\" y1=\"([-0-9.]+)\" x2=\"([-0-9.]+)\" y2=\"([-0-9.]+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), lineElement); it != std::sregex_iterator(); ++it)
        lines.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});

    // One text element per Times run, the operators and the sum's byte in
    // the Symbol face.
    std::vector<std::string> times, symbol;
    for (const SvgText& t : texts) (t.family == "Times" ? times : symbol).push_back(t.text);
    std::sort(times.begin(), times.end());
    std::sort(symbol.begin(), symbol.end());
    EXPECT_EQ(times, (std::vector<std::string>{" (1)", "1", "1", "3", "i", "n", "n", "s", "x", "y"})) << svg;
    EXPECT_EQ(symbol, (std::vector<std::string>{"=", "=", "\xE5"})) << svg;
    auto find = [&](const std::string& t, int nth = 0) {
        for (const SvgText& s : texts)
            if (s.text == t && nth-- == 0) return s;
        ADD_FAILURE() << "no text " << t;
        return SvgText{};
    };
    // The fraction's bar: a level line between the numerator's baseline
    // and the denominator's, under the numerator.
    const SvgText numerator = find("1"), denominator = find("n");
    const SvgText sum = find("\xE5");
    const bool bar = std::any_of(lines.begin(), lines.end(), [&](const SvgLine& l) {
        return l.y1 == l.y2 && l.y1 > numerator.y && l.y1 < denominator.y && std::min(l.x1, l.x2) <= numerator.x + 1 &&
               std::max(l.x1, l.x2) > numerator.x + 2 && std::max(l.x1, l.x2) < sum.x;
    });
    EXPECT_TRUE(bar) << svg;
    // The radical: its long stroke rising to the right, then the overbar
    // level above the radicand and across it.
    const SvgText radicand = find("y");
    const bool overbar = std::any_of(lines.begin(), lines.end(), [&](const SvgLine& l) {
        return l.y1 == l.y2 && l.y1 < radicand.y - 10 && std::min(l.x1, l.x2) < radicand.x &&
               std::max(l.x1, l.x2) > radicand.x + 5;
    });
    const bool stroke = std::any_of(lines.begin(), lines.end(), [&](const SvgLine& l) {
        return l.x2 > l.x1 && l.y2 < l.y1 - 20 && l.x2 <= radicand.x + 1 && l.x1 > sum.x;
    });
    EXPECT_TRUE(overbar) << svg;
    EXPECT_TRUE(stroke) << svg;
    // The number right of everything else.
    const SvgText number = find(" (1)");
    for (const SvgText& t : texts) {
        if (t.text == " (1)") continue;
        EXPECT_LT(t.x, number.x) << t.text;
    }
    for (const SvgLine& l : lines) EXPECT_LT(std::max(l.x1, l.x2), number.x);
}

TEST_F(EquationReaders, ThePicturesInAnRtfDocumentThroughLibreOffice) {
    for (const char* reader : {"soffice", "pdftotext"}) ASSERT_TRUE(have(reader)) << reader << " is missing";
    std::ostringstream rtf;
    rtf << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\pard\\plain\\f0\\fs24 Mean ";
    ASSERT_EQ(inlineExpression->writeRtf(rtf), 1);
    rtf << " here\\par\\pard ";
    ASSERT_EQ(numbered->writeRtfNumbered(rtf, 1), 1);
    rtf << "\\par}";
    EXPECT_EQ(rtf.str().find("CANNOT"), std::string::npos);
    {
        // The metafiles alone, as the readers that leave out the pictures'
        // PNG forms read them.
        std::ofstream f(dir / "equations.rtf", std::ios::binary);
        std::string text = rtf.str();
        const std::string pair = "{\\*\\shppict", second = "{\\nonshppict";
        for (std::size_t at = text.find(pair); at != std::string::npos; at = text.find(pair, at)) {
            const std::size_t metafile = text.find(second, at);
            ASSERT_NE(metafile, std::string::npos);
            text.erase(at, metafile + second.size() - at);
            text.erase(text.find('}', at) + 1, 1);  // the pair's closing brace
        }
        f << text;
    }
    int status = 0;
    run("cd " + quoted(dir.string()) + " && soffice -env:UserInstallation=file://" + (dir / "office").string() +
            " --headless --convert-to pdf --outdir " + quoted(dir.string()) + " equations.rtf >/dev/null 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    const std::vector<Word> words = pdfWords((dir / "equations.pdf").string());
    ASSERT_FALSE(words.empty());

    // The inline expression between the words of its line, its subscript
    // lower than its letter.
    const std::vector<Word> mean = all(words, "Mean"), here = all(words, "here");
    ASSERT_EQ(mean.size(), 1u);
    ASSERT_EQ(here.size(), 1u);
    const std::vector<Word> xs = all(words, "x"), is = all(words, "i");
    ASSERT_EQ(xs.size(), 2u);
    ASSERT_EQ(is.size(), 2u);
    EXPECT_GT(xs[0].x0, mean[0].x1);
    EXPECT_LT(is[0].x1, here[0].x0);
    EXPECT_GT(is[0].y1, xs[0].y1);

    // The displayed equation, left to right: s, = (U+F03D), the fraction
    // 1 over n, the sum (U+F0E5) with n over it and i = 1 under it, x, the
    // root's index 3 and y; its number at the right end of the picture,
    // which is the object's width from the text's left edge; the equation
    // centred in it (its ink within 3 points of the middle).
    const double left = mean[0].x0, right = left + numbered->width * 72 / 25.4;
    const std::vector<Word> number = all(words, "(1)");
    ASSERT_EQ(number.size(), 1u);
    EXPECT_NEAR(number[0].x1, right, 1.5);
    // (pdftotext joins the lower limit's "=" and "1" into one word.)
    const std::string equals = "\xEF\x80\xBD";
    const std::vector<Word> s = all(words, "s"), ones = all(words, "1"), ns = all(words, "n"),
                            sums = all(words, "\xEF\x83\xA5"), limit = all(words, equals + "1"),
                            threes = all(words, "3"), ys = all(words, "y"), eq = all(words, equals);
    ASSERT_EQ(s.size(), 1u) << listing(words);
    ASSERT_EQ(eq.size(), 1u) << listing(words);
    ASSERT_EQ(ones.size(), 1u) << listing(words);
    ASSERT_EQ(ns.size(), 2u) << listing(words);
    ASSERT_EQ(sums.size(), 1u) << "the sum sign as U+F0E5\n" << listing(words);
    ASSERT_EQ(limit.size(), 1u) << listing(words);
    ASSERT_EQ(threes.size(), 1u) << listing(words);
    ASSERT_EQ(ys.size(), 1u) << listing(words);
    const Word& over = ones[0];
    const Word& under = ns[0].y0 > over.y0 && ns[0].x1 < sums[0].x0 ? ns[0] : ns[1];
    const Word& upper = &under == &ns[0] ? ns[1] : ns[0];
    EXPECT_LT(s[0].x1, eq[0].x0 + 1);
    EXPECT_LT(eq[0].x1, over.x0 + 1);
    EXPECT_LT(over.y1, under.y1) << "the numerator above the denominator";
    EXPECT_NEAR(over.x0, under.x0, 1);
    EXPECT_LT(over.x1, sums[0].x0);
    EXPECT_LT(upper.y1, sums[0].y1) << "n over the sum";
    EXPECT_GT(limit[0].y0, sums[0].y0) << "i = 1 under the sum";
    EXPECT_GT(is[1].y0, sums[0].y0);
    EXPECT_LT(sums[0].x1, xs[1].x0);
    EXPECT_LT(xs[1].x1, threes[0].x0);
    EXPECT_LT(threes[0].x1, ys[0].x0 + 1);
    EXPECT_LT(ys[0].x1, number[0].x0);
    EXPECT_NEAR((s[0].x0 + ys[0].x1) / 2, (left + right) / 2, 3);
}

// The page as the printer pass draws it: the faces embedded, the number at
// the right end of the text column, the sum's byte reaching the symbol face
// as a code.
class ReportPage : public kit::Printable {
public:
    explicit ReportPage(tools::DocumentLayout& layout) : layout_(layout) {}
    bool printSetup(kit::Display&) override { return true; }
    bool printPage(kit::Display& printer) override {
        layout_.paintPage(0, printer);
        return true;
    }
    bool nextPage() override { return false; }

private:
    tools::DocumentLayout& layout_;
};

TEST_F(EquationReaders, ThePrintedPageThroughPoppler) {
    for (const char* reader : {"pdffonts", "pdftotext"}) ASSERT_TRUE(have(reader)) << reader << " is missing";
    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    ASSERT_TRUE(printer.isReferencePrinter());
    ReportPage page(*layout);
    kit::PrintJob job(printer, page);
    const std::string pdf = (dir / "printed.pdf").string();
    job.setTitle("Equations");
    job.setOutputFile(pdf);
    ASSERT_TRUE(job.run()) << job.error();

    const std::string fonts = run("pdffonts " + quoted(pdf));
    for (const char* face : {"StandardSymbolsPS", "LiberationSerif"}) {
        bool embedded = false;
        std::istringstream in(fonts);
        for (std::string line; std::getline(in, line);)
            if (line.find(face) != std::string::npos && line.find(" yes ") != std::string::npos) embedded = true;
        EXPECT_TRUE(embedded) << face << "\n" << fonts;
    }
    const std::vector<Word> words = pdfWords(pdf);
    const std::vector<Word> number = all(words, "(1)"), mean = all(words, "Mean");
    ASSERT_EQ(number.size(), 1u) << run("pdftotext -bbox " + quoted(pdf) + " -");
    ASSERT_EQ(mean.size(), 1u);
    // The paper's left margin is where "Mean" begins; the number ends the
    // object's width further right.
    const double right = model->docInfo.margins[0] * 72 / 25.4 + numbered->width * 72 / 25.4;
    EXPECT_NEAR(mean[0].x0, model->docInfo.margins[0] * 72 / 25.4, 1.5);
    EXPECT_NEAR(number[0].x1, right, 1.5);
    // The sum's byte 0xE5 read back through the face's own encoding.
    EXPECT_EQ(all(words, "\xC3\xA5").size(), 1u) << run("pdftotext -bbox " + quoted(pdf) + " -");
}

// The tall constructions at the three size levels, printed side by side
// with 200 dots between their boxes and read back at the printer's 600 dpi:
// no ink lies past the printer extent the engine measured for each.
class PrintedInk : public eqtest::InstalledFacesTest {
protected:
    struct Placed {
        std::string notation;
        qEqExtents e;
        int x = 0, y = 0;
    };
    class Sheet : public kit::Printable {
    public:
        Sheet(qEqEditor& engine, qDocInfo& doc, const std::vector<Placed>& placed)
            : engine_(engine), doc_(doc), placed_(placed) {}
        bool printSetup(kit::Display&) override { return true; }
        bool printPage(kit::Display& printer) override {
            for (const Placed& p : placed_) {
                const Bytes bytes = tools::equationBytes(p.notation);
                qTape tape(0);
                tape.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
                engine_.drawScaled(tape, &doc_, &printer, p.x, p.y);
            }
            return true;
        }
        bool nextPage() override { return false; }

    private:
        qEqEditor& engine_;
        qDocInfo& doc_;
        const std::vector<Placed>& placed_;
    };
};

TEST_F(PrintedInk, StaysInsideTheMeasuredBoxes) {
    ASSERT_TRUE(have("pdftoppm")) << "pdftoppm is missing";
    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    ASSERT_TRUE(printer.isReferencePrinter());
    doc->printerDisplay = &printer;
    const fs::path dir = fs::path(::testing::TempDir()) / "pelmor_printed_ink";
    fs::remove_all(dir);
    fs::create_directories(dir);
    constexpr int kGap = 200, kLook = 150;
    // Rows of boxes across the page, as many sheets as they fill.
    std::vector<std::vector<Placed>> sheets(1);
    int x = kGap, y = kGap, rowHeight = 0;
    for (const std::string& c : eqtest::tallTemplates())
        for (int level = 0; level <= 2; ++level) {
            Placed p{eqtest::atLevel(c, level), {}, 0, 0};
            const Bytes bytes = tools::equationBytes(p.notation);
            qTape tape(0);
            tape.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            engine->computeExtent(tape, doc.get(), p.e);
            ASSERT_GT(p.e.printerHeight, 0) << p.notation;
            if (x + p.e.printerWidth + kGap > printer.size().cx) {
                x = kGap;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            if (y + p.e.printerHeight + kGap > printer.size().cy) {
                sheets.emplace_back();
                x = y = kGap;
                rowHeight = 0;
            }
            p.x = x;
            p.y = y;
            x += p.e.printerWidth + kGap;
            rowHeight = std::max(rowHeight, p.e.printerHeight);
            sheets.back().push_back(p);
        }
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        Sheet sheet(*engine, *doc, sheets[k]);
        kit::PrintJob job(printer, sheet);
        const std::string pdf = (dir / ("sheet" + std::to_string(k) + ".pdf")).string();
        job.setOutputFile(pdf);
        ASSERT_TRUE(job.run()) << job.error();
        const std::string ppm = (dir / ("sheet" + std::to_string(k))).string();
        run("pdftoppm -r 600 -singlefile " + quoted(pdf) + " " + quoted(ppm));
        const pixelfiles::Pixels page = pixelfiles::readPpm(ppm + ".ppm");
        ASSERT_GT(page.width, 0);
        for (const Placed& p : sheets[k]) {
            eqtest::Spill s;
            const int right = p.x + p.e.printerWidth, bottom = p.y + p.e.printerHeight;
            for (int py = std::max(0, p.y - kLook); py < std::min(page.height, bottom + kLook); ++py)
                for (int px = std::max(0, p.x - kLook); px < std::min(page.width, right + kLook); ++px)
                    if ((page.at(px, py) >> 16 & 0xFF) < 128) s.take(px, py, p.x, p.y, right, bottom);
            EXPECT_FALSE(s.any()) << p.notation << ": " << eqtest::describe(s);
        }
    }
}

}  // namespace
