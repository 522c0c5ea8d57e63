// The folder a save holds, held as the file is. Root saves a user's file,
// base/home/proj/x.rep (the user's, 644, in the user's folder), while the
// user, who owns the folder above it too, swaps the folder away: proj
// renamed to proj.real and a link proj -> ../etc put in its place, where
// base/etc is root's own folder (0700) holding an x.rep, a backup and a
// temporary of its own. The swap comes just before each call of each file
// operation of the save in turn (the kit's failure counter sees every call
// before it is made); a second table swaps back before each later call of
// the same run. Both roads: a file with one name, replaced, and a file
// with a second name, rewritten in place.
//
// After every run nothing in root's folder was made, moved, given or
// removed (a full listing: inodes, owners, modes, bytes, attributes), and
// the save either succeeded, the file it held (under proj.real, or proj
// once swapped back) holding the new content with its owner and mode, or
// failed with a box of the save's forms. A swap before the save's very
// first call (its first look at the name) is no swap the save could see:
// the name then leads into root's folder from the start, and saving there
// is what was asked.
// Each kind of finding is told once, with how many runs showed it and the
// simplest of them.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/files/safesave.h"
#include "core/streams/stream.h"
#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"
#include "tests/app/files/save_support.h"
#include "tests/app/shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using kit::FileOperation;
using namespace savetest;

constexpr uid_t kUser = 1000;
constexpr gid_t kGroup = 100;

using Call = std::pair<FileOperation, int>;

struct SwapRoad {
    const char* name;
    bool secondName;  // the file has a second name (proj/z/y.rep): kept in place
};

const SwapRoad swapRoads[] = {{"Replaced", false}, {"KeptInPlace", true}};

std::ostream& operator<<(std::ostream& out, const SwapRoad& r) { return out << r.name; }

