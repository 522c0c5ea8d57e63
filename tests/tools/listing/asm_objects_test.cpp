// The listing's object statement: a graph, an image, a table or a value
// field written by its class
// into the Report or the Draft, anchored by \oN, read back by the document
// with its references, axes and titles; the words each refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "tests/tools/asm_support.h"
#include "document/body/docmodel.h"
#include "document/embed/factories.h"
#include "equation/object/equation.h"
#include "tests/tools/equation_fixture.h"
#include "objects/graph/graph.h"
#include "objects/image/image.h"
#include "objects/table/table.h"
#include "objects/value/valuetext.h"
#include "tools/listing/bodybuilder.h"
#include "tools/listing/eqbuilder.h"
#include "tools/listing/listing.h"

namespace {

// The body goes through a temporary file because readBody takes a stream. The stream ends with
// this function, so a returned document has to hold by itself what the checks look at. A test that
// casts objects to their classes puts the makers in place first: an equation read without its
// maker is a kept record, and the cast to qEquation gives null.
std::unique_ptr<qDocModel> load(const tools::Bytes& body) {
    const std::string path = asmtest::tempPath("object-body.bin");
    asmtest::writeFile(path, body);
    auto doc = std::make_unique<qDocModel>("/nonexistent-program-folder/");
    qFileStream in(path.c_str(), 'r');
    if (!doc->readBody(in)) return nullptr;
    return doc;
}

// The smallest program that can follow the object statements. It has to be accepted as it stands,
// since in the refusal tests the statement before it must be the one thing wrong with the listing.
const std::string kProgram = "program\n  proc MAIN main\n    END_BODY\n  endproc\nend\n";

// The Report a listing writes, read back; null, with the listing's error
// reported, when the listing is refused.
std::unique_ptr<qDocModel> reportOf(const std::string& listing) {
    tools::ListingError error;
    const std::optional<tools::ProgramImage> image = tools::parseListing(listing, error);
    if (!image) {
        // ADD_FAILURE records the failure but does not stop the test, so a caller must still check
        // the result for null before using it.
        ADD_FAILURE() << error.text();
        return nullptr;
    }
    // Only the Report is loaded here. A test that also looks at the Draft calls parseListing
    // itself and loads both bodies.
    return load(image->report);
}

// The statement stands without its line end, which expectRefused adds. The message is compared
// whole, so new wording in the parser has to be carried over here.
struct Refusal {
    const char* statement;
    const char* message;
};

// Each statement, the second line of a listing, fails the listing there
// with its message.
template <std::size_t N>
void expectRefused(const Refusal (&cases)[N]) {
    for (const Refusal& c : cases) {
        // A new error for each case keeps the line and message of the case before from passing for
        // this one's.
        tools::ListingError error;
        EXPECT_FALSE(tools::parseListing(std::string("report \"x\"\n") + c.statement + "\n" + kProgram, error))
            << c.statement;
        EXPECT_EQ(error.line, 2) << c.statement;
        EXPECT_EQ(error.message, c.message) << c.statement;
    }
}

// Equations: the notation's bytes in an equation record; a numbered one is
// displayed (full width) and anchored with its number, an inline one by
// \oN, and one that no paragraph names ends the last paragraph.
TEST(AsmObjects, EquationStatementsAnchorInlineAndNumberedEquations) {
    // The maker has to be there before the Report is loaded. As a guard it is also taken back when
    // an ASSERT leaves the test early.
    const EquationClassInPlace equationClass;
    // The notation is escaped twice: four backslashes in this source are two in the listing, and
    // those are one in the equation, {{\T4:1 {a}{b}}}. The anchors \o0 and \o1 have a single
    // backslash in the listing. No paragraph names a \o2, which leaves the third equation, number
    // 8, without a place of its own.
    const std::string listing =
        "report \"Mean \\o0 here\" \"\\o1\" \"last\"\n"
        "reportobject equation \"{x}\"\n"
        "reportobject equation \"{{\\\\T4:1 {a}{b}}}\" number=7\n"
        "reportobject equation \"{y}\" number=8\n" +
        kProgram;
    tools::ListingError error;
    const std::optional<tools::ProgramImage> image = tools::parseListing(listing, error);
    ASSERT_TRUE(image) << error.text();
    const tools::Bytes& body = image->report;
    // Looks for the bytes anywhere in the written body, so the anchors are checked as written,
    // before any reader has interpreted them.
    auto has = [&](const tools::Bytes& part) {
        return std::search(body.begin(), body.end(), part.begin(), part.end()) != body.end();
    };
    EXPECT_TRUE(has(tools::code::object(0)));
    // The number the reader of the document sees comes first, then the object's index: number 7
    // belongs to object 1.
    EXPECT_TRUE(has(tools::code::equation(7, 1)));
    // Searching for the paragraph's letters and the anchor as one run shows that the anchor
    // follows the text directly; finding the anchor alone would not tell which paragraph took it.
    tools::Bytes last = {'l', 'a', 's', 't'};
    const tools::Bytes anchor = tools::code::equation(8, 2);
    last.insert(last.end(), anchor.begin(), anchor.end());
    EXPECT_TRUE(has(last));
    std::unique_ptr<qDocModel> report = load(body);
    ASSERT_TRUE(report);
    // Kind 0 is the inline equation and kind 1 a numbered one. The third row has the same kind and
    // width as the second, although its anchor was added without being named in a paragraph.
    const struct {
        int index;
        std::uint8_t kind;
        const char* notation;
        bool fullWidth;
    } cases[] = {{0, 0, "{x}", false}, {1, 1, "{{\\T4:1 {a}{b}}}", true}, {2, 1, "{y}", true}};
    for (const auto& c : cases) {
        auto* e = dynamic_cast<qEquation*>(report->objects.liveObject(c.index));
        ASSERT_NE(e, nullptr) << c.index;
        EXPECT_EQ(e->kind, c.kind);
        EXPECT_EQ(e->testFlagBit3() != 0, c.fullWidth);
        // The buffer is compared up to position(), the end of the bytes it holds, with the bytes
        // the notation gives when it is converted directly.
        EXPECT_EQ(std::vector<std::uint8_t>(e->data.buffer(), e->data.buffer() + e->data.position()),
                  tools::equationBytes(c.notation));
    }
    // cvdis prints the statements back, and they give the same Report.
    const std::string printed = tools::printListing(*image);
    // The search text covers the doubled backslash, the number after the closing quote and the
    // start of the next statement, so a lost escape, a missing number or a change of order makes
    // it fail.
    EXPECT_NE(printed.find("\\\\T4:1 {a}{b}}}\" number=7\nreportobject equation"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\\o0"), std::string::npos) << printed;
    const std::optional<tools::ProgramImage> again = tools::parseListing(printed, error);
    ASSERT_TRUE(again) << error.text() << "\n" << printed;
    // The printed text need not equal the first listing; what counts is that it gives the same
    // Report byte for byte.
    EXPECT_EQ(again->report, body);
    // Notation that does not read, and words an equation does not take.
    for (const char* bad : {"reportobject equation \"{\\\\T\"\n", "reportobject equation\n",
                            "reportobject equation \"{x}\" size=3\n"}) {
        // In turn: a notation whose brace is never closed, a statement with no notation, and a
        // size, which graphs take but equations do not. Only the refusal is checked here, not its
        // line or message.
        EXPECT_FALSE(tools::parseListing(std::string(bad) + kProgram, error)) << bad;
    }
    setObjectMaker('E', nullptr);
}

TEST(AsmObjects, AGraphStatementPutsAWrittenGraphWhereItsAnchorIs) {
    asmtest::ScopedObjectClasses classes;
    // Each y= opens a trace, and the x=, e= and legend= after it belong to that trace, so the
    // first graph has two traces and only the first of them has an x. The Draft counts its objects
    // separately: its graph is \o0 again. Its object statement stands before the draft text that
    // names it, so the anchor must be resolved without regard to that order.
    const std::string listing =
        "report \"Before \\o0 after\" \"and \\o1\"\n"
        "reportobject graph y=v.3 x=Lib.MAIN:t e=err legend=\"v(t)\" y=w yaxis=log,0,3 xaxis=0,10,2 "
        "title.bottom=\"t / s\" title.left=Speed size=100,60\n"
        "reportobject graph y=z\n"
        "draftobject graph y=d xaxis=-1,1\n"
        "draft \"\\o0\"\n" +
        kProgram;
    tools::ListingError error;
    const std::optional<tools::ProgramImage> image = tools::parseListing(listing, error);
    ASSERT_TRUE(image) << error.text();
    std::unique_ptr<qDocModel> report = load(image->report);
    ASSERT_TRUE(report);
    auto* g = dynamic_cast<qGraph*>(report->objects.liveObject(0));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->traceCount, 2);
    // The reference v.3 is split into the bare name v and the index 3. The places in the arrays
    // are 0 for y, 1 for x and 2 for e.
    EXPECT_EQ(g->traces[0].bareNames[0], "v");
    EXPECT_EQ(g->traces[0].indexes[0], 3u);
    EXPECT_EQ(g->traces[0].references[1], "Lib.MAIN:t");
    EXPECT_EQ(g->traces[0].references[2], "err");
    EXPECT_EQ(g->traces[0].nameText, "v(t)");
    EXPECT_EQ(g->traces[1].references[0], "w");
    // Masking both flags and comparing with the logarithmic one alone checks two things at once:
    // log is set, and giving the limits 0,3 has switched the automatic scale off.
    EXPECT_EQ(g->yAxes.scale.flags & (qGraphScale::scaleAutomatic | qGraphScale::scaleLogarithmic),
              qGraphScale::scaleLogarithmic);
    EXPECT_EQ(g->yAxes.scale.maximum, 3);
    EXPECT_EQ(g->xAxes.scale.flags & qGraphScale::scaleAutomatic, 0);
    // The step is also kept as text, just as the listing wrote it.
    EXPECT_EQ(g->xAxes.scale.stepText, "2");
    EXPECT_EQ(g->titles.text[qGraphTitles::bottom], "t / s");
    // The whole flag word is compared, so giving titles at the left and bottom must not show one
    // at another side.
    EXPECT_EQ(g->titles.flags, qGraphTitles::leftShown | qGraphTitles::bottomShown);
    EXPECT_EQ(g->width, 100);
    EXPECT_DOUBLE_EQ(g->height, 60);
    // The second, in the second paragraph, at a new graph's size and
    // settings; its style colours stand in the document's colour table.
    auto* second = dynamic_cast<qGraph*>(report->objects.liveObject(1));
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(second->width, 76.2);
    // A style holds a reference into the document's colour table and not the colour itself, so it
    // has to be looked up in the table of the same document.
    const qColorEntry& red = report->docInfo.colorTable.colourOf(second->styles[1].lineColor);
    EXPECT_TRUE(red.sameRgb(255, 0, 0));
    // Loading the Draft writes the temporary body file anew while the Report's document is still
    // alive.
    std::unique_ptr<qDocModel> draft = load(image->draft);
    ASSERT_TRUE(draft);
    ASSERT_NE(dynamic_cast<qGraph*>(draft->objects.liveObject(0)), nullptr);
}

TEST(AsmObjects, WordsAGraphRefuses) {
    // The rows go from an unknown kind through words in the wrong place and malformed axes to
    // words with no key or too few numbers. The last row has no kind at all, which must be refused
    // without reading past the end of the line.
    const Refusal cases[] = {
        {"reportobject chart y=a", "no object kind \"chart\""},
        {"reportobject graph x=a", "x= before the first y="},
        {"reportobject graph y=a yaxis=1", "an axis is auto, log, MIN,MAX or MIN,MAX,STEP"},
        {"reportobject graph y=a xaxis=0,b", "\"b\" is no number (axis)"},
        {"reportobject graph y=a colour=3", "a graph takes no \"colour=\""},
        {"reportobject graph plain", "a graph takes key=value words, not \"plain\""},
        {"reportobject graph size=3", "size=WIDTH,HEIGHT in mm"},
        {"reportobject", "missing object kind"},
    };
    expectRefused(cases);
    std::string many = "reportobject graph";
    // The loop gives y=v0 to y=v32, 33 traces and so one more than a graph holds.
    for (int i = 0; i < 33; ++i) many += " y=v" + std::to_string(i);
    tools::ListingError error;
    EXPECT_FALSE(tools::parseListing(many + "\n" + kProgram, error));
    EXPECT_EQ(error.message, "a graph holds at most 32 traces");
}

TEST(AsmObjects, AnImageStatementWritesAnImageThatReadsBack) {
    asmtest::ScopedObjectClasses classes;
    const std::string listing =
        "report \"\\o0 \\o1\"\n"
        "reportobject image matrix=m x=Lib.MAIN:t palette=pal orientation=3 flags=vmirror,direct,fixedzoom "
        "zoom=-2 xaxis=0,10 yaxis=-1,1,0.5 colours=0,255 title.top=\"m over t\"\n"
        "reportobject image matrix=z\n" +
        kProgram;
    std::unique_ptr<qDocModel> report = reportOf(listing);
    ASSERT_TRUE(report);
    auto* im = dynamic_cast<qImage*>(report->objects.liveObject(0));
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->trace.references[qImageTrace::Matrix], "m");
    EXPECT_EQ(im->trace.references[qImageTrace::X], "Lib.MAIN:t");
    // No y= was given, and the reference stays empty instead of taking a name from its neighbours.
    EXPECT_EQ(im->trace.references[qImageTrace::Y], "");
    EXPECT_EQ(im->trace.references[qImageTrace::ColorMap], "pal");
    EXPECT_EQ(im->orientation, 3);
    EXPECT_EQ(im->imageFlags, qImage::mirrorVertical | qImage::directColor | qImage::fixedZoom);
    EXPECT_EQ(im->zoom, -2);
    // A negative zoom shrinks: -2 gives the factor 1/2.
    EXPECT_DOUBLE_EQ(im->zoomFactor, 0.5);
    EXPECT_EQ(im->xAxes.scale.flags & qGraphScale::scaleAutomatic, 0);
    EXPECT_EQ(im->xAxes.scale.maximum, 10);
    // An exact comparison is right here because 0.5 has an exact binary value.
    EXPECT_EQ(im->yAxes.scale.step, 0.5L);
    // The two numbers of colours= become the limits of the colour scale and, as on an axis, switch
    // its automatic range off.
    EXPECT_EQ(im->colourScale.flags & qGraphScale::scaleAutomatic, 0);
    EXPECT_EQ(im->colourScale.maximum, 255);
    EXPECT_EQ(im->titles.text[qGraphTitles::top], "m over t");
    // The second: a new image's settings, 256 x 256 cells at zoom 1.
    auto* plain = dynamic_cast<qImage*>(report->objects.liveObject(1));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->zoom, 1);
    EXPECT_EQ(plain->rasterWidth, 256);
    EXPECT_EQ(plain->imageFlags, 0);
}

