// A print server of the test's own, in threads of the test, on a loopback
// port: it reads each IPP request (an HTTP/1.1 POST, its body whole or in
// chunks) and does what the test set for its operation: answers with a
// status, keeps the request and never answers, or closes the connection
// midway through the request's document. It stops when it is destroyed,
// and by itself ten seconds after it started, so that a client that does
// not let go never holds a test up longer; it tells whether the client of
// a request it kept gave it up first or was let go by that end.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ipptest {

// IPP operation codes.
namespace op {
constexpr int createJob = 0x0005;
constexpr int sendDocument = 0x0006;
constexpr int cancelJob = 0x0008;
constexpr int getPrinterAttributes = 0x000B;
constexpr int cupsGetDefault = 0x4001;
constexpr int cupsGetPrinters = 0x4002;
}  // namespace op

// IPP status codes.
namespace status {
constexpr int ok = 0x0000;
constexpr int forbidden = 0x0401;
constexpr int notFound = 0x0406;
constexpr int internalError = 0x0500;
constexpr int serviceUnavailable = 0x0502;
constexpr int notAcceptingJobs = 0x0506;
}  // namespace status

enum class Act { answer, stall, cutOff };

struct Reply {
    Act act = Act::answer;
    int status = status::ok;
    bool accepting = true;  // a printer's answer: whether it takes jobs
    std::string message;    // the status message; none when empty
};

class FakeIppServer {
public:
    // The reply to each operation; an operation not named is answered ok.
    explicit FakeIppServer(std::map<int, Reply> replies = {});
    ~FakeIppServer();
    FakeIppServer(const FakeIppServer&) = delete;
    FakeIppServer& operator=(const FakeIppServer&) = delete;

    // "127.0.0.1:port", for libcups.
    std::string address() const;
    // The operations heard, in order.
    std::vector<int> operations() const;
    // The bytes of the last document received whole.
    std::size_t documentBytes() const;
    // The requests it kept unanswered (Act::stall) until their connection
    // or the server ended, and of them the ones whose client gave up first,
    // closing the connection. Whole once the server has stopped.
    int kept() const;
    int dropped() const;

    // Stops the server now (its end does too): from then on it hears
    // nothing, and what it heard is all it heard.
    void stop();

    // The printer the server is, and the number of the job it makes.
    static inline const std::string printer = "Office";
    static constexpr int jobId = 7;

private:
    void acceptLoop();
    void serve(int fd, std::chrono::steady_clock::time_point end);
    void heard(int operation, std::size_t document);

    std::map<int, Reply> replies_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<int> operations_;
    std::size_t documentBytes_ = 0;
    int kept_ = 0;
    int dropped_ = 0;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace ipptest
