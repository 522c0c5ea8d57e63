// The printer display (kind 3): a printer's pages, black on white, drawn by
// the raster rules of kit/draw/display.h while a print job (kit/print/print_job.h) has a
// page open, and measured on at any time. It answers what the printer
// escapes of the old platform told: the device's name, its resolution, the
// paper's physical size, the printing offset (where the first printable
// pixel lies on the paper) and the printable size, all in device pixels. The
// display's origin is the first printable pixel; its size is the printable
// size.
//
// A real printer is one the platform's print system has installed. Without
// one the display is the reference printer: a PDF file at 600 pixels per
// inch, A4 unless set up otherwise (Letter, Legal, A3 and A5 too), the whole
// paper printable (offsets 0), and an empty device name, which tells code
// that lays out for paper that no printer is installed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/draw/surface_display.h"

namespace kit {

// Paper sizes by the numbers the old platform gave them.
namespace paper {
constexpr int letter = 1;  // 8.5 x 11 inches
constexpr int legal = 5;   // 8.5 x 14 inches
constexpr int a3 = 8;      // 297 x 420 mm
constexpr int a4 = 9;      // 210 x 297 mm
constexpr int a5 = 11;     // 148 x 210 mm
}  // namespace paper

namespace orientation {
constexpr int portrait = 1;
constexpr int landscape = 2;
}  // namespace orientation

// The paper sizes the reference printer knows, with their names, in the
// order a list shows them.
struct PaperKind {
    int id;
    const char* name;
};
const std::vector<PaperKind>& paperKinds();

// The size in pixels of a paper (portrait) at `dpi`; 0 x 0 for a paper that
// is not one of paperKinds().
Extent paperPixels(int paperId, int dpi);

// The reference printer's resolution.
inline constexpr int kReferencePrinterDpi = 600;

// Which printer, paper and orientation.
struct PrinterSetup {
    std::string printer;  // the device's name (Windows-1252); empty: the reference printer
    int paper = paper::a4;
    int orientation = orientation::portrait;
    friend bool operator==(const PrinterSetup&, const PrinterSetup&) = default;
};

class PrintJob;

class PrinterDisplay : public SurfaceDisplay {
public:
    // The printers the platform has installed, by name; none on a machine
    // without printers (a test run, a build machine).
    static std::vector<std::string> installedPrinters();
    // The platform's default printer with its own paper, or the reference
    // printer on A4 when none is installed.
    static PrinterSetup defaultSetup();

    // A display for the set-up's printer; a printer that is not installed
    // gives the reference printer, a paper it does not know A4.
    explicit PrinterDisplay(const PrinterSetup& setup = defaultSetup());
    ~PrinterDisplay() override;

    const PrinterSetup& setup() const;
    // Takes another printer, paper or orientation. Another printer is
    // another device: the display's state starts afresh at that printer's
    // resolution. False, changing nothing, while a job prints, for a printer
    // that is not installed, or for a paper the printer refuses.
    bool applySetup(const PrinterSetup& setup);

    // The device's name; empty for the reference printer.
    const std::string& deviceName() const;
    bool isReferencePrinter() const;
    // The paper's size, the printing offset and (size()) the printable size,
    // in device pixels.
    Extent physicalSize() const;
    Point printingOffset() const;
    // True while a job has the printer.
    bool isPrinting() const;

    std::string logName() const override;

    struct Device;

protected:
    // The device was opened anew (another set-up applied, a job started):
    // what the display's users remember having selected on it is gone.
    virtual void deviceChanged() {}

private:
    friend class PrintJob;
    explicit PrinterDisplay(std::unique_ptr<Device> device);
    Device& device() const { return *device_; }

    // Frees the device where its type is complete (the destructor is kept
    // with the part of the kit that does not need the window system).
    struct DeviceRelease {
        void operator()(Device* device) const;
    };
    std::unique_ptr<Device, DeviceRelease> device_;
};

}  // namespace kit
