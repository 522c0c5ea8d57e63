// The printer display and print jobs on the reference printer: its geometry,
// the order of a job's calls, the PDF it writes (read back by poppler's
// tools), jobs that end without a file, and a caller's writer that takes
// the finished document in the job's place.
#include "kit/print/printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "kit/byte_files.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/font.h"
#include "kit/print/print_job.h"
#include "kit/print/print_queues.h"
#include "kit/test_fonts.h"

namespace {

using namespace testbytes;

// A view whose pages draw by a function; it logs the job's calls.
class PagesView : public kit::Printable {
public:
    PagesView(int pages, std::function<void(kit::Display&, int)> draw) : pages_(pages), draw_(std::move(draw)) {}

    bool printSetup(kit::Display& printer) override {
        log += "setup " + std::to_string(printer.kind()) + "\n";
        return setupAnswer;
    }
    bool printPage(kit::Display& printer) override {
        const kit::Rect band = printer.updateRect();
        log += "page " + std::to_string(page_) + " band " + std::to_string(band.left) + " " + std::to_string(band.top) +
               " " + std::to_string(band.right) + " " + std::to_string(band.bottom) + "\n";
        draw_(printer, page_);
        return true;
    }
    bool nextPage() override {
        ++page_;
        log += "next\n";
        return page_ <= pages_;
    }

    kit::PaperSize pagePaper() override { return paper; }

