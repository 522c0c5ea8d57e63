// The queues of the platform's print system, as the printer display and its
// jobs reach them: which queues are installed and which is the default, the
// page a paper makes on a queue's printer, whether a queue takes jobs now,
// and the hand-over of a printed document (a PDF) to a queue as a job. The
// platform's own serve (the CUPS scheduler, through Qt's print support and
// libcups) unless a test puts a stand-in in their place.
//
// A print job asks its queue before it prints and hands its document over
// once it has ended: a queue that refuses jobs, a scheduler that is not
// running or a queue deleted in between is told, never taken for a printed
// document. A request that the print system keeps waiting waits through the
// QueueWait in use (kit/print/queue_wait.h): the windows go on meanwhile,
// and a print system that does not answer in time is told as such.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/dialogs/nesting.h"
#include "kit/print/printer.h"

namespace kit {

// Why a queue does not take a job; none when it does.
enum class QueueRefusal {
    none,
    notAccepting,  // the queue refuses jobs (cupsreject)
    noScheduler,   // the print system's scheduler is not running
    gone,          // no queue of that name is installed
    noAnswer,      // the print system did not answer in time
    lost,          // the connection to the print system broke off
    cancelled,     // the user gave the job up while the print system was asked
    failed,        // anything else; the print system's own words tell what
};

struct QueueAnswer {
    QueueRefusal refusal = QueueRefusal::none;
    std::string detail;  // the print system's words, for `failed`
    bool accepted() const { return refusal == QueueRefusal::none; }
};

// The reason a refusal gives the user, a sentence ("The printer is not
// accepting jobs."); empty for an answer that accepted, or for a job the
// user gave up.
std::string refusalReason(const QueueAnswer& answer);

class QueueWait;
// The answer of a request whose wait ended before the print system
// answered: given up by the user, or not answered in time.
QueueAnswer unanswered(const QueueWait& wait);

// A paper on a queue's printer, in the printer's pixels: its resolution,
// the paper's size (as it lies, turned for landscape), where the first
// printable pixel lies and the printable size.
struct QueuePage {
    int dpi = 0;
    Extent physical;
    Point offset;
    Extent printable;
};

class PrintQueues {
public:
    virtual ~PrintQueues() = default;
    // The queues installed now, by name (Windows-1252).
    virtual std::vector<std::string> installed() = 0;
    // The default queue with its printer's own paper; an empty name when
    // there is none.
    virtual PrinterSetup defaultSetup() = 0;
    // The page of the set-up's paper and orientation on its queue's
    // printer. A paper of 0 is the printer's own: `setup.paper` then tells
    // which of paperKinds() that is (0 for none of them). False when the
    // queue is not installed or its printer refuses the paper.
    virtual bool measure(PrinterSetup& setup, QueuePage& page) = 0;
    // Whether the queue takes jobs now.
    virtual QueueAnswer check(const std::string& queue) = 0;
    // Hands `pdf` to the set-up's queue as a job titled `title`, on the
    // set-up's paper and orientation: accepted once the queue has made the
    // job and taken the whole document.
    virtual QueueAnswer submit(const PrinterSetup& setup, const std::string& title, std::string_view pdf) = 0;
};

// The queues in use: a test's stand-in while one lives, else the
// platform's own.
PrintQueues& printQueues();
PrintQueues& systemPrintQueues();

// A print system for tests, in use while it lives (nested as the other
// test doubles are: the innermost answers). Its queues print at 300 pixels per inch with a quarter-inch margin all round,
// on Letter unless set up otherwise; the first installed is the default.
// What a test changes in it meanwhile (a queue taken out, the scheduler
// stopped) is what the print system says from then on.
class ScriptedPrintQueues : public PrintQueues, public Nested<ScriptedPrintQueues> {
public:
    explicit ScriptedPrintQueues(std::vector<std::string> queues);

    std::vector<std::string> queues;    // installed; one taken out is a queue deleted
    std::vector<std::string> refusing;  // installed, but refusing jobs
    bool schedulerRunning = true;
    // A hand-over that fails for a reason of its own: the print system's
    // words; empty when hand-overs go through.
    std::string failure;
    // The print system takes requests and never answers them: each waits,
    // a tenth of a second of the clock at a time, until its wait ends,
    // calling whileStalled (when set) at each step.
    bool stalled = false;
    std::function<void()> whileStalled;

    struct Job {
        std::string queue;
        std::string title;
        std::string pdf;
        PrinterSetup setup;
    };
    // The jobs the queues took, in order.
    std::vector<Job> jobs;

    std::vector<std::string> installed() override;
    PrinterSetup defaultSetup() override;
    bool measure(PrinterSetup& setup, QueuePage& page) override;
    QueueAnswer check(const std::string& queue) override;
    QueueAnswer submit(const PrinterSetup& setup, const std::string& title, std::string_view pdf) override;

    static constexpr int dpi = 300;

private:
    QueueAnswer stall();
};

// Points libcups at another print server ("127.0.0.1:631", a socket's
// path) for the requests made from then on; empty: the one the environment
// names.
void setPrintServerForTesting(const std::string& server);

}  // namespace kit