TEST(AsmObjects, WordsAnImageRefuses) {
    // The values lie just or well outside what is allowed: orientation 4 is the first above 3, and
    // 40000 is above 32767. The flag list is checked word by word, so direct passes and only
    // sideways is named. A log axis, which a graph accepts, is refused for an image.
    const Refusal cases[] = {
        {"reportobject image matrix=m orientation=4", "orientation is 0, 1, 2 or 3"},
        {"reportobject image flags=direct,sideways", "no image flag \"sideways\" (hmirror, vmirror, direct, fixedzoom)"},
        {"reportobject image zoom=1.5", "zoom is a whole number from -32767 to 32767"},
        {"reportobject image zoom=40000", "zoom is a whole number from -32767 to 32767"},
        {"reportobject image xaxis=log,0,1", "\"log\" is no number (an image axis)"},
        {"reportobject image yaxis=2", "an image axis is auto, MIN,MAX or MIN,MAX,STEP"},
        {"reportobject image colours=0,x", "\"x\" is no number (the colour scale)"},
        {"reportobject image size=3,4", "an image takes its size from its raster, not size="},
        {"reportobject image legend=a", "an image takes no \"legend=\""},
        {"reportobject image m", "an image takes key=value words, not \"m\""},
    };
    expectRefused(cases);
}

