// Every failure of a save, swept. For each road a save takes (a file with
// one name replaced, the same over a previous backup, a file with a second
// name rewritten in place, a file system without second names where the
// backup is a copy, the question's Yes over an old backup that cannot be
// moved aside and in a folder that takes no new file, Print to File), a
// successful save is counted first: every call of every file operation,
// in order. Then each of those calls fails in turn (with the system's
// error a disk would give there: ENOSPC for a write, EACCES and EIO for an
// opening and a new file, EIO for the rest), answered Cancel, and answered
// Retry; after a Retry, each later call of the same run fails too (the
// Retry's own calls among them), answered Cancel (and where it falls in
// the undo before the first box, that box answered Cancel as well); where
// a box says that a put-back is pending, Retry once more and a third
// failure after it. A question is answered Yes on the roads of the
// question, No elsewhere.
//
// After every run, whatever the code did, the disk is read and held
// against what the boxes said:
//  (a) the old content is whole under the file's name, or in the file the
//      last box names as holding it (or the box said it was held for a
//      Retry, and Cancel let it go); a save that returned 1 left the new
//      content under the name and the old one as the backup (unless Yes
//      was answered); the previous backup is under its name or where the
//      box says;
//  (b) each box has one of the forms of the save's messages, its reasons
//      are those of the failures made, and what it says is true of the
//      disk as it left it: the file that holds the old content holds it,
//      the previous backup is where it says, a file it could not remove
//      is there, a file it calls saved holds the new content; nothing is
//      said to have changed during the save, as nothing did; no "Unable to
//      Save" is told over a file that holds the new content;
//  (c) nothing outside the file's folder changed (a sibling folder with
//      files and a link, compared by bytes, owner, mode, inode and
//      attributes; the file's own second name is compared by inode);
//  (d) every file left in the folder besides the file and its backup is
//      named in the last box.
// Each kind of finding is told once, with how many runs showed it and the
// simplest of them (the failures made, the answers, the boxes and what
// the folder held), so that one run reproduces it.
//
// Every first and every second failure is made; the third failures are
// sampled: of the calls after the second failure, every third, the offset
// turning with the second failure's position, so that each later call is
// failed after some second one. The folders live in memory where the
// system has a folder there (/dev/shm): a few thousand saves, each
// waiting for its syncs on a disk other builds keep busy, would take
// minutes, and no sync decides anything the sweep checks. So the sweep
// stays under a minute in the sanitizer build.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/files/safesave.h"
#include "app/print/printed_file.h"
#include "core/streams/stream.h"
#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"
#include "tests/app/files/save_support.h"
#include "tests/app/shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using kit::FileOperation;
using namespace savetest;

// Numbered lines, so that a file torn between two versions shows which
// parts it holds.
std::string numbered(const std::string& head, const char* word, int lines) {
    std::string text = head;
    for (int i = 1; i <= lines; ++i) text += std::string(word) + " " + std::to_string(i) + "\n";
    return text;
}

// What is in the way of the previous version on a road, if anything.
enum class Premise {
    none,
    noSecondNames,    // every second name refused (EPERM): the backup is a copy
    backupImmovable,  // the old backup cannot be moved aside (EPERM): asked, Yes
    noNewFile,        // the folder takes no new file (EACCES): asked, Yes
};

struct Road {
    const char* name;
    Premise premise;
    bool previousBackup;  // x~.rep is there before the save
    bool secondName;      // the file has a second name in a subfolder: kept in place
    bool print;           // Print to File's save of a PDF
};

const Road roads[] = {
    {"Replace", Premise::none, false, false, false},
    {"ReplaceOverAPreviousBackup", Premise::none, true, false, false},
    {"InPlace", Premise::none, true, true, false},
    {"CopyForTheBackup", Premise::noSecondNames, true, false, false},
    {"YesOverAnImmovableBackup", Premise::backupImmovable, true, false, false},
    {"YesInAFolderThatTakesNoNewFile", Premise::noNewFile, true, false, false},
    {"PrintToFile", Premise::none, true, false, true},
};

