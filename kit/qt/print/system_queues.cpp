// The platform's print queues: libcups lists them, names the default,
// asks the scheduler whether a queue takes jobs and hands it the printed
// document; Qt's print support measures a queue's pages (it reads the
// printer's description). The hand-over is ours, not Qt's, because Qt's own
// drops what the scheduler answers: a refused job would pass for a printed
// one; the listing is ours because Qt's waits on the scheduler without a
// bound, the window frozen, and a dialog lists the queues as it opens.
//
// A listing, a check and a hand-over each go over a connection of their
// own, whose waits libcups hands to the wait in use (kit/print/queue_wait.h)
// a tenth of a second at a time: the windows go on while the scheduler is
// slow, and a scheduler that keeps a request past the limit is left, the
// request told as unanswered. The requests stay on the thread of the
// windows, where libcups keeps the server's address and where the wait can
// give the window system its events. Qt measures a page only once the
// listing, on such a connection, found the queue.
#include <cups/cups.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cerrno>

#include "kit/print/print_queues.h"
#include "kit/print/queue_wait.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/print/printer_device.h"

namespace kit {

namespace {

bool failed(ipp_status_t status) { return status > IPP_STATUS_OK_EVENTS_COMPLETE; }

// How long a request that only tidies up after a failed hand-over (the
// job's cancel, a second look at the queue) may wait.
constexpr Millis kTidyingLimitMs = 2000;

// A connection to the scheduler for the requests of one check or one
// hand-over, its waits handed to a wait.
class Connection {
public:
    explicit Connection(QueueWait& wait) : wait_(wait) {
        // A server slow to take the connection is tried a quarter of a
        // second at a time, the windows going on in between; one that is
        // not there fails at once.
        for (;;) {
            http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 250, nullptr);
            if (http_ || errno != ETIMEDOUT || !wait_.keepWaiting()) break;
        }
        if (http_) httpSetTimeout(http_, 0.1, &Connection::waiting, &wait_);
    }
    ~Connection() { httpClose(http_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    explicit operator bool() const { return http_ != nullptr; }
    http_t* get() const { return http_; }

    // Whether the scheduler answered the request made just now: its answer
    // was read whole, within the wait. (libcups's status does not tell: a
    // request cut off on its way, or left unanswered, may keep the status
    // of the one before, or take libcups's internal error with the
    // system's last error for its words, often "Success".)
    bool answered() const {
        return !wait_.gaveUp() && !wait_.timedOut() && httpError(http_) == 0 &&
               httpGetState(http_) == HTTP_STATE_WAITING;
    }

    // What the request that failed just now, with this status, means for
    // a job: the scheduler's own words only when it answered.
    QueueAnswer failure(ipp_status_t status) const {
        if (wait_.gaveUp() || wait_.timedOut()) return unanswered(wait_);
        if (!http_) return QueueAnswer{QueueRefusal::noScheduler, {}};
        if (!answered()) return QueueAnswer{QueueRefusal::lost, {}};
        switch (status) {
            case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return QueueAnswer{QueueRefusal::notAccepting, {}};
            case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: return QueueAnswer{QueueRefusal::noScheduler, {}};
            case IPP_STATUS_ERROR_NOT_FOUND: return QueueAnswer{QueueRefusal::gone, {}};
            default: break;
        }
        const char* words = cupsLastErrorString();
        return QueueAnswer{QueueRefusal::failed, qt::fromQString(QString::fromUtf8(words ? words : ""))};
    }

private:
    static int waiting(http_t*, void* wait) { return static_cast<QueueWait*>(wait)->keepWaiting() ? 1 : 0; }

    QueueWait& wait_;
    http_t* http_ = nullptr;
};

class SystemQueues : public PrintQueues {
public:
    PrinterSetup defaultSetup() override {
        PrinterSetup setup;
        const Listing queues = listing();
        if (queues.defaultName.empty()) return setup;
        const QPrinterInfo info = QPrinterInfo::printerInfo(qt::toQString(queues.defaultName));
        if (info.isNull()) return setup;
        setup.printer = queues.defaultName;
        setup.paper = paperOfQtSize(info.defaultPageSize().id());
        return setup;
    }

    bool measure(PrinterSetup& setup, QueuePage& page) override {
        const std::vector<std::string> names = listing().names;
        if (std::find(names.begin(), names.end(), setup.printer) == names.end()) return false;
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
        return QueueWait::within([&](QueueWait& wait) { return ask(wait, queue); });
    }

    QueueAnswer submit(const PrinterSetup& setup, const std::string& title, std::string_view pdf) override {
        return QueueWait::within([&](QueueWait& wait) { return handOver(wait, setup, title, pdf); });
    }

protected:
    Listing list() override {
        Listing queues;
        ListingWait wait;
        Connection connection(wait);
        if (!connection) return queues;
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(connection.get(), &dests);
        if (!wait.gaveUp() && !wait.timedOut()) {
            for (int i = 0; i < count; ++i) {
                std::string name = fromUtf8(dests[i].name);
                if (dests[i].instance) {
                    name += '/';
                    name += fromUtf8(dests[i].instance);
                }
                if (dests[i].is_default) queues.defaultName = name;
                queues.names.push_back(std::move(name));
            }
        }
        cupsFreeDests(count, dests);
        return queues;
    }

private:
    static QByteArray utf8(const std::string& text) { return qt::toQString(text).toUtf8(); }
    static std::string fromUtf8(const char* text) { return qt::fromQString(QString::fromUtf8(text)); }

    QueueAnswer ask(QueueWait& wait, const std::string& queue) {
        Connection connection(wait);
        if (!connection) return connection.failure(cupsLastError());
        const QByteArray name = utf8(queue);
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         name.constData());
        ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                     "printer-is-accepting-jobs");
        ipp_t* response = cupsDoRequest(connection.get(), request, "/");
        const ipp_status_t status = cupsLastError();
        if (!response || failed(status) || !connection.answered()) {
            ippDelete(response);
            // A printer found on the network is made a queue by the
            // scheduler only when a job comes for it.
            if (status == IPP_STATUS_ERROR_NOT_FOUND && discovered(connection, name)) return QueueAnswer{};
            return connection.failure(status);
        }
        ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        const bool refusing = accepting && !ippGetBoolean(accepting, 0);
        ippDelete(response);
        return refusing ? QueueAnswer{QueueRefusal::notAccepting, {}} : QueueAnswer{};
    }

