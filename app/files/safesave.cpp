#include "safesave.h"

#include <string>

#include "core/streams/stream.h"
#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"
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
// free one of "demo.1.$$$", "demo.2.$$$" ...; false when none can be made
// (the system's reason noted).
bool makeOwnFile(const qString& first, const Names& n, qString& made) {
    const qString stem = first.substr(0, first.size() - 4);
    for (int k = 0; k <= kMostNumbered; ++k) {
        const qString name = k == 0 ? first : stem + "." + std::to_string(k) + ".$$$";
        if (name == n.file || name == n.backup) continue;
        switch (kit::createNewFile(name)) {
            case kit::NewFile::made: made = name; return true;
            case kit::NewFile::taken: break;
            case kit::NewFile::failed: return false;
        }
    }
    return false;
}

// The old file becomes the backup and the temporary file the file. On a
// failure the renames done are undone, newest first.
bool replaceWithTemporary(const Names& n, const qString& temporary) {
    qString parked;
    bool backedUp = false;
    if (kit::fileExists(n.file)) {
        // The file keeps who may read it; a new one is made as any file.
        kit::copyFileMode(n.file, temporary);
        if (kit::fileExists(n.backup)) {
            if (!makeOwnFile(n.parked, n, parked)) return false;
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
    }
    if (!kit::renameFile(temporary, n.file)) {
        if (backedUp) kit::renameFile(n.backup, n.file);
        if (!parked.empty()) kit::renameFile(parked, n.backup);
        return false;
    }
    if (!parked.empty()) kit::removeFile(parked);
    return true;
}

}  // namespace

qString reasonLine() {
    const std::string reason = kit::lastFileError();
    return reason.empty() ? qString() : "\n" + reason;
}

int save(const qFileName& target, const char* caption, char mode, const std::function<bool(qFileStream&)>& write) {
    const kit::WaitCursor wait;
    const Names n = namesOf(target);
    for (;;) {
        qString temporary;
        const bool made = makeOwnFile(n.temporary, n, temporary);
        qFileStream out(made ? temporary.c_str() : nullptr, mode);
        if (out.error()) {
            const qString text = "Unable to open " + target.name + target.ext + "   " + reasonLine();
            if (made) kit::removeFile(temporary);
            kit::showMessage(text.c_str(), caption, kit::mb::ok | kit::mb::iconHand);
            return 0;
        }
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
