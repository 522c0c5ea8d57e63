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

    // The queues installed now by name (Windows-1252; an instance after its
    // queue's name and a slash) and the default's name; none of them when
    // the print system did not answer within the listing's wait
    // (ListingWait). Asked of the print system once for each OneListing in
    // use, else at every call.
    struct Listing {
        std::vector<std::string> names;
        std::string defaultName;
    };
    Listing listing();

    // The queues installed now, by name.
    std::vector<std::string> installed() { return listing().names; }
    // The default queue with its printer's own paper; an empty name when
    // there is none.
    virtual PrinterSetup defaultSetup() = 0;
    // The page of the set-up's paper and orientation on its queue's
    // printer, once the listing found the queue. A paper of 0 is the
    // printer's own: `setup.paper` then tells which of paperKinds() that is
    // (0 for none of them). False when the queue is not installed or its
    // printer refuses the paper.
    virtual bool measure(PrinterSetup& setup, QueuePage& page) = 0;
    // Whether the queue takes jobs now.
    virtual QueueAnswer check(const std::string& queue) = 0;
    // Hands `pdf` to the set-up's queue as a job titled `title`, on the
    // set-up's paper and orientation: accepted once the queue has made the
    // job and taken the whole document.
    virtual QueueAnswer submit(const PrinterSetup& setup, const std::string& title, std::string_view pdf) = 0;

protected:
    // Asks the print system for its queues, through a ListingWait.
    virtual Listing list() = 0;
};

// One look at the queues for one thing asked of a printer: while one
// lives, the queues are listed once, the first listing asking the print
// system and every one after it taking that answer. A printer's device is
// opened, and a set-up applied, on one look, so that the queue looked for,
// its pages measured and a refused paper told from a queue that is gone
// come of one listing, and a print system that does not answer keeps the
// user waiting once, not once for each question. Held no longer than
// that: a queue deleted or a scheduler stopped is seen at the next thing
// asked. They nest; the outermost one keeps the listing.
class OneListing {
public:
    OneListing();
    ~OneListing();
    OneListing(const OneListing&) = delete;
    OneListing& operator=(const OneListing&) = delete;

private:
    friend class PrintQueues;
    OneListing* outer_;
    const PrintQueues* of_ = nullptr;  // whose listing it keeps; none yet
    PrintQueues::Listing listing_;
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
    // a tenth of a second of the clock at a time, until its wait ends (a
    // listing its own ListingWait, the others the wait in use), calling
    // whileStalled (when set) at each step.
    bool stalled = false;
    std::function<void()> whileStalled;
    // The listings asked of it, each counted once however many questions
    // (the queues installed, the default, a page measured) it answered.
    int listings = 0;

    struct Job {
        std::string queue;
        std::string title;
        std::string pdf;
        PrinterSetup setup;
    };
    // The jobs the queues took, in order.
    std::vector<Job> jobs;

    PrinterSetup defaultSetup() override;
    bool measure(PrinterSetup& setup, QueuePage& page) override;
    QueueAnswer check(const std::string& queue) override;
    QueueAnswer submit(const PrinterSetup& setup, const std::string& title, std::string_view pdf) override;

    static constexpr int dpi = 300;

protected:
    Listing list() override;

private:
    void waitUnanswered(QueueWait& wait);
    QueueAnswer stall();
};

// Points libcups at another print server ("127.0.0.1:631", a socket's
// path) for the requests made from then on; empty: the one the environment
// names.
void setPrintServerForTesting(const std::string& server);

}  // namespace kit
