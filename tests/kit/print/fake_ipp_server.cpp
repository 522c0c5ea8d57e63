// The fake print server: one thread takes the connections, one thread per
// connection reads its requests. Every wait is a poll of a tenth of a
// second that looks at the stop word and at the server's end of life.
#include "fake_ipp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace ipptest {

namespace {

using Clock = std::chrono::steady_clock;

// What the server reads from one connection.
class Reader {
public:
    Reader(int fd, const std::atomic<bool>& stop, Clock::time_point end) : fd_(fd), stop_(stop), end_(end) {}

    // One line without its CR LF; false when the connection ended first.
    bool line(std::string& out) {
        for (;;) {
            if (const std::size_t at = buffer_.find("\r\n"); at != std::string::npos) {
                out = buffer_.substr(0, at);
                buffer_.erase(0, at + 2);
                return true;
            }
            if (!fill()) return false;
        }
    }
    // `n` bytes; false when the connection ended first.
    bool take(std::size_t n, std::string& out) {
        while (buffer_.size() < n)
            if (!fill()) return false;
        out.append(buffer_, 0, n);
        buffer_.erase(0, n);
        return true;
    }
    // Reads and drops whatever comes until the connection or the server
    // ends: true when the client closed the connection (it gave up what it
    // asked), also when that happened just before the server ended.
    bool drain() {
        while (fill()) buffer_.clear();
        return closed_ || closedNow();
    }

private:
    bool fill() {
        while (!stop_ && Clock::now() < end_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char block[65536];
            const ssize_t got = recv(fd_, block, sizeof block, 0);
            if (got <= 0) {
                closed_ = true;
                return false;
            }
            buffer_.append(block, static_cast<std::size_t>(got));
            return true;
        }
        return false;
    }

    // Whether the client has closed the connection by now, read without
    // waiting.
    bool closedNow() {
        char block[4096];
        for (;;) {
            const ssize_t got = recv(fd_, block, sizeof block, MSG_DONTWAIT);
            if (got == 0) return true;
            if (got < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        }
    }

    int fd_;
    const std::atomic<bool>& stop_;
    Clock::time_point end_;
    std::string buffer_;
    bool closed_ = false;
};

void sendAll(int fd, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t sent = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent <= 0) return;
        at += static_cast<std::size_t>(sent);
    }
}

std::string be16(int v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>(v & 0xFF)};
}

std::string attribute(int tag, const std::string& name, const std::string& value) {
    return std::string(1, static_cast<char>(tag)) + be16(static_cast<int>(name.size())) + name +
           be16(static_cast<int>(value.size())) + value;
}

// Where the attributes of an IPP message end (after its end tag), or npos.
std::size_t attributesEnd(const std::string& m) {
    std::size_t at = 8;
    while (at < m.size()) {
        const unsigned char tag = static_cast<unsigned char>(m[at++]);
        if (tag == 0x03) return at;
        if (tag < 0x10) continue;  // a group begins
        for (int part = 0; part < 2; ++part) {
            if (at + 2 > m.size()) return std::string::npos;
            const std::size_t length = (static_cast<unsigned char>(m[at]) << 8) | static_cast<unsigned char>(m[at + 1]);
            at += 2 + length;
        }
    }
    return std::string::npos;
}

// `named`: whether an answer that names printers names the server's.
std::string response(int operation, std::uint32_t requestId, const Reply& r, bool named) {
    std::string ipp = std::string("\x02\x00", 2) + be16(r.status) + be32(requestId) + "\x01";
    ipp += attribute(0x47, "attributes-charset", "utf-8");
    ipp += attribute(0x48, "attributes-natural-language", "en");
    if (!r.message.empty()) ipp += attribute(0x41, "status-message", r.message);
    // A printer's answer names it, as libcups needs to make it a
    // destination before it makes a job for it; the server's list of its
    // printers and its default are that printer too.
    if (named && r.status == status::ok &&
        (operation == op::getPrinterAttributes || operation == op::cupsGetPrinters || operation == op::cupsGetDefault))
        ipp += "\x04" + attribute(0x42, "printer-name", FakeIppServer::printer) +
               attribute(0x45, "printer-uri-supported", "ipp://localhost/printers/" + FakeIppServer::printer) +
               attribute(0x23, "printer-state", be32(3)) +
               attribute(0x22, "printer-is-accepting-jobs", std::string(1, r.accepting ? '\x01' : '\x00'));
    if (r.status == status::ok && operation == op::createJob)
        ipp += "\x02" + attribute(0x21, "job-id", be32(FakeIppServer::jobId)) + attribute(0x23, "job-state", be32(3));
    ipp += "\x03";
    return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + std::to_string(ipp.size()) +
           "\r\n\r\n" + ipp;
}

}  // namespace