    QueueAnswer handOver(QueueWait& wait, const PrinterSetup& setup, const std::string& title, std::string_view pdf) {
        Connection connection(wait);
        if (!connection) return connection.failure(cupsLastError());
        http_t* http = connection.get();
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
        const int job = cupsCreateJob(http, name.constData(), jobTitle.constData(), count, options);
        cupsFreeOptions(count, options);
        if (job <= 0 || !connection.answered()) return refusal(connection, setup.printer);
        wait.heard();
        bool sent = cupsStartDocument(http, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_PDF, 1) ==
                    HTTP_STATUS_CONTINUE;
        constexpr std::size_t chunk = 64 * 1024;
        for (std::size_t at = 0; sent && at < pdf.size(); at += chunk) {
            sent = cupsWriteRequestData(http, pdf.data() + at, std::min(chunk, pdf.size() - at)) ==
                   HTTP_STATUS_CONTINUE;
            if (sent) wait.heard();
        }
        if (sent && !failed(cupsFinishDocument(http, name.constData())) && connection.answered()) return QueueAnswer{};
        const QueueAnswer answer = refusal(connection, setup.printer);
        // A job without its whole document is not left to print a part. A
        // scheduler that did not answer is not kept waiting for again: it
        // drops the job itself once its time for the document is up.
        if (answer.refusal != QueueRefusal::noAnswer) {
            QueueWait tidying(kTidyingLimitMs);
            if (Connection again(tidying); again) cupsCancelJob2(again.get(), name.constData(), job, 0);
        }
        return answer;
    }

    static bool discovered(const Connection& connection, const QByteArray& name) {
        cups_dest_t* dest = cupsGetNamedDest(connection.get(), name.constData(), nullptr);
        cupsFreeDests(dest ? 1 : 0, dest);
        return dest != nullptr;
    }

    // Why the request just made failed: the scheduler's status when it
    // names a reason, else what the queue says now (a request to a queue
    // that is gone, or to a scheduler that stopped, fails with no reason
    // of its own), else the print system's own words.
    QueueAnswer refusal(const Connection& connection, const std::string& queue) {
        const QueueAnswer answer = connection.failure(cupsLastError());
        if (answer.refusal != QueueRefusal::failed && answer.refusal != QueueRefusal::lost) return answer;
        QueueWait tidying(kTidyingLimitMs);
        const QueueAnswer now = ask(tidying, queue);
        return !now.accepted() && now.refusal != QueueRefusal::noAnswer ? now : answer;
    }
};

}  // namespace

PrintQueues& systemPrintQueues() {
    static SystemQueues queues;
    return queues;
}

void setPrintServerForTesting(const std::string& server) { cupsSetServer(server.empty() ? nullptr : server.c_str()); }

}  // namespace kit
