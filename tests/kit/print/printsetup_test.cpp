// The printer set-up dialog over the reference printer, scripted.
#include "kit/print/printsetup.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "kit/dialogs/formdialog.h"
#include "kit/dialogs/message.h"
#include "kit/print/print_job.h"
#include "kit/print/print_queues.h"
#include "kit/print/printer.h"

namespace {

class Blank : public kit::Printable {
public:
    bool printSetup(kit::Display&) override { return true; }
    bool printPage(kit::Display&) override { return true; }
    bool nextPage() override { return false; }
};

TEST(PrintSetup, ItShowsAndAppliesThePrintersSetup) {
    kit::PrinterDisplay printer{kit::PrinterSetup{"", kit::paper::a4, kit::orientation::portrait}};
    kit::ScriptedDialogs dialogs;
    kit::DialogStep choose;
    choose.texts[kit::printsetup::paperList] = "Letter";
    choose.values[kit::printsetup::landscape] = 1;
    dialogs.push(choose);
    ASSERT_TRUE(kit::runPrinterSetup(nullptr, printer));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const kit::ShownDialog& shown = dialogs.shown()[0];
    EXPECT_EQ(shown.caption, "Print Setup");
    EXPECT_EQ(shown.texts.at(kit::printsetup::printerList), kit::kReferencePrinterName);
    EXPECT_EQ(shown.texts.at(kit::printsetup::paperList), "A4");
    EXPECT_EQ(printer.setup(), (kit::PrinterSetup{"", kit::paper::letter, kit::orientation::landscape}));
    EXPECT_EQ(printer.size(), (kit::Extent{6600, 5100}));
    EXPECT_TRUE(printer.isReferencePrinter());

    // Shown again it starts from the printer's set-up; Cancel changes nothing.
    kit::DialogStep cancel;
    cancel.texts[kit::printsetup::paperList] = "A3";
    cancel.button = 2;
    dialogs.push(cancel);
    EXPECT_FALSE(kit::runPrinterSetup(nullptr, printer));
    EXPECT_EQ(dialogs.shown()[1].texts.at(kit::printsetup::paperList), "Letter");
    EXPECT_EQ(printer.setup().paper, kit::paper::letter);
}

// While a job prints the printer is not set up: the box says so and the
// dialog stays open until cancelled.
TEST(PrintSetup, APrintingPrinterIsNotSetUp) {
    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    Blank view;
    kit::PrintJob job(printer, view);
    job.setOutputFile("unused.pdf");
    ASSERT_TRUE(job.start());
    kit::ScriptedDialogs dialogs;
    kit::ScriptedAnswerer answers;
    kit::DialogStep ok;
    ok.texts[kit::printsetup::paperList] = "A5";
    kit::DialogStep cancel;
    cancel.button = 2;
    dialogs.push({ok, cancel});
    EXPECT_FALSE(kit::runPrinterSetup(nullptr, printer));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "The printer cannot be set up while it prints.");
    EXPECT_EQ(answers.shown()[0].caption, "Print Setup");
    EXPECT_EQ(printer.setup().paper, kit::paper::a4);
    job.abort();
}

// A printer whose queue cannot be reached (the scheduler stopped, the queue
// deleted) stays the choice, shown as not available: OK only to look keeps
// it, another paper for it is refused with a box, and another printer
// picked is taken.
TEST(PrintSetup, APrinterThatCannotBeReachedIsKeptUnlessAnotherIsPicked) {
    const struct {
        const char* why;
        void (*change)(kit::ScriptedPrintQueues&);
    } cases[] = {
        {"the scheduler stopped", [](kit::ScriptedPrintQueues& q) { q.schedulerRunning = false; }},
        {"the queue deleted", [](kit::ScriptedPrintQueues& q) { q.queues = {"Lab"}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        kit::ScriptedPrintQueues queues({"Office", "Lab"});
        kit::PrinterDisplay printer;
        ASSERT_EQ(printer.deviceName(), "Office");
        c.change(queues);
        kit::ScriptedDialogs dialogs;
        kit::ScriptedAnswerer answers;
        // OK as it stands; A4 for it, refused, then Cancel; PDF file picked.
        dialogs.push(kit::DialogStep{});
        dialogs.push({kit::DialogStep{{{kit::printsetup::paperList, "A4"}}, {}, 1}, kit::DialogStep{{}, {}, 2}});
        dialogs.push(kit::DialogStep{{{kit::printsetup::printerList, kit::kReferencePrinterName}}, {}, 1});
        EXPECT_TRUE(kit::runPrinterSetup(nullptr, printer));
        EXPECT_EQ(dialogs.shown()[0].texts.at(kit::printsetup::printerList), "Office (not available)");
        EXPECT_EQ(printer.deviceName(), "Office");
        EXPECT_FALSE(kit::runPrinterSetup(nullptr, printer));
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].text, "The printer is not available.");
        EXPECT_EQ(printer.setup(), (kit::PrinterSetup{"Office", kit::paper::letter, kit::orientation::portrait}));
        EXPECT_TRUE(kit::runPrinterSetup(nullptr, printer));
        EXPECT_TRUE(printer.isReferencePrinter());
    }
}

}  // namespace
