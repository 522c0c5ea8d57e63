// Objects of every kind whose stored width or height is damaged (far below
// zero, far above any page, not a number): read, each is held to a size a
// page can have; exported as RTF as it was read and again laid out, saved
// as a document file and read back, and written by the real cvrun with
// --report-rtf and --save-report. In the sanitizer build an overflow on
// any of these roads stops the test.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/docfile.h"
#include "document/body/docmodel.h"
#include "document/embed/object.h"
#include "document/embed/objectlist.h"
#include "document/export/docrtf.h"
#include "tests/tools/asm_support.h"
#include "tests/tools/equation_fixture.h"
#include "tests/tools/process_support.h"
#include "tools/listing/bodybuilder.h"
#include "tools/listing/eqbuilder.h"
#include "tools/listing/progimage.h"
#include "tools/pagepaint.h"

namespace {

using tools::Bytes;
namespace rec = tools::record;

const std::string kNoStyleSheet = "/nonexistent-program-folder/";
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// One kind of object: its type letter, its file record at a size, whether
// a paragraph anchors it as a numbered equation, and whether its size
// follows from its own data as it is read (an image's from its raster).
struct Kind {
    const char* name;
    char letter;
    std::function<Bytes(double, double)> record;
    bool numbered = false;
    bool ownSize = false;
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"graph", 'G', [](double w, double h) { return rec::graph(w, h, 2, true); }},
        {"image", 'I', [](double w, double h) { return rec::image(w, h, true); }, false, true},
        {"table", 'T', [](double w, double h) { return rec::table(w, h); }},
        {"value", 'X', [](double w, double h) { return rec::variableText(w, h, true); }},
        {"bitmap picture", 'P', [](double w, double h) { return rec::bitmapPicture(w, h); }},
        {"metafile picture", 'P', [](double w, double h) { return rec::metafilePicture(w, h); }},
        {"linked picture", 'P', [](double w, double h) { return rec::linkedPicture(w, h, "C:\\gone\\a.bmp"); }},
        {"displayed equation", 'E',
         [](double w, double h) {
             return rec::equation(w, h, 1, tools::equationBytes("{<c=y>m<c=x>=<c=z>{\\T4:1 {1}{<c=y>n<c=z>}}}"));
         },
         true},
        {"inline expression", 'E',
         [](double w, double h) { return rec::equation(w, h, 0, tools::equationBytes("{<c=y>x<c=x>+<c=z>1}"), 0); }},
    };
    return all;
}

bool inPagesRange(const qObject& o) {
    return o.width >= 0 && o.width <= qObject::kLongestMm && o.height >= 0 && o.height <= qObject::kLongestMm;
}

// A stored length and the length it is read as.
struct Held {
    double stored;
    double read;
};

const Held kHeld[] = {
    {-2.4e179, 0},  {2.4e179, qObject::kLongestMm}, {-kInf, 0}, {kInf, qObject::kLongestMm},
    {std::nan(""), 0}, {-5, 0}, {1e6, qObject::kLongestMm}, {12.5, 12.5},
};

// A Report of the objects, each in a paragraph of its own.
Bytes reportOf(const std::vector<Bytes>& records, const std::vector<bool>& numbered) {
    std::vector<std::string> paragraphs;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int index = static_cast<int>(i);
        paragraphs.push_back(numbered[i] ? text(tools::code::equation(index + 1, index))
                                         : "before " + text(tools::code::object(index)) + " after");
    }
    tools::BodyImage body = tools::plainBody(paragraphs);
    body.objects = records;
    return tools::bodyBytes(body);
}

std::string programWith(const Bytes& report, const std::string& name) {
    tools::ListingError e;
    tools::ProgramImage image = *tools::parseListing("program\n proc MAIN main\n END_BODY\n endproc\nend\n", e);
    image.report = report;
    const std::string path = asmtest::tempPath(name);
    std::string why;
    EXPECT_TRUE(tools::writeProgramFile(image, path, why)) << why;
    return path;
}

progfile::OpenedFile open(const std::string& path) {
    qProgramTree tree(path);
    progfile::OpenOptions options;
    options.programFolder = kNoStyleSheet;
    return progfile::readProgramFile(tree, options);
}

// Braces balance, escaped ones aside.
bool balanced(const std::string& rtf) {
    long depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') ++i;
        else if (rtf[i] == '{') ++depth;
        else if (rtf[i] == '}' && --depth < 0) return false;
    }
    return depth == 0;
}

std::string rtfOf(qDocModel& doc) {
    std::ostringstream out;
    EXPECT_EQ(writeRtfDocument(doc, out), 1);
    return out.str();
}

class DamagedSizes : public InstalledEquations {
protected:
    asmtest::ScopedObjectClasses classes;
};

