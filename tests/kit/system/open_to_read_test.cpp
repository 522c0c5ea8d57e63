// Opening a file to read it: each kind of file is read or refused as the
// reader takes it (the window ordinary files alone, a command-line tool also
// what its standard input can be), the open never waits, the window opens
// no pipe and no device, and a named pipe that nobody writes to yet is
// waited on, by a tool, until a writer comes.
#include "kit/system/open_to_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/asleep_in_poll.h"
#include "tests/support/unanswered_pipe.h"
#include "tests/support/waiting_writer.h"

namespace {

namespace fs = std::filesystem;

const std::string bytes = "42.5 7\n";

fs::path folder() {
    const fs::path dir = fs::path(::testing::TempDir()) / "open_to_read";
    fs::create_directories(dir);
    return dir;
}

// Everything the file gives up to its end, at most a megabyte (a device
// read in error would give bytes for ever); the file is closed. A short
// read is the end: a terminal goes on after its end (Ctrl+D).
std::string readWhole(std::FILE* file) {
    std::string read;
    char block[4096];
    for (std::size_t n; read.size() < (1u << 20) && (n = std::fread(block, 1, sizeof block, file)) > 0;) {
        read.append(block, n);
        if (n < sizeof block) break;
    }
    std::fclose(file);
    return read;
}

// What openToRead makes of a name: the bytes read (their count past 100),
// or "refused: " and why.
std::string outcome(const std::string& name, kit::Readable accepted) {
    std::string why = "not told";
    std::FILE* file = kit::openToRead(name, accepted, why);
    if (!file) return "refused: " + why;
    if (!why.empty()) return "opened, but why = " + why;
    const std::string read = readWhole(file);
    return read.size() <= 100 ? read : std::to_string(read.size()) + " bytes read";
}

// Descriptors a case holds while its name is opened.
struct Held {
    std::vector<int> fds;
    std::optional<testsupport::UnansweredPipe> pipe;
    ~Held() {
        for (int fd : fds) ::close(fd);
    }
};

struct Case {
    const char* what;
    // Makes the file and answers its name.
    std::function<std::string(Held&)> make;
    // What the window's reader and a tool's reader make of it.
    std::string filesOnly;
    std::string streamsToo;
};

std::string namedPipeHolding(Held& held) {
    const std::string name = (folder() / "holding").string();
    fs::remove(name);
    EXPECT_EQ(::mkfifo(name.c_str(), 0600), 0);
    // The pipe keeps what is written while a reader holds it open.
    const int keeper = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(writer);
    held.fds.push_back(keeper);
    return name;
}

std::string descriptorName(int fd) { return "/dev/fd/" + std::to_string(fd); }

std::string pipeHolding(Held& held) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    held.fds.push_back(ends[0]);
    return descriptorName(ends[0]);
}