std::ostream& operator<<(std::ostream& out, const Road& r) { return out << r.name; }

// Of the calls after a second failure, every third fails too.
constexpr std::size_t kThirdStride = 3;

struct Fault {
    FileOperation operation;
    int call;
    int error;
};

using Call = std::pair<FileOperation, int>;

// The errors a call fails with as the first failure of a run; the first of
// them is a later failure's.
std::vector<int> errorsFor(FileOperation operation) {
    switch (operation) {
        case FileOperation::write: return {ENOSPC};
        case FileOperation::open:
        case FileOperation::create: return {EACCES, EIO};
        default: return {EIO};
    }
}

// One run of a save and what it left.
struct Outcome {
    std::vector<Fault> faults;
    int result = 0;
    std::vector<kit::ShownMessage> boxes;
    std::vector<int> answers;               // one for each box
    std::vector<Call> calls;                // every counted call, in order
    std::vector<std::size_t> boxesBefore;   // how many boxes were shown before each call
    std::vector<Folder> atBox;              // the folder's files as each box found them
    Folder after;                           // and at the end
    bool yes = false;                       // a question was answered Yes
};

// Whether a file system lets this process make a file immutable (root on
// ext4, xfs, btrfs...): then an old backup that cannot be moved aside is
// one the system itself refuses to move.
bool setImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

class SaveSweep : public ::testing::TestWithParam<Road> {
protected:
    void SetUp() override {
        const Road& road = GetParam();
        base = memoryFolder();
        dir = base + "/proj";
        const std::string ext = road.print ? ".pdf" : ".rep";
        path = dir + "/x" + ext;
        backup = dir + "/x~" + ext;
        names = {path, "x" + ext, dir + "/", backup, road.print ? "Print" : "Test"};
        const std::string head = road.print ? "%PDF-1.4\n" : "";
        old = numbered(head, "old", 300);
        fresh = numbered(head, "new", 500);
        older = numbered(head, "older", 200);
    }
    void TearDown() override {
        if (frozen) setImmutable(backup, false);
        removeMemoryFolder(base);
    }

    // The folders as every run begins: the file (0640) and its previous
    // backup in the folder, its second name in a subfolder, and a sibling
    // folder with files of other modes and a link into the file's folder.
    void reset() {
        if (frozen) setImmutable(backup, false);
        frozen = false;
        fs::remove_all(base);
        fs::create_directories(dir);
        fs::create_directories(base + "/side/deeper");
        shelltest::writeFile(base + "/side/notes.txt", "the notes");
        shelltest::writeFile(base + "/side/private.bin", "private bytes");
        shelltest::writeFile(base + "/side/deeper/x.rep", "a namesake");
        ::chmod((base + "/side/private.bin").c_str(), 0600);
        fs::create_symlink("../proj/x.rep", base + "/side/link.rep");
        shelltest::writeFile(path, old);
        ::chmod(path.c_str(), 0640);
        if (GetParam().previousBackup) shelltest::writeFile(backup, older);
        if (GetParam().secondName) {
            fs::create_directories(dir + "/z");
            fs::create_hard_link(path, dir + "/z/y.rep");
        }
        if (GetParam().premise == Premise::backupImmovable) frozen = setImmutable(backup, true);
        outside = outsideListing();
        file = entryOf(path);
    }

    // Everything under the test's folder but the files directly in the
    // file's folder; the file's second name by its inode alone.
    Listing outsideListing() const {
        Listing all = listingOf(base);
        for (auto it = all.begin(); it != all.end();) {
            const std::string& name = it->first;
            const bool inFolder = startsWith(name, "proj/") && name.find('/', 5) == std::string::npos;
            if (inFolder && it->second.kind != 'd') it = all.erase(it);
            else ++it;
        }
        if (all.count("proj/z/y.rep")) all["proj/z/y.rep"].bytes.clear();
        return all;
    }

