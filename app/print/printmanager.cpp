// The manager decides once, when it is made, whether there is a printer:
// a printer installed later is seen at the next start. The PDF printer
// counts as one; a test seam makes the display (or its device) fail, as a
// machine without a printer driver would.
#include "app/print/printmanager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <string_view>

#include "app/print/printdialogs.h"
#include "app/print/printed_file.h"
#include "core/streams/filename.h"
#include "core/draw/printerdisplay.h"
#include "kit/dialogs/filedialog.h"
#include "kit/dialogs/message.h"
#include "kit/print/print_job.h"
#include "kit/print/printsetup.h"
#include "kit/system/filenames.h"

// Starts null and is not set by the constructor, so a manager has to be stored here before
// anything uses it.
qPrintManager* thePrintManager = nullptr;

namespace {

// The failure that the next manager made is to imitate. Its constructor sets this back to 0, so
// one request affects one manager.
std::uint32_t failing = 0;

}  // namespace

void failPrinterForTesting(std::uint32_t how) { failing = how; }

// Skips leading blanks and tabs, then reads digits up to the first other character and ignores the
// rest: "12a" gives 12, while an empty text or "-3" gives 0.
std::int32_t readPageNumber(const qString& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::int64_t value = 0;
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    // Capped after every digit, so the product stays far inside 64 bits however long the text is:
    // 99999999999 gives 2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), most);
    return static_cast<std::int32_t>(value);
}

qPrintManager::qPrintManager() {
    // Assumes the worst first: either failure below keeps kNoPrinter and adds its own flag. Only a
    // display with a positive dpiX clears flags, so display_ is empty whenever flags is not 0.
    flags = kNoPrinter;
    if (failing != kNoDisplay) display_.reset(new (std::nothrow) qPrinterDisplay());
    if (!display_) {
        flags |= kNoDisplay;
    } else if (failing == kNoDevice || display_->dpiX() <= 0) {
        flags |= kNoDevice;
        display_.reset();
    } else {
        flags = 0;
    }
    failing = 0;
}

qPrintManager::~qPrintManager() = default;

bool qPrintManager::printsToFile() const { return display_ && display_->isReferencePrinter(); }

void qPrintManager::printEditor(kit::Window* parent) { print(parent, 0, "Print Editor's Content"); }

void qPrintManager::printDocument(kit::Window* parent) { print(parent, 1, "Print Document"); }

// Prints nothing itself: it leaves the dialog's answer in the members. Look at dialogResult first,
// since after a cancel the range and page members still hold their earlier values.
void qPrintManager::print(kit::Window* parent, int variant, const char* title) {
    if (flags != 0) {
        kit::showMessage("Printer driver not found", "Print", kit::mb::ok | kit::mb::iconExclamation);
        return;
    }
    qPrintDlg dialog(parent, *this, variant, title);
    dialogResult = dialog.runModal();
    if (!dialogResult) return;
    // The Pages choice has no flag of its own: all, selection and currentPage are then all false
    // and the range is in fromPage and toPage, where an empty field reads as 0.
    all = dialog.choice == printdlg::all;
    selection = dialog.choice == printdlg::selection;
    currentPage = dialog.choice == printdlg::currentPage;
    fromPage = readPageNumber(dialog.fromText);
    toPage = readPageNumber(dialog.toText);
}

bool qPrintManager::setupPrinter(kit::Window* parent) {
    if (!display_) {
        kit::showMessage("Printer driver not found", "Printer Setup", kit::mb::ok | kit::mb::iconExclamation);
        return false;
    }
    return kit::runPrinterSetup(parent, *display_);
}

void qPrintManager::printerChanged() {
    if (onPrinterChanged_) onPrinterChanged_();
}

// A new name is accepted at once and an existing one needs Yes; No opens the file dialog again.
// Cancel in either box returns false and leaves file as it was.
bool qPrintManager::askOutputFile(kit::Window* parent, const qString& proposal, qString& file) {
    kit::FileDialogRequest request;
    request.title = "Print to File";
    request.parent = parent;
    request.initialName = proposal;
    request.filters = {{"PDF (*.pdf)", "*.pdf"}};
    request.defaultExtension = ".pdf";
    for (;;) {
        const kit::FileChoice choice = kit::saveFileDialog(request);
        if (!choice.chosen || choice.path.empty()) return false;
        qFileName chosen(nullptr, choice.path.c_str());
        // Done before the existence test, so that the question names the file that will be
        // written: "report" becomes "report.pdf" first.
        if (chosen.ext.empty()) chosen.setExtension(".pdf");
        if (!kit::fileExists(chosen.full)) {
            file = chosen.full;
            return true;
        }
        const qString question = "Replace existing\n" + chosen.full + "?   ";
        const int answer =
            kit::showMessage(question.c_str(), "Print to File", kit::mb::yesNoCancel | kit::mb::iconQuestion);
        if (answer == kit::answer::cancel) return false;
        if (answer == kit::answer::yes) {
            file = chosen.full;
            return true;
        }
    }
}

bool qPrintManager::runPrintJob(kit::Window* parent, kit::Printable& view, const char* name, int firstPage,
                                const qString& file) {
    constexpr int information = kit::mb::ok | kit::mb::iconInformation;
    if (flags != 0 || !display_) {
        kit::showMessage("Cannot Create Print Job", "Print", information);
        return false;
    }
    qPrintStatusDlg status(parent, name, firstPage);
    kit::PrintJob job(*display_, view);
    job.setTitle(qString("Pelmor") + " - " + (name ? name : ""));
    // The file is saved as every file is; a failure is told in the save's
    // own box, whose Cancel ends the print with nothing more to say.
    bool unsaved = false;
    if (!file.empty())
        job.setOutputFile(file, [&](std::string_view document) {
            unsaved = !printedfile::save(file, document);
            return !unsaved;
        });
    if (status.run(job)) return true;
    if (status.wasCancelled() || unsaved) return false;
    // Told as a failed save tells it: a stop box, the reason below.
    constexpr int stop = kit::mb::ok | kit::mb::iconHand;
    // The most exact reason known is told: the printer's own error first, then the output file's
    // name, and the general message when there is neither.
    if (!job.printerError().empty()) {
        const qString text = qString("Cannot print to ") + display_->deviceName() + "   \n" + job.printerError();
        kit::showMessage(text.c_str(), "Print", stop);
    } else if (!file.empty()) {
        const qString text = "Cannot write the printed document to\n" + file + "   ";
        kit::showMessage(text.c_str(), "Print", information);
    } else {
        kit::showMessage("Cannot Create Print Job", "Print", information);
    }
    return false;
}