// Each kind with each damaged height, then each damaged width: read as
// held, exported as read and laid out, saved and read back in range.
TEST_F(DamagedSizes, EveryKindIsHeldToAPagesRangeAndExportsAndSaves) {
    for (const Kind& kind : kinds()) {
        for (const bool damagedHeight : {true, false}) {
            for (const Held& held : kHeld) {
                std::ostringstream trace;
                trace << kind.name << (damagedHeight ? " height " : " width ") << held.stored;
                SCOPED_TRACE(trace.str());
                const double w = damagedHeight ? 40 : held.stored, h = damagedHeight ? held.stored : 30;
                const std::string path = programWith(reportOf({kind.record(w, h)}, {kind.numbered}), "sizes.cvx");
                progfile::OpenedFile opened = open(path);
                ASSERT_TRUE(opened.report) << opened.failure;
                qDocModel& report = *opened.report;
                qObject* o = report.objects.liveObject(0);
                ASSERT_NE(o, nullptr);
                ASSERT_EQ(o->getTypeId(), kind.letter);
                if (kind.ownSize) {
                    EXPECT_TRUE(inPagesRange(*o)) << o->width << " x " << o->height;
                } else {
                    EXPECT_EQ(damagedHeight ? o->height : o->width, held.read);
                    EXPECT_EQ(damagedHeight ? o->width : o->height, damagedHeight ? 40 : 30);
                }

                // The object's RTF at its size as read, as the document's
                // RTF writer meets an object that no layout has reached
                // (an equation also numbered); then the document laid out
                // as the window and the runner lay it out, and exported.
                std::ostringstream own;
                EXPECT_EQ(o->writeRtf(own), 1);
                EXPECT_EQ(o->writeRtfNumbered(own, 7), 1);
                EXPECT_TRUE(balanced(own.str()));
                tools::DocumentLayout layout(report);
                EXPECT_GE(layout.layOut(), 1);
                const std::string exported = rtfOf(report);
                EXPECT_EQ(exported.rfind("{\\rtf1", 0), 0u);
                EXPECT_TRUE(balanced(exported));

                const std::string saved = asmtest::tempPath("sizes.rep");
                {
                    qFileStream out(saved.c_str(), 'w');
                    ASSERT_EQ(docfile::writeDocumentFile(out, report), 1);
                    ASSERT_TRUE(out.close());
                }
                progfile::OpenedFile back = open(saved);
                ASSERT_TRUE(back.document) << back.failure;
                qObject* again = back.document->objects.liveObject(0);
                ASSERT_NE(again, nullptr);
                EXPECT_TRUE(inPagesRange(*again)) << again->width << " x " << again->height;
            }
        }
    }
}

// The runner as fuzz_docout's inputs reach it from a damaged program file:
// one Report of every kind at -2.4e179 mm high and one at 2.4e179 mm wide,
// each exported as RTF and saved as a Report.
TEST_F(DamagedSizes, TheRunnerExportsAndSavesThemAsTheWindowDoes) {
    const struct {
        const char* name;
        double width, height;
    } reports[] = {{"low", 40, -2.4e179}, {"wide", 2.4e179, 30}};
    for (const auto& r : reports) {
        SCOPED_TRACE(r.name);
        std::vector<Bytes> records;
        std::vector<bool> numbered;
        for (const Kind& kind : kinds()) {
            records.push_back(kind.record(r.width, r.height));
            numbered.push_back(kind.numbered);
        }
        const std::string program = programWith(reportOf(records, numbered), std::string("sizes-") + r.name + ".cvx");
        const std::string rtf = asmtest::tempPath(std::string("sizes-") + r.name + ".rtf");
        const std::string rep = asmtest::tempPath(std::string("sizes-") + r.name + ".rep");
        std::filesystem::remove(rtf);
        std::filesystem::remove(rep);
        int status = -1;
        const std::string errors = asmtest::tempPath("sizes-stderr.txt");
        proctest::commandOutput(proctest::quoted(PELMOR_CVRUN) + " --report-rtf " + proctest::quoted(rtf) +
                                    " --save-report " + proctest::quoted(rep) + " " + proctest::quoted(program) +
                                    " 2>" + proctest::quoted(errors),
                                &status);
        EXPECT_EQ(status, 0) << proctest::readAll(errors);
        const std::string exported = proctest::readAll(rtf);
        EXPECT_EQ(exported.rfind("{\\rtf1", 0), 0u);
        EXPECT_TRUE(balanced(exported));
        progfile::OpenedFile back = open(rep);
        ASSERT_TRUE(back.document) << back.failure;
        ASSERT_EQ(back.document->objects.count(), static_cast<int>(kinds().size()));
        for (int i = 0; i < back.document->objects.count(); ++i) {
            qObject* o = back.document->objects.liveObject(i);
            ASSERT_NE(o, nullptr) << i;
            EXPECT_EQ(o->getTypeId(), kinds()[static_cast<std::size_t>(i)].letter) << i;
            EXPECT_TRUE(inPagesRange(*o)) << i << ": " << o->width << " x " << o->height;
        }
    }
}

}  // namespace
