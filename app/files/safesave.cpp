#include "safesave.h"

#include <cerrno>
#include <string>

#include "core/streams/stream.h"
#include "kit/dialogs/message.h"
#include "kit/system/file_keeping.h"
#include "kit/system/filenames.h"
#include "kit/system/safe_save.h"
#include "kit/window/cursor.h"

namespace safesave {

Names namesOf(const qFileName& target) {
    Names n;
    n.file = target.full;
    const qString folderAndName = target.drive + target.dir + target.name;
    n.backup = folderAndName + "~" + target.ext;
    n.temporary = target.base + ".$$$";
    n.parked = folderAndName + "~.$$$";
    return n;
}

namespace {

// How far the numbered names go before a save gives up ("demo.999.$$$").
constexpr int kMostNumbered = 999;

// Makes an empty file for the save under `first` ("demo.$$$"), or when
// that name is in use, or is the target's or its backup's, under the first
// free one of "demo.1.$$$", "demo.2.$$$" ...; `made` gets its name. With
// `file` the new file is left open for writing. Anything else answers why
// none was made (the system's reason noted): `failed` when the numbers ran
// out, and `nameTooLong` when the name last tried is too long, `made` then
// naming it.
kit::NewFile makeOwnFile(const qString& first, const Names& n, qString& made, std::FILE** file = nullptr) {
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

// A name's last part as a message shows it ("demo.1.$$$").
qString shownName(const qString& path) {
    const qFileName f(nullptr, path.c_str());
    return f.name + f.ext;
}

// A reason below the message's first line. Built by appending: g++ 12's
// optimiser warns of an overlap it imagines in "\n" + text.
qString onALineOfItsOwn(const std::string& reason) {
    qString line;
    line.reserve(reason.size() + 1);
    line += '\n';
    line += reason;
    return line;
}

// The system's reason for the last failed file operation as the second
// line of a message ("\nPermission denied"); empty when there is none.
qString reasonLine() {
    const std::string reason = kit::lastFileError();
    return reason.empty() ? qString() : onALineOfItsOwn(reason);
}

// One attempt at a save, from the new content written to the names in
// place. The file keeps what it is: a new file takes its name only when it
// can be given the old one's owner, group and permissions and the old file
// has no name but this one; otherwise the old bytes are copied to the
// backup and the file is rewritten in place. The name holds a whole file,
// old or new, at every step of a replacement: the backup is a second name
// of the old file (a copy where the file system has no second names), and
// the new file, synced, is renamed over the name. A failed step undoes the
// steps before it, newest first, and the attempt fails.
class Attempt {
public:
    Attempt(const Names& n, const qString& temporary) : n_(n), temporary_(temporary), old_(kit::factsOf(n.file)) {}

    // Whether the file must be rewritten in place: it has names besides
    // this one (its backup's name, which the save parks and removes, is
    // none of them; a symbolic link there is no name of the file).
    bool hasOtherNames() const {
        if (!old_.exists) return false;
        const std::uint64_t backupName = kit::sameFile(old_, kit::factsOf(n_.backup, false)) ? 1 : 0;
        return old_.names > 1 + backupName;
    }
    // Gives the written temporary file what the old file is (or what any
    // new file is), on its descriptor, and syncs it. False when a step
    // failed; `inPlace` set when the new file cannot be given the old
    // one's owner or group.
    bool finishTemporary(std::FILE* file, bool& inPlace) {
        if (!inPlace && old_.exists) {
            const kit::Given given = kit::giveOwner(file, old_.owner, old_.group);
            if (given == kit::Given::failed) return false;
            inPlace = given == kit::Given::refused;
        }
        if (!inPlace && !kit::giveMode(file, old_.exists ? old_.mode : kit::newFileMode())) return false;
        return kit::syncFile(file);
    }
    bool replace() {
        if (!old_.exists) {
            if (!kit::renameFile(temporary_, n_.file)) return false;
            return kit::syncFolderOf(n_.file) || undone([&] { kit::removeFile(n_.file); });
        }
        if (!parkBackup()) return false;
        const kit::Linked linked = kit::linkFile(n_.file, n_.backup);
        if (linked == kit::Linked::failed || (linked == kit::Linked::unsupported && !copyToBackup()))
            return undone([&] { unpark(); });
        if (!kit::renameFile(temporary_, n_.file)) return undone([&] {
                kit::removeFile(n_.backup);
                unpark();
            });
        // The old file back under its name; the new one goes with the rename.
        return kit::syncFolderOf(n_.file) || undone([&] {
                   kit::renameFile(n_.backup, n_.file);
                   unpark();
               });
    }
    // The file rewritten in place from the temporary file, after its old
    // bytes went to the backup and the disk holds them there; a file that
    // cannot be opened for it fails the attempt before anything is done. A
    // failed rewrite puts the old bytes back from the backup; where even
    // that fails, `oldBytesIn` names the backup that holds them.
    bool rewriteInPlace(qString& oldBytesIn) {
        std::FILE* file = kit::openForRewrite(n_.file);
        if (!file) return false;
        if (!parkBackup()) return undone([&] { kit::closeFile(file); });
        if (!copyToBackup()) return undone([&] {
                kit::closeFile(file);
                unpark();
            });
        if (!kit::syncFolderOf(n_.backup)) return undone([&] {
                kit::closeFile(file);
                kit::removeFile(n_.backup);
                unpark();
            });
        const bool copied = kit::copyBytesInto(temporary_, file);
        if (kit::closeFile(file) && copied) {
            kit::removeFile(temporary_);
            return true;
        }
        return undone([&] {
            if (rewriteFrom(n_.backup)) {
                kit::removeFile(n_.backup);
                unpark();
            } else {
                oldBytesIn = n_.backup;
            }
        });
    }
    // The old backup, kept aside until the new one was in place: its
    // removal; false (the system's reason noted) when it stays.
    bool removeParked() const {
        if (parked_.empty()) return true;
        errno = 0;
        if (kit::removeFile(parked_)) return true;
        kit::noteFileError(errno);
        return false;
    }
    const qString& parked() const { return parked_; }

private:
    // Whatever has the backup's name is parked (a link to nowhere too: the
    // names are looked at, not the files they lead to).
    bool parkBackup() {
        if (!kit::nameInUse(n_.backup)) return true;
        if (makeOwnFile(n_.parked, n_, parked_) != kit::NewFile::made) return false;
        if (kit::renameFile(n_.backup, parked_)) return true;
        kit::removeFile(parked_);
        parked_.clear();
        return false;
    }
    void unpark() {
        if (!parked_.empty()) kit::renameFile(parked_, n_.backup);
        parked_.clear();
    }
    // A copy of the old file's bytes under the backup's name, made whole
    // (written and synced) under a name of the save's own first.
    bool copyToBackup() {
        qString copy;
        std::FILE* file = nullptr;
        if (makeOwnFile(n_.temporary, n_, copy, &file) != kit::NewFile::made) return false;
        bool ok = kit::copyBytesInto(n_.file, file) && kit::giveMode(file, old_.mode);
        ok = kit::closeFile(file) && ok;
        if (ok && kit::renameFile(copy, n_.backup)) return true;
        kit::removeFile(copy);
        return false;
    }
    // Undoes the steps made after one failed, keeping that failure's
    // reason, the one told. Always false.
    template <class Undo>
    static bool undone(Undo undo) {
        const int reason = kit::lastFileErrorNumber();
        undo();
        kit::noteFileError(reason);
        return false;
    }
    bool rewriteFrom(const qString& from) {
        std::FILE* file = kit::openForRewrite(n_.file);
        if (!file) return false;
        const bool copied = kit::copyBytesInto(from, file);
        return kit::closeFile(file) && copied;
    }
    const Names& n_;
    const qString temporary_;
    const kit::FileFacts old_;
    qString parked_;
};

}  // namespace

int save(const qFileName& target, const char* caption, char mode, const std::function<bool(qFileStream&)>& write) {
    const kit::WaitCursor wait;
    const auto refuse = [&](const qString& name, const qString& reason) {
        const qString text = "Unable to open " + name + "   " + reason;
        kit::showMessage(text.c_str(), caption, kit::mb::ok | kit::mb::iconHand);
        return 0;
    };
    // A name that is a link is saved through: the file it leads to gets the
    // new content, its temporary and backup beside it, and the link stays.
    kit::forgetFileError();
    std::string followed, unnamable;
    if (!kit::followLinks(target.full, followed, &unnamable))
        return refuse(target.name + target.ext,
                      unnamable.empty() ? reasonLine() : onALineOfItsOwn(kit::unnamableNameText(unnamable)));
    // Only an ordinary file is replaced: a folder, a pipe or a device under
    // the name would be moved aside as the backup and a file put in its place.
    if (kit::nameInUse(followed) && !kit::isRegularFile(followed))
        return refuse(target.name + target.ext, onALineOfItsOwn(kit::notRegularFileReason(followed)));
    const qFileName file(nullptr, followed.c_str());
    const Names n = namesOf(file);
    for (;;) {
        kit::forgetFileError();
        qString temporary;
        std::FILE* written = nullptr;
        const kit::NewFile made = makeOwnFile(n.temporary, n, temporary, &written);
        if (made != kit::NewFile::made) {
            // A name too long is the temporary's own: the target's may be
            // shorter. A folder that takes no new file is named: the file
            // itself may well be writable.
            if (made == kit::NewFile::nameTooLong) return refuse(shownName(temporary), reasonLine());
            const int error = kit::lastFileErrorNumber();
            if (error == EACCES || error == EPERM || error == EROFS)
                return refuse(target.name + target.ext, onALineOfItsOwn("No new file can be made in " + file.drive +
                                                                        file.dir + ": " + kit::lastFileError()));
            return refuse(target.name + target.ext, reasonLine());
        }
        // Written through the descriptor that made the file, and readable by
        // its user alone until it is whole and has what the old file had.
        Attempt attempt(n, temporary);
        bool inPlace = attempt.hasOtherNames();
        qFileStream out(nullptr, mode);
        out.adopt(written, mode);
        bool ok = write(out) && out.flush() && attempt.finishTemporary(written, inPlace);
        ok = out.close() && ok;
        qString oldBytesIn;
        if (ok) ok = inPlace ? attempt.rewriteInPlace(oldBytesIn) : attempt.replace();
        if (ok) {
            if (!attempt.removeParked()) {
                const qString text = "Saved, but unable to remove " + attempt.parked() + "   " + reasonLine();
                kit::showMessage(text.c_str(), caption, kit::mb::ok | kit::mb::iconExclamation);
            }
            return 1;
        }
        qString text = "Unable to Save   " + reasonLine();
        if (!oldBytesIn.empty()) text += "\nThe old content is in " + oldBytesIn;
        kit::removeFile(temporary);
        if (kit::showMessage(text.c_str(), caption, kit::mb::retryCancel | kit::mb::iconHand) !=
            kit::answer::retry)
            return 0;
    }
}

}  // namespace safesave