// A table's columns each start at col= and take the words after it; the
// table's own words may stand anywhere. A value field takes its reference
// and format.
TEST(AsmObjects, TableAndValueStatementsWriteWhatTheirClassesReadBack) {
    asmtest::ScopedObjectClasses classes;
    // Words of the table such as flags=6 and first= stand among the column words on purpose: they
    // must reach the table whichever column is open.
    const std::string listing =
        "report \"\\o0 and \\o1 \\o2\"\n"
        "reportobject table col=t header=\"t / s\" width=8 margin=-1 format=decimal digits=3 flags=6 "
        "col=m.2 format=scientific digits=-1 col=b format=7 first=4294967295 rows=-5 fontsize=12 frame=0\n"
        "reportobject value ref=k format=scientific width=-3 digits=20\n"
        "reportobject value\n" +
        kProgram;
    std::unique_ptr<qDocModel> report = reportOf(listing);
    ASSERT_TRUE(report);
    auto* t = dynamic_cast<qTable*>(report->objects.liveObject(0));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->columnCount, 3);
    // What a column leaves out is filled in: the header becomes the bare name, the width 16, the
    // margin 2 and the digits 2. The reference m.2 is kept whole and also split into m and index
    // 2. The format words decimal and scientific become 1 and 2, while a plain number such as 7 is
    // taken as it is.
    const struct {
        const char *reference, *name, *header;
        std::int32_t index;
        int format, width, margin, digits;
    } columns[] = {
        {"t", "t", "t / s", 0, 1, 8, -1, 3},
        {"m.2", "m", "m", 2, 2, 16, 2, -1},
        {"b", "b", "b", 0, 7, 16, 2, 2},
    };
    for (int i = 0; i < 3; ++i) {
        const qTableCol& col = t->columns[i];
        EXPECT_EQ(col.reference, columns[i].reference) << i;
        EXPECT_EQ(col.name, columns[i].name) << i;
        EXPECT_EQ(col.header, columns[i].header) << i;
        EXPECT_EQ(col.elementIndex, columns[i].index) << i;
        EXPECT_EQ(col.format, columns[i].format) << i;
        EXPECT_EQ(col.width, columns[i].width) << i;
        EXPECT_EQ(col.margin, columns[i].margin) << i;
        EXPECT_EQ(col.digits, columns[i].digits) << i;
    }
    EXPECT_EQ(t->tableFlags, 6);
    // This is the largest unsigned 32-bit number, which a signed 32-bit field on the way would not
    // hold.
    EXPECT_EQ(t->firstElement, 4294967295u);
    EXPECT_EQ(t->rowCount, -5);
    EXPECT_EQ(t->font.size, 12);
    EXPECT_EQ(t->frameKind, 0);
    auto* k = dynamic_cast<qText*>(report->objects.liveObject(1));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->name, "k");
    // The word scientific gives the same number 2 as in a table column.
    EXPECT_EQ(k->format, 2);
    EXPECT_EQ(k->width, -3);
    EXPECT_EQ(k->digits, 20);
    auto* bare = dynamic_cast<qText*>(report->objects.liveObject(2));
    ASSERT_NE(bare, nullptr);
    // A value field without words is accepted and has an empty reference.
    EXPECT_EQ(bare->name, "");
}

