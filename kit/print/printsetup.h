// The printer set-up dialog ("Print Setup"): which printer, which paper and
// which way round it goes, for a printer display. Its controls keep the
// numbers the old platform's dialog gave them, so scripts name them so:
// the printer list (the reference printer first, as "PDF file", then the
// installed printers by name, and the current printer marked as not
// available when its queue cannot be reached), the paper list (the paper
// kinds of kit/print/printer.h) and the two orientation buttons. OK applies
// the choice to the display; a choice the printer refuses is told in a box
// and the dialog stays open. Tests script it as every form dialog
// (ScriptedDialogs).
#pragma once

#include <string>

namespace kit {

class PrinterDisplay;
class Window;

namespace printsetup {
constexpr int paperList = 1137;
constexpr int printerList = 1139;
constexpr int portrait = 1056;
constexpr int landscape = 1057;
}  // namespace printsetup

// The list's name of the reference printer.
inline constexpr const char* kReferencePrinterName = "PDF file";
// What the list adds to the current printer's name while its queue cannot
// be reached.
inline constexpr const char* kNotAvailable = " (not available)";

// The printer's name as the printing dialogs show it: the reference
// printer's list name, or the device's name, followed by kNotAvailable
// while no installed queue has that name (the queue deleted, the print
// system's scheduler stopped).
std::string shownPrinterName(const PrinterDisplay& printer);

// Runs the dialog over the printer's set-up, owned by `owner` (null: the
// main frame). True when OK closed it (the choice is then the printer's).
bool runPrinterSetup(Window* owner, PrinterDisplay& printer);

}  // namespace kit