    std::string log;
    bool setupAnswer = true;
    kit::PaperSize paper;  // none: the pages follow the printer's paper

private:
    int pages_;
    int page_ = 1;
    std::function<void(kit::Display&, int)> draw_;
};

bool exists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

TEST(PrinterDisplay, TheReferencePrinterAnswersItsGeometry) {
    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    EXPECT_EQ(printer.kind(), kit::displaykind::printer);
    EXPECT_TRUE(printer.isReferencePrinter());
    EXPECT_EQ(printer.deviceName(), "");
    EXPECT_EQ(printer.dpiX(), 600);
    EXPECT_EQ(printer.dpiY(), 600);
    EXPECT_EQ(printer.physicalSize(), (kit::Extent{4961, 7016}));
    EXPECT_EQ(printer.printingOffset(), (kit::Point{0, 0}));
    EXPECT_EQ(printer.size(), (kit::Extent{4961, 7016}));
    EXPECT_EQ(printer.textColor(), 0x000000u);
    EXPECT_EQ(printer.backgroundColor(), 0xFFFFFFu);
    EXPECT_FALSE(printer.isPrinting());

    const struct {
        int paper, orientation;
        kit::Extent size;
    } papers[] = {
        {kit::paper::letter, kit::orientation::portrait, {5100, 6600}},
        {kit::paper::legal, kit::orientation::portrait, {5100, 8400}},
        {kit::paper::a3, kit::orientation::portrait, {7016, 9921}},
        {kit::paper::a5, kit::orientation::portrait, {3496, 4961}},
        {kit::paper::a4, kit::orientation::landscape, {7016, 4961}},
    };
    for (const auto& p : papers) {
        ASSERT_TRUE(printer.applySetup(kit::PrinterSetup{"", p.paper, p.orientation}));
        EXPECT_EQ(printer.physicalSize(), p.size) << p.paper;
        EXPECT_EQ(printer.size(), p.size) << p.paper;
        EXPECT_EQ(printer.setup().paper, p.paper);
    }
    // A printer that is not installed is refused and changes nothing.
    EXPECT_FALSE(printer.applySetup(kit::PrinterSetup{"No Such Printer", kit::paper::a4, kit::orientation::portrait}));
    EXPECT_EQ(printer.size(), (kit::Extent{7016, 4961}));
    // Asked for at construction, it gives the reference printer.
    kit::PrinterDisplay missing{kit::PrinterSetup{"No Such Printer", kit::paper::letter, kit::orientation::portrait}};
    EXPECT_TRUE(missing.isReferencePrinter());
    EXPECT_EQ(missing.size(), (kit::Extent{5100, 6600}));
}

// A printer's device opened for a set-up, or another set-up applied, asks
// the print system for its queues once: the queue looked for, its paper
// measured and, when the paper is refused, the queue told from one that is
// not installed all come of one listing.
TEST(PrinterDisplay, ADeviceIsOpenedOnOneListingOfTheQueues) {
    constexpr int unknownPaper = 99;  // refused by the stand-in's printers
    const kit::PrinterSetup office{"Office", kit::paper::a4, kit::orientation::portrait};
    const struct {
        const char* what;
        kit::PrinterSetup made, applied;  // applied: none when its printer is empty
        bool takesApplied;
        const char* device;
    } cases[] = {
        {"made for its queue", office, {}, false, "Office"},
        {"made for a paper its printer refuses", {"Office", unknownPaper, kit::orientation::portrait}, {}, false, ""},
        {"made for a queue that is gone", {"Gone", kit::paper::a4, kit::orientation::portrait}, {}, false, ""},
        {"another paper applied", office, {"Office", kit::paper::letter, kit::orientation::portrait}, true, "Office"},
        {"a paper its printer refuses applied", office, {"Office", unknownPaper, kit::orientation::portrait}, false,
         "Office"},
        {"a queue that is gone applied", office, {"Gone", kit::paper::a4, kit::orientation::portrait}, false,
         "Office"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::ScriptedPrintQueues queues({"Office"});
        kit::PrinterDisplay printer{c.made};
        if (!c.applied.printer.empty()) {
            queues.listings = 0;
            EXPECT_EQ(printer.applySetup(c.applied), c.takesApplied);
        }
        EXPECT_EQ(printer.deviceName(), c.device);
        EXPECT_EQ(queues.listings, 1);
    }
}

// Layout measures on the reference printer's information display as on the
// printer itself.
TEST(PrinterDisplay, TheInformationDisplayMeasuresAsThePrinter) {
    auto info = kit::RasterDisplay::referencePrinter();
    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    EXPECT_EQ(info->kind(), kit::displaykind::printer);
    EXPECT_EQ(info->dpiY(), printer.dpiY());
    EXPECT_EQ(info->size(), printer.size());
    auto font = makeFont("Times New Roman", -100);
    info->pushFont(font.get());
    printer.pushFont(font.get());
    EXPECT_EQ(info->textExtent("Pelmor report"), printer.textExtent("Pelmor report"));
    EXPECT_EQ(info->textMetrics(), printer.textMetrics());
    // The device default font is made for 600 dots per inch.
    EXPECT_EQ(printer.popFont(), font.get());
    EXPECT_EQ(printer.textMetrics().height, 100);
}

// Three pages of text: the protocol in order, and the PDF as poppler reads it.
TEST(PrintJob, ThreePagesBecomeAPdfThatReadsBack) {
    ASSERT_EQ(makeFont("Times New Roman", -100)->matchedFace(), "Liberation Serif");
    auto serif = makeFont("Times New Roman", -100);
    auto symbol = makeFont("Symbol", -100);
    PagesView view(3, [&](kit::Display& d, int page) {
        d.pushFont(serif.get());
        d.textOut(600, 1200, "Page" + std::to_string(page));
        d.textOut(600, 1800, "quotes \x80\x93\x94 end");
        d.replaceFont(symbol.get());
        d.textOut(600, 2400, "abg");
        d.popFont();
    });
    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    const std::string path = tempPath("three-pages.pdf");
    std::remove(path.c_str());
    kit::PrintJob job(printer, view);
    job.setTitle("Pelmor - Report");
    job.setOutputFile(path);
    ASSERT_TRUE(job.start()) << job.error();
    EXPECT_TRUE(printer.isPrinting());
    EXPECT_EQ(job.pageNumber(), 1);
    EXPECT_FALSE(exists(path)) << "the file is written when the job ends";
    EXPECT_TRUE(job.printNextPage());
    EXPECT_EQ(job.pageNumber(), 2);
    EXPECT_TRUE(job.printNextPage());
    EXPECT_FALSE(job.printNextPage());
    EXPECT_EQ(job.pageNumber(), 3);
    EXPECT_FALSE(job.isPrinting());
    EXPECT_FALSE(printer.isPrinting());
    EXPECT_TRUE(job.error().empty()) << job.error();
    EXPECT_EQ(view.log,
              "setup 3\n"
              "page 1 band 0 0 4961 7016\n"
              "next\n"
              "page 2 band 0 0 4961 7016\n"
              "next\n"
              "page 3 band 0 0 4961 7016\n"
              "next\n");
    ASSERT_TRUE(exists(path));

    if (!haveTool("/usr/bin/pdfinfo") || !haveTool("/usr/bin/pdftotext"))
        GTEST_SKIP() << "poppler-utils is missing";
    const std::string info = run("/usr/bin/pdfinfo " + path);
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Pelmor - Report"), std::string::npos) << info;
    const std::string text = run("/usr/bin/pdftotext -layout " + path + " -");
    for (const char* expected : {"Page1", "Page2", "Page3", "quotes \u20AC\u201C\u201D end", "abg"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // The word drawn at (600, 1200) device units: 600 of them are an inch.
    const std::string boxes = run("/usr/bin/pdftotext -f 1 -l 1 -bbox " + path + " -");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(boxes, m, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>Page1<"))) << boxes;
    EXPECT_NEAR(std::stod(m[1]), 72.0, 0.5);
    EXPECT_NEAR(std::stod(m[2]), 144.0, 1.0);
    std::remove(path.c_str());
}

TEST(PrintJob, PaperAndOrientationReachThePdf) {
    if (!haveTool("/usr/bin/pdfinfo")) GTEST_SKIP() << "poppler-utils is missing";
    const struct {
        int paper, orientation;
        const char* size;
    } cases[] = {
        {kit::paper::letter, kit::orientation::portrait, "612 x 792 pts (letter)"},
        {kit::paper::a4, kit::orientation::landscape, "842 x 595 pts (A4)"},
    };
    for (const auto& c : cases) {
        kit::PrinterDisplay printer{kit::PrinterSetup{"", c.paper, c.orientation}};
        PagesView view(1, [](kit::Display& d, int) { d.rectangle(0, 0, 100, 100); });
        const std::string path = tempPath("paper.pdf");
        kit::PrintJob job(printer, view);
        job.setOutputFile(path);
        ASSERT_TRUE(job.run()) << job.error();
        const std::string info = run("/usr/bin/pdfinfo " + path);
        EXPECT_NE(info.find(c.size), std::string::npos) << info;
        EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
        std::remove(path.c_str());
    }
}

// An aborted job, a refused set-up and a job without a file leave no file;
// an older file of the name stays as it was.
TEST(PrintJob, JobsThatDoNotEndWellLeaveNoFile) {
    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    const std::string path = tempPath("aborted.pdf");
    std::remove(path.c_str());
    {
        PagesView view(5, [](kit::Display& d, int) { d.textOut(100, 100, "x"); });
        kit::PrintJob job(printer, view);
        job.setOutputFile(path);
        ASSERT_TRUE(job.start());
        ASSERT_TRUE(job.printNextPage());
        job.abort();
        EXPECT_FALSE(job.isPrinting());
        EXPECT_FALSE(printer.isPrinting());
        EXPECT_FALSE(job.printNextPage());
        EXPECT_FALSE(exists(path));
    }
    {
        PagesView view(2, [](kit::Display&, int) {});
        view.setupAnswer = false;
        kit::PrintJob job(printer, view);
        job.setOutputFile(path);
        EXPECT_FALSE(job.start());
        EXPECT_FALSE(job.error().empty());
        EXPECT_FALSE(exists(path));
        EXPECT_FALSE(printer.isPrinting());
    }
    {
        // Destroyed while printing: aborted.
        PagesView view(2, [](kit::Display&, int) {});
        kit::PrintJob job(printer, view);
        job.setOutputFile(path);
        ASSERT_TRUE(job.start());
    }
    EXPECT_FALSE(exists(path));
    EXPECT_FALSE(printer.isPrinting());
    {
        PagesView view(1, [](kit::Display&, int) {});
        kit::PrintJob job(printer, view);
        EXPECT_FALSE(job.start()) << "no file named";
        EXPECT_NE(job.error().find("no file"), std::string::npos) << job.error();
    }
    {
        writeFile(path, Bytes{'o', 'l', 'd'});
        PagesView view(3, [](kit::Display&, int) {});
        kit::PrintJob job(printer, view);
        job.setOutputFile(path);
        ASSERT_TRUE(job.start());
        // Another job cannot have the printer meanwhile, nor change it.
        PagesView other(1, [](kit::Display&, int) {});
        kit::PrintJob second(printer, other);
        second.setOutputFile(path + ".2");
        EXPECT_FALSE(second.start());
        EXPECT_FALSE(printer.applySetup(kit::PrinterSetup{"", kit::paper::letter, kit::orientation::portrait}));
        job.abort();
        EXPECT_EQ(readFile(path), (Bytes{'o', 'l', 'd'}));
        EXPECT_FALSE(exists(path + ".2"));
        std::remove(path.c_str());
    }
}

// A writer given beside the file takes the finished document, once, when
// the job has ended well: the PDF's bytes whole, and the job writes no file
// of its own (an older one stays as it was, whatever the writer answers).
// The writer's false fails the job with no system reason of the job's; an
// aborted job never calls it.
TEST(PrintJob, AWriterBesideTheFileTakesTheDocumentAndTheJobWritesNone) {
    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    const std::string path = tempPath("written-by-caller.pdf");
    const Bytes older{'o', 'l', 'd'};
    const struct {
        const char* what;
        bool answer;
        bool aborted;
    } cases[] = {{"written", true, false}, {"not written", false, false}, {"aborted", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, older);
        PagesView view(3, [](kit::Display& d, int page) { d.textOut(600, 600, "Page" + std::to_string(page)); });
        kit::PrintJob job(printer, view);
        std::vector<std::string> handed;
        job.setOutputFile(path, [&](std::string_view document) {
            handed.emplace_back(document);
            EXPECT_FALSE(printer.isPrinting()) << "the document is handed over once the job has ended";
            return c.answer;
        });
        ASSERT_TRUE(job.start()) << job.error();
        ASSERT_TRUE(job.printNextPage());
        if (c.aborted) job.abort();
        while (job.printNextPage()) {
        }
        EXPECT_EQ(readFile(path), older);
        EXPECT_TRUE(job.fileError().empty()) << job.fileError();
        if (c.aborted) {
            EXPECT_TRUE(handed.empty());
            continue;
        }
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0].rfind("%PDF-", 0), 0u);
        EXPECT_NE(handed[0].find("%%EOF", handed[0].size() - 8), std::string::npos);
        EXPECT_EQ(job.error().empty(), c.answer) << job.error();
        if (!haveTool("/usr/bin/pdfinfo")) continue;
        // What was handed over is the whole document: its three pages read back.
        const std::string copy = tempPath("handed.pdf");
        writeFile(copy, Bytes(handed[0].begin(), handed[0].end()));
        EXPECT_NE(run("/usr/bin/pdfinfo " + copy).find("Pages:           3"), std::string::npos);
        std::remove(copy.c_str());
    }
    std::remove(path.c_str());
}

// A job on a queue's printer ends well only when the queue took it: asked
// before the first page, the queue's refusal, a scheduler that is not
// running and a queue that is gone stop the job before anything prints;
// the same met when the document is handed over, and a hand-over that
// fails, end it without a job. The reason is the user's sentence.
TEST(PrintJob, AJobForAQueueEndsWellOnlyWhenTheQueueTookIt) {
    using Change = void (*)(kit::ScriptedPrintQueues&);
    const Change refuse = [](kit::ScriptedPrintQueues& q) { q.refusing = {"Office"}; };
    const Change stop = [](kit::ScriptedPrintQueues& q) { q.schedulerRunning = false; };
    const Change remove = [](kit::ScriptedPrintQueues& q) { q.queues = {"Lab"}; };
    const Change fail = [](kit::ScriptedPrintQueues& q) { q.failure = "Broken pipe"; };
    const struct {
        const char* outcome;
        Change before;     // before the job starts
        Change meanwhile;  // while its second page prints
        bool starts;
        const char* reason;  // empty: the queue took the job
    } cases[] = {
        {"accepted", nullptr, nullptr, true, ""},
        {"refused", refuse, nullptr, false, "The printer is not accepting jobs."},
        {"no scheduler", stop, nullptr, false, "The print service is not running."},
        {"the queue gone", remove, nullptr, false, "The printer is no longer installed."},
        {"refused while printing", nullptr, refuse, true, "The printer is not accepting jobs."},
        {"the scheduler stopped while printing", nullptr, stop, true, "The print service is not running."},
        {"the queue deleted while printing", nullptr, remove, true, "The printer is no longer installed."},
        {"a hand-over that fails", nullptr, fail, true, "Broken pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        kit::ScriptedPrintQueues queues({"Office", "Lab"});
        kit::PrinterDisplay printer;
        ASSERT_EQ(printer.deviceName(), "Office");
        ASSERT_FALSE(printer.isReferencePrinter());
        EXPECT_EQ(printer.dpiX(), kit::ScriptedPrintQueues::dpi);
        EXPECT_EQ(printer.physicalSize(), (kit::Extent{2550, 3300}));
        EXPECT_EQ(printer.printingOffset(), (kit::Point{75, 75}));
        int printed = 0;
        PagesView view(3, [&](kit::Display& d, int page) {
            ++printed;
            if (page == 2 && c.meanwhile) c.meanwhile(queues);
            d.textOut(0, 0, "Page" + std::to_string(page));
        });
        if (c.before) c.before(queues);
        kit::PrintJob job(printer, view);
        job.setTitle("Pelmor - Document: demo");
        EXPECT_EQ(job.start(), c.starts) << job.error();
        while (job.printNextPage()) {
        }
        EXPECT_EQ(job.printerError(), c.reason);
        EXPECT_EQ(job.error().empty(), std::string(c.reason).empty()) << job.error();
        EXPECT_EQ(printed, c.starts ? 3 : 0);
        EXPECT_FALSE(printer.isPrinting());
        if (*c.reason) {
            EXPECT_TRUE(queues.jobs.empty());
            continue;
        }
        ASSERT_EQ(queues.jobs.size(), 1u);
        const kit::ScriptedPrintQueues::Job& taken = queues.jobs[0];
        EXPECT_EQ(taken.queue, "Office");
        EXPECT_EQ(taken.title, "Pelmor - Document: demo");
        EXPECT_EQ(taken.setup, (kit::PrinterSetup{"Office", kit::paper::letter, kit::orientation::portrait}));
        if (!haveTool("/usr/bin/pdfinfo") || !haveTool("/usr/bin/pdftotext")) continue;
        const std::string path = tempPath("queued.pdf");
        writeFile(path, Bytes(taken.pdf.begin(), taken.pdf.end()));
        const std::string info = run("/usr/bin/pdfinfo " + path);
        EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
        EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
        // Drawn at the printable area's corner: a quarter inch in.
        const std::string boxes = run("/usr/bin/pdftotext -f 2 -l 2 -bbox " + path + " -");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(boxes, m, std::regex("xMin=\"([0-9.]+)\"[^>]*>Page2<"))) << boxes;
        EXPECT_NEAR(std::stod(m[1]), 18.0, 1.0);
        std::remove(path.c_str());
    }
}

// Pages made for a paper of their own print on it, the right way round,
// whatever the printer is set up for: while the job prints the printer
// measures that paper (the view draws on the whole of it, its last row
// too), the queue is handed the paper and orientation with the job, and
// the printer has its own set-up back afterwards.
TEST(PrintJob, PagesMadeForAPaperOfTheirOwnPrintOnIt) {
    using kit::orientation::landscape;
    using kit::orientation::portrait;
    const struct {
        const char* what;
        kit::PrinterSetup printer;  // a printer's name: the stand-in's queue
        kit::PaperSize pages;
        int paper, orientation;  // the job's
        kit::Extent printable;   // while it prints
        const char* size;        // the PDF's page, as pdfinfo reads it
    } cases[] = {
        {"A4 pages, the PDF file turned to landscape", {"", kit::paper::a4, landscape}, {210, 297}, kit::paper::a4,
         portrait, {4961, 7016}, "595 x 842 pts \\(A4\\)"},
        {"Letter pages on the PDF file's A4", {"", kit::paper::a4, portrait}, {215.9, 279.4}, kit::paper::letter,
         portrait, {5100, 6600}, "612 x 792 pts \\(letter\\)"},
        {"landscape A5 pages on portrait A4", {"", kit::paper::a4, portrait}, {210, 148}, kit::paper::a5, landscape,
         {4961, 3496}, "595 x 420 pts \\(A5\\)"},
        {"pages of a size of their own", {"", kit::paper::a4, portrait}, {310, 297}, 0, landscape, {7323, 7016},
         "87[89](\\.\\d+)? x 84[12](\\.\\d+)? pts"},
        {"A4 pages, the queue turned to landscape", {"Office", kit::paper::letter, landscape}, {210, 297},
         kit::paper::a4, portrait, {2330, 3358}, "595 x 842 pts \\(A4\\)"},
        {"pages that follow the queue's paper", {"Office", kit::paper::letter, landscape}, {}, kit::paper::letter,
         landscape, {3150, 2400}, "792 x 612 pts \\(letter\\)"},
        {"pages of the queue's own paper", {"Office", kit::paper::letter, landscape}, {279.4, 215.9},
         kit::paper::letter, landscape, {3150, 2400}, "792 x 612 pts \\(letter\\)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::ScriptedPrintQueues queues({"Office"});
        kit::PrinterDisplay printer{c.printer};
        ASSERT_EQ(printer.setup(), c.printer);
        const kit::Extent own = printer.size();
        std::vector<kit::Extent> printable;
        PagesView view(2, [&](kit::Display& d, int page) {
            printable.push_back(d.size());
            d.textOut(0, d.size().cy - 100, "Last" + std::to_string(page));
        });
        view.paper = c.pages;
        const std::string path = tempPath("own-paper.pdf");
        kit::PrintJob job(printer, view);
        if (c.printer.printer.empty()) job.setOutputFile(path);
        ASSERT_TRUE(job.run()) << job.error();
        EXPECT_EQ(printable, (std::vector<kit::Extent>{c.printable, c.printable}));
        EXPECT_EQ(printer.setup(), c.printer);
        EXPECT_EQ(printer.size(), own);
        if (!c.printer.printer.empty()) {
            ASSERT_EQ(queues.jobs.size(), 1u);
            EXPECT_EQ(queues.jobs[0].setup, (kit::PrinterSetup{"Office", c.paper, c.orientation}));
            writeFile(path, Bytes(queues.jobs[0].pdf.begin(), queues.jobs[0].pdf.end()));
        }
        if (!haveTool("/usr/bin/pdfinfo") || !haveTool("/usr/bin/pdftotext")) continue;
        const std::string info = run("/usr/bin/pdfinfo " + path);
        EXPECT_TRUE(std::regex_search(info, std::regex(std::string("Page size: +") + c.size))) << info;
        const std::string text = run("/usr/bin/pdftotext " + path + " -");
        for (const char* last : {"Last1", "Last2"}) EXPECT_NE(text.find(last), std::string::npos) << last << text;
        std::remove(path.c_str());
    }
}

// The pixels of a PPM file (P6, 8 bits) as 0xRRGGBB, row by row.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

Pixels readPpm(const std::string& path) {
    const Bytes b = readFile(path);
    Pixels p;
    std::size_t at = 0;
    auto token = [&]() {
        while (at < b.size() && std::isspace(b[at])) ++at;
        std::string t;
        while (at < b.size() && !std::isspace(b[at])) t += static_cast<char>(b[at++]);
        return t;
    };
    if (token() != "P6") return p;
    p.width = std::stoi(token());
    p.height = std::stoi(token());
    token();  // the largest value
    ++at;
    for (int i = 0; i < p.width * p.height && at + 2 < b.size(); ++i, at += 3)
        p.rgb.push_back((std::uint32_t{b[at]} << 16) | (std::uint32_t{b[at + 1]} << 8) | b[at + 2]);
    p.rgb.resize(static_cast<std::size_t>(p.width * p.height));
    return p;
}

// The printed page keeps the raster rules: drawn on the printer and rendered
// by poppler at the printer's resolution without smoothing, rectangles,
// fills and straight lines cover the pixels they cover on a bitmap, and a
// rising hatch rises.
TEST(PrintJob, PrintedShapesKeepTheRasterRules) {
    if (!haveTool("/usr/bin/pdftoppm")) GTEST_SKIP() << "poppler-utils is missing";
    auto scene = [](kit::Display& d) {
        d.pushBrush(kit::Brush::solid(0xFF0000));
        d.rectangle(10, 10, 60, 40);
        d.pushPen(kit::Pen::null());
        d.rectangle(70, 10, 90, 40);
        d.popPen();
        d.fillRect({100, 10, 130, 40}, kit::Brush::solid(0x0000FF));
        d.replaceBrush(kit::Brush::hatched(kit::hatch::rising, 0x0000FF));
        d.setBackgroundMode(kit::bkmode::transparent);
        d.fillRect({10, 130, 74, 194}, d.currentBrush());
        d.replaceBrush(kit::Brush::hatched(kit::hatch::falling, 0x0000FF));
        d.fillRect({100, 130, 164, 194}, d.currentBrush());
        d.popBrush();
        d.moveTo(10, 80);
        d.lineTo(100, 80);
        d.lineTo(100, 120);
        d.pushPen(kit::Pen::solid(0x000000, 3));
        d.moveTo(10, 100);
        d.lineTo(60, 100);
        d.popPen();
    };
    kit::Bitmap raster = kit::Bitmap::compatible(200, 200);
    kit::RasterDisplay r(raster);
    r.fillRect({0, 0, 200, 200}, kit::Brush::solid(0xFFFFFF));
    scene(r);

    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    PagesView view(1, [&](kit::Display& d, int) { scene(d); });
    const std::string path = tempPath("shapes.pdf");
    kit::PrintJob job(printer, view);
    job.setOutputFile(path);
    ASSERT_TRUE(job.run()) << job.error();
    const std::string prefix = tempPath("shapes");
    const std::string out =
        run("/usr/bin/pdftoppm -r 600 -aa no -aaVector no -x 0 -y 0 -W 200 -H 200 -singlefile " + path + " " + prefix);
    ASSERT_EQ(out.find("(failed)"), std::string::npos) << out;
    const Pixels page = readPpm(prefix + ".ppm");
    std::remove(path.c_str());
    std::remove((prefix + ".ppm").c_str());
    ASSERT_EQ(page.width, 200);
    ASSERT_EQ(page.height, 200);

    // Rectangles, the fill and the lines (the wide one away from its round
    // ends): pixel for pixel.
    const kit::Rect areas[] = {{0, 0, 140, 50}, {0, 75, 110, 92}, {90, 92, 110, 125}, {15, 95, 55, 106}};
    for (const kit::Rect& a : areas)
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x) {
                std::uint32_t expected = 0;
                raster.pixel(x, y, &expected);
                ASSERT_EQ(page.at(x, y), expected) << x << "," << y;
            }
    // The hatches: their ink on one family of diagonals each.
    for (const auto& [left, rising] : {std::pair{12, true}, std::pair{102, false}}) {
        // Ink counted by the diagonal it lies on, both ways: the hatch's own
        // way holds it on a few diagonals, the other way spreads it evenly.
        std::vector<int> sums(8, 0), differences(8, 0);
        int ink = 0;
        for (int y = 132; y < 192; ++y)
            for (int x = left; x < left + 60; ++x)
                if ((page.at(x, y) & 0xFF) > 128 && (page.at(x, y) >> 16) < 128) {
                    ++ink;
                    ++sums[static_cast<std::size_t>((x + y) % 8)];
                    ++differences[static_cast<std::size_t>((x - y + 800) % 8)];
                }
        std::vector<int>& own = rising ? sums : differences;
        std::vector<int>& across = rising ? differences : sums;
        std::sort(own.rbegin(), own.rend());
        std::sort(across.rbegin(), across.rend());
        EXPECT_GT(ink, 300);
        EXPECT_GT(own[0] + own[1] + own[2], ink * 9 / 10) << (rising ? "rising" : "falling");
        EXPECT_LT(across[0], ink / 4) << (rising ? "rising" : "falling");
    }
}

}  // namespace
