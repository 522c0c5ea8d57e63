// The platform's print queues (libcups) against a print server of the
// test's own on a loopback port: the queues listed, what the scheduler's
// statuses become for the user, a server that takes a request and never
// answers it, and a hand-over cut off midway through the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fake_ipp_server.h"
#include "kit/print/print_queues.h"
#include "kit/print/queue_wait.h"
#include "kit/system/application.h"

namespace {

using ipptest::Act;
using ipptest::FakeIppServer;
using ipptest::Reply;
namespace op = ipptest::op;
namespace status = ipptest::status;

const kit::PrinterSetup office{"Office", kit::paper::a4, kit::orientation::portrait};

// Points libcups at the server for one test and shortens the wait.
class SystemQueues : public ::testing::Test {
protected:
    void use(const std::string& address) {
        kit::setPrintServerForTesting(address);
        kit::QueueWait::setLimitForTesting(400);
    }
    void TearDown() override {
        kit::setPrintServerForTesting("");
        kit::QueueWait::setLimitForTesting(0);
    }
    static bool heard(const FakeIppServer& server, int operation) {
        const std::vector<int> ops = server.operations();
        return std::find(ops.begin(), ops.end(), operation) != ops.end();
    }
};

// The queues a dialog lists as it opens: a server's own, by name; a server
// that takes the request and never answers lists none: the listing gives
// the request up in its own short wait, well before the server would let
// it go (ten seconds; a listing that waited the job's fifteen, or libcups's
// own, would be let go instead), the windows going on meanwhile, and its
// queues are then not measured either.
TEST_F(SystemQueues, TheQueuesAreListedAndAStalledServerListsNoneInAShortWait) {
    const struct {
        const char* what;
        std::map<int, Reply> replies;
        std::vector<std::string> installed;
    } cases[] = {
        {"a server that answers", {}, {FakeIppServer::printer}},
        {"a server that never answers",
         {{op::cupsGetPrinters, Reply{Act::stall, status::ok, true, ""}},
          {op::cupsGetDefault, Reply{Act::stall, status::ok, true, ""}}},
         {}},
    };
    kit::Application& app = *kit::Application::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeIppServer server(c.replies);
        use(server.address());
        kit::QueueWait::setLimitForTesting(0);  // the listing's own wait
        bool handled = false;
        app.post([&] { handled = true; });
        EXPECT_EQ(kit::systemPrintQueues().installed(), c.installed);
        if (c.installed.empty()) {
            EXPECT_TRUE(handled) << "the wait handled no event";
            kit::PrinterSetup setup = office;
            kit::QueuePage page;
            EXPECT_FALSE(kit::systemPrintQueues().measure(setup, page));
        }
        server.stop();
        EXPECT_EQ(server.dropped(), server.kept()) << "a listing waited until the server let it go";
        EXPECT_EQ(server.kept() > 0, c.installed.empty());
    }
}

