// A graph on real output: a page of the reference printer written as a PDF
// (its texts read back by pdftotext) and an RTF picture (its metafile read
// back by wmf2svg); an export that cannot write its picture says so in the
// text and leaves the document drawing where it drew before.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "document/format/styletable.h"
#include "objects/draw_fixture.h"
#include "kit/byte_files.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf2svg_scene.h"
#include "kit/print/print_job.h"
#include "kit/print/printer.h"
#include "objects/object_page.h"
#include "objects/graph/graph.h"
#include "objects/rtf_picture.h"
#include "objects/trace_fixture.h"

namespace {

using namespace testbytes;

// A document with real fonts whose screen is a bitmap at 96 dpi, and a
// frozen graph of 1 .. 10 on fixed axes 0 .. 10 with two titles.
struct OutputGraph {
    OutputGraph() : screenPixels(kit::Bitmap::compatible(800, 600)), screen(screenPixels) {
        setUpDocument(doc);
        doc.screenDisplay = &screen;
        y = realVar({10}, oneTo(10));
        qVar* ys[] = {y.get()};
        qVar* none[] = {nullptr};
        graph = std::make_unique<qGraph>(&doc, ys, none, none, none, 1);
        graph->titles.flags = qGraphTitles::topShown | qGraphTitles::bottomShown;
        graph->titles.text[qGraphTitles::top] = "Velocity";
        graph->titles.text[qGraphTitles::bottom] = "Seconds";
        for (qGraphAxes* a : {&graph->yAxes, &graph->xAxes}) {
            a->scale.flags = 0;
            a->scale.minimumText = "0";
            a->scale.maximumText = "10";
            a->scale.stepText = "2";
            a->parseTexts();
        }
    }
    qDocInfo doc;
    kit::Bitmap screenPixels;
    kit::RasterDisplay screen;
    std::unique_ptr<qVar> y;
    std::unique_ptr<qGraph> graph;
};

}  // namespace

TEST(GraphOutput, APrintedPageHoldsTheTitlesAndTickNumbers) {
    OutputGraph g;
    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    ASSERT_TRUE(printer.isReferencePrinter());
    const std::string path = tempPath("graph.pdf");
    std::remove(path.c_str());
    ObjectPage page(*g.graph, g.doc, 600, 2600, 3000, 2000);
    kit::PrintJob job(printer, page);
    job.setTitle("Graph");
    job.setOutputFile(path);
    ASSERT_TRUE(job.run()) << job.error();
    if (!haveTool("/usr/bin/pdftotext")) GTEST_SKIP() << "poppler-utils is missing";
    const std::string text = run("/usr/bin/pdftotext -layout " + path + " -");
    for (const char* word : {"Velocity", "Seconds", "10", "8", "6", "4", "2", "0"})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    std::remove(path.c_str());
}

