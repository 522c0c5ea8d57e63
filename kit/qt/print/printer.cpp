/*
 * Turns a printer set-up into a device, meaning resolution, sheet size, margins and printable area
 * in pixels, and keeps a display's surface in step with it. openDevice asks the print queues to
 * measure the named queue, or computes a margin-free sheet from the paper table. The constructor
 * and applySetup both go through it, but the constructor falls back to the reference printer where
 * applySetup refuses and changes nothing. deviceForPaper derives a one-off device for a job from a
 * display's own, leaving that one untouched.
 */
#include "kit/print/printer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kit/print/print_queues.h"
#include "kit/qt/print/printer_device.h"

namespace kit {

namespace {

struct PaperSpec {
    int id;
    const char* name;
    QPageSize::PageSizeId qt;
    double width, height;  // in the unit below
    bool inches;
};

// Sizes stand upright, short side first: oriented() and the matching in deviceForPaper both count
// on it.
constexpr PaperSpec kPapers[] = {
    {paper::a4, "A4", QPageSize::A4, 210, 297, false},
    {paper::letter, "Letter", QPageSize::Letter, 8.5, 11, true},
    {paper::legal, "Legal", QPageSize::Legal, 8.5, 14, true},
    {paper::a3, "A3", QPageSize::A3, 297, 420, false},
    {paper::a5, "A5", QPageSize::A5, 148, 210, false},
};

const PaperSpec* paperSpec(int id) {
    for (const PaperSpec& p : kPapers)
        if (p.id == id) return &p;
    return nullptr;
}

Extent oriented(Extent portrait, int orientation) {
    return orientation == orientation::landscape ? Extent{portrait.cy, portrait.cx} : portrait;
}

// The device of a set-up: the named queue's printer when it is installed,
// else the reference printer. Null when the printer refuses the paper.
// Measured and told from a queue that is not installed on one listing.
std::unique_ptr<PrinterDisplay::Device> openDevice(PrinterSetup setup) {
    OneListing once;
    auto device = std::make_unique<PrinterDisplay::Device>();
    // Any value other than landscape becomes portrait, so the stored set-up holds one of the two.
    if (setup.orientation != orientation::landscape) setup.orientation = orientation::portrait;
    QueuePage page;
    // measure may write to setup: a paper outside the table is replaced by the one the queue has,
    // and that is what the device keeps.
    if (!setup.printer.empty() && printQueues().measure(setup, page)) {
        device->dpi = page.dpi > 0 ? page.dpi : kReferencePrinterDpi;
        device->physical = page.physical;
        device->offset = page.offset;
        device->printable = page.printable;
    } else {
        if (!setup.printer.empty()) {
            const std::vector<std::string> installed = printQueues().installed();
            // An installed queue that could not be measured must not turn silently into the
            // reference printer, so the caller gets null.
            if (std::find(installed.begin(), installed.end(), setup.printer) != installed.end()) return nullptr;
        }
        // The empty name is what marks the reference printer from here on; isReferencePrinter()
        // tests just that.
        setup.printer.clear();
        if (!paperSpec(setup.paper)) setup.paper = paper::a4;
        device->dpi = kReferencePrinterDpi;
        device->physical = oriented(paperPixels(setup.paper, device->dpi), setup.orientation);
        device->printable = device->physical;
    }
    device->setup = std::move(setup);
    return device;
}

// Does not return null: with the printer name cleared, openDevice skips both queue lookups and
// takes the computed page. The constructor dereferences the result on the strength of this.
std::unique_ptr<PrinterDisplay::Device> openOrReference(const PrinterSetup& setup) {
    if (auto device = openDevice(setup)) return device;
    PrinterSetup reference = setup;
    reference.printer.clear();
    return openDevice(reference);
}

}  // namespace

bool deviceForPaper(const PrinterDisplay::Device& own, PaperSize paper, PrinterDisplay::Device& job) {
    if (!(paper.width > 0 && paper.height > 0) || own.dpi <= 0) return false;
    const double pxPerMm = own.dpi / 25.4;
    const Extent wanted{static_cast<int>(std::lround(paper.width * pxPerMm)),
                        static_cast<int>(std::lround(paper.height * pxPerMm))};
    // The tolerance is one millimetre in pixels: at 600 dpi pxPerMm is about 23.6, so a side 23
    // pixels off still counts as the same paper and one 24 off does not.
    if (std::abs(wanted.cx - own.physical.cx) <= pxPerMm && std::abs(wanted.cy - own.physical.cy) <= pxPerMm)
        return false;
    PrinterDisplay::Device d = own;
    d.setup.orientation = paper.width > paper.height ? orientation::landscape : orientation::portrait;
    const double shortSide = std::min(paper.width, paper.height), longSide = std::max(paper.width, paper.height);
    d.setup.paper = 0;
    for (const PaperSpec& p : kPapers) {
        const double mm = p.inches ? 25.4 : 1.0;
        // Sides are compared short to short and long to long, so a turned sheet matches too: 279 x
        // 216 mm is Letter (215.9 x 279.4), with landscape already noted above.
        if (std::abs(p.width * mm - shortSide) <= 1.0 && std::abs(p.height * mm - longSide) <= 1.0) d.setup.paper = p.id;
    }
    PrinterSetup measured = d.setup;
    QueuePage page;
    // A page measured at another resolution is turned down, since d keeps own.dpi and its pixels
    // would be of a different size.
    if (d.setup.paper != 0 && !own.setup.printer.empty() && printQueues().measure(measured, page) &&
        page.dpi == own.dpi) {
        d.physical = page.physical;
        d.offset = page.offset;
        d.printable = page.printable;
    } else {
        d.physical = wanted;
        // The margins carry over in pixels, with the offset copied from own. If own is 4961 wide
        // with 4761 printable, a sheet 2362 wide gets 2362 - 200 = 2162.
        d.printable = Extent{wanted.cx - (own.physical.cx - own.printable.cx),
                             wanted.cy - (own.physical.cy - own.printable.cy)};
        // A sheet no larger than the margins would have nothing left to print on, so it goes
        // without margins.
        if (d.printable.cx <= 0 || d.printable.cy <= 0) {
            d.offset = Point{};
            d.printable = wanted;
        }
    }
    job = d;
    return true;
}

// Leaves size unset for an unknown paper; read it only after true.
bool qtPaperSize(int paperId, QPageSize::PageSizeId& size) {
    const PaperSpec* p = paperSpec(paperId);
    if (p) size = p->qt;
    return p != nullptr;
}

int paperOfQtSize(QPageSize::PageSizeId size) {
    for (const PaperSpec& p : kPapers)
        if (p.qt == size) return p.id;
    return 0;
}

const std::vector<PaperKind>& paperKinds() {
    static const std::vector<PaperKind> kinds = [] {
        std::vector<PaperKind> out;
        for (const PaperSpec& p : kPapers) out.push_back(PaperKind{p.id, p.name});
        return out;
    }();
    return kinds;
}

Extent paperPixels(int paperId, int dpi) {
    const PaperSpec* p = paperSpec(paperId);
    if (!p) return Extent{};
    // A4 at 600 dpi gives 210 * 600 / 25.4 = 4960.6, rounded to 4961; Letter gives 8.5 * 600 =
    // 5100.
    const double perUnit = p->inches ? dpi : dpi / 25.4;
    return Extent{static_cast<int>(std::lround(p->width * perUnit)), static_cast<int>(std::lround(p->height * perUnit))};
}

std::vector<std::string> PrinterDisplay::installedPrinters() { return printQueues().installed(); }

PrinterSetup PrinterDisplay::defaultSetup() { return printQueues().defaultSetup(); }

namespace {

// The surface covers the printable area, not the whole sheet. Ownership goes to the caller, while
// the device keeps a plain pointer for later resizing.
std::unique_ptr<qt::PainterSurface> surfaceFor(PrinterDisplay::Device& device) {
    auto surface = std::make_unique<qt::PainterSurface>();
    surface->setSize(device.printable);
    device.surface = surface.get();
    return surface;
}

}  // namespace

PrinterDisplay::PrinterDisplay(const PrinterSetup& setup) : PrinterDisplay(openOrReference(setup)) {}

// The base is initialised first, so device is still whole when its dpi and surface are read; only
// then does device_ take it over. release() is needed because the two pointers have different
// deleters.
PrinterDisplay::PrinterDisplay(std::unique_ptr<Device> device)
    : SurfaceDisplay(displaykind::printer, device->dpi, device->dpi, surfaceFor(*device)), device_(device.release()) {}

void PrinterDisplay::DeviceRelease::operator()(Device* device) const { delete device; }

// The reference, like deviceName()'s, lasts until the next successful applySetup, which replaces
// the device.
const PrinterSetup& PrinterDisplay::setup() const { return device_->setup; }

bool PrinterDisplay::applySetup(const PrinterSetup& setup) {
    if (device_->printing) return false;
    OneListing once;
    // openDevice would answer an uninstalled name with the reference printer, so such a name is
    // refused beforehand.
    if (!setup.printer.empty()) {
        const std::vector<std::string> installed = installedPrinters();
        if (std::find(installed.begin(), installed.end(), setup.printer) == installed.end()) return false;
    }
    std::unique_ptr<Device> device = openDevice(setup);
    if (!device) return false;
    // The display's surface outlives the device: it is handed on and resized, not made anew.
    device->surface = device_->surface;
    device->surface->setSize(device->printable);
    // Compared before the reset below, which destroys the old device. A change of paper or
    // orientation alone skips resetDevice but still reaches deviceChanged.
    const bool newDevice = device->setup.printer != device_->setup.printer || device->dpi != device_->dpi;
    device_.reset(device.release());
    if (newDevice) resetDevice(device_->dpi, device_->dpi);
    deviceChanged();
    return true;
}

const std::string& PrinterDisplay::deviceName() const { return device_->setup.printer; }
bool PrinterDisplay::isReferencePrinter() const { return device_->setup.printer.empty(); }
Extent PrinterDisplay::physicalSize() const { return device_->physical; }
Point PrinterDisplay::printingOffset() const { return device_->offset; }
bool PrinterDisplay::isPrinting() const { return device_->printing; }

std::string PrinterDisplay::logName() const {
    const Extent s = size();
    return "printer " + std::to_string(s.cx) + "x" + std::to_string(s.cy);
}

}  // namespace kit
