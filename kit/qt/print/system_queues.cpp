// The platform's print queues: Qt's print support lists them and measures
// their pages (it reads each printer's description); libcups asks the
// scheduler whether a queue takes jobs and hands it the printed document.
// The hand-over is ours, not Qt's, because Qt's own drops what the
// scheduler answers: a refused job would pass for a printed one.
#include <cups/cups.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

#include "kit/print/print_queues.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/print/printer_device.h"

namespace kit {

namespace {

// What the scheduler's status of a request that failed means for a job.
QueueAnswer answerOf(ipp_status_t status) {
    switch (status) {
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return QueueAnswer{QueueRefusal::notAccepting, {}};
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: return QueueAnswer{QueueRefusal::noScheduler, {}};
        case IPP_STATUS_ERROR_NOT_FOUND: return QueueAnswer{QueueRefusal::gone, {}};
        default: break;
    }
    const char* words = cupsLastErrorString();
    return QueueAnswer{QueueRefusal::failed, qt::fromQString(QString::fromUtf8(words ? words : ""))};
}

bool failed(ipp_status_t status) { return status > IPP_STATUS_OK_EVENTS_COMPLETE; }

class SystemQueues : public PrintQueues {
public:
    std::vector<std::string> installed() override {
        std::vector<std::string> names;
        for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(qt::fromQString(name));
        return names;
    }

    PrinterSetup defaultSetup() override {
        PrinterSetup setup;
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) return setup;
        setup.printer = qt::fromQString(info.printerName());
        setup.paper = paperOfQtSize(info.defaultPageSize().id());
        return setup;
    }

    bool measure(PrinterSetup& setup, QueuePage& page) override {
        const QPrinterInfo info = QPrinterInfo::printerInfo(qt::toQString(setup.printer));
        if (info.isNull()) return false;
        QPrinter printer(info, QPrinter::HighResolution);
        QPageSize::PageSizeId size;
        if (qtPaperSize(setup.paper, size)) {
            if (!printer.setPageSize(QPageSize(size))) return false;
        } else {
            setup.paper = paperOfQtSize(printer.pageLayout().pageSize().id());
        }
        printer.setPageOrientation(setup.orientation == orientation::landscape ? QPageLayout::Landscape
                                                                              : QPageLayout::Portrait);
        const int dpi = printer.resolution();
        const QPageLayout layout = printer.pageLayout();
        const QRect full = layout.fullRectPixels(dpi), paint = layout.paintRectPixels(dpi);
        page.dpi = dpi;
        page.physical = Extent{full.width(), full.height()};
        page.offset = Point{paint.left() - full.left(), paint.top() - full.top()};
        page.printable = Extent{paint.width(), paint.height()};
        return true;
    }

    QueueAnswer check(const std::string& queue) override {
        const QByteArray name = utf8(queue);
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         name.constData());
        ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                     "printer-is-accepting-jobs");
        ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        const ipp_status_t status = cupsLastError();
        if (!response || failed(status)) {
            ippDelete(response);
            // A printer found on the network is made a queue by the
            // scheduler only when a job comes for it.
            if (status == IPP_STATUS_ERROR_NOT_FOUND && discovered(name)) return QueueAnswer{};
            return answerOf(status);
        }
        ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        const bool refusing = accepting && !ippGetBoolean(accepting, 0);
        ippDelete(response);
        return refusing ? QueueAnswer{QueueRefusal::notAccepting, {}} : QueueAnswer{};
    }

    QueueAnswer submit(const PrinterSetup& setup, const std::string& title, std::string_view pdf) override {
        const QByteArray name = utf8(setup.printer), jobTitle = utf8(title);
        // The options Qt's own hand-over gives: the paper, and landscape
        // (the document's pages are turned already; the queue lays them
        // on its paper).
        cups_option_t* options = nullptr;
        int count = 0;
        QPageSize::PageSizeId size;
        if (qtPaperSize(setup.paper, size))
            count = cupsAddOption("media", QPageSize(size).key().toUtf8().constData(), count, &options);
        if (setup.orientation == orientation::landscape) count = cupsAddOption("landscape", "", count, &options);
        const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), count, options);
        cupsFreeOptions(count, options);
        if (job <= 0) return refusal(setup.printer);
        bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_PDF,
                                      1) == HTTP_STATUS_CONTINUE;
        constexpr std::size_t chunk = 64 * 1024;
        for (std::size_t at = 0; sent && at < pdf.size(); at += chunk)
            sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data() + at, std::min(chunk, pdf.size() - at)) ==
                   HTTP_STATUS_CONTINUE;
        if (sent && !failed(cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()))) return QueueAnswer{};
        const QueueAnswer answer = refusal(setup.printer);
        // A job without its whole document is not left to print a part.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return answer;
    }

private:
    static QByteArray utf8(const std::string& text) { return qt::toQString(text).toUtf8(); }

    static bool discovered(const QByteArray& name) {
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
        cupsFreeDests(dest ? 1 : 0, dest);
        return dest != nullptr;
    }

    // Why the request just made failed: the scheduler's status when it
    // names a reason, else what the queue says now (a request to a queue
    // that is gone, or to no scheduler, fails with no reason of its own),
    // else the print system's own words.
    QueueAnswer refusal(const std::string& queue) {
        const QueueAnswer answer = answerOf(cupsLastError());
        if (answer.refusal != QueueRefusal::failed) return answer;
        const QueueAnswer now = check(queue);
        return now.accepted() ? answer : now;
    }
};

}  // namespace

PrintQueues& systemPrintQueues() {
    static SystemQueues queues;
    return queues;
}

}  // namespace kit
