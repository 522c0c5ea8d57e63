// The verifier's promise, checked over every program that the
// listing-language tests assemble and over the fuzz seeds: a program it
// accepts never addresses a variable outside the selected table when it
// runs, and a program it refuses is one that the executor, running it
// without the verifier, does not run safely.
//
// The listings are gathered by running this test program's other tests
// once more with PELMOR_LISTING_CORPUS set (tests/tools/corpus.h); each
// program then runs unverified in a forked child, so that one that never
// ends is stopped after a while and cannot hold the test up.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interp/run/executor.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/module/moduletree.h"
#include "interp/io/output.h"
#include "tools/scripted_user.h"
#include "tests/support/failed_tests.h"
#include "tests/tools/corpus.h"
#include "tools/listing/listing.h"
#include "app/files/progfile.h"

namespace fs = std::filesystem;

namespace {

// What the verifier says of a program file: refused at opening, or by the
// check of the linked tree before a run.
struct Verdict {
    bool usable = false;  // read and linked, or refused by the verifier
    bool refused = false;
    std::string reason;
};

Verdict judge(const std::string& path) {
    Verdict v;
    qProgramTree tree(path);
    const progfile::OpenedFile opened = progfile::readProgramFile(tree);
    if (!tree.refusal.empty()) return {true, true, tree.refusal};
    if (!opened.bodyRead || !tree.code()) return v;
    qString message;
    if (!tree.linkForRun(message)) {
        if (message.find(" is damaged: ") == qString::npos) return v;
        return {true, true, message};
    }
    v.usable = true;
    return v;
}

// How an unverified run went.
enum Outcome : int {
    clean = 0,        // ended, stopped or paused without addressing outside a table
    rangeFault = 1,   // an op addressed a variable outside the selected table
    internal = 2,     // the run ended with 35: an operand named nothing
    notRunnable = 3,  // not read or not linked
    cutShort = 4,     // still running when the child's time was up
};

int runUnverifiedHere(const std::string& path) {
    // Nobody answers: boxes are cancelled, menus dismissed, dialogs cancelled.
    tools::ScriptedUser nobody({});
    qProgramTree tree(path);
    tree.verify = false;
    if (!progfile::readProgramFile(tree).bodyRead || !tree.code()) return notRunnable;
    qString message;
    if (!tree.linkForRun(message)) return notRunnable;
    qTextOutput draft;
    qExecutor ex(&draft, nullptr, nullptr);
    ex.init(tree.code(), fs::path(path).parent_path().string() + "/");
    int status = 0;
    for (int slice = 0; slice < 5000; ++slice) {
        const int r = ex.run(0, &status);
        if (ex.variableRangeFaults) return rangeFault;
        if (r == -35) return internal;
        // A trappable error pauses the program, and the user goes on.
        if (r <= -33 || (r == 0 && status == qExecutor::statusEnd)) return clean;
    }
    return clean;
}

// Runs the programs without the verifier, in forked children: each child
// runs the programs in turn and reports every outcome on a pipe; a program
// still running after ten seconds ends its child (and counts as cut short),
// and the next child goes on after it.
std::vector<int> runUnverified(const std::vector<std::string>& paths) {
    std::vector<int> outcomes(paths.size(), notRunnable);
    std::size_t next = 0;
    while (next < paths.size()) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) break;
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            for (std::size_t i = next; i < paths.size(); ++i) {
                ::alarm(10);
                const int outcome = runUnverifiedHere(paths[i]);
                ::alarm(0);
                const std::string line = std::to_string(i) + " " + std::to_string(outcome) + "\n";
                if (::write(pipeEnds[1], line.data(), line.size()) < 0) break;
            }
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        if (child < 0) {
            ::close(pipeEnds[0]);
            break;
        }
        std::string reported;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) reported.append(buffer, static_cast<std::size_t>(n));
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::istringstream lines(reported);
        std::size_t index = 0;
        int outcome = 0;
        std::size_t done = next;
        while (lines >> index >> outcome) {
            outcomes[index] = outcome;
            done = index + 1;
        }
        if (done < paths.size() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            outcomes[done] = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? cutShort : -1;
            ++done;
        }
        next = done;
    }
    return outcomes;
}

// Whether a refusal depends on the path: it names a variable that one of
// the tables its procedure can select has (its own or the main body's), so
// only the table a path selects makes the op unsafe. Every other refusal
// names something that exists nowhere, or a path that runs past the last
// op, whatever a run does. Told from the program's own tables, not from the
// verifier's wording.
bool dependsOnThePath(const std::string& path, const std::string& reason) {
    auto after = [&](const std::string& marker, std::size_t from = 0) {
        const std::size_t at = reason.find(marker, from);
        return at == std::string::npos ? std::string::npos : at + marker.size();
    };
    const std::size_t moduleAt = after("Module \"");
    const std::size_t procAt = after("procedure ");
    const std::size_t varAt = after("names variable ");
    if (moduleAt == std::string::npos || procAt == std::string::npos || varAt == std::string::npos) return false;
    const std::string module = reason.substr(moduleAt, reason.find('"', moduleAt) - moduleAt);
    const int procedure = std::atoi(reason.c_str() + procAt);
    const int variable = std::atoi(reason.c_str() + varAt);

    qProgramTree tree(path);
    tree.verify = false;
    if (!progfile::readProgramFile(tree).bodyRead) return false;
    const qExModule* m = nullptr;
    if (fs::path(path).filename().string() == module) m = tree.code();
    std::vector<qModuleList*> lists{&tree.rootList()};
    while (!m && !lists.empty()) {
        qModuleList* list = lists.back();
        lists.pop_back();
        for (qModule* record : list->modules) {
            if (record->name == module && record->exModule()) m = record->exModule();
            if (record->imports) lists.push_back(record->imports);
        }
    }
    if (!m || procedure < 0 || procedure >= m->procCount || !m->procs[procedure] || !m->mainBody()) return false;
    return variable >= 0 && variable < std::max<int>(m->procs[procedure]->varCount, m->mainBody()->varCount);
}

