#include "kit/print/printer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

#include "kit/qt/fonts/text.h"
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

int paperOf(QPageSize::PageSizeId id) {
    for (const PaperSpec& p : kPapers)
        if (p.qt == id) return p.id;
    return 0;
}

Extent oriented(Extent portrait, int orientation) {
    return orientation == orientation::landscape ? Extent{portrait.cy, portrait.cx} : portrait;
}

// The device of a set-up: the named printer when it is installed, else the
// reference printer. Null when the printer refuses the paper.
std::unique_ptr<PrinterDisplay::Device> openDevice(PrinterSetup setup) {
    auto device = std::make_unique<PrinterDisplay::Device>();
    if (setup.orientation != orientation::landscape) setup.orientation = orientation::portrait;
    const QPrinterInfo info =
        setup.printer.empty() ? QPrinterInfo() : QPrinterInfo::printerInfo(qt::toQString(setup.printer));
    if (!info.isNull()) {
        auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (const PaperSpec* p = paperSpec(setup.paper)) {
            if (!printer->setPageSize(QPageSize(p->qt))) return nullptr;
        } else {
            setup.paper = paperOf(printer->pageLayout().pageSize().id());
        }
        printer->setPageOrientation(setup.orientation == orientation::landscape ? QPageLayout::Landscape
                                                                                : QPageLayout::Portrait);
        const int dpi = printer->resolution();
        const QPageLayout layout = printer->pageLayout();
        const QRect full = layout.fullRectPixels(dpi), paint = layout.paintRectPixels(dpi);
        device->dpi = dpi > 0 ? dpi : kReferencePrinterDpi;
        device->physical = Extent{full.width(), full.height()};
        device->offset = Point{paint.left() - full.left(), paint.top() - full.top()};
        device->printable = Extent{paint.width(), paint.height()};
        device->printer = std::move(printer);
    } else {
        setup.printer.clear();
        if (!paperSpec(setup.paper)) setup.paper = paper::a4;
        device->dpi = kReferencePrinterDpi;
        device->physical = oriented(paperPixels(setup.paper, device->dpi), setup.orientation);
        device->printable = device->physical;
    }
    device->setup = std::move(setup);
    return device;
}

std::unique_ptr<PrinterDisplay::Device> openOrReference(const PrinterSetup& setup) {
    if (auto device = openDevice(setup)) return device;
    PrinterSetup reference = setup;
    reference.printer.clear();
    return openDevice(reference);
}

}  // namespace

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
    const double perUnit = p->inches ? dpi : dpi / 25.4;
    return Extent{static_cast<int>(std::lround(p->width * perUnit)), static_cast<int>(std::lround(p->height * perUnit))};
}

std::vector<std::string> PrinterDisplay::installedPrinters() {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(qt::fromQString(name));
    return names;
}

PrinterSetup PrinterDisplay::defaultSetup() {
    PrinterSetup setup;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return setup;
    setup.printer = qt::fromQString(info.printerName());
    setup.paper = paperOf(info.defaultPageSize().id());
    return setup;
}

namespace {

std::unique_ptr<qt::PainterSurface> surfaceFor(PrinterDisplay::Device& device) {
    auto surface = std::make_unique<qt::PainterSurface>();
    surface->setSize(device.printable);
    device.surface = surface.get();
    return surface;
}

}  // namespace

PrinterDisplay::PrinterDisplay(const PrinterSetup& setup) : PrinterDisplay(openOrReference(setup)) {}

PrinterDisplay::PrinterDisplay(std::unique_ptr<Device> device)
    : SurfaceDisplay(displaykind::printer, device->dpi, device->dpi, surfaceFor(*device)), device_(device.release()) {}

void PrinterDisplay::DeviceRelease::operator()(Device* device) const { delete device; }

const PrinterSetup& PrinterDisplay::setup() const { return device_->setup; }

bool PrinterDisplay::applySetup(const PrinterSetup& setup) {
    if (device_->printing) return false;
    if (!setup.printer.empty()) {
        const std::vector<std::string> installed = installedPrinters();
        if (std::find(installed.begin(), installed.end(), setup.printer) == installed.end()) return false;
    }
    std::unique_ptr<Device> device = openDevice(setup);
    if (!device) return false;
    device->surface = device_->surface;
    device->surface->setSize(device->printable);
    const bool newDevice = device->setup.printer != device_->setup.printer || device->dpi != device_->dpi;
    device_.reset(device.release());
    if (newDevice) resetDevice(device_->dpi, device_->dpi);
    deviceChanged();
    return true;
}

const std::string& PrinterDisplay::deviceName() const { return device_->setup.printer; }
bool PrinterDisplay::isReferencePrinter() const { return !device_->printer; }
Extent PrinterDisplay::physicalSize() const { return device_->physical; }
Point PrinterDisplay::printingOffset() const { return device_->offset; }
bool PrinterDisplay::isPrinting() const { return device_->printing; }

std::string PrinterDisplay::logName() const {
    const Extent s = size();
    return "printer " + std::to_string(s.cx) + "x" + std::to_string(s.cy);
}

}  // namespace kit
