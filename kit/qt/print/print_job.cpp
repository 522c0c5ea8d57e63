#include "kit/print/print_job.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "kit/print/printer.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/print/printer_device.h"
#include "kit/system/filenames.h"
#include "kit/system/safe_save.h"

namespace kit {

namespace {

QPageSize::PageSizeId qtPaper(int paperId) {
    switch (paperId) {
    case paper::letter: return QPageSize::Letter;
    case paper::legal: return QPageSize::Legal;
    case paper::a3: return QPageSize::A3;
    case paper::a5: return QPageSize::A5;
    default: return QPageSize::A4;
    }
}

}  // namespace

struct PrintJob::State {
    PrinterDisplay& printer;
    Printable& view;
    std::string title;
    std::string outputFile;
    std::string error;
    std::string fileError;
    std::function<void(int)> pageHook;
    int page = 0;
    enum class Phase { ready, printing, ended } phase = Phase::ready;
    // The reference printer's document, written into memory until it ends.
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<QPainter> painter;

    State(PrinterDisplay& p, Printable& v) : printer(p), view(v) {}

    bool fail(std::string why);
    void close();
    bool printBand();
};

void PrintJob::State::close() {
    PrinterDisplay::Device& device = printer.device();
    device.surface->end();
    if (painter && painter->isActive()) painter->end();
    painter.reset();
    pdf.reset();
    buffer.reset();
    device.printing = false;
    const Extent s = printer.size();
    printer.setUpdateRect(Rect{0, 0, s.cx, s.cy});
    phase = Phase::ended;
}

bool PrintJob::State::fail(std::string why) {
    error = std::move(why);
    if (phase == Phase::printing) {
        if (QPrinter* device = printer.device().printer.get()) device->abort();
        close();
    }
    phase = Phase::ended;
    return false;
}

bool PrintJob::State::printBand() {
    if (pageHook) pageHook(page);
    const Extent s = printer.size();
    printer.setUpdateRect(Rect{0, 0, s.cx, s.cy});
    if (!view.printPage(printer)) return fail("page " + std::to_string(page) + " could not be printed");
    return true;
}

PrintJob::PrintJob(PrinterDisplay& printer, Printable& view) : d_(std::make_unique<State>(printer, view)) {}

PrintJob::~PrintJob() {
    if (d_->phase == State::Phase::printing) abort();
}

void PrintJob::setTitle(std::string_view title) { d_->title = title; }
void PrintJob::setOutputFile(std::string_view fileName) { d_->outputFile = fileName; }
void PrintJob::setPageHook(std::function<void(int)> hook) { d_->pageHook = std::move(hook); }

bool PrintJob::start() {
    State& s = *d_;
    if (s.phase != State::Phase::ready) return s.fail("the job has already run");
    PrinterDisplay::Device& device = s.printer.device();
    if (device.printing) return s.fail("another job is printing on the printer");
    QPaintDevice* target = nullptr;
    if (QPrinter* printer = device.printer.get()) {
        printer->setDocName(qt::toQString(s.title));
        printer->setOutputFileName(s.outputFile.empty() ? QString() : qt::toQString(s.outputFile));
        target = printer;
    } else {
        if (s.outputFile.empty()) return s.fail("no file is named for the printed document");
        s.buffer = std::make_unique<QBuffer>();
        s.buffer->open(QIODevice::WriteOnly);
        s.pdf = std::make_unique<QPdfWriter>(s.buffer.get());
        s.pdf->setResolution(device.dpi);
        s.pdf->setPageLayout(QPageLayout(QPageSize(qtPaper(device.setup.paper)),
                                         device.setup.orientation == orientation::landscape ? QPageLayout::Landscape
                                                                                          : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        s.pdf->setTitle(qt::toQString(s.title));
        s.pdf->setCreator(QStringLiteral("Pelmor"));
        target = s.pdf.get();
    }
    s.painter = std::make_unique<QPainter>();
    if (!s.painter->begin(target)) {
        s.painter.reset();
        s.pdf.reset();
        s.buffer.reset();
        return s.fail("the printer could not open the document");
    }
    device.printing = true;
    s.phase = State::Phase::printing;
    device.surface->begin(s.painter.get());
    // What was selected on the device before is not on the new document.
    s.printer.deviceChanged();
    s.page = 1;
    if (!s.view.printSetup(s.printer)) return s.fail("the document refused to print");
    return s.printBand();
}

bool PrintJob::printNextPage() {
    State& s = *d_;
    if (s.phase != State::Phase::printing) return false;
    if (!s.view.nextPage()) {
        end();
        return false;
    }
    const bool paged = s.pdf ? s.pdf->newPage() : s.printer.device().printer->newPage();
    if (!paged) return s.fail("the printer could not start page " + std::to_string(s.page + 1));
    s.printer.device().surface->newPage();
    ++s.page;
    return s.printBand();
}

bool PrintJob::end() {
    State& s = *d_;
    if (s.phase != State::Phase::printing) return false;
    const bool reference = s.pdf != nullptr;
    const bool painted = s.painter->end();
    QByteArray bytes;
    if (reference) bytes = s.buffer->data();
    s.close();
    if (!painted) return s.fail("the printer could not finish the document");
    if (reference && !replaceFile(s.outputFile, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        s.fileError = lastFileError();
        return s.fail("the printed document could not be written to its file");
    }
    return true;
}

void PrintJob::abort() {
    State& s = *d_;
    if (s.phase != State::Phase::printing) return;
    s.fail("the job was aborted");
}

bool PrintJob::run() {
    if (!start()) return false;
    while (printNextPage()) {
    }
    return d_->error.empty();
}

int PrintJob::pageNumber() const { return d_->page; }
bool PrintJob::isPrinting() const { return d_->phase == State::Phase::printing; }
const std::string& PrintJob::error() const { return d_->error; }
const std::string& PrintJob::fileError() const { return d_->fileError; }

}  // namespace kit