std::string selfPath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// How a child that std::system waited for ended.
std::string statusText(int status) {
    if (status == -1) return "it could not be started";
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

TEST(VerifierProperty, AcceptedProgramsStayInTheirTablesAndRefusedOnesDoNot) {
    const fs::path work = fs::path(::testing::TempDir()) / "pelmor_verifier_property";
    fs::remove_all(work);
    fs::create_directories(work / "listings");

    // The other tests of this program, once more, keeping their listings
    // (the op-list tests write bytes, not listings; the readers of exported
    // documents run a trivial program or none and take long; the deep
    // recursions keep none of theirs and run to their budgets).
    const std::string command = "env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS " + std::string(corpus::folderVariable) +
                                "='" + (work / "listings").string() + "' '" + selfPath() +
                                "' --gtest_filter=-VerifierProperty.*:OpListFile.*:RtfReaders.*:EquationReaders.*:DeepRecursion* > '" + (work / "tests.log").string() + "' 2>&1";
    // Where they failed, this test says which and why, and judges nothing
    // more: the listings gathered would be a part, and the counts below
    // would fail for that alone.
    const int status = std::system(command.c_str());
    if (status != 0)
        FAIL() << "the tests that give the listings failed (" << statusText(status) << "):\n"
               << testsupport::reportOfFailures(readText(work / "tests.log"));

    std::vector<fs::path> listings;
    for (const auto& entry : fs::directory_iterator(work / "listings")) listings.push_back(entry.path());
    for (const auto& entry : fs::directory_iterator(PELMOR_FUZZ_SEEDS))
        if (entry.path().extension() == ".lst") listings.push_back(entry.path());
    std::sort(listings.begin(), listings.end());
    ASSERT_GT(listings.size(), 100u) << "the listings were not gathered; see " << (work / "tests.log").string();

    // Each program once, in its own folder (its data files stay there).
    std::vector<std::string> texts, names, paths;
    std::vector<Verdict> verdicts;
    std::vector<bool> libraries;
    for (const fs::path& file : listings) {
        const std::string listing = readText(file);
        if (std::find(texts.begin(), texts.end(), listing) != texts.end()) continue;
        texts.push_back(listing);
        tools::ListingError error;
        auto image = tools::parseListing(listing, error);
        if (!image) continue;  // the assembler's own refusals
        std::string why;
        auto bytes = tools::programFileBytes(*image, why);
        if (!bytes) continue;
        const fs::path folder = work / "programs" / std::to_string(paths.size());
        fs::create_directories(folder);
        const std::string path = (folder / "p.cvx").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        const Verdict verdict = judge(path);
        if (!verdict.usable) continue;  // not read or not linked: nothing to verify
        names.push_back(file.filename().string());
        paths.push_back(path);
        verdicts.push_back(verdict);
        bool library = false;
        for (const tools::ModuleImage& m : image->modules)
            for (const tools::ProcImage& p : m.procs) library = library || p.kind == 15;
        libraries.push_back(library);
    }
    const std::vector<int> outcomes = runUnverified(paths);

    int accepted = 0, refused = 0, onAPath = 0, ran = 0;
    std::ostringstream table;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const Verdict& v = verdicts[i];
        const int outcome = outcomes[i];
        (v.refused ? refused : accepted)++;
        if (outcome == clean || outcome == rangeFault || outcome == internal) ++ran;
        table << (v.refused ? "refused  " : "accepted ") << outcome << "  " << names[i] << "  " << v.reason << "\n";
        if (!v.refused) {
            EXPECT_NE(outcome, rangeFault) << names[i] << ": accepted, yet its run addressed a variable outside "
                                           << "the selected table:\n" << readText(paths[i]);
        } else if (dependsOnThePath(paths[i], v.reason)) {
            ++onAPath;
            // The runs here bind no user library: a library call ends the
            // run with its DLL error before the path gets further.
            const bool stoppedAtALibrary = libraries[i] && outcome != rangeFault;
            EXPECT_TRUE(outcome == rangeFault || stoppedAtALibrary)
                << names[i] << ": refused (" << v.reason << "), yet its run stays within the selected tables "
                << "(outcome " << outcome << ")";
        }
        EXPECT_NE(outcome, -1) << names[i] << ": the unverified run crashed";
    }
    std::ofstream(work / "verdicts.txt") << table.str();
    // The gathering found the tests' programs and the refusal table's.
    EXPECT_GT(accepted, 200) << table.str();
    EXPECT_GT(ran, 200) << table.str();
    EXPECT_GT(refused, 5) << table.str();
    EXPECT_GT(onAPath, 3) << table.str();
    RecordProperty("accepted", accepted);
    RecordProperty("refused", refused);
}

}  // namespace