    int save() {
        if (GetParam().print) return printedfile::save(path, fresh) ? 1 : 0;
        return safesave::save(qFileName(nullptr, path.c_str()), "Test", 'w', [&](qFileStream& out) {
            out.writeBytes(fresh.data(), static_cast<std::uint32_t>(fresh.size()));
            return out.error() == 0;
        });
    }

    // The operation and error every call of which the road's premise
    // fails; none where it fails none.
    std::pair<int, int> premise() const {
        switch (GetParam().premise) {
            case Premise::noSecondNames: return {static_cast<int>(FileOperation::link), EPERM};
            case Premise::noNewFile: return {static_cast<int>(FileOperation::create), EACCES};
            default: return {-1, 0};
        }
    }
    bool asks() const {
        return GetParam().premise == Premise::backupImmovable || GetParam().premise == Premise::noNewFile;
    }

    // Runs the save with `faults` made; the n-th box with Retry and Cancel
    // is answered Retry for n <= retries, Cancel after; questions are
    // answered Yes on the roads of the question, No elsewhere.
    Outcome run(const std::vector<Fault>& faults, std::size_t retries) {
        reset();
        Outcome o;
        o.faults = faults;
        {
            kit::FileOperationFaults counter;
            std::size_t retryBoxes = 0;
            kit::ScriptedAnswerer answerer([&](const kit::ShownMessage& box) {
                const int buttons = box.style & kit::mb::buttonMask;
                int answer = kit::answer::ok;
                if (buttons == kit::mb::yesNo) {
                    answer = asks() ? kit::answer::yes : kit::answer::no;
                    o.yes = o.yes || answer == kit::answer::yes;
                } else if (buttons == kit::mb::retryCancel) {
                    answer = retryBoxes++ < retries ? kit::answer::retry : kit::answer::cancel;
                }
                o.answers.push_back(answer);
                return answer;
            });
            const auto [premised, premiseError] = premise();
            counter.watch([&, premised = premised, premiseError = premiseError](FileOperation operation) {
                while (o.atBox.size() < answerer.shown().size()) o.atBox.push_back(filesIn(dir));
                const int n = counter.calls(operation) + 1;
                o.calls.emplace_back(operation, n);
                o.boxesBefore.push_back(answerer.shown().size());
                if (static_cast<int>(operation) != premised) return;
                for (const Fault& f : faults)
                    if (f.operation == operation && f.call == n) return;
                counter.failCall(operation, n, premiseError);
            });
            // Where no file can be made immutable here, the first attempt's
            // park alone is refused.
            if (GetParam().premise == Premise::backupImmovable && !frozen)
                counter.failCall(FileOperation::rename, 1, EPERM);
            for (const Fault& f : faults) counter.failCall(f.operation, f.call, f.error);
            o.result = save();
            o.boxes = answerer.shown();
        }
        o.after = filesIn(dir);
        while (o.atBox.size() < o.boxes.size()) o.atBox.push_back(o.after);
        return o;
    }

    // A name of the file's folder as a finding shows it.
    std::string shortly(std::string text) const {
        for (std::size_t at; (at = text.find(dir + "/")) != std::string::npos;) text.replace(at, dir.size() + 1, "DIR/");
        for (std::size_t at; (at = text.find(base + "/")) != std::string::npos;)
            text.replace(at, base.size() + 1, "BASE/");
        return text;
    }
    // The system's reasons of a box's form, which a kind of finding need
    // not tell apart.
    static std::string withoutReasons(std::string text) {
        for (const int error : {EIO, ENOSPC, EACCES, EPERM})
            for (std::size_t at; (at = text.find(std::strerror(error))) != std::string::npos;)
                text.replace(at, std::strlen(std::strerror(error)), "REASON");
        return text;
    }
    std::string label(const std::string& bytes) const {
        if (bytes == old) return "OLD";
        if (bytes == fresh) return "NEW";
        if (bytes == older) return "OLDER";
        if (bytes.empty()) return "empty";
        std::string start = bytes.substr(bytes.rfind("%PDF-1.4\n", 0) == 0 ? 9 : 0, 12);
        for (char& c : start)
            if (c == '\n') c = '|';
        return std::to_string(bytes.size()) + " bytes \"" + start + "...\"";
    }
    std::string labelOf(const Folder& files, const std::string& full) const {
        if (!startsWith(full, (dir + "/").c_str())) return "(not in the folder)";
        const auto it = files.find(full.substr(dir.size() + 1));
        return it == files.end() ? "missing" : label(it->second);
    }
    static const char* answerName(int answer) {
        switch (answer) {
            case kit::answer::retry: return "Retry";
            case kit::answer::cancel: return "Cancel";
            case kit::answer::yes: return "Yes";
            case kit::answer::no: return "No";
            default: return "OK";
        }
    }