// The scheduler's answer, to the check before the first page and to the
// hand-over's requests, as the job tells it.
TEST_F(SystemQueues, TheSchedulersStatusBecomesTheReasonAJobGives) {
    const std::string document(300 * 1024, 'd');
    const struct {
        const char* what;
        std::map<int, Reply> replies;
        bool handOver;
        kit::QueueRefusal refusal;
        const char* detail;
    } cases[] = {
        {"a queue that takes jobs", {}, false, kit::QueueRefusal::none, ""},
        {"a queue that refuses them", {{op::getPrinterAttributes, Reply{Act::answer, status::ok, false, ""}}}, false,
         kit::QueueRefusal::notAccepting, ""},
        {"a queue that is gone", {{op::getPrinterAttributes, Reply{Act::answer, status::notFound, true, ""}}}, false,
         kit::QueueRefusal::gone, ""},
        {"a scheduler shutting down",
         {{op::getPrinterAttributes, Reply{Act::answer, status::serviceUnavailable, true, ""}}}, false,
         kit::QueueRefusal::noScheduler, ""},
        {"a refusal in the scheduler's words",
         {{op::getPrinterAttributes, Reply{Act::answer, status::forbidden, true, "Forbidden by policy"}}}, false,
         kit::QueueRefusal::failed, "Forbidden by policy"},
        {"the scheduler's own internal error",
         {{op::getPrinterAttributes, Reply{Act::answer, status::internalError, true, "Printer jammed"}}}, false,
         kit::QueueRefusal::failed, "Printer jammed"},
        {"a hand-over taken whole", {}, true, kit::QueueRefusal::none, ""},
        {"a job the queue does not take",
         {{op::createJob, Reply{Act::answer, status::notAcceptingJobs, true, ""}}}, true,
         kit::QueueRefusal::notAccepting, ""},
        {"a document the scheduler refuses in its words",
         {{op::sendDocument, Reply{Act::answer, status::forbidden, true, "Document too large"}}}, true,
         kit::QueueRefusal::failed, "Document too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeIppServer server(c.replies);
        use(server.address());
        const kit::QueueAnswer answer = c.handOver ? kit::systemPrintQueues().submit(office, "Pelmor - Draft", document)
                                                   : kit::systemPrintQueues().check("Office");
        EXPECT_EQ(answer.refusal, c.refusal);
        EXPECT_EQ(answer.detail, c.detail);
        if (!c.handOver) continue;
        const bool taken = c.refusal == kit::QueueRefusal::none;
        if (taken) {
            EXPECT_EQ(server.documentBytes(), document.size());
        }
        // A job made and then refused its document is cancelled.
        EXPECT_EQ(heard(server, op::cancelJob), heard(server, op::sendDocument) && !taken);
    }
    // No server listening: the print service is not running.
    use("127.0.0.1:1");
    EXPECT_EQ(kit::systemPrintQueues().check("Office").refusal, kit::QueueRefusal::noScheduler);
    EXPECT_EQ(kit::systemPrintQueues().submit(office, "Pelmor - Draft", document).refusal,
              kit::QueueRefusal::noScheduler);
}

// A server that takes a request and never answers it keeps the windows
// going (the application's events are handled) and is left at the wait's
// limit, told as not answering; the user's Cancel ends the wait at once,
// and a job made by then is cancelled. None of them is taken for "Success".
TEST_F(SystemQueues, AServerThatNeverAnswersIsLeftAndTold) {
    const std::string document(300 * 1024, 'd');
    const struct {
        const char* what;
        int stalled;  // the operation the server keeps
        bool handOver;
        bool cancel;  // the user gives the job up while it waits
    } cases[] = {
        {"the check", op::getPrinterAttributes, false, false},
        {"the job's making", op::createJob, true, false},
        {"the document", op::sendDocument, true, false},
        {"the check given up", op::getPrinterAttributes, false, true},
        {"the document given up", op::sendDocument, true, true},
    };
    kit::Application& app = *kit::Application::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeIppServer server({{c.stalled, Reply{Act::stall, status::ok, true, ""}}});
        use(server.address());
        bool handled = false;
        app.post([&] {
            handled = true;
            if (c.cancel) kit::QueueWait::current()->giveUp();
        });
        const kit::QueueAnswer answer = c.handOver ? kit::systemPrintQueues().submit(office, "Pelmor - Draft", document)
                                                   : kit::systemPrintQueues().check("Office");
        EXPECT_TRUE(handled) << "the wait handled no event";
        EXPECT_TRUE(heard(server, c.stalled));
        EXPECT_EQ(answer.refusal, c.cancel ? kit::QueueRefusal::cancelled : kit::QueueRefusal::noAnswer);
        EXPECT_EQ(kit::refusalReason(answer), c.cancel ? "" : "The print service did not answer.");
        // A scheduler that did not answer is not asked again; a job given
        // up after it was made is cancelled.
        EXPECT_EQ(heard(server, op::cancelJob), c.cancel && c.handOver);
    }
}

// The connection broken off while the document goes: told as such, unless
// the queue, asked again, says why; the part-job is cancelled.
TEST_F(SystemQueues, AHandOverCutOffMidwayIsToldAndItsJobCancelled) {
    const std::string document(4 * 1024 * 1024, 'd');
    const struct {
        const char* what;
        bool accepting;  // the queue's answer when asked again
        kit::QueueRefusal refusal;
        const char* reason;
    } cases[] = {
        {"the queue still taking jobs", true, kit::QueueRefusal::lost, "The connection to the print service was lost."},
        {"the queue no longer taking them", false, kit::QueueRefusal::notAccepting,
         "The printer is not accepting jobs."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeIppServer server({{op::sendDocument, Reply{Act::cutOff, status::ok, true, ""}},
                              {op::getPrinterAttributes, Reply{Act::answer, status::ok, c.accepting, ""}}});
        use(server.address());
        const kit::QueueAnswer answer = kit::systemPrintQueues().submit(office, "Pelmor - Draft", document);
        EXPECT_EQ(answer.refusal, c.refusal);
        EXPECT_EQ(kit::refusalReason(answer), c.reason);
        EXPECT_TRUE(heard(server, op::getPrinterAttributes));
        EXPECT_TRUE(heard(server, op::cancelJob));
        EXPECT_EQ(server.documentBytes(), 0u);
    }
}

}  // namespace