class FolderSwaps : public ::testing::TestWithParam<SwapRoad> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root: the save is root's, the folder another user's";
        base = memoryFolder();
        home = base + "/home";
        proj = home + "/proj";
        etc = base + "/etc";
        path = proj + "/x.rep";
        names = {path, "x.rep", proj + "/", proj + "/x~.rep", "Test"};
    }

    void TearDown() override {
        if (!base.empty()) removeMemoryFolder(base);
    }

    void own(const std::string& name, uid_t user, gid_t group, mode_t mode) {
        ASSERT_EQ(::lchown(name.c_str(), user, group), 0) << name;
        ASSERT_EQ(::chmod(name.c_str(), mode), 0) << name;
    }

    void reset() {
        fs::remove_all(base);
        fs::create_directories(proj);
        fs::create_directories(etc);
        own(base, 0, 0, 0755);
        own(home, kUser, kGroup, 0755);
        own(proj, kUser, kGroup, 0755);
        shelltest::writeFile(path, "the user's old x.rep");
        own(path, kUser, kGroup, 0644);
        if (GetParam().secondName) {
            fs::create_directories(proj + "/z");
            own(proj + "/z", kUser, kGroup, 0755);
            fs::create_hard_link(path, proj + "/z/y.rep");
        }
        own(etc, 0, 0, 0700);
        for (const char* name : {"x.rep", "x~.rep", "x.$$$"}) {
            shelltest::writeFile(etc + "/" + name, std::string("root's own ") + name);
            own(etc + "/" + name, 0, 0, 0600);
        }
        etcBefore = listingOf(etc);
    }

    // The user's swap: their folder aside, a link to root's in its place;
    // and back.
    void swapAway() {
        std::error_code error;
        fs::rename(proj, home + "/proj.real", error);
        fs::create_directory_symlink("../etc", proj, error);
        swapped = true;
    }
    void swapBack() {
        std::error_code error;
        fs::remove(proj, error);
        fs::rename(home + "/proj.real", proj, error);
        back = true;
    }

    struct Outcome {
        int result = 0;
        std::vector<kit::ShownMessage> boxes;
        std::vector<Call> calls;
    };

    // A save of "the new content" with the folder swapped just before the
    // call `away` and (when given) back just before `backAt`; every box
    // answered Cancel (a question No).
    Outcome run(const Call& away, const Call& backAt) {
        reset();
        swapped = back = false;
        Outcome o;
        kit::FileOperationFaults counter;
        kit::ScriptedAnswerer answerer({}, kit::answer::cancel);
        counter.watch([&](FileOperation operation) {
            const Call call{operation, counter.calls(operation) + 1};
            o.calls.push_back(call);
            if (call == away) swapAway();
            if (call == backAt && swapped) swapBack();
        });
        o.result = safesave::save(qFileName(nullptr, path.c_str()), "Test", 'w', [](qFileStream& out) {
            out.writeBytes("the new content", 15);
            return out.error() == 0;
        });
        o.boxes = answerer.shown();
        return o;
    }

    std::string shortly(std::string text) const {
        for (std::size_t at; (at = text.find(base + "/")) != std::string::npos;) text.replace(at, base.size() + 1, "BASE/");
        return text;
    }

    void check(const Outcome& o, const Call& away, const Call& backAt) {
        ++runs;
        findings.nextRun();
        std::string told = std::string("    road ") + GetParam().name + "; swapped before " + nameOf(away.first) +
                           " call " + std::to_string(away.second);
        if (back) told += ", back before " + std::string(nameOf(backAt.first)) + " call " + std::to_string(backAt.second);
        told += "; result " + std::to_string(o.result) + "\n";
        for (const kit::ShownMessage& box : o.boxes) {
            std::string quoted = box.text;
            for (std::size_t at; (at = quoted.find('\n')) != std::string::npos;) quoted.replace(at, 1, "\\n");
            told += "    box (style " + std::to_string(box.style) + "): \"" + shortly(quoted) + "\"\n";
        }
        const Listing etcAfter = listingOf(etc);
        told += "    root's folder after:";
        for (const auto& [name, e] : etcAfter)
            if (name != ".")
                told += " " + name + " (" + std::to_string(e.owner) + ", " + std::to_string(e.mode) + ", \"" + e.bytes + "\")";
        const auto note = [&](const std::string& kind) { findings.note(shortly(kind), shortly(told), back ? 2 : 1); };
        for (const std::string& line : differences(etcBefore, etcAfter)) note("root's folder: " + line);
        if (o.result == 1) {
            const std::string held = (swapped && !back ? home + "/proj.real" : proj) + "/x.rep";
            const Entry e = entryOf(held);
            if (e.bytes != "the new content") note("saved, and the file it held holds \"" + e.bytes + "\"");
            if (e.owner != kUser || e.group != kGroup || e.mode != 0644)
                note("saved, and the file it held is " + std::to_string(e.owner) + ":" + std::to_string(e.group) +
                     " mode " + std::to_string(e.mode));
        } else {
            if (o.boxes.empty()) note("failed without a box");
            for (const kit::ShownMessage& box : o.boxes)
                for (const std::string& problem : readSaveBox(box, names).problems)
                    note("a box not of the save's forms: " + problem);
        }
    }

    std::string base, home, proj, etc, path;
    BoxNames names;
    Listing etcBefore;
    bool swapped = false, back = false;
    Findings findings;
    int runs = 0;
};

TEST_P(FolderSwaps, NothingInAnotherFolderIsMadeMovedGivenOrRemoved) {
    const Call never{FileOperation::rename, 0};
    const Outcome counted = run(never, never);
    ASSERT_EQ(counted.result, 1);
    for (std::size_t i = 0; i < counted.calls.size(); ++i) {
        const Call away = counted.calls[i];
        if (i == 0) continue;
        const Outcome once = run(away, never);
        check(once, away, never);
        // The second table: swapped back before each later call.
        std::size_t from = 0;
        while (from < once.calls.size() && once.calls[from] != away) ++from;
        for (std::size_t j = from + 1; j < once.calls.size(); ++j) {
            const Call backAt = once.calls[j];
            check(run(away, backAt), away, backAt);
        }
    }
    findings.report(GetParam().name, runs);
    RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(Roads, FolderSwaps, ::testing::ValuesIn(swapRoads),
                         [](const ::testing::TestParamInfo<SwapRoad>& info) { return std::string(info.param.name); });

}  // namespace
