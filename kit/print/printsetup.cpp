/*
 * Shows a printer's set-up in a modal form and applies what the user picks. The constructor fills
 * the lists and sets the bound choice members from the current set-up before passing them to the
 * controls. On closing, okToClose turns those members back into a set-up and offers it to the
 * display, which may refuse and so keep the dialog open. The display is changed only there,
 * through applySetup. The name shown elsewhere for a printer follows the same wording for the
 * reference printer and for one that is not installed.
 */
#include "printsetup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kit/dialogs/formdialog.h"
#include "kit/dialogs/message.h"
#include "printer.h"

namespace kit {

namespace {

class PrintSetupDialog : public FormDialog {
public:
    PrintSetupDialog(Window* owner, PrinterDisplay& printer)
        : FormDialog(owner, 232, 122), printer_(printer), printers_(PrinterDisplay::installedPrinters()) {
        const PrinterSetup& setup = printer.setup();
        setTitle("Print Setup");
        addGroupBox(1072, {6, 4, 220, 36}, "Printer");
        addStaticText(1088, {12, 18, 30, 10}, "&Name:");
        addComboBox(printsetup::printerList, {44, 16, 176, 80}, false, &printerChoice_);
        addItem(printsetup::printerList, kReferencePrinterName);
        printerChoice_ = 0;
        // The current printer stays the choice while its queue cannot be
        // reached (the scheduler stopped, the queue deleted): it is listed
        // last, as not available, and kept unless another is picked.
        if (!setup.printer.empty() && std::find(printers_.begin(), printers_.end(), setup.printer) == printers_.end()) {
            printers_.push_back(setup.printer);
            unavailable_ = true;
        }
        // List row 0 is the reference printer, so printers_[i] stands in row i + 1. With two
        // printers and the second current, i is 1 and the choice 2; okToClose subtracts the 1
        // again. Rows and printers_ must keep the same order.
        for (std::size_t i = 0; i < printers_.size(); ++i) {
            const bool current = printers_[i] == setup.printer;
            addItem(printsetup::printerList, current && unavailable_ ? printers_[i] + kNotAvailable : printers_[i]);
            if (current) printerChoice_ = static_cast<int>(i) + 1;
        }
        addGroupBox(1073, {6, 44, 106, 48}, "Paper");
        addStaticText(1089, {12, 58, 22, 10}, "Si&ze:");
        addComboBox(printsetup::paperList, {36, 56, 70, 80}, false, &paperChoice_);
        // Stays -1 when the current paper is none of the listed kinds; okToClose then leaves the
        // paper as it was.
        paperChoice_ = -1;
        const std::vector<PaperKind>& papers = paperKinds();
        for (std::size_t i = 0; i < papers.size(); ++i) {
            addItem(printsetup::paperList, papers[i].name);
            if (papers[i].id == setup.paper) paperChoice_ = static_cast<int>(i);
        }
        addGroupBox(1074, {120, 44, 106, 48}, "Orientation");
        addRadioButton(printsetup::portrait, {128, 56, 90, 12}, "P&ortrait");
        addRadioButton(printsetup::landscape, {128, 72, 90, 12}, "&Landscape");
        // Holds a button's number, not an orientation value; okToClose translates it back.
        orientation_ = setup.orientation == orientation::landscape ? printsetup::landscape : printsetup::portrait;
        bindRadioGroup({printsetup::portrait, printsetup::landscape}, &orientation_);
        addPushButton(1, {120, 100, 50, 14}, "OK", true);
        addPushButton(2, {176, 100, 50, 14}, "Cancel");
        // Comes after the choices are set, since it is what brings them to the controls.
        transferToControls();
        centerOverOwner();
    }

protected:
    bool okToClose() override {
        // Starts from the current set-up, so whatever has no valid choice here keeps its value.
        PrinterSetup setup = printer_.setup();
        setup.printer = printerChoice_ > 0 && static_cast<std::size_t>(printerChoice_) <= printers_.size()
                            ? printers_[static_cast<std::size_t>(printerChoice_) - 1]
                            : std::string();
        const std::vector<PaperKind>& papers = paperKinds();
        if (paperChoice_ >= 0 && static_cast<std::size_t>(paperChoice_) < papers.size())
            setup.paper = papers[static_cast<std::size_t>(paperChoice_)].id;
        setup.orientation = orientation_ == printsetup::landscape ? orientation::landscape : orientation::portrait;
        // An unchanged set-up closes the dialog without asking the display, which would refuse
        // even that while a job prints or the queue is gone.
        if (setup == printer_.setup() || printer_.applySetup(setup)) return true;
        const char* why = "The printer cannot take this paper.";
        // A running job is named first, as it blocks every change whatever was picked. The paper
        // is blamed only when neither other reason fits.
        if (printer_.isPrinting())
            why = "The printer cannot be set up while it prints.";
        else if (unavailable_ && setup.printer == printer_.setup().printer)
            why = "The printer is not available.";
        showMessage(why, "Print Setup", mb::ok | mb::iconExclamation, this);
        return false;
    }

private:
    PrinterDisplay& printer_;
    std::vector<std::string> printers_;
    bool unavailable_ = false;  // the current printer, last in printers_, cannot be reached
    int printerChoice_ = 0;
    int paperChoice_ = -1;
    int orientation_ = printsetup::portrait;
};

}  // namespace

std::string shownPrinterName(const PrinterDisplay& printer) {
    const std::string& name = printer.deviceName();
    if (name.empty()) return kReferencePrinterName;
    // Listed anew at each call, so the mark follows the queue's present state; the reference
    // printer returns before any listing is asked for.
    const std::vector<std::string> installed = PrinterDisplay::installedPrinters();
    return std::find(installed.begin(), installed.end(), name) == installed.end() ? name + kNotAvailable : name;
}

bool runPrinterSetup(Window* owner, PrinterDisplay& printer) {
    PrintSetupDialog dialog(owner, printer);
    // 1 is the number of the OK button; any other result counts as not applied.
    return dialog.runModal() == 1;
}

}  // namespace kit