    // The run as a finding tells it: enough to make it again.
    std::string told(const Outcome& o) const {
        std::string text = "    road " + std::string(GetParam().name) + "; failed:";
        if (o.faults.empty()) text += " nothing";
        for (const Fault& f : o.faults)
            text += std::string(" ") + nameOf(f.operation) + " call " + std::to_string(f.call) + " (" +
                    errorName(f.error) + ")";
        text += "; result " + std::to_string(o.result) + "\n";
        for (std::size_t i = 0; i < o.boxes.size(); ++i) {
            std::string quoted = o.boxes[i].text;
            for (std::size_t at; (at = quoted.find('\n')) != std::string::npos;) quoted.replace(at, 1, "\\n");
            text += "    box " + std::to_string(i + 1) + " (style " + std::to_string(o.boxes[i].style) + ", answered " +
                    answerName(o.answers[i]) + "): \"" + shortly(quoted) + "\"\n";
        }
        text += "    the folder after:";
        for (const auto& [name, bytes] : o.after) text += " " + name + "=" + label(bytes);
        return text;
    }

    void note(std::string kind, const Outcome& o) {
        for (std::size_t at; (at = kind.find('\n')) != std::string::npos;) kind.replace(at, 1, "\\n");
        findings.note(shortly(kind), told(o), static_cast<int>(o.faults.size()));
    }

