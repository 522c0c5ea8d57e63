// Equations in the files that carry them: a program whose Report holds an
// inline expression and numbered equations, opened as the window opens it,
// laid out on the reference printer, painted, saved as a document file and
// read back. The stored equations change only where the layout follows the
// text's size, and only once; a record whose length passes the file's end
// refuses the whole Report.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/docfile.h"
#include "tests/tools/asm_support.h"
#include "document/body/docmodel.h"
#include "document/embed/objectlist.h"
#include "equation/object/equation.h"
#include "tests/tools/equation_fixture.h"
#include "tests/kit/metafile/wmf2svg_scene.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/recording_display.h"
#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf_records.h"
#include "tools/listing/bodybuilder.h"
#include "tools/listing/eqbuilder.h"
#include "tools/pagepaint.h"
#include "tools/listing/progimage.h"
#include "tests/tools/process_support.h"
#include "tests/tools/run_support.h"

namespace {

using tools::Bytes;

const std::string kNoStyleSheet = "/nonexistent-program-folder/";
const std::string kProgram = "program\n proc MAIN main\n END_BODY\n endproc\nend\n";

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes dataOf(qObject* o) {
    auto* e = dynamic_cast<qEquation*>(o);
    if (!e) return {};
    return Bytes(e->data.buffer(), e->data.buffer() + e->data.position());
}

// The stored equation ends with i16 size, i16 gap, zoom, flags, word limit
// and the two base fonts: the size lies 11 bytes before the end.
constexpr std::size_t kSizeFromEnd = 11;

class EquationDocuments : public InstalledEquations {
protected:

    // A program file whose Report is `body`.
    static std::string programWith(const Bytes& body, const std::string& name) {
        tools::ListingError e;
        tools::ProgramImage image = *tools::parseListing(kProgram, e);
        image.report = body;
        const std::string path = asmtest::tempPath(name);
        std::string why;
        EXPECT_TRUE(tools::writeProgramFile(image, path, why)) << why;
        return path;
    }
    static progfile::OpenedFile open(const std::string& path) {
        qProgramTree tree(path);
        progfile::OpenOptions options;
        options.programFolder = kNoStyleSheet;
        return progfile::readProgramFile(tree, options);
    }
    static void saveDocument(qDocModel& doc, const std::string& path) {
        qFileStream out(path.c_str(), 'w');
        ASSERT_EQ(docfile::writeDocumentFile(out, doc), 1);
        ASSERT_TRUE(out.close());
    }
};

// Inline "x_i" and the root with its index at the text's 12 points; the
// numbered fraction stored at 10 points follows the text and becomes 12.
TEST_F(EquationDocuments, AReportOfEquationsOpenedLaidOutPaintedSavedAndReadBack) {
    const Bytes inlineEq = tools::equationBytes("!size=12 {<c=y>x<c=z>{\\T8:0 {<c=y>i<c=z>}}}");
    const Bytes numbered = tools::equationBytes("!size=10 {<c=y>m<c=x>=<c=z>{\\T4:1 {1}{<c=y>n<c=z>}}}");
    const Bytes root = tools::equationBytes("!size=12 {{\\T6:0 {3}{<c=y>x<c=x>+<c=z>1}}}");
    tools::BodyImage body = tools::plainBody({"The mean " + text(tools::code::object(0)) + " of n values:",
                                              text(tools::code::equation(1, 1)),
                                              "A root " + text(tools::code::object(2)) + " in a line."});
    body.objects = {tools::record::equation(10, 5, 0, inlineEq, 0), tools::record::equation(20, 8, 1, numbered),
                    tools::record::equation(10, 5, 0, root, 0)};
    const std::string path = programWith(tools::bodyBytes(body), "equations.cvx");

    progfile::OpenedFile opened = open(path);
    ASSERT_EQ(opened.failureBits, 0u) << opened.failure;
    ASSERT_TRUE(opened.report);
    qDocModel& report = *opened.report;
    ASSERT_EQ(report.objects.count(), 3);
    const Bytes stored[] = {inlineEq, numbered, root};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dataOf(report.objects.liveObject(i)), stored[i]) << i;