TEST(GraphOutput, AnRtfPictureReadsBackWithItsTitleAndTrace) {
    OutputGraph g;
    const double xBefore = g.doc.pxPerMmX;
    std::ostringstream rtf;
    ASSERT_EQ(g.graph->writeRtf(rtf), 1);
    EXPECT_EQ(g.doc.drawDisplay, nullptr);
    EXPECT_EQ(g.doc.pxPerMmX, xBefore);
    const std::string text = rtf.str();
    EXPECT_EQ(text.find("CANNOT"), std::string::npos);
    // 75 x 50 mm: 4252 x 2835 twips, the picture 4 twips larger.
    EXPECT_NE(text.find("\\picwgoal4256"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("\\pichgoal2839"), std::string::npos);
    const kit::Metafile m = wmf2svg::rtfPicture(text);
    ASSERT_FALSE(m.bytes.empty());
    EXPECT_EQ(m.xExt, 7500 + 7);
    EXPECT_EQ(m.yExt, 5000 + 7);

    if (!haveTool(rtfpicture::kWmf2svg)) GTEST_SKIP() << "wmf2svg is missing";
    const std::string svg = rtfpicture::svgOf(m, "graph.wmf");
    const std::string shown = rtfpicture::shownText(svg);
    EXPECT_NE(shown.find("Velocity"), std::string::npos) << svg.substr(0, 2000);
    EXPECT_NE(shown.find("Seconds"), std::string::npos);
    // The left axis line (a narrow filled rectangle) spans the data area's
    // height; the trace's nine segments lie inside it, rising to the right.
    double axisX = -1, axisTop = 0, axisBottom = 0;
    const std::regex rect("<rect x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" width=\"([-0-9.]+)\" height=\"([-0-9.]+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it) {
        const double w = std::stod((*it)[3]), h = std::stod((*it)[4]);
        if (w < 5 && h > 100 && axisX < 0) axisX = std::stod((*it)[1]), axisTop = std::stod((*it)[2]), axisBottom = axisTop + h;
    }
    ASSERT_GT(axisX, 0) << svg.substr(0, 3000);
    const std::regex line("<line x1=\"([-0-9.]+)\" y1=\"([-0-9.]+)\" x2=\"([-0-9.]+)\" y2=\"([-0-9.]+)\"");
    int segments = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), line); it != std::sregex_iterator(); ++it) {
        const double x1 = std::stod((*it)[1]), y1 = std::stod((*it)[2]), x2 = std::stod((*it)[3]), y2 = std::stod((*it)[4]);
        ++segments;
        EXPECT_GT(x1, axisX);
        EXPECT_GT(x2, x1);
        EXPECT_LT(y2, y1);
        for (double yy : {y1, y2}) {
            EXPECT_GE(yy, axisTop - 2);
            EXPECT_LE(yy, axisBottom + 2);
        }
    }
    EXPECT_EQ(segments, 9) << svg.substr(0, 3000);
}

namespace {
struct PictureRefused : qGraph {
    using qGraph::qGraph;
    int writeRtfPicture(std::ostream&, const kit::Metafile&, int, int, int, int) override { return 0; }
};
}  // namespace

TEST(GraphOutput, AnExportWithoutItsPictureSaysSoAndRestoresTheDocument) {
    OutputGraph g;
    kit::RasterDisplay drawing(g.screenPixels);
    g.doc.drawDisplay = &drawing;
    PictureRefused refused(&g.doc, true);
    std::ostringstream rtf;
    EXPECT_EQ(refused.writeRtf(rtf), 1);
    EXPECT_NE(rtf.str().find("CANNOT DRAW GRAPH"), std::string::npos);
    EXPECT_EQ(g.doc.drawDisplay, &drawing);
    EXPECT_DOUBLE_EQ(g.doc.pxPerMmX, 96 / 25.4);
    EXPECT_DOUBLE_EQ(g.doc.pxPerMmY, 96 / 25.4);
}

// Damaged stored lengths (an axis pen 50 mm wide, ticks 10^30 mm long, a
// trace pen a kilometre wide) draw inside the graph's place and nowhere
// else, on a display the graph draws on directly.
TEST(GraphOutput, ADamagedLengthDrawsInsideItsPlace) {
    struct Damage {
        const char* name;
        void (*apply)(qGraph&);
    };
    const Damage cases[] = {
        {"axis pen", [](qGraph& g) { g.layout.axisLineWidth = 50; }},
        {"ticks",
         [](qGraph& g) {
             g.layout.majorTickLength = 1e30f;
             for (qGraphAxes* a : {&g.yAxes, &g.xAxes})
                 for (qGraphAxis& s : a->side) s.tickStyle = qGraphAxis::majorOutside;
         }},
        {"trace pen", [](qGraph& g) { g.styles[0].lineWidth = 1e6f; }},
    };
    constexpr std::uint32_t kMarked = 0x123456;
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        OutputGraph g;
        d.apply(*g.graph);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) g.screenPixels.setPixel(x, y, kMarked);
        kit::RasterDisplay drawing(g.screenPixels);
        g.doc.drawDisplay = &drawing;
        qDrawInfo info;
        info.owner = &g.doc;
        info.update = {0, 0, 800, 600};
        g.graph->draw(200, 450, 400, 300, 0, info, 0);  // the place (200, 150) .. (600, 450)
        g.doc.drawDisplay = nullptr;
        int outside = 0, inside = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                std::uint32_t c = 0;
                g.screenPixels.pixel(x, y, &c);
                const bool in = x >= 200 && x < 600 && y >= 150 && y < 450;
                if ((c & 0xFFFFFF) != kMarked) (in ? inside : outside)++;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(inside, 400 * 300 / 2);
    }
}
