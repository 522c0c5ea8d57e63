// Every job writes its document as a PDF in memory, laid out as the
// printer's paper: on the reference printer (or into a file named for a
// real one) the file takes it, replaced only when the job ends well (or
// the caller's writer writes it then, as it writes its files); on a
// queue's printer it is handed to the queue once it has ended, and the job
// ends well only when the queue took it. The queue is asked first whether it
// takes jobs, so that a refusal is told before anything prints. While the
// print system is asked the job is still printing for its owner: an abort
// then gives the request's wait up. A view whose pages were made for a paper
// of their own prints on that paper: the printer's device takes its measures
// for the job and gets its own back when the job ends.
#include "kit/print/print_job.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <optional>

#include "kit/print/print_queues.h"
#include "kit/print/printer.h"
#include "kit/print/queue_wait.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/print/printer_device.h"
#include "kit/system/filenames.h"
#include "kit/system/safe_save.h"

namespace kit {

namespace {

// The page of the device as a PDF lays it out: its paper, turned as it is,
// with the printer's margins round what it prints.
QPageLayout pageLayoutOf(const PrinterDisplay::Device& d) {
    const double pointsPerPixel = 72.0 / d.dpi;
    const bool landscape = d.setup.orientation == orientation::landscape;
    QPageSize::PageSizeId id;
    const Extent portrait = landscape ? Extent{d.physical.cy, d.physical.cx} : d.physical;
    const QSizeF points(portrait.cx * pointsPerPixel, portrait.cy * pointsPerPixel);
    const QPageSize size = qtPaperSize(d.setup.paper, id) ? QPageSize(id) : QPageSize(points, QPageSize::Point);
    const QMarginsF margins(d.offset.x * pointsPerPixel, d.offset.y * pointsPerPixel,
                            (d.physical.cx - d.printable.cx - d.offset.x) * pointsPerPixel,
                            (d.physical.cy - d.printable.cy - d.offset.y) * pointsPerPixel);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins, QPageLayout::Point);
}

}  // namespace

struct PrintJob::State {
    PrinterDisplay& printer;
    Printable& view;
    std::string title;
    std::string outputFile;
    FileWriter writeFile;
    std::string error;
    std::string fileError;
    std::string printerError;
    std::function<void(int)> pageHook;
    int page = 0;
    enum class Phase { ready, printing, ended } phase = Phase::ready;
    // The document, written into memory until it ends.
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<QPainter> painter;
    // The printer's own device while the job prints on the view's paper.
    std::optional<PrinterDisplay::Device> own;
    // The wait of the request to the print system under way; null when
    // none is.
    QueueWait* wait = nullptr;

    State(PrinterDisplay& p, Printable& v) : printer(p), view(v) {}

    // The queue the document goes to; empty when it goes to a file.
    const std::string& queue() const {
        static const std::string none;
        return outputFile.empty() ? printer.device().setup.printer : none;
    }
    bool fail(std::string why);
    bool refused(const QueueAnswer& answer);
    // Makes a request to the print system through a wait of the job's.
    template <class Request>
    QueueAnswer ask(Request request) {
        QueueWait own;
        wait = &own;
        const QueueAnswer answer = request();
        wait = nullptr;
        return answer;
    }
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
    if (own) {
        device = *own;
        device.surface->setSize(device.printable);
        own.reset();
    }
    device.printing = false;
    const Extent s = printer.size();
    printer.setUpdateRect(Rect{0, 0, s.cx, s.cy});
    phase = Phase::ended;
}

bool PrintJob::State::fail(std::string why) {
    error = std::move(why);
    if (phase == Phase::printing) close();
    phase = Phase::ended;
    return false;
}

bool PrintJob::State::refused(const QueueAnswer& answer) {
    if (answer.refusal == QueueRefusal::cancelled) return fail("the job was aborted");
    printerError = refusalReason(answer);
    return fail("the printer did not take the job");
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
void PrintJob::setOutputFile(std::string_view fileName, FileWriter write) {
    d_->outputFile = fileName;
    d_->writeFile = std::move(write);
}
void PrintJob::setPageHook(std::function<void(int)> hook) { d_->pageHook = std::move(hook); }

bool PrintJob::start() {
    State& s = *d_;
    if (s.phase != State::Phase::ready) return s.fail("the job has already run");
    PrinterDisplay::Device& device = s.printer.device();
    if (device.printing) return s.fail("another job is printing on the printer");
    const std::string& queue = s.queue();
    if (queue.empty() && s.outputFile.empty()) return s.fail("no file is named for the printed document");
    if (!queue.empty()) {
        const QueueAnswer answer = s.ask([&] { return printQueues().check(queue); });
        if (!answer.accepted()) return s.refused(answer);
    }
    PrinterDisplay::Device page = device;
    const bool ownPaper = deviceForPaper(device, s.view.pagePaper(), page);
    s.buffer = std::make_unique<QBuffer>();
    s.buffer->open(QIODevice::WriteOnly);
    s.pdf = std::make_unique<QPdfWriter>(s.buffer.get());
    s.pdf->setResolution(page.dpi);
    s.pdf->setPageLayout(pageLayoutOf(page));
    s.pdf->setTitle(qt::toQString(s.title));
    s.pdf->setCreator(QStringLiteral("Pelmor"));
    s.painter = std::make_unique<QPainter>();
    if (!s.painter->begin(s.pdf.get())) {
        s.painter.reset();
        s.pdf.reset();
        s.buffer.reset();
        return s.fail("the printer could not open the document");
    }
    if (ownPaper) {
        s.own = device;
        device = page;
        device.surface->setSize(device.printable);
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
    if (!s.pdf->newPage()) return s.fail("the printer could not start page " + std::to_string(s.page + 1));
    s.printer.device().surface->newPage();
    ++s.page;
    return s.printBand();
}

bool PrintJob::end() {
    State& s = *d_;
    if (s.phase != State::Phase::printing) return false;
    const bool painted = s.painter->end();
    const QByteArray bytes = s.buffer->data();
    const std::string queue = s.queue();
    const PrinterSetup setup = s.printer.device().setup;
    s.close();
    if (!painted) return s.fail("the printer could not finish the document");
    const std::string_view document(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!queue.empty()) {
        const QueueAnswer answer = s.ask([&] { return printQueues().submit(setup, s.title, document); });
        return answer.accepted() || s.refused(answer);
    }
    if (s.writeFile) return s.writeFile(document) || s.fail("the printed document was not written to its file");
    if (!replaceFile(s.outputFile, document)) {
        s.fileError = lastFileError();
        return s.fail("the printed document could not be written to its file");
    }
    return true;
}

void PrintJob::abort() {
    State& s = *d_;
    if (s.wait) s.wait->giveUp();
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
bool PrintJob::isPrinting() const { return d_->phase == State::Phase::printing || d_->wait != nullptr; }
const std::string& PrintJob::error() const { return d_->error; }
const std::string& PrintJob::fileError() const { return d_->fileError; }
const std::string& PrintJob::printerError() const { return d_->printerError; }

}  // namespace kit
