#include "safesave.h"

#include <string>

#include "core/streams/stream.h"
#include "kit/dialogs/message.h"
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

// The old file becomes the backup and the temporary file the file. On a
// failure the renames done are undone, newest first. Whatever has the
// backup's name is parked, a link to nowhere too: the names are looked at,
// not the files they lead to, so a backup's name that is a second name of
// the file itself is parked as any.
bool replaceWithTemporary(const Names& n, const qString& temporary) {
    qString parked;
    bool backedUp = false;
    if (kit::nameInUse(n.file)) {
        // The file keeps who may read it.
        kit::copyFileMode(n.file, temporary);
        if (kit::nameInUse(n.backup)) {
            if (makeOwnFile(n.parked, n, parked) != kit::NewFile::made) return false;
            if (!kit::renameFile(n.backup, parked)) {
                kit::removeFile(parked);
                return false;
            }
        }
        if (!kit::renameFile(n.file, n.backup)) {
            if (!parked.empty()) kit::renameFile(parked, n.backup);
            return false;
        }
        backedUp = true;
    } else {
        // A new file is made as any new file is.
        kit::setFileMode(temporary, kit::newFileMode());
    }
    if (!kit::renameFile(temporary, n.file)) {
        if (backedUp) kit::renameFile(n.backup, n.file);
        if (!parked.empty()) kit::renameFile(parked, n.backup);
        return false;
    }
    if (!parked.empty()) kit::removeFile(parked);
    return true;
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
    const Names n = namesOf(qFileName(nullptr, followed.c_str()));
    for (;;) {
        kit::forgetFileError();
        qString temporary;
        std::FILE* file = nullptr;
        const kit::NewFile made = makeOwnFile(n.temporary, n, temporary, &file);
        if (made != kit::NewFile::made) {
            // A name too long is the temporary's own: the target's may be
            // shorter.
            return refuse(made == kit::NewFile::nameTooLong ? shownName(temporary) : target.name + target.ext,
                          reasonLine());
        }
        // Written through the descriptor that made the file, and readable by
        // its user alone until the renames give it the file's permissions.
        qFileStream out(nullptr, mode);
        out.adopt(file, mode);
        bool ok = write(out);
        ok = out.close() && ok;
        if (ok && replaceWithTemporary(n, temporary)) return 1;
        const qString text = "Unable to Save   " + reasonLine();
        kit::removeFile(temporary);
        if (kit::showMessage(text.c_str(), caption, kit::mb::retryCancel | kit::mb::iconHand) !=
            kit::answer::retry)
            return 0;
    }
}

}  // namespace safesave
