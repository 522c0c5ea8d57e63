#include "save_attempt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "core/streams/stream.h"
#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"
#include "kit/system/safe_save.h"

namespace safesave {

namespace {

// How far the numbered names go before a save gives up ("demo.999.$$$").
constexpr int kMostNumbered = 999;

// Makes an empty file for the save under `first` ("demo.$$$"), or when
// that name is in use, or is the target's or its backup's, under the first
// free one of "demo.1.$$$", "demo.2.$$$" ...; `made` gets its name. With
// `file` the new file is left open for writing and reading. Anything else
// answers why none was made (the system's reason noted): `failed` when the
// numbers ran out, and `nameTooLong` when the name last tried is too long,
// `made` then naming it.
kit::NewFile makeOwnFile(const qString& first, const Names& n, qString& made, std::FILE** file) {
    const qString stem = first.substr(0, first.size() - 4);
    for (int k = 0; k <= kMostNumbered; ++k) {
        const qString name = k == 0 ? first : stem + "." + std::to_string(k) + ".$$$";
        if (name == n.file || name == n.backup) continue;
        const kit::NewFile result = kit::createNewFile(name, file);
        if (result == kit::NewFile::taken) continue;
        made = name;
        return result;
    }
    return kit::NewFile::failed;
}

qString folderOf(const qString& path) {
    const qFileName f(nullptr, path.c_str());
    return f.drive + f.dir;
}

// A name's last part as a message shows it ("demo.1.$$$").
qString shownName(const qString& path) {
    const qFileName f(nullptr, path.c_str());
    return f.name + f.ext;
}

// Why the last removal failed; an input/output error where nothing says.
std::string removalError() { return std::strerror(errno != 0 ? errno : EIO); }

// Errors by which the system does not let this user write there: a file
// it may not write, a folder that takes no new file from it.
bool writingRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// A descriptor closed when it goes out of scope.
struct Closing {
    int fd;
    ~Closing() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

qString onALineOfItsOwn(const std::string& reason) {
    // Built by appending: g++ 12's optimiser warns of an overlap it imagines
    // in "\n" + text.
    qString line;
    line.reserve(reason.size() + 1);
    line += '\n';
    line += reason;
    return line;
}

qString reasonLine() {
    const std::string reason = kit::lastFileError();
    return reason.empty() ? qString() : onALineOfItsOwn(reason);
}

Attempt::Attempt(const Names& names, const kit::HeldFile& held, Kept& kept, const char* caption, const qString& shown)
    : n_(names), held_(held), kept_(kept), caption_(caption), shown_(shown) {}

Attempt::~Attempt() {
    if (new_ >= 0) ::close(new_);
    if (oldBytes_ >= 0) ::close(oldBytes_);
}

Ended Attempt::run(char mode, const Writer& write) {
    std::FILE* file = nullptr;
    const kit::NewFile made = makeOwnFile(n_.temporary, n_, temporary_, &file);
    if (made != kit::NewFile::made) return withoutTemporary(made, mode, write);
    if (!writeNew(file, mode, write)) return failed([&] { removeTemporary(false); });
    return finishNew();
}

// The folder takes no new file (or another failure made none): no backup
// and no temporary file can be made there. A file the user may write can
// still be rewritten in place, from the new content kept in memory, once
// the user agreed to lose the previous version.
Ended Attempt::withoutTemporary(kit::NewFile made, char mode, const Writer& write) {
    // A name too long is the temporary's own: the target's may be shorter.
    if (made == kit::NewFile::nameTooLong)
        return refused("Unable to open " + shownName(temporary_) + "   " + reasonLine());
    temporary_.clear();
    if (!writingRefused(kit::lastFileErrorNumber())) return refused("Unable to open " + shown_ + "   " + reasonLine());
    const qString inTheWay = "No new file can be made in " + folderOf(n_.file) + ": " + kit::lastFileError();
    const qString refusal = "Unable to open " + shown_ + "   " + onALineOfItsOwn(inTheWay);
    if (!held_.exists()) return refused(refusal);
    const int writable = held_.open(O_WRONLY);
    if (writable < 0) return refused(refusal);
    ::close(writable);
    if (!askWithoutBackup(inTheWay)) return Ended::declined;
    noBackup_ = true;
    std::FILE* memory = kit::memoryFile();
    if (!memory || !writeNew(memory, mode, write)) return failed();
    return rewriteInPlace();
}

// The new content written on the stream, through the descriptor that made
// its file; a descriptor of that file is kept to give it what the old one
// is and to read it back, whatever is put under its name meanwhile.
bool Attempt::writeNew(std::FILE* file, char mode, const Writer& write) {
    qFileStream out(nullptr, mode);
    out.adopt(file, mode);
    errno = 0;
    new_ = ::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 0);
    if (new_ < 0) kit::noteFileError(errno);
    newFacts_ = kit::factsOf(new_);
    const bool written = new_ >= 0 && write(out) && out.flush();
    return out.close() && written;
}

// The file keeps what it is: a new file takes its name only when it can be
// given the old one's owner, group, attributes (its access list among
// them) and permissions and the old file has no name but this one;
// otherwise the file is rewritten in place.
Ended Attempt::finishNew() {
    const auto undo = [&] { removeTemporary(false); };
    if (!held_.exists()) {
        if (!kit::giveMode(new_, kit::newFileMode()) || !kit::syncDescriptor(new_)) return failed(undo);
        return replaceNew();
    }
    const kit::FileFacts& old = held_.facts();
    bool inPlace = false;
    if (!kit::readAttributes(held_, attributes_) || !hasOtherNames(inPlace)) return failed(undo);
    if (!inPlace) {
        const kit::Given owner = kit::giveOwner(new_, old.owner, old.group);
        if (owner == kit::Given::failed) return failed(undo);
        inPlace = owner == kit::Given::refused;
    }
    if (!inPlace) {
        const kit::Given given = kit::giveAttributes(new_, attributes_);
        if (given == kit::Given::failed) return failed(undo);
        inPlace = given == kit::Given::refused;
    }
    if (inPlace) return rewriteInPlace();
    // The new file, whole on the disk, before it takes the name.
    if (!kit::giveMode(new_, old.mode) || !kit::syncDescriptor(new_)) return failed(undo);
    return replace();
}

bool Attempt::hasOtherNames(bool& others) {
    const kit::FileFacts& old = held_.facts();
    others = false;
    if (old.names <= 1) return true;
    // The backup's name, which the save parks and removes, is none of them
    // when it is a second name of the file; a symbolic link there is no
    // name of the file.
    kit::FileFacts backup;
    if (!kit::lookAt(n_.backup, backup)) return false;
    others = old.names > 1 + (kit::sameFile(old, backup) ? 1u : 0u);
    return true;
}

// Where no file had the name: the new file renamed to it, the folder synced.
Ended Attempt::replaceNew() {
    if (!namesStillHold()) return failed([&] { removeTemporary(false); });
    if (!kit::renameFile(temporary_, n_.file)) return failed([&] { removeTemporary(false); });
    temporary_.clear();
    if (!kit::syncFolderOf(n_.file)) return failed([&] { kit::removeFile(n_.file); });
    return Ended::saved;
}

// The name holds a whole file, old or new, at every step: the backup is a
// second name of the old file (a copy where the file system has no second
// names), and the new file, synced, is renamed over the name.
Ended Attempt::replace() {
    if (const std::optional<Ended> ended = parkOrAsk()) return *ended;
    if (kept_.oldContentIn.empty() && !noBackup_) {
        switch (kit::linkFile(held_, n_.backup)) {
            case kit::Linked::linked: backupMade_ = true; break;
            // A file mounted over its name cannot be replaced: it is kept.
            case kit::Linked::elsewhere:
                unpark();
                kit::forgetFileError();
                return rewriteInPlace();
            case kit::Linked::unsupported:
                if (copyToBackup()) break;
                return failed([&] {
                    unpark();
                    removeTemporary(false);
                });
            case kit::Linked::failed:
                return failed([&] {
                    unpark();
                    removeTemporary(false);
                });
        }
    }
    const auto undo = [&] {
        removeBackupMade();
        unpark();
        removeTemporary(false);
    };
    if (!namesStillHold()) return failed(undo);
    if (!kit::renameFile(temporary_, n_.file)) {
        if (kit::lastFileErrorNumber() != EBUSY) return failed(undo);
        // A file mounted over its name, where the second name was a copy.
        removeBackupMade();
        unpark();
        kit::forgetFileError();
        return rewriteInPlace();
    }
    temporary_.clear();
    if (!kit::syncFolderOf(n_.file)) return failed([&] {
            // The old file back under its name; the new one goes with the rename.
            if (backupMade_ && kit::renameFile(n_.backup, n_.file)) backupMade_ = false;
            unpark();
        });
    removeParked();
    return Ended::saved;
}

// The file kept itself: its old bytes copied to the backup and synced
// there, then the file rewritten from the new content through its own
// descriptor. A failed rewrite puts the old bytes back; where even that
// fails, the backup holds them, and no later attempt touches it.
Ended Attempt::rewriteInPlace() {
    const auto undo = [&] { removeTemporary(false); };
    const int file = held_.open(O_WRONLY);
    if (file < 0) {
        if (writingRefused(kit::lastFileErrorNumber())) {
            removeTemporary(false);
            return refused("Unable to Save   \n" + n_.file + " is read-only");
        }
        return failed(undo);
    }
    const Closing closing{file};
    if (const std::optional<Ended> ended = parkOrAsk()) return *ended;
    const auto undoBackup = [&] {
        removeBackupMade();
        unpark();
        removeTemporary(false);
    };
    if (kept_.oldContentIn.empty() && !noBackup_) {
        if (!copyToBackup()) return failed(undoBackup);
        if (!kit::syncFolderOf(n_.backup)) return failed(undoBackup);
    } else if (kept_.oldContentIn.empty()) {
        // No backup: the old bytes wait in memory, to be put back should
        // the rewrite fail. A file that cannot be read is rewritten all the
        // same, as the user agreed.
        const int in = held_.open(O_RDONLY);
        if (in >= 0) {
            keepOldBytesForPuttingBack(in);
            ::close(in);
        }
        kit::forgetFileError();
    }
    if (!heldStillNamed()) return failed(undoBackup);
    if (kit::copyBetween(new_, file) && kit::syncDescriptor(file)) {
        removeTemporary(true);
        removeParked();
        kept_ = {};
        return Ended::saved;
    }
    return failed([&] {
        if (oldBytes_ >= 0 && kit::copyBetween(oldBytes_, file) && kit::syncDescriptor(file)) {
            removeBackupMade();
            unpark();
        } else if (backupMade_) {
            // The backup holds the old content: it stays, and so does the
            // backup before it, where it waits.
            kept_.oldContentIn = n_.backup;
            kept_.olderBackupIn = parked_;
            backupMade_ = false;
            parked_.clear();
        }
        removeTemporary(false);
    });
}

bool Attempt::keepOldBytesForPuttingBack(int from) {
    std::FILE* memory = kit::memoryFile();
    if (!memory) return false;
    const bool copied = kit::copyBetween(from, ::fileno(memory));
    if (copied) oldBytes_ = ::fcntl(::fileno(memory), F_DUPFD_CLOEXEC, 0);
    std::fclose(memory);
    return copied && oldBytes_ >= 0;
}

// A copy of the old file under the backup's name, read from the held file
// and made whole under a name of the save's own first: the old file's
// owner, group, attributes and permissions given to it before it is
// synced. Where the owner or the access list cannot be given, the copy is
// its user's alone: no set-ID bits, no rights for the group or others.
bool Attempt::copyToBackup() {
    const int in = held_.open(O_RDONLY);
    if (in < 0) return false;
    qString copy;
    std::FILE* file = nullptr;
    if (makeOwnFile(n_.temporary, n_, copy, &file) != kit::NewFile::made) {
        ::close(in);
        return false;
    }
    const int out = ::fileno(file);
    const kit::FileFacts& old = held_.facts();
    bool ok = kit::copyBetween(in, out);
    ::close(in);
    kit::Given given = kit::Given::failed;
    if (ok) given = kit::giveOwner(out, old.owner, old.group);
    if (given == kit::Given::given) given = kit::giveAttributes(out, attributes_);
    else if (given == kit::Given::refused) ok = kit::giveAttributes(out, attributes_, false) != kit::Given::failed;
    ok = ok && given != kit::Given::failed;
    const unsigned mode = given == kit::Given::given ? old.mode : old.mode & 0700u;
    ok = ok && kit::giveMode(out, mode) && kit::syncDescriptor(out) && isStill(copy, kit::factsOf(out)) &&
         kit::renameFile(copy, n_.backup);
    if (!ok) {
        const int error = kit::lastFileErrorNumber();
        std::fclose(file);
        kit::removeFile(copy);
        kit::noteFileError(error);
        return false;
    }
    // Kept open: the old bytes are put back from it should the rewrite fail.
    if (oldBytes_ >= 0) ::close(oldBytes_);
    oldBytes_ = ::fcntl(out, F_DUPFD_CLOEXEC, 0);
    std::fclose(file);
    backupMade_ = true;
    return true;
}

// The old backup parked, before a new one is made; where it is in the way,
// the question whether to save without keeping the previous version. How
// the attempt ends where it ends here; nothing where it goes on.
std::optional<Ended> Attempt::parkOrAsk() {
    if (!kept_.oldContentIn.empty() || noBackup_) return std::nullopt;
    switch (parkBackup()) {
        case Parked::failed: return failed([&] { removeTemporary(false); });
        case Parked::inTheWay:
            if (!askWithoutBackup("The old backup " + n_.backup + " cannot be moved aside: " + kit::lastFileError())) {
                removeTemporary(false);
                return Ended::declined;
            }
            noBackup_ = true;
            break;
        case Parked::done: break;
    }
    return std::nullopt;
}

// Whatever has the backup's name is parked (a link to nowhere too: the
// names are looked at, not the files they lead to). A file there that the
// user may not move (another user's, in a folder whose files only their
// owners move) is in the way.
Attempt::Parked Attempt::parkBackup() {
    kit::FileFacts backup;
    if (!kit::lookAt(n_.backup, backup)) return Parked::failed;
    if (!backup.exists) return Parked::done;
    if (makeOwnFile(n_.parked, n_, parked_, nullptr) != kit::NewFile::made) {
        parked_.clear();
        return Parked::failed;
    }
    if (kit::renameFile(n_.backup, parked_)) return Parked::done;
    const int error = kit::lastFileErrorNumber();
    kit::removeFile(parked_);
    parked_.clear();
    kit::noteFileError(error);
    return error == EPERM || error == EACCES ? Parked::inTheWay : Parked::failed;
}

void Attempt::unpark() {
    if (!parked_.empty()) kit::renameFile(parked_, n_.backup);
    parked_.clear();
}

bool Attempt::askWithoutBackup(const qString& inTheWay) {
    const qString text = "Save " + shown_ + " without keeping its previous version?   " + onALineOfItsOwn(inTheWay);
    return kit::showMessage(text.c_str(), caption_,
                            kit::mb::yesNo | kit::mb::iconQuestion | kit::mb::defaultButton2) == kit::answer::yes;
}

// Just before the new content takes the name: the name still leads to the
// file that was looked at (or, for a new file, to none), and the new file
// is still under its own name.
bool Attempt::namesStillHold() { return heldStillNamed() && (temporary_.empty() || isStill(temporary_, newFacts_)); }

// Whether the file's name still leads to the held file (or, where none
// was held, to none); where it leads elsewhere, the attempt says so.
bool Attempt::heldStillNamed() {
    switch (held_.stillAt(n_.file)) {
        case kit::HeldFile::Named::same: return true;
        case kit::HeldFile::Named::other: changed(n_.file); return false;
        case kit::HeldFile::Named::failed: return false;
    }
    return false;
}

bool Attempt::isStill(const qString& name, const kit::FileFacts& facts) {
    kit::FileFacts now;
    if (!kit::lookAt(name, now)) return false;
    if (kit::sameFile(now, facts)) return true;
    changed(name);
    return false;
}

void Attempt::changed(const qString& name) { reason_ = name + " changed during the save"; }

void Attempt::removeTemporary(bool saved) {
    if (temporary_.empty()) return;
    // A file that another put under the temporary's name is theirs.
    if (kit::otherFileAt(temporary_, newFacts_)) {
        temporary_.clear();
        return;
    }
    errno = 0;
    if (!kit::removeFile(temporary_)) {
        const std::string why = removalError();
        notes_.push_back(saved ? "Saved, but unable to remove " + temporary_ + "   " + onALineOfItsOwn(why)
                               : "Unable to remove " + temporary_ + ": " + why);
    }
    temporary_.clear();
}

// The old backup, kept aside until the new one was in place; a backup
// that stays is named.
void Attempt::removeParked() {
    for (qString* parked : {&parked_, &kept_.olderBackupIn}) {
        if (parked->empty()) continue;
        errno = 0;
        if (!kit::removeFile(*parked))
            notes_.push_back("Saved, but unable to remove " + *parked + "   " + onALineOfItsOwn(removalError()));
        parked->clear();
    }
}

void Attempt::removeBackupMade() {
    if (backupMade_) kit::removeFile(n_.backup);
    backupMade_ = false;
}

template <class Undo>
Ended Attempt::failed(Undo undo) {
    if (reason_.empty()) reason_ = kit::lastFileError();
    const int error = kit::lastFileErrorNumber();
    undo();
    if (error != 0) kit::noteFileError(error);
    return Ended::failed;
}

Ended Attempt::failed() {
    return failed([] {});
}

Ended Attempt::refused(const qString& text) {
    reason_ = text;
    return Ended::refused;
}

}  // namespace safesave