std::string socketHolding(Held& held) {
    int ends[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    EXPECT_EQ(::write(ends[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::shutdown(ends[0], SHUT_WR);
    held.fds.insert(held.fds.end(), {ends[0], ends[1]});
    return descriptorName(ends[1]);
}

// A terminal where a line was typed and then Ctrl+D.
std::string terminalHolding(Held& held) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(::grantpt(master), 0);
    EXPECT_EQ(::unlockpt(master), 0);
    const std::string name = ::ptsname(master);
    const int terminal = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    const std::string typed = bytes + "\x04";
    EXPECT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    held.fds.insert(held.fds.end(), {master, terminal});
    return name;
}

TEST(OpenToRead, EachKindOfFileIsReadOrRefusedAsTheReaderTakesIt) {
    const std::string directory = "refused: Is a directory", device = "refused: Is a device";
    const Case cases[] = {
        {"an ordinary file",
         [](Held&) {
             const std::string name = (folder() / "plain.txt").string();
             std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
             return name;
         },
         bytes, bytes},
        {"a folder", [](Held&) { return folder().string(); }, directory, directory},
        {"a missing name", [](Held&) { return (folder() / "no such file").string(); },
         "refused: No such file or directory", "refused: No such file or directory"},
        {"a named pipe holding what a writer wrote before it left", namedPipeHolding, "refused: Is a named pipe",
         bytes},
        {"a pipe by its descriptor's name", pipeHolding, "refused: Is a named pipe", bytes},
        {"a socket by its descriptor's name", socketHolding, "refused: Is a socket", bytes},
        {"a terminal", terminalHolding, device, bytes},
        {"/dev/null", [](Held&) { return std::string("/dev/null"); }, device, ""},
        {"/dev/zero", [](Held&) { return std::string("/dev/zero"); }, device, device},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto accepted : {kit::Readable::filesOnly, kit::Readable::streamsToo}) {
            Held held;
            const std::string name = c.make(held);
            EXPECT_EQ(outcome(name, accepted), accepted == kit::Readable::filesOnly ? c.filesOnly : c.streamsToo);
        }
    }
}

// The window's reader is refused a named pipe that nobody writes to at
// once, never waiting for a writer in the open.
TEST(OpenToRead, TheWindowsReaderNeverWaitsForAPipesWriter) {
    const std::string name = (folder() / "unanswered").string();
    fs::remove(name);
    testsupport::UnansweredPipe pipe(name);
    ASSERT_TRUE(pipe.made());
    EXPECT_EQ(outcome(name, kit::Readable::filesOnly), "refused: Is a named pipe");
    EXPECT_FALSE(pipe.answered());
}

// The window's reader refuses a named pipe and a device without opening
// either: a writer waiting on the pipe for its reader goes on waiting, and
// its line reaches the reader that comes after; a terminal that nobody has
// opened yet is not hung up on (its other end hears the hang-up of a
// terminal opened and closed again).
TEST(OpenToRead, TheWindowsReaderOpensNoPipeAndNoDeviceItRefuses) {
    const std::string name = (folder() / "waited").string();
    fs::remove(name);
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    {
        testsupport::WaitingWriter writer(name, bytes);
        ASSERT_TRUE(writer.started());
        EXPECT_EQ(outcome(name, kit::Readable::filesOnly), "refused: Is a named pipe");
        EXPECT_EQ(writer.read(), bytes + "; writer done");
    }
    fs::remove(name);

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    EXPECT_EQ(outcome(::ptsname(master), kit::Readable::filesOnly), "refused: Is a device");
    pollfd hangUp{master, POLLIN, 0};
    EXPECT_EQ(::poll(&hangUp, 1, 0), 0) << "the terminal was opened: " << hangUp.revents;
    ::close(master);
}

// A tool's reader of a named pipe that no writer opened yet waits until
// one comes, as a tool's input waits for its producer: it reads what the
// writer writes, or an empty file when the writer leaves without writing.
// Opened without waiting, the pipe would read as ended at once.
TEST(OpenToRead, ANamedPipeThatNobodyWritesToYetIsWaitedOnUntilAWriterCame) {
    for (const std::string& written : {bytes, std::string()}) {
        SCOPED_TRACE("written: \"" + written + "\"");
        const std::string name = (folder() / "later").string();
        fs::remove(name);
        ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
        std::atomic<long> thread{0};
        std::atomic<bool> done{false};
        std::string read;
        std::thread reader([&] {
            thread = ::syscall(SYS_gettid);
            read = outcome(name, kit::Readable::streamsToo);
            done = true;
        });
        // Until the reader sleeps in its wait, or has ended without one.
        const auto start = std::chrono::steady_clock::now();
        while (!done && (thread == 0 || !testsupport::asleepInPoll("/proc/self/task/" + std::to_string(thread))) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_FALSE(done) << "read before any writer came: \"" << read << "\"";
        // The reader holds the pipe open, so the writer's open succeeds.
        const int writer = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
        EXPECT_GE(writer, 0);
        if (writer >= 0) {
            EXPECT_EQ(::write(writer, written.data(), written.size()), static_cast<ssize_t>(written.size()));
            ::close(writer);
        }
        reader.join();
        EXPECT_EQ(read, written);
    }
}

}  // namespace
