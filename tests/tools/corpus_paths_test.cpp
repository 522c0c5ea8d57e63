// A program computes the same whichever way its ops run. Once the tests of
// this process are over, every listing they assembled (corpus.h) runs twice
// through the headless runner: on the default paths (the fast paths and the
// bodies' internal code) and with every op on its general path. The two
// runs must print the same, end the same (answer, status, message), leave
// the same main variables and count the same ops; a program that does not
// end soon on either path is not compared further. The example programs are
// compared the same way by a test of their own. Programs that read the
// clock or the date, or seed the random numbers from the clock, are left
// out by the ops they name: they print something else at every run. So
// are loops over the input without a statement boundary, which never end
// without input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

#include "core/runtime/crandom.h"
#include "tests/tools/corpus.h"
#include "kit/system/clock.h"
#include "tools/listing/listing.h"
#include "tools/runner.h"
#include "tools/scripted_user.h"

namespace {

namespace fs = std::filesystem;

// The runs read a clock that moves on by a millisecond at each reading, so
// that a wait is over after as many readings as it has milliseconds and a
// slice after some 60 statement boundaries. Once a run has taken its time
// (in real seconds), the clock moves on by a second at each reading: every
// slice then ends at its first boundaries, and the limit of slices stops
// the run soon. A program stopped so has a record that says only so: where
// it stopped depends on the path. One that ends on the other path is given
// eight times as long.
class RunClock final : public kit::Clock {
public:
    explicit RunClock(double seconds) : seconds_(seconds) {}
    kit::Millis now() const override {
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start_;
        return now_ += taken.count() > seconds_ ? 1000 : 1;
    }
    void sleep(kit::Millis ms) override { now_ += ms; }

private:
    double seconds_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable kit::Millis now_ = 0;
};
constexpr double kRunSeconds = 2;
constexpr int kMostSlices = 20000;
constexpr const char* kStopped = "stopped by the clock";

// What the comparison of one process came to.
struct Tally {
    int compared = 0, stopped = 0, leftOut = 0;
};

bool readsTheClock(const std::string& listing) {
    std::istringstream words(listing);
    std::string word;
    while (words >> word)
        if (word == "CLOCK" || word == "DATE_TIME_TEXT" || word == "RANDOMIZE_CLOCK") return true;
    return false;
}

// A program that reads its input in a loop with no statement boundary (a
// jump back to a label with none since): the loop never gives the runner
// its turn, and only the end of the input ends it (the runs get none).
bool readsInputWithoutBoundary(const std::string& listing) {
    if (listing.find("END_OF_FILE") == std::string::npos) return false;
    std::istringstream lines(listing);
    std::map<std::string, bool> boundarySince;  // the labels of the procedure so far
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word, target;
        if (!(words >> word)) continue;
        if (word == "proc") {
            boundarySince.clear();
        } else if (word.size() > 1 && word.back() == ':') {
            boundarySince[word.substr(0, word.size() - 1)] = false;
        } else if (word == "STATEMENT_LINE" || word == "LINE" || word == "YIELD_POINT") {
            for (auto& label : boundarySince) label.second = true;
        } else if ((word == "JUMP" || word == "JUMP_IF_TRUE" || word == "JUMP_IF_FALSE") && words >> target) {
            const auto label = boundarySince.find(target);
            if (label != boundarySince.end() && !label->second) return true;
        }
    }
    return false;
}

// Assembles the listing with `assembleIn` as the working folder (where the
// files it embeds are found) into a folder of its own, so that the files
// one run writes are not seen by the other, and runs it. Every process
// starts its random numbers from the same seed, so each run does too.
std::string runRecord(const std::string& listing, const fs::path& folder, const fs::path& assembleIn, bool general,
                      double seconds = kRunSeconds) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const std::string program = (folder / "p.cvx").string();
    const fs::path before = fs::current_path();
    fs::current_path(assembleIn.empty() ? folder : assembleIn);
    std::string error;
    const bool assembled = tools::assembleListing(listing, program, error);
    fs::current_path(before);
    if (!assembled) return "not assembled: " + error;
    crandom::seed(crandom::initialSeed);
    RunClock clock(seconds);
    kit::ScopedClock useClock(clock);
    const tools::RunReport report = tools::runProgramFile(program, kMostSlices, {}, {}, general);
    fs::remove_all(folder, ec);
    if (report.ran && report.slices >= kMostSlices && report.finalStatus.rfind("Stopped after ", 0) == 0)
        return kStopped;
    std::ostringstream record;
    record << tools::formatReport(report) << "result " << report.result << " status " << report.status << " ops "
           << report.ops;
    return record.str();
}