FakeIppServer::FakeIppServer(std::map<int, Reply> replies) : replies_(std::move(replies)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        throw std::runtime_error("the fake print server cannot listen on the loopback address");
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

FakeIppServer::~FakeIppServer() {
    stop();
    close(listener_);
}

void FakeIppServer::stop() {
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

std::string FakeIppServer::address() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<int> FakeIppServer::operations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return operations_;
}

std::size_t FakeIppServer::documentBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return documentBytes_;
}

int FakeIppServer::kept() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return kept_;
}

int FakeIppServer::dropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

void FakeIppServer::heard(int operation, std::size_t document) {
    std::lock_guard<std::mutex> lock(mutex_);
    operations_.push_back(operation);
    if (operation == op::sendDocument) documentBytes_ = document;
}

void FakeIppServer::acceptLoop() {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (!stop_ && Clock::now() < end) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) threads_.emplace_back([this, fd, end] {
                serve(fd, end);
                close(fd);
            });
    }
}

void FakeIppServer::serve(int fd, Clock::time_point end) {
    Reader in(fd, stop_, end);
    for (;;) {
        std::string line;
        if (!in.line(line) || line.empty()) return;
        std::size_t length = 0;
        bool chunked = false, expect = false, closing = false;
        while (in.line(line) && !line.empty()) {
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon), value = line.substr(colon + 1);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            value.erase(0, value.find_first_not_of(' '));
            if (name == "content-length") length = std::strtoul(value.c_str(), nullptr, 10);
            if (name == "transfer-encoding") chunked = value.find("chunked") != std::string::npos;
            if (name == "expect") expect = true;
            if (name == "connection") closing = value.find("close") != std::string::npos;
        }
        if (expect) sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        // The body: the IPP message, then any document. A document to be
        // cut off is cut once a good part of it has come.
        std::string body;
        const auto cutHere = [&] {
            if (body.size() < 8) return false;
            const int operation = (static_cast<unsigned char>(body[2]) << 8) | static_cast<unsigned char>(body[3]);
            const auto r = replies_.find(operation);
            return r != replies_.end() && r->second.act == Act::cutOff && body.size() > 256 * 1024;
        };
        if (chunked) {
            for (;;) {
                if (!in.line(line)) return;
                const std::size_t size = std::strtoul(line.c_str(), nullptr, 16);
                if (size == 0) {
                    in.line(line);
                    break;
                }
                if (!in.take(size, body) || !in.line(line)) return;
                if (cutHere()) return;
            }
        } else if (!in.take(length, body)) {
            return;
        }
        if (body.size() < 8) return;
        const int operation = (static_cast<unsigned char>(body[2]) << 8) | static_cast<unsigned char>(body[3]);
        const std::uint32_t requestId = (static_cast<std::uint32_t>(static_cast<unsigned char>(body[4])) << 24) |
                                        (static_cast<std::uint32_t>(static_cast<unsigned char>(body[5])) << 16) |
                                        (static_cast<std::uint32_t>(static_cast<unsigned char>(body[6])) << 8) |
                                        static_cast<unsigned char>(body[7]);
        const std::size_t attributes = attributesEnd(body);
        heard(operation, attributes == std::string::npos ? 0 : body.size() - attributes);
        const auto found = replies_.find(operation);
        Reply reply = found == replies_.end() ? Reply{} : found->second;
        // A printer the server does not know is neither listed nor its
        // default.
        const auto printer = replies_.find(op::getPrinterAttributes);
        const bool gone = printer != replies_.end() && printer->second.status == status::notFound;
        if (gone && found == replies_.end() && operation == op::cupsGetDefault) reply.status = status::notFound;
        if (reply.act == Act::stall) {
            const bool givenUp = in.drain();
            std::lock_guard<std::mutex> lock(mutex_);
            ++kept_;
            if (givenUp) ++dropped_;
            return;
        }
        sendAll(fd, response(operation, requestId, reply, !gone));
        if (closing) return;
    }
}

}  // namespace ipptest
