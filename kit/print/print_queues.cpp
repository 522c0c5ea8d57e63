// Which queues answer (a test's stand-in or the platform's), the words a
// refusal gives the user, and the stand-in itself: its answers follow from
// what the test made of it, as the print system's follow from its state.
#include "print_queues.h"

#include <algorithm>
#include <utility>

#include "queue_wait.h"

namespace kit {

namespace {

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Head of the chain of living looks, linked through outer_; null while none lives. Each destructor
// puts back what its constructor found, so looks must end in the reverse order of their making.
OneListing* innermostListing = nullptr;

}  // namespace

OneListing::OneListing() : outer_(innermostListing) { innermostListing = this; }

OneListing::~OneListing() { innermostListing = outer_; }

// Walks out to the outermost look, whose answer the nested ones share. Without a look, every call
// asks anew.
PrintQueues::Listing PrintQueues::listing() {
    OneListing* look = innermostListing;
    while (look && look->outer_) look = look->outer_;
    if (!look) return list();
    // The owner, not the names, tells whether an answer is held, so an empty listing is kept too
    // and not asked for again. Another PrintQueues object replaces it.
    if (look->of_ != this) {
        look->listing_ = list();
        look->of_ = this;
    }
    return look->listing_;
}

PrintQueues& printQueues() {
    if (ScriptedPrintQueues* s = ScriptedPrintQueues::innermost()) return *s;
    return systemPrintQueues();
}

std::string refusalReason(const QueueAnswer& answer) {
    switch (answer.refusal) {
        case QueueRefusal::none: return {};
        case QueueRefusal::notAccepting: return "The printer is not accepting jobs.";
        case QueueRefusal::noScheduler: return "The print service is not running.";
        case QueueRefusal::gone: return "The printer is no longer installed.";
        case QueueRefusal::noAnswer: return "The print service did not answer.";
        case QueueRefusal::lost: return "The connection to the print service was lost.";
        case QueueRefusal::cancelled: return {};
        case QueueRefusal::failed: break;
    }
    return answer.detail.empty() ? "The print service did not take the job." : answer.detail;
}

QueueAnswer unanswered(const QueueWait& wait) {
    return QueueAnswer{wait.gaveUp() ? QueueRefusal::cancelled : QueueRefusal::noAnswer, {}};
}

ScriptedPrintQueues::ScriptedPrintQueues(std::vector<std::string> names) : queues(std::move(names)) {}

PrintQueues::Listing ScriptedPrintQueues::list() {
    ++listings;
    // A stalled listing ends as an empty one, which callers cannot tell from a system without
    // queues.
    if (stalled) {
        ListingWait wait;
        waitUnanswered(wait);
        return {};
    }
    if (!schedulerRunning || queues.empty()) return {};
    return Listing{queues, queues.front()};
}

PrinterSetup ScriptedPrintQueues::defaultSetup() {
    PrinterSetup setup;
    const Listing listed = listing();
    if (listed.defaultName.empty()) return setup;
    setup.printer = listed.defaultName;
    setup.paper = paper::letter;
    return setup;
}

bool ScriptedPrintQueues::measure(PrinterSetup& setup, QueuePage& page) {
    if (!listed(listing().names, setup.printer)) return false;
    // Written back to the caller's set-up, which thus learns what a paper of 0 stood for.
    if (setup.paper == 0) setup.paper = paper::letter;
    const Extent portrait = paperPixels(setup.paper, dpi);
    if (portrait.cx <= 0) return false;
    page.dpi = dpi;
    page.physical = setup.orientation == orientation::landscape ? Extent{portrait.cy, portrait.cx} : portrait;
    // Worked through for Letter at 300 dpi: 2550 x 3300 pixels, offset 75, 75, printable 2400 x
    // 3150. Landscape swaps the sides first, giving 3150 x 2400.
    page.offset = Point{dpi / 4, dpi / 4};
    page.printable = Extent{page.physical.cx - dpi / 2, page.physical.cy - dpi / 2};
    return true;
}

void ScriptedPrintQueues::waitUnanswered(QueueWait& wait) {
    // Only the wait ends this loop: a hook that clears `stalled` affects later requests, not this
    // one.
    while (wait.keepWaiting()) {
        if (whileStalled) whileStalled();
        sleepMs(100);
    }
}

QueueAnswer ScriptedPrintQueues::stall() {
    return QueueWait::within([this](QueueWait& wait) {
        waitUnanswered(wait);
        return unanswered(wait);
    });
}

QueueAnswer ScriptedPrintQueues::check(const std::string& queue) {
    if (stalled) return stall();
    if (!schedulerRunning) return QueueAnswer{QueueRefusal::noScheduler, {}};
    // Looks at `queues` itself rather than at listing(), so a queue taken out is noticed even
    // while a OneListing holds an older answer, and `listings` does not count the check.
    if (!listed(queues, queue)) return QueueAnswer{QueueRefusal::gone, {}};
    if (listed(refusing, queue)) return QueueAnswer{QueueRefusal::notAccepting, {}};
    return QueueAnswer{};
}

QueueAnswer ScriptedPrintQueues::submit(const PrinterSetup& setup, const std::string& title, std::string_view pdf) {
    if (stalled) return stall();
    // Checked again because the queue may have changed since the job began. A scripted failure
    // shows only where the queue would have accepted, and only an accepted job is recorded, with
    // its own copy of the document's bytes.
    QueueAnswer answer = check(setup.printer);
    if (answer.accepted() && !failure.empty()) answer = QueueAnswer{QueueRefusal::failed, failure};
    if (answer.accepted()) jobs.push_back(Job{setup.printer, title, std::string(pdf), setup});
    return answer;
}

}  // namespace kit