// The default paths against the general path; false when they differ.
bool sameOnBothPaths(const std::string& listing, Tally& tally, const fs::path& assembleIn = {}) {
    const fs::path base = fs::path(::testing::TempDir()) / "pelmor_corpus_paths";
    std::string fast = runRecord(listing, base / "default", assembleIn, false);
    std::string general = runRecord(listing, base / "general", assembleIn, true);
    // A run that ended on one path only is given longer on the other.
    if (fast == kStopped && general != kStopped)
        fast = runRecord(listing, base / "default", assembleIn, false, 8 * kRunSeconds);
    if (general == kStopped && fast != kStopped)
        general = runRecord(listing, base / "general", assembleIn, true, 8 * kRunSeconds);
    EXPECT_EQ(fast, general) << "on the default paths and on the general path; the program:\n" << listing;
    ++(fast == kStopped && general == kStopped ? tally.stopped : tally.compared);
    return fast == general;
}

class EveryListingOnBothPaths : public ::testing::Environment {
public:
    void TearDown() override {
        // A process that collects the listings for another (the verifier's
        // property test) leaves the comparison to the suite's own shards.
        if (const char* folder = std::getenv(corpus::folderVariable); folder && *folder) return;
        // Nobody is at the screen: menus, dialogs and boxes are refused.
        tools::ScriptedUser nobody{tools::UserAnswers{}};
        const auto start = std::chrono::steady_clock::now();
        std::set<std::string> seen;
        Tally tally;
        int differing = 0;
        for (const std::string& listing : corpus::keptListings()) {
            if (!seen.insert(listing).second) continue;
            if (readsTheClock(listing) || readsInputWithoutBoundary(listing)) {
                ++tally.leftOut;
                continue;
            }
            if (!sameOnBothPaths(listing, tally) && ++differing == 5) {
                ADD_FAILURE() << "more programs may differ; the comparison stops here";
                return;
            }
        }
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        std::printf("The listings of these tests on both paths: %d compared, %d stopped by the clock, %d left out, "
                    "in %.1f s\n",
                    tally.compared, tally.stopped, tally.leftOut, taken.count());
    }
};

[[maybe_unused]] ::testing::Environment* const everyListing =
    ::testing::AddGlobalTestEnvironment(new EveryListingOnBothPaths);

TEST(CorpusPaths, ExamplesRunTheSameOnBothPaths) {
    const fs::path examples = fs::path(PELMOR_TEST_DATA) / ".." / ".." / "examples";
    tools::ScriptedUser nobody{tools::UserAnswers{}};
    Tally tally;
    for (const fs::directory_entry& entry : fs::directory_iterator(examples)) {
        if (entry.path().extension() != ".lst") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        sameOnBothPaths(listing, tally, examples);
    }
    EXPECT_GE(tally.compared, 6);
}

// The runs record what the comparison needs: a program that reads the
// clock is known by its op, a loop over the input without a boundary by
// its jump back, and a program's answer, status and op count stand in its
// record beside what cvrun prints.
TEST(CorpusPaths, RecordsHoldTheRunAndClockReadersAreKnown) {
    EXPECT_TRUE(readsTheClock("program\n proc MAIN main\n  CLOCK\n  POP\n  END_BODY\n endproc\nend\n"));
    EXPECT_FALSE(readsTheClock("program\n proc MAIN main\n  var CLOCKS real\n  END_BODY\n endproc\nend\n"));
    EXPECT_TRUE(readsInputWithoutBoundary(
        "  proc MAIN main\n    STATEMENT_LINE 0\ntop:\n    END_OF_FILE #-1\n    JUMP_IF_FALSE top\n"));
    EXPECT_FALSE(readsInputWithoutBoundary(
        "  proc MAIN main\ntop:\n    STATEMENT_LINE 0\n    END_OF_FILE #-1\n    JUMP_IF_FALSE top\n"));
    EXPECT_FALSE(readsInputWithoutBoundary("  proc MAIN main\ntop:\n    PUSH_TRUE\n    JUMP_IF_TRUE top\n"));
    const std::string listing =
        "program\n  proc MAIN main\n    var x real\n    var two real const = 2\n    STATEMENT_LINE 1\n"
        "    PUSH_VAR two\n    PUSH_VAR two\n    ADD\n    ASSIGN x\n    END_BODY\n  endproc\nend\n";
    const fs::path folder = fs::path(::testing::TempDir()) / "pelmor_corpus_record";
    for (const bool general : {false, true})
        EXPECT_EQ(runRecord(listing, folder, {}, general), "End of program\nx = 4\ntwo = 2\nresult 0 status 3 ops 6")
            << (general ? "general" : "default");
}

}  // namespace
