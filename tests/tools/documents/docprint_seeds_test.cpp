// Every document body that the document-body fuzz target starts from (the
// empty document, plain paragraphs, the long form with every record and
// code) reads into a document editor, lays out and prints each of its pages
// to a recording printer; the sanitizers judge the printing, and each page
// prints its main text once.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/draw/printerdisplay.h"
#include "core/streams/stream.h"
#include "document/editor/doceditor.h"
#include "kit/draw/recording_display.h"
#include "kit/system/application.h"
#include "kit/window/mdi.h"
#include "tools/listing/bodybuilder.h"
#include "tools/listing/progimage.h"

namespace {

// The recorder is both the display that the pages are drawn on and the printer's font memory. The
// order of the bases matters: the font memory is handed the display by reference, so the display
// has to be constructed first.
class RecordingPrinter : public kit::RecordingDisplay, public qPrinterFontMemory {
public:
    RecordingPrinter()
        : kit::RecordingDisplay(kit::displaykind::printer, 600, 4961, 7016),
          qPrinterFontMemory(static_cast<kit::Display&>(*this)) {}
};

TEST(SeedDocuments, LayOutAndPrintEveryPage) {
    kit::FrameWindow frame{"seeds"};
    frame.move(0, 0, 800, 600);
    kit::ChildWindow child{frame};
    const struct {
        const char* name;
        tools::Bytes body;
    } seeds[] = {
        {"empty", tools::emptyDocumentBody()},
        {"plain", tools::bodyBytes(tools::plainBody({"A paragraph", "and another"}))},
        {"long", tools::bodyBytes(tools::longFormBody())},
    };
    // The seeds share one file; opening it with "wb" cuts it to nothing first, so no bytes of a
    // longer seed stay behind a shorter one.
    const std::string file = (std::filesystem::path(::testing::TempDir()) / "seed.body").string();
    for (const auto& seed : seeds) {
        if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
            std::fwrite(seed.body.data(), 1, seed.body.size(), f);
            std::fclose(f);
        }
        auto doc = std::make_unique<qDocEditor>(child, "/nonexistent-program-folder/");
        ASSERT_EQ(doc->getCreateStatus(), 0u) << seed.name;
        {
            qFileStream in(file.c_str(), 'r');
            ASSERT_TRUE(doc->readBody(in)) << seed.name;
        }
        doc->completePendingWork();
        // Layout goes on in idle passes. The cap turns a layout that never settles into a failure
        // of the assertion below instead of a hang.
        for (int pass = 0; pass < 100000 && doc->isBusy(); ++pass) {
            doc->setUrgent();
            kit::Application::instance()->runIdlePasses(1);
        }
        ASSERT_FALSE(doc->isBusy()) << seed.name;
        const int pages = doc->pageCount();
        ASSERT_GE(pages, 1) << seed.name;

        RecordingPrinter printer;
        doc->setPrintRange(true, false, 0, 0);
        kit::Printable& job = doc->printable();
        ASSERT_TRUE(job.printSetup(printer));
        int printed = 0;
        // The bound lets one page too many through, so that a job that doesn't end is seen: with 2
        // pages it stops at printed = 3, and the comparison with the page count fails.
        do {
            printer.setUpdateRect({0, 0, 4961, 7016});
            ASSERT_TRUE(job.printPage(printer));
            ++printed;
        } while (job.nextPage() && printed <= pages);
        doc->endPrinting();
        EXPECT_EQ(printed, pages) << seed.name;
        // Only this seed's words are known here. The printer is made anew for each seed, so its
        // log holds no other document's text.
        if (std::string(seed.name) == "plain") {
            const std::string log = printer.logText();
            EXPECT_NE(log.find("\"A paragraph\""), std::string::npos) << log;
            EXPECT_NE(log.find("\"and another\""), std::string::npos) << log;
        }
        EXPECT_EQ(doc->printing, 0);
    }
    std::remove(file.c_str());
}

}  // namespace
