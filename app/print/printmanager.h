// The application's printing service: one print manager owns the printer
// (the printer display every document lays out and prints on), knows
// whether there is one, runs the Print dialog and keeps its choices, runs
// the printer set-up, and runs a print job under the "Printing" status
// box, one page per idle pass, until the job ends or the user cancels.
// The editor and the documents decide what to print and how; they read the
// choices after the dialog and hand the manager their pages.
//
// Without an installed printer the printer is the PDF printer (600 dpi,
// A4 unless set up otherwise); a job on it writes the PDF file that the
// Print to File dialog asked for, through the save every file goes through.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "core/text/qstring.h"

namespace kit {
class Printable;
class Window;
}  // namespace kit
class qPrinterDisplay;

class qPrintManager {
public:
    // Availability flags besides 0x400.
    static constexpr std::uint32_t kNoPrinter = 0x400;
    static constexpr std::uint32_t kNoDisplay = 0x001;
    static constexpr std::uint32_t kNoDevice = 0x002;

    qPrintManager();
    ~qPrintManager();
    qPrintManager(const qPrintManager&) = delete;
    qPrintManager& operator=(const qPrintManager&) = delete;

    bool hasPrinter() const { return flags == 0; }
    // Null when there is no printer.
    qPrinterDisplay* display() const { return display_.get(); }
    // The PDF printer: its jobs need a file.
    bool printsToFile() const;

    // The Print dialog of the editor (range All or Selection) and of the
    // documents (All, Current page, Pages From..To); the result and the
    // choices are read afterwards.
    void printEditor(kit::Window* parent);
    void printDocument(kit::Window* parent);
    void print(kit::Window* parent, int variant, const char* title);

    // The printer set-up dialog; true when it was confirmed.
    bool setupPrinter(kit::Window* parent);
    // The printer's set-up changed outside the Printer Setup command (the
    // Print dialog's Setup): whoever keeps the windows' pages in step with
    // the printer hears it.
    void printerChanged();
    void setPrinterChangeHandler(std::function<void()> handler) { onPrinterChanged_ = std::move(handler); }

    // For the PDF printer: the file to print to, proposed as `proposal`
    // (a file name), with the question before an existing file is
    // replaced; false when cancelled.
    bool askOutputFile(kit::Window* parent, const qString& proposal, qString& file);

    // Prints the view under the status box: the box shows `name` and the
    // page numbers from firstPage + 1; the job's title is "Pelmor - " +
    // name; `file` is where the PDF printer writes, saved as any file is
    // saved (app/print/printed_file.h). False when nothing was printed
    // (cancelled, or failed and said so: a printer whose queue did not take
    // the job is named in a stop box with the reason; a file that could not
    // be saved was told in the save's box, whose Cancel ends the print
    // there).
    bool runPrintJob(kit::Window* parent, kit::Printable& view, const char* name, int firstPage,
                     const qString& file);

    std::uint32_t flags = kNoPrinter;
    std::int32_t dialogResult = 0;
    std::int32_t all = 1;
    std::int32_t selection = 0;
    std::int32_t currentPage = 0;
    std::int32_t fromPage = 0;
    std::int32_t toPage = 0;

private:
    std::unique_ptr<qPrinterDisplay> display_;
    std::function<void()> onPrinterChanged_;
};

extern qPrintManager* thePrintManager;

// A page number as the Print dialog reads it: leading blanks skipped,
// decimal digits up to the first other character (0 when there is none),
// held at the largest 32-bit value.
std::int32_t readPageNumber(const qString& text);

// Tests make the next print manager find no printer: 1 the printer display
// cannot be made, 2 it has no device; 0 back to normal.
void failPrinterForTesting(std::uint32_t how);