    tools::DocumentLayout layout(report);
    ASSERT_EQ(layout.layOut(), 1);
    auto* fraction = dynamic_cast<qEquation*>(report.objects.liveObject(1));
    ASSERT_NE(fraction, nullptr);
    // The layout followed the text's size: the fraction's two size bytes
    // now say 12, nothing else of it changed; the others are as stored.
    Bytes expected = numbered;
    expected[numbered.size() - kSizeFromEnd] = 12;
    EXPECT_EQ(dataOf(fraction), expected);
    EXPECT_EQ(dataOf(report.objects.liveObject(0)), inlineEq);
    EXPECT_EQ(dataOf(report.objects.liveObject(2)), root);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dynamic_cast<qEquation*>(report.objects.liveObject(i))->baseSize, 12) << i;
    // The displayed equation took the line's width (the page's 210 mm less
    // the margins of 31.75 mm), the inline ones their own.
    EXPECT_NEAR(fraction->width, 210 - 2 * 31.75, 0.05);
    auto* x = dynamic_cast<qEquation*>(report.objects.liveObject(0));
    EXPECT_GT(x->eqPrinterWidth, 0);
    EXPECT_LT(x->width, 20);

    // Painted on a 96-dpi window: the equations bring ink that the page
    // without an engine lacks, and the screen pictures are kept.
    const int w = 794, h = 1123;  // 210 x 297 mm
    auto paint = [&](kit::Bitmap& sheet) {
        kit::RasterDisplay bitmapDisplay(sheet);
        auto window = kit::qt::makeWindowDisplay(bitmapDisplay.pixelStore());
        window->setBackgroundBrush(kit::Brush::solid(0xFFFFFF));
        window->setTextColor(0x000000);
        layout.paintPage(0, *window);
    };
    kit::Bitmap withEquations(w, h, 0xFFFFFF), without(w, h, 0xFFFFFF);
    paint(withEquations);
    theEqEditor = nullptr;
    paint(without);
    theEqEditor = engine.get();
    int inkOfEquations = 0;
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            std::uint32_t a = 0, b = 0;
            withEquations.pixel(xx, yy, &a);
            without.pixel(xx, yy, &b);
            inkOfEquations += (a & 0xFFFFFF) != (b & 0xFFFFFF);
        }
    EXPECT_GT(inkOfEquations, 100);
    for (int i = 0; i < 3; ++i) {
        auto* e = dynamic_cast<qEquation*>(report.objects.liveObject(i));
        EXPECT_GT(e->bitmapWidth, 0) << i;
        EXPECT_GT(e->bitmapHeight, 0) << i;
    }

    // Saved as a document file and read back: the equations as laid out.
    const std::string rep = asmtest::tempPath("equations.rep");
    saveDocument(report, rep);
    const Bytes first = readAll(rep);
    progfile::OpenedFile doc = open(rep);
    ASSERT_TRUE(doc.document) << doc.failure;
    ASSERT_EQ(doc.document->objects.count(), 3);
    const Bytes laidOut[] = {inlineEq, expected, root};
    for (int i = 0; i < 3; ++i) {
        auto* e = dynamic_cast<qEquation*>(doc.document->objects.liveObject(i));
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(dataOf(e), laidOut[i]) << i;
        EXPECT_EQ(e->kind, i == 1 ? 1 : 0);
        EXPECT_EQ(e->testFlagBit3() != 0, i == 1);
    }
    EXPECT_NEAR(doc.document->objects.liveObject(1)->width, 210 - 2 * 31.75, 0.05);
    // Laid out again, nothing more changes: the file saves the same bytes.
    tools::DocumentLayout again(*doc.document);
    ASSERT_EQ(again.layOut(), 1);
    const std::string rep2 = asmtest::tempPath("equations-again.rep");
    saveDocument(*doc.document, rep2);
    EXPECT_EQ(readAll(rep2), first);
}

// An equation record whose data length passes the end of the file refuses
// the Report as any damaged record does; damaged equation data reads, lays
// out empty beside the rest and saves byte for byte.
TEST_F(EquationDocuments, DamagedRecordsAndDamagedData) {
    tools::BodyImage body = tools::plainBody({"before " + text(tools::code::object(0)) + " after"});
    Bytes record = tools::record::equation(10, 5, 0, tools::equationBytes("{x}"), 0);
    record[2 + 8 + 8 + 1 + 1 + 3] = 0x7F;  // the length's high byte
    body.objects = {record};
    progfile::OpenedFile opened = open(programWith(tools::bodyBytes(body), "too-long.cvx"));
    EXPECT_EQ(opened.failureBits, 0x40u);
    EXPECT_EQ(opened.failure, "Read error.");
    EXPECT_FALSE(opened.report);

    const Bytes damaged = {9, 0, 0, 0, 'x', 'y'};
    body.objects = {tools::record::equation(10, 5, 0, damaged, 0)};
    const Bytes bytes = tools::bodyBytes(body);
    progfile::OpenedFile read = open(programWith(bytes, "damaged-data.cvx"));
    ASSERT_TRUE(read.report) << read.failure;
    EXPECT_EQ(dataOf(read.report->objects.liveObject(0)), damaged);
    tools::DocumentLayout layout(*read.report);
    EXPECT_EQ(layout.layOut(), 1);
    auto* e = dynamic_cast<qEquation*>(read.report->objects.liveObject(0));
    EXPECT_EQ(e->eqPrinterWidth, 0);
    EXPECT_EQ(dataOf(e), damaged);
    std::ostringstream rtf;
    e->writeRtf(rtf);
    EXPECT_EQ(rtf.str(), "CANNOT DRAW EQUATION");
}