    // Everything the run left, held against what its boxes said.
    void check(const Outcome& o) {
        ++runs;
        findings.nextRun();
        // The reasons of the failures made; a question or a refusal may
        // give the road's own too.
        std::set<std::string> reasons;
        for (const Fault& f : o.faults) reasons.insert(std::strerror(f.error));
        std::set<std::string> roadReasons = reasons;
        if (premise().second != 0) roadReasons.insert(std::strerror(premise().second));
        if (GetParam().premise == Premise::backupImmovable) roadReasons.insert(std::strerror(EPERM));
        std::vector<SaveBox> read;
        read.reserve(o.boxes.size());
        const SaveBox* last = nullptr;  // the last box with Retry and Cancel
        std::size_t lastAt = 0;
        for (std::size_t i = 0; i < o.boxes.size(); ++i) {
            read.push_back(readSaveBox(o.boxes[i], names));
            const SaveBox& box = read.back();
            const Folder& then = o.atBox[i];
            for (const std::string& problem : box.problems)
                note("(b) a box not of the save's forms: " + withoutReasons(problem), o);
            const bool asked = box.kind == SaveBox::question || box.kind == SaveBox::refusal;
            for (const std::string& reason : box.reasons)
                if (!(asked ? roadReasons : reasons).count(reason))
                    note("(b) a reason no failure made gives: \"" + reason + "\"", o);
            if (box.kind == SaveBox::refusal && o.boxes[i].text.find("No new file can be made") != std::string::npos)
                note("(b) refused as though there were no file: \"" + o.boxes[i].text + "\"", o);
            if (!box.changed.empty()) note("(b) says " + box.changed + " changed during the save; nothing changed it", o);
            for (const std::string& x : box.oldContentIn)
                if (labelOf(then, x) != "OLD") note("(b) says the old content is in " + x + ", which holds " + labelOf(then, x), o);
            for (const std::string& y : box.previousBackupIn)
                if (labelOf(then, y) != "OLDER")
                    note("(b) says the previous backup is in " + y + ", which holds " + labelOf(then, y), o);
            for (const std::string& x : box.unableToRemove)
                if (labelOf(then, x) == "missing") note("(b) says it could not remove " + x + ", which is gone", o);
            if (box.kind == SaveBox::notSafe && labelOf(then, path) != "NEW")
                note("(b) says the file was saved; it holds " + labelOf(then, path), o);
            if (box.kind == SaveBox::failed || box.kind == SaveBox::notSafe) {
                last = &box;
                lastAt = i;
            }
        }
        const bool cancelled = last && o.answers[lastAt] == kit::answer::cancel;
        // A save told saved is one; one told failed (and cancelled) is not.
        if (cancelled && last->kind == SaveBox::notSafe && o.result != 1)
            note("(b) the box said saved, the save returned " + std::to_string(o.result), o);
        if (cancelled && last->kind == SaveBox::failed && (o.result == 1 || labelOf(o.after, path) == "NEW"))
            note("(b) \"Unable to Save\" over a file that was saved (the save returned " + std::to_string(o.result) + ")",
                 o);

        // (a) The old content, the new one and the previous backup.
        const std::string atPath = labelOf(o.after, path), atBackup = labelOf(o.after, backup);
        // The box that ended the run, where its lines tell what stays: a
        // failure answered Cancel, a refusal, a box after a success or
        // after No to the question (a question answered No with no box
        // after it leaves every file as it was).
        const SaveBox* told = nullptr;
        if (!read.empty()) {
            const SaveBox& end = read.back();
            if (end.kind == SaveBox::refusal || end.kind == SaveBox::leftover ||
                ((end.kind == SaveBox::failed || end.kind == SaveBox::notSafe) && o.answers.back() == kit::answer::cancel))
                told = &end;
        }
        if (o.result == 1) {
            if (atPath != "NEW") note("(a) saved, and the file holds " + atPath, o);
            const std::string wantBackup = !o.yes ? "OLD" : GetParam().previousBackup ? "OLDER" : "missing";
            if (atBackup != wantBackup)
                note("(a) saved" + std::string(o.yes ? " after Yes" : "") + ", and the backup holds " + atBackup, o);
            if (GetParam().secondName && entryOf(path).inode != file.inode)
                note("(a) saved, and the file with a second name is another file", o);
        } else {
            bool kept = atPath == "OLD";
            if (told) {
                for (const std::string& x : told->oldContentIn) kept = kept || labelOf(o.after, x) == "OLD";
                kept = kept || told->heldForRetry;
            }
            if (!kept)
                note("(a) the old content is in no file the last box names: the file holds " + atPath, o);
            if (atPath == "OLD") {
                const Entry now = entryOf(path);
                std::string what;
                if (now.inode != file.inode) what += " another file";
                if (now.mode != file.mode) what += " another mode";
                if (now.owner != file.owner || now.group != file.group) what += " another owner";
                if (!what.empty()) note("(a) the old content is under the name, but in:" + what, o);
            }
            if (GetParam().previousBackup && atBackup != "OLDER") {
                bool elsewhere = false;
                if (told)
                    for (const std::string& y : told->previousBackupIn) elsewhere = elsewhere || labelOf(o.after, y) == "OLDER";
                if (!elsewhere) note("(a) the previous backup is lost: the backup's name holds " + atBackup, o);
            }
        }

        // (c) Nothing outside the folder.
        for (const std::string& line : differences(outside, outsideListing()))
            note("(c) outside the file's folder: " + line, o);

        // (d) Every file left is named.
        std::set<std::string> expected{path.substr(dir.size() + 1)};
        if (GetParam().previousBackup || (o.result == 1 && !o.yes)) expected.insert(backup.substr(dir.size() + 1));
        std::vector<std::string> namedNow;
        if (told) namedNow = told->named();
        for (const SaveBox& box : read)
            if (box.kind == SaveBox::leftover)
                namedNow.insert(namedNow.end(), box.unableToRemove.begin(), box.unableToRemove.end());
        if (o.result == 1 && last && last->kind == SaveBox::notSafe) {
            const std::vector<std::string> more = last->named();
            namedNow.insert(namedNow.end(), more.begin(), more.end());
        }
        for (const std::string& n : namedNow)
            if (startsWith(n, (dir + "/").c_str())) expected.insert(n.substr(dir.size() + 1));
        for (const auto& [name, bytes] : o.after)
            if (!expected.count(name))
                note("(d) a file left behind that no box names: DIR/" + name + " (" + label(bytes) + ")", o);
    }

