#include "save_attempt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "core/streams/stream.h"
#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"
#include "kit/system/saving/backup_readers.h"

namespace safesave {

namespace {

// How far the numbered names go before a save gives up ("demo.999.$$$").
constexpr int kMostNumbered = 999;

// The first choice of a name of the save's own ("demo.$$$"), and the
// numbered ones after it ("demo.1.$$$", "demo.2.$$$" ...).
qString numbered(const qString& first, int k) {
    return k == 0 ? first : first.substr(0, first.size() - 4) + "." + std::to_string(k) + ".$$$";
}

// Errors by which the system does not let this user write there: a file
// it may not write, a folder that takes no new file from it.
bool writingRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

void closing(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A copy of a descriptor; -1, the reason noted, where none can be made (a
// process out of descriptors). Counted as an opening.
int duplicate(int fd) {
    if (kit::failsForTesting(kit::FileOperation::open)) {
        kit::noteFileError(errno);
        return -1;
    }
    errno = 0;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) kit::noteFileError(errno);
    return copy;
}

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

Kept::~Kept() { forgetHeldBytes(); }

void Kept::forgetHeldBytes() {
    closing(heldBytes);
    closing(heldFor);
}

std::vector<qString> Kept::lines() const {
    std::vector<qString> lines;
    if (!damaged.empty()) lines.push_back(damaged + " is damaged: its old content could not be put back");
    if (!oldContentIn.empty()) lines.push_back("The old content is in " + oldContentIn);
    if (heldBytes >= 0) lines.push_back("The old content is held until Retry puts it back");
    if (!previousBackupIn.empty()) lines.push_back("The previous backup is in " + previousBackupIn);
    for (const Leftover& left : leftovers) lines.push_back("Unable to remove " + left.shown + ": " + left.why);
    return lines;
}

Attempt::Attempt(const kit::HeldFile& held, Kept& kept, const char* caption, const qString& shown)
    : held_(held),
      n_(namesIn(held.folder().shown().c_str(), held.leaf().c_str())),
      leaves_(namesIn("", held.leaf().c_str())),
      kept_(kept),
      caption_(caption),
      shown_(shown) {}

Attempt::~Attempt() {
    closing(file_);
    closing(reader_);
    closing(new_);
    closing(oldBytes_);
}

qString Attempt::shownName(const qString& name) const { return folder().shown(name); }

std::vector<qString> Attempt::lines() const {
    std::vector<qString> lines = kept_.lines();
    lines.insert(lines.end(), leftovers_.begin(), leftovers_.end());
    return lines;
}

Ended Attempt::run(char mode, const Writer& write) {
    if (!putBackHeldBytes()) return failed();
    if (held_.exists()) {
        // A file the user may not write is refused on every road, before
        // anything is written. A program file that runs can be replaced,
        // not rewritten: that road fails when it comes to the rewrite.
        file_ = held_.open(O_WRONLY);
        if (file_ < 0 && writingRefused(kit::lastFileErrorNumber()))
            return refused("Unable to Save   \n" + n_.file + " is read-only");
        if (file_ < 0 && kit::lastFileErrorNumber() != ETXTBSY) return failed();
        kit::forgetFileError();
    }
    // A new file is what any new file of its folder is (the process's umask,
    // or the folder's default access list, applied to 0666); while it is
    // written it is its user's alone. A temporary for an existing file is
    // its user's alone from the start.
    int fd = -1;
    const kit::NewFile made = makeOwnFile(leaves_.temporary, held_.exists() ? 0600 : 0666, temporary_, fd);
    if (made != kit::NewFile::made) return withoutTemporary(made, mode, write);
    new_ = fd;
    const auto undo = [&] { removeTemporary(false); };
    if (!kit::lookAtOpen(new_, temporary_.facts)) return failed(undo);
    if (!held_.exists()) {
        newMode_ = temporary_.facts.mode;
        if (!kit::giveMode(new_, 0600)) return failed(undo);
    }
    const int stream = duplicate(new_);
    if (stream < 0) return failed(undo);
    std::FILE* file = ::fdopen(stream, "w+b");
    if (!file) {
        kit::noteFileError(errno);
        ::close(stream);
        return failed(undo);
    }
    if (!writeNew(file, mode, write)) return failed(undo);
    return held_.exists() ? finishNew() : replaceNew();
}

// Old bytes that an earlier attempt could not put back, and held in
// memory, go back first: the file is whole again before it is saved anew.
bool Attempt::putBackHeldBytes() {
    if (kept_.heldBytes < 0) return true;
    if (!kit::copyBetween(kept_.heldBytes, kept_.heldFor) || !kit::syncDescriptor(kept_.heldFor)) {
        reason_ = kit::lastFileError();
        return false;
    }
    kept_.forgetHeldBytes();
    kept_.damaged.clear();
    return true;
}

// Makes an empty file of the save's own in the held folder under `first`
// ("demo.$$$") or, where that name is in use or is the target's or its
// backup's, under the first free one of "demo.1.$$$", "demo.2.$$$" ...
// Anything but `made` answers why none was made (the reason noted):
// `failed` also when the numbers ran out, and `nameTooLong` with `made`
// naming the name that was too long.
kit::NewFile Attempt::makeOwnFile(const qString& first, unsigned mode, Named& made, int& descriptor) {
    made = {};
    for (int k = 0; k <= kMostNumbered; ++k) {
        const qString name = numbered(first, k);
        if (name == leaves_.file || name == leaves_.backup) continue;
        const kit::NewFile result = folder().create(name, mode, descriptor);
        if (result == kit::NewFile::taken) continue;
        if (result != kit::NewFile::failed) made.name = name;
        return result;
    }
    return kit::NewFile::failed;
}

// The folder takes no new file (or another failure made none): no backup
// and no temporary file can be made there. A file the user may write can
// still be rewritten in place, from the new content kept in memory, once
// the user agreed to lose the previous version.
Ended Attempt::withoutTemporary(kit::NewFile made, char mode, const Writer& write) {
    // A name too long is the temporary's own: the target's may be shorter.
    if (made == kit::NewFile::nameTooLong) {
        const qString tooLong = temporary_.name;
        temporary_ = {};
        return refused("Unable to open " + tooLong + "   " + reasonLine());
    }
    if (!writingRefused(kit::lastFileErrorNumber())) return refused("Unable to open " + shown_ + "   " + reasonLine());
    const qString inTheWay = "No new file can be made in " + folder().shown() + ": " + kit::lastFileError();
    if (!held_.exists()) return refused("Unable to open " + shown_ + "   " + onALineOfItsOwn(inTheWay));
    // A program file that runs can be neither replaced here nor rewritten.
    if (file_ < 0) file_ = held_.open(O_WRONLY);
    if (file_ < 0) return failed();
    inPlace_ = true;
    bool canRead = false;
    if (!readable(canRead)) return failed();
    if (!askWithoutBackup(inTheWay)) return declined();
    std::FILE* memory = kit::memoryFile();
    if (!memory) return failed();
    new_ = duplicate(::fileno(memory));
    if (new_ < 0) {
        std::fclose(memory);
        return failed();
    }
    if (!writeNew(memory, mode, write)) return failed();
    return rewriteInPlace();
}

// The new content written on the stream, which closes the file; the
// attempt keeps its own descriptor of it to give it what the old one is
// and to read it back, whatever is put under its name meanwhile.
bool Attempt::writeNew(std::FILE* file, char mode, const Writer& write) {
    qFileStream out(nullptr, mode);
    out.adopt(file, mode);
    const bool written = write(out) && out.flush();
    return out.close() && written;
}

// The file keeps what it is: a new file takes its name only when it can be
// given the old one's owner, group, attributes (its access list among
// them) and permissions and the old file has no name but this one;
// otherwise the file is rewritten in place.
Ended Attempt::finishNew() {
    const auto undo = [&] { removeTemporary(false); };
    const kit::FileFacts& old = held_.facts();
    bool inPlace = false;
    if (!kit::readAttributes(held_, attributes_) || !hasOtherNames(inPlace)) return failed(undo);
    if (!inPlace) {
        const kit::Given owner = kit::giveOwner(new_, old.owner, old.group);
        if (owner == kit::Given::failed) return failed(undo);
        inPlace = owner == kit::Given::refused;
    }
    if (!inPlace) {
        const kit::Given given = kit::giveAttributes(new_, attributes_.forNewContent());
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
    // The backup's name, which the save parks, is none of them when it is a
    // second name of the file; a symbolic link there is no name of the file.
    kit::FileFacts backup;
    if (!folder().look(leaves_.backup, backup)) return false;
    others = old.names > 1 + (kit::sameFile(old, backup) ? 1u : 0u);
    return true;
}

// Where no file had the name: the new file, given what a new file of the
// folder is and synced, moved to the name only while nothing has it.
Ended Attempt::replaceNew() {
    const auto undo = [&] { removeTemporary(false); };
    if (!kit::giveMode(new_, newMode_) || !kit::syncDescriptor(new_)) return failed(undo);
    if (!stillOurs(temporary_)) return failed(undo);
    if (!folder().moveToFreeName(temporary_.name, leaves_.file)) {
        if (kit::lastFileErrorNumber() == EEXIST) changed(n_.file);
        return failed(undo);
    }
    temporary_ = {};
    return syncAndFinish();
}

// The name holds a whole file, old or new, at every step: the backup is a
// second name of the old file (a copy where the file system has no second
// names), and the new file, synced, is renamed over the name.
Ended Attempt::replace() {
    if (const std::optional<Ended> ended = parkOrAsk()) return *ended;
    if (!noBackup_ && !oldContentKept()) {
        switch (folder().link(held_, leaves_.backup)) {
            case kit::Linked::linked: backup_ = {leaves_.backup, held_.facts()}; break;
            // A file mounted over its name cannot be replaced: it is kept.
            case kit::Linked::elsewhere: kit::forgetFileError(); return rewriteInPlace();
            case kit::Linked::unsupported:
                switch (copyToBackup()) {
                    case Copied::done: break;
                    case Copied::failed: return failed([&] { undoAll(); });
                    case Copied::unreadable:
                        if (!askWithoutBackup(shownName(leaves_.file) + " cannot be read: " + unreadable_)) return declined();
                        unpark();
                        break;
                }
                break;
            case kit::Linked::failed: return failed([&] { undoAll(); });
        }
    }
    if (!namesStillHold()) return failed([&] { undoAll(); });
    if (!folder().rename(temporary_.name, leaves_.file)) {
        if (kit::lastFileErrorNumber() != EBUSY) return failed([&] { undoAll(); });
        // A file mounted over its name, where the backup is a copy: kept,
        // and rewritten from the new content, the copy its backup.
        kit::forgetFileError();
        return rewriteInPlace();
    }
    temporary_ = {};
    return syncAndFinish();
}

// The new file has the name; the folder synced so that the disk holds it.
// Where that fails the file is saved all the same, but not yet safe: the
// box says so, and Retry syncs again.
Ended Attempt::syncAndFinish() {
    // A file an earlier attempt left damaged has its new content now.
    kept_.damaged.clear();
    if (!folder().sync()) {
        reason_ = kit::lastFileError();
        if (!parked_.empty()) leftovers_.push_back("The previous backup is in " + shownName(parked_.name));
        return Ended::unsynced;
    }
    finishSaved();
    return Ended::saved;
}

Ended Attempt::syncAgain() {
    leftovers_.clear();
    reason_.clear();
    return rewritten_ ? rewrite() : syncAndFinish();
}

void Attempt::leaveUnsynced() {
    removeTemporary(true);
    finishSaved();
}

// Once saved: the previous backup goes, and whatever an earlier attempt
// kept, but the old content, which is now the backup.
void Attempt::finishSaved() {
    removeOwn(parked_, true);
    if (!kept_.previousBackup.empty() && kit::sameFile(folder().facts(), kept_.folder))
        removeOwn(kept_.previousBackup, true);
    if (kit::sameFile(folder().facts(), kept_.folder)) {
        for (Kept::Leftover& left : kept_.leftovers) {
            // One that could never be told for the save's own stays, named
            // with the reason it could not.
            if (left.file.facts.exists) removeOwn(left.file, true);
            else notes_.push_back("Saved, but unable to remove " + left.shown + "   " + onALineOfItsOwn(left.why));
        }
    }
    kept_.leftovers.clear();
    kept_.forgetHeldBytes();
    kept_.damaged.clear();
    kept_.oldContentIn.clear();
    kept_.oldContent = {};
    kept_.previousBackupIn.clear();
    kept_.previousBackup = {};
}

// The file kept itself: its old bytes held (copied to the backup and synced
// there, or, where no backup is kept, into memory), the new content synced,
// then the file rewritten from it through its own descriptor. A failed
// rewrite puts the old bytes back; where even that fails, the backup holds
// them and no later attempt touches it, or the memory copy waits for the
// next attempt to put them back first.
Ended Attempt::rewriteInPlace() {
    inPlace_ = true;
    if (file_ < 0) file_ = held_.open(O_WRONLY);
    if (file_ < 0) return failed([&] { undoAll(); });
    // Whether the old bytes can be held at all decides what the user is
    // told before the first question.
    bool canRead = false;
    if (!oldContentKept() && !readable(canRead)) return failed([&] { undoAll(); });
    if (const std::optional<Ended> ended = parkOrAsk()) return *ended;
    if (!oldContentKept() && !canRead && !toldCannotPutBack_) {
        // No question yet told the user that the file cannot be put back.
        if (!askWithoutBackup(n_.file + " cannot be read: " + unreadable_)) return declined();
        unpark();
    }
    const auto undo = [&] { undoAll(); };
    if (!noBackup_ && !oldContentKept() && backup_.empty()) {
        if (copyToBackup() != Copied::done || !folder().sync()) return failed(undo);
    } else if (noBackup_ && canRead && oldBytes_ < 0) {
        if (!keepOldBytesInMemory()) return failed(undo);
    }
    // Both versions whole on the disk before the first write into the file.
    if (!temporary_.empty() && !kit::syncDescriptor(new_)) return failed(undo);
    if (!heldStillNamed()) return failed(undo);
    return rewrite();
}

// The file rewritten from the new content and synced. A sync that fails
// after the whole content was written leaves the file saved but not yet
// safe on the disk: nothing is put back over the new content.
Ended Attempt::rewrite() {
    if (!kit::copyBetween(new_, file_)) return rewriteFailed();
    if (!kit::syncDescriptor(file_)) return unsyncedInPlace();
    removeTemporary(true);
    finishSaved();
    return Ended::saved;
}

Ended Attempt::unsyncedInPlace() {
    reason_ = kit::lastFileError();
    rewritten_ = true;
    kept_.damaged.clear();
    if (!parked_.empty()) leftovers_.push_back("The previous backup is in " + shownName(parked_.name));
    return Ended::unsynced;
}

// The rewrite failed: the old bytes go back. Where they cannot, the box
// says that the file is damaged and where its old content is.
Ended Attempt::rewriteFailed() {
    reason_ = kit::lastFileError();
    const int error = kit::lastFileErrorNumber();
    if (oldBytes_ >= 0 && kit::copyBetween(oldBytes_, file_) && kit::syncDescriptor(file_)) {
        undoAll();
        kit::noteFileError(error);
        return Ended::failed;
    }
    kept_.damaged = n_.file;
    if (!backup_.empty()) {
        // The backup holds the old content: it stays, and so does the
        // backup before it, where it waits.
        kept_.oldContentIn = shownName(backup_.name);
        kept_.oldContent = std::exchange(backup_, {});
        kept_.folder = folder().facts();
        if (!parked_.empty()) {
            kept_.previousBackupIn = shownName(parked_.name);
            kept_.previousBackup = std::exchange(parked_, {});
        }
    } else if (oldBytes_ >= 0 && !oldContentKept()) {
        // Only memory holds them: the next attempt puts them back first.
        kept_.forgetHeldBytes();
        kept_.heldBytes = std::exchange(oldBytes_, -1);
        kept_.heldFor = std::exchange(file_, -1);
        unpark();
    } else {
        unpark();
    }
    removeTemporary(false);
    kit::noteFileError(error);
    return Ended::failed;
}

// Whether the held file can be read (`can`); false, the reason noted, when
// the look fails otherwise. A file the user may write but not read cannot
// be put back should its rewrite fail.
bool Attempt::readable(bool& can) {
    can = false;
    if (reader_ < 0 && unreadable_.empty()) {
        reader_ = held_.open(O_RDONLY);
        if (reader_ < 0) {
            if (!writingRefused(kit::lastFileErrorNumber())) return false;
            unreadable_ = kit::lastFileError();
            kit::forgetFileError();
        }
    }
    can = reader_ >= 0;
    return true;
}

bool Attempt::keepOldBytesInMemory() {
    std::FILE* memory = kit::memoryFile();
    if (!memory) return false;
    const bool copied = kit::copyBetween(reader_, ::fileno(memory));
    if (copied) oldBytes_ = duplicate(::fileno(memory));
    std::fclose(memory);
    return copied && oldBytes_ >= 0;
}

// A copy of the old file under the backup's name, read from the held file
// and made whole under a name of the save's own first: the old file's
// owner, group, attributes and permissions given to it before it is synced,
// then moved to the backup's name while nothing has it. Where the owner
// cannot be given, whoever could read the old file reads the copy, and no
// one else (kit/system/saving/backup_readers.h).
Attempt::Copied Attempt::copyToBackup() {
    bool canRead = false;
    if (!readable(canRead)) return Copied::failed;
    if (!canRead) return Copied::unreadable;
    Named copy;
    int out = -1;
    if (makeOwnFile(leaves_.temporary, 0600, copy, out) != kit::NewFile::made) return Copied::failed;
    const kit::FileFacts& old = held_.facts();
    bool ok = kit::lookAtOpen(out, copy.facts) && kit::copyBetween(reader_, out);
    if (ok) {
        switch (kit::giveOwner(out, old.owner, old.group)) {
            case kit::Given::given: {
                const kit::Given given = kit::giveAttributes(out, attributes_);
                ok = given != kit::Given::failed &&
                     kit::giveMode(out, given == kit::Given::given ? old.mode : old.mode & 0700u);
                break;
            }
            // The copy is the saver's: it gets the rights by which the old
            // file was read, as far as the system lets the saver give them.
            case kit::Given::refused:
                ok = kit::giveAttributes(out, attributes_, false) != kit::Given::failed &&
                     kit::giveReadersOf(out, old, attributes_) != kit::Given::failed;
                break;
            case kit::Given::failed: ok = false; break;
        }
    }
    ok = ok && kit::syncDescriptor(out) && stillOurs(copy) && folder().moveToFreeName(copy.name, leaves_.backup);
    if (!ok) {
        const int error = kit::lastFileErrorNumber();
        if (!copy.facts.exists) kit::lookAtOpen(out, copy.facts);
        ::close(out);
        removeOwn(copy, false, true);
        kit::noteFileError(error);
        return Copied::failed;
    }
    // Kept open: the old bytes are put back from it should the rewrite fail.
    closing(oldBytes_);
    oldBytes_ = out;
    backup_ = {leaves_.backup, copy.facts};
    return Copied::done;
}

// The old backup parked, before a new one is made; where it is in the way,
// the question whether to save without keeping the previous version. How
// the attempt ends where it ends here; nothing where it goes on.
std::optional<Ended> Attempt::parkOrAsk() {
    // Once an attempt: a road that turns into another keeps what was parked
    // (or found free), and never parks the backup it made itself.
    if (noBackup_ || oldContentKept() || parkedOnce_) return std::nullopt;
    parkedOnce_ = true;
    kit::FileFacts backup;
    if (!folder().look(leaves_.backup, backup)) return failed([&] { undoAll(); });
    if (!backup.exists) return std::nullopt;
    // Whatever has the backup's name is parked (a link to nowhere too: the
    // names are looked at, not the files they lead to), under a name
    // nothing has.
    for (int k = 0; k <= kMostNumbered; ++k) {
        const qString name = numbered(leaves_.parked, k);
        if (name == leaves_.file || name == leaves_.backup) continue;
        if (folder().moveToFreeName(leaves_.backup, name)) {
            parked_ = {name, backup};
            return std::nullopt;
        }
        const int error = kit::lastFileErrorNumber();
        if (error == EEXIST) continue;
        // A file there that the user may not move (another user's, in a
        // folder whose files only their owners move) is in the way.
        if (error != EPERM && error != EACCES) return failed([&] { undoAll(); });
        if (!askWithoutBackup("The old backup " + n_.backup + " cannot be moved aside: " + kit::lastFileError()))
            return declined();
        return std::nullopt;
    }
    kit::noteFileError(EEXIST);
    return failed([&] { undoAll(); });
}

// Asks whether to save without keeping the previous version; a file to be
// rewritten that cannot be read is said to be beyond putting back. Yes:
// no backup is made, the old one stays as it is.
bool Attempt::askWithoutBackup(const qString& why) {
    qString text = "Save " + shown_ + " without keeping its previous version?   " + onALineOfItsOwn(why);
    bool canRead = true;
    if (inPlace_ && !oldContentKept() && readable(canRead) && !canRead) {
        text += "\nIf the save fails, " + shown_ + " cannot be put back as it was";
        toldCannotPutBack_ = true;
    }
    kit::forgetFileError();
    const bool yes = kit::showMessage(text.c_str(), caption_,
                                      kit::mb::yesNo | kit::mb::iconQuestion | kit::mb::defaultButton2) ==
                     kit::answer::yes;
    noBackup_ = noBackup_ || yes;
    return yes;
}

// Just before the new content takes the name: the name still leads to the
// file that was looked at, and the new file is still under its own name.
bool Attempt::namesStillHold() { return heldStillNamed() && stillOurs(temporary_); }

bool Attempt::heldStillNamed() {
    switch (held_.stillNamed()) {
        case kit::HeldFolder::Named::same: return true;
        case kit::HeldFolder::Named::other: changed(n_.file); return false;
        case kit::HeldFolder::Named::failed: return false;
    }
    return false;
}

bool Attempt::stillOurs(const Named& own) {
    switch (folder().holds(own.name, own.facts)) {
        case kit::HeldFolder::Named::same: return true;
        case kit::HeldFolder::Named::other: changed(shownName(own.name)); return false;
        case kit::HeldFolder::Named::failed: return false;
    }
    return false;
}

void Attempt::changed(const qString& name) { reason_ = name + " changed during the save"; }

// A file of the attempt's own removed by its name, as long as the name
// still leads to it: a file that another put there is theirs. One that
// stays (it cannot be removed, or the look at it failed) is named.
void Attempt::removeOwn(Named& own, bool saved, bool again) {
    if (own.empty()) return;
    const qString shown = shownName(own.name);
    bool removed = false;
    switch (own.facts.exists ? folder().holds(own.name, own.facts) : kit::HeldFolder::Named::failed) {
        case kit::HeldFolder::Named::other: own = {}; return;
        case kit::HeldFolder::Named::same: removed = folder().remove(own.name); break;
        case kit::HeldFolder::Named::failed: break;
    }
    if (!removed) {
        const std::string why = kit::lastFileError().empty() ? std::strerror(EIO) : kit::lastFileError();
        if (saved) {
            notes_.push_back("Saved, but unable to remove " + shown + "   " + onALineOfItsOwn(why));
        } else if (again) {
            kept_.leftovers.push_back({own, shown, why});
            kept_.folder = folder().facts();
        } else {
            leftovers_.push_back("Unable to remove " + shown + ": " + why);
        }
    }
    own = {};
}

void Attempt::removeTemporary(bool saved) {
    // Facts that a failed look left unknown are asked once more: a file
    // that cannot be told for the save's own is not removed but named.
    if (!temporary_.empty() && !temporary_.facts.exists && new_ >= 0) kit::lookAtOpen(new_, temporary_.facts);
    removeOwn(temporary_, saved, true);
}

void Attempt::removeBackupMade() { removeOwn(backup_, false); }

// The old backup back under its name, where nothing has it; where it cannot
// go back, the box says where it is, and no later attempt touches it.
void Attempt::unpark() {
    if (parked_.empty()) return;
    if (!folder().moveToFreeName(parked_.name, leaves_.backup)) {
        kept_.previousBackupIn = shownName(parked_.name);
        kept_.previousBackup = parked_;
        kept_.folder = folder().facts();
    }
    parked_ = {};
}

void Attempt::undoAll() {
    removeBackupMade();
    unpark();
    removeTemporary(false);
}

template <class Undo>
Ended Attempt::failed(Undo undo) {
    if (reason_.empty()) reason_ = kit::lastFileError();
    if (reason_.empty()) reason_ = std::strerror(EIO);
    const int error = kit::lastFileErrorNumber();
    undo();
    if (error != 0) kit::noteFileError(error);
    return Ended::failed;
}

Ended Attempt::failed() {
    return failed([&] { undoAll(); });
}

Ended Attempt::refused(const qString& text) {
    reason_ = text;
    undoAll();
    return Ended::refused;
}

Ended Attempt::declined() {
    undoAll();
    return Ended::declined;
}

}  // namespace safesave