// The runner's document run exports a Report's equations as pictures, as
// the program window does: it has the engine and the equation class too.
TEST_F(EquationDocuments, TheRunnersExportDrawsTheEquations) {
    const std::string program = runtest::writeProgram(
        "runner-equations.cvx",
        "report \"Mean \\o0 here\" \"\\o1\"\n"
        "reportobject equation \"{<c=z>x<c=y>{\\\\T8:0 {<c=z>i}}}\"\n"
        "reportobject equation \"{{\\\\T4:1 {1}{<c=z>n}}}\" number=1\n" +
            kProgram);
    const std::string rtf = asmtest::tempPath("runner-equations.rtf");
    int status = 0;
    proctest::commandOutput(proctest::quoted(PELMOR_CVRUN) + " --report-rtf " + proctest::quoted(rtf) + " " +
                                proctest::quoted(program) + " 2>&1",
                            &status);
    ASSERT_EQ(status, 0);
    const Bytes written = readAll(rtf);
    const std::string text(written.begin(), written.end());
    EXPECT_EQ(text.find("CANNOT DRAW EQUATION"), std::string::npos);
    // Each equation a pair: the PNG of its print, then its metafile.
    auto count = [&](const std::string& word) {
        std::size_t n = 0;
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("{\\pict"), 4u);
    EXPECT_EQ(count("{\\*\\shppict{\\pict\\pngblip"), 2u);
    EXPECT_EQ(count("}}{\\nonshppict{\\pict\\wmetafile8"), 2u);
    EXPECT_NE(text.find("{\\dn"), std::string::npos) << "the inline expression lowered";
}

}  // namespace

namespace {

// Every way a paragraph anchors an equation, drawn on every display: the
// window, the printer, and the metafile of its RTF picture. A displayed
// equation anchored by its own code (number and index) whose object is not
// full width, as stored Reports hold it, prints at its own width as it
// shows on the screen.
TEST_F(EquationDocuments, EveryAnchorKindIsDrawnOnEveryDisplay) {
    struct Case {
        const char* what;
        bool numberCode;  // anchored by code 22
        std::uint8_t kind, flags;
    };
    const Case cases[] = {
        {"inline, object code", false, 0, 0},
        {"displayed, object code", false, 1, 0x08},
        {"numbered, full width", true, 1, 0x08},
        {"numbered, its own width", true, 1, 0},
    };
    const Bytes fraction = tools::equationBytes("{<c=y>m<c=x>=<c=z>{\\T4:1 {1}{<c=y>n<c=z>}}}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tools::BodyImage body =
            tools::plainBody({text(c.numberCode ? tools::code::equation(7, 0) : tools::code::object(0))});
        body.objects = {tools::record::equation(60, 12, c.kind, fraction, c.flags)};
        auto model = tools::modelFromBody(tools::bodyBytes(body), asmtest::tempPath("anchors.bin"), kNoStyleSheet);
        ASSERT_TRUE(model);
        tools::DocumentLayout layout(*model);
        ASSERT_EQ(layout.layOut(), 1);
        auto* e = dynamic_cast<qEquation*>(model->objects.liveObject(0));
        ASSERT_NE(e, nullptr);

        // The printer: the equation's letters, and the number where the code
        // gives one.
        kit::RecordingDisplay printer(kit::displaykind::printer, 600, 4961, 7016);
        layout.paintPage(0, printer);
        const std::string printed = printer.logText();
        EXPECT_NE(printed.find("\"m\""), std::string::npos) << printed;
        EXPECT_NE(printed.find("\"n\""), std::string::npos) << printed;
        EXPECT_EQ(printed.find("(7)") != std::string::npos, c.numberCode && c.kind != 0) << printed;

        // The window: ink on the page.
        kit::Bitmap sheet(794, 1123, 0xFFFFFF);
        kit::RasterDisplay bitmapDisplay(sheet);
        auto window = kit::qt::makeWindowDisplay(bitmapDisplay.pixelStore());
        window->setBackgroundBrush(kit::Brush::solid(0xFFFFFF));
        window->setTextColor(0x000000);
        layout.paintPage(0, *window);
        int ink = 0;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x) {
                std::uint32_t p = 0;
                sheet.pixel(x, y, &p);
                ink += (p & 0xFFFFFF) != 0xFFFFFF;
            }
        EXPECT_GT(ink, 50);

        // The RTF picture: a metafile with the equation's text in it.
        std::ostringstream rtf;
        ASSERT_EQ(c.numberCode ? e->writeRtfNumbered(rtf, 7) : e->writeRtf(rtf), 1);
        const kit::Metafile picture = wmf2svg::rtfPicture(rtf.str());
        ASSERT_FALSE(picture.bytes.empty()) << rtf.str().substr(0, 300);
        kit::WmfRecords records(picture);
        kit::WmfRecord r;
        int texts = 0;
        while (records.next(&r)) texts += r.function == static_cast<std::uint16_t>(kit::WmfFunction::ExtTextOut);
        EXPECT_GE(texts, 3);
    }
}

}  // namespace