    // The position of the call in a run's calls.
    static std::size_t positionOf(const Outcome& o, const Fault& f) {
        for (std::size_t i = 0; i < o.calls.size(); ++i)
            if (o.calls[i] == Call{f.operation, f.call}) return i;
        return o.calls.size();
    }

    bool premised(FileOperation operation) const { return static_cast<int>(operation) == premise().first; }

    // Each later call of `base` (a run of `faults`, Retry answered to each
    // of their boxes) failed too, sampled; a third after a pending put-back.
    void later(const std::vector<Fault>& faults, const Outcome& base, std::size_t turn) {
        const std::size_t from = positionOf(base, faults.back()) + 1;
        for (std::size_t j = from; j < base.calls.size(); ++j) {
            if (faults.size() > 1 && (j + turn) % kThirdStride != 0) continue;
            const auto [operation, n] = base.calls[j];
            if (premised(operation)) continue;
            std::vector<Fault> more = faults;
            more.push_back({operation, n, errorsFor(operation).front()});
            // A failure in the undo of the one before it comes before the
            // box that was answered Retry: that box is answered Cancel too.
            if (base.boxesBefore[j] == base.boxesBefore[from - 1]) check(run(more, faults.size() - 1));
            const Outcome o = run(more, faults.size());
            check(o);
            if (more.size() < 3 && std::any_of(o.boxes.begin(), o.boxes.end(), [&](const kit::ShownMessage& b) {
                    return readSaveBox(b, names).pending();
                })) {
                const Outcome again = run(more, more.size());
                check(again);
                later(more, again, j);
            }
        }
    }

    std::string base, dir, path, backup;
    BoxNames names;
    std::string old, fresh, older;
    bool frozen = false;
    Listing outside;
    Entry file;
    Findings findings;
    int runs = 0;
};

TEST_P(SaveSweep, EveryFailureLeavesTheOldContentWhereTheBoxSays) {
    // The successful save, counted.
    const Outcome counted = run({}, 0);
    ASSERT_EQ(counted.result, 1) << told(counted);
    check(counted);
    // The road is the one it is meant to be.
    switch (GetParam().premise) {
        case Premise::noSecondNames:
            EXPECT_NE(entryOf(backup).inode, file.inode) << "the backup is the old file, not a copy";
            break;
        case Premise::backupImmovable:
        case Premise::noNewFile: EXPECT_TRUE(counted.yes) << "no question was asked\n" << told(counted); break;
        case Premise::none: break;
    }
    if (GetParam().secondName) {
        EXPECT_EQ(entryOf(path).inode, file.inode) << "the file was not kept in place";
    }
    for (std::size_t i = 0; i < counted.calls.size(); ++i) {
        const auto [operation, n] = counted.calls[i];
        if (premised(operation)) continue;
        for (const int error : errorsFor(operation)) {
            const std::vector<Fault> first{{operation, n, error}};
            const Outcome cancelled = run(first, 0);
            check(cancelled);
            if (std::none_of(cancelled.boxes.begin(), cancelled.boxes.end(), [](const kit::ShownMessage& b) {
                    return (b.style & kit::mb::buttonMask) == kit::mb::retryCancel;
                }))
                continue;
            const Outcome retried = run(first, 1);
            check(retried);
            later(first, retried, i);
        }
    }
    findings.report(GetParam().name, runs);
    RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(Roads, SaveSweep, ::testing::ValuesIn(roads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