TEST(AsmObjects, WordsATableOrAValueRefuses) {
    // The numbers are tried at the edges of their ranges: 128 is one above the largest width and 0
    // one below the smallest font size. 1e300 and -1e300 fit no integer type, so the range must be
    // checked before the conversion, which C++ leaves undefined for such values.
    const Refusal cases[] = {
        {"reportobject table header=a col=t", "header= before the first col="},
        {"reportobject table t", "a table takes key=value words, not \"t\""},
        {"reportobject table col=t colour=3", "a table takes no \"colour=\""},
        {"reportobject table col=t width=128", "\"128\" is no whole number from -128 to 127 (width)"},
        {"reportobject table col=t format=fixed", "\"fixed\" is no number (format)"},
        {"reportobject table fontsize=0", "\"0\" is no whole number from 1 to 127 (fontsize)"},
        {"reportobject table first=-1", "\"-1\" is no whole number from 0 to 4294967295 (first)"},
        {"reportobject table first=1e300", "\"1e300\" is no whole number from 0 to 4294967295 (first)"},
        {"reportobject table rows=2.5", "\"2.5\" is no whole number from -32768 to 32767 (rows)"},
        {"reportobject value ref=k header=x", "a value takes no \"header=\""},
        {"reportobject value k", "a value takes no \"k\""},
        {"reportobject value digits=-1e300", "\"-1e300\" is no whole number from -128 to 127 (digits)"},
    };
    expectRefused(cases);
    std::string many = "reportobject table";
    // The names v0 to v127 make 128 columns, one more than a table holds.
    for (int i = 0; i < 128; ++i) many += " col=v" + std::to_string(i);
    tools::ListingError error;
    EXPECT_FALSE(tools::parseListing("report \"x\"\n" + many + "\n" + kProgram, error));
    EXPECT_EQ(error.message, "a table holds at most 127 columns");
}

}  // namespace
