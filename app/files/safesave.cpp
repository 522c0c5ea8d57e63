#include "safesave.h"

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

// The old file becomes the backup and the temporary file the file. On a
// failure the renames done are undone, newest first.
bool replaceWithTemporary(const Names& n) {
    bool parked = false, backedUp = false;
    if (kit::fileExists(n.file)) {
        // The file keeps who may read it; a new one is made as any file.
        kit::copyFileMode(n.file, n.temporary);
        if (kit::fileExists(n.backup)) {
            kit::removeFile(n.parked);
            if (!kit::renameFile(n.backup, n.parked)) return false;
            parked = true;
        }
        if (!kit::renameFile(n.file, n.backup)) {
            if (parked) kit::renameFile(n.parked, n.backup);
            return false;
        }
        backedUp = true;
    }
    if (!kit::renameFile(n.temporary, n.file)) {
        if (backedUp) kit::renameFile(n.backup, n.file);
        if (parked) kit::renameFile(n.parked, n.backup);
        return false;
    }
    if (parked) kit::removeFile(n.parked);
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
        kit::removeFile(n.temporary);
        qFileStream out(n.temporary.c_str(), mode);
        if (out.error()) {
            const qString text = "Unable to open " + target.name + target.ext + "   " + reasonLine();
            kit::showMessage(text.c_str(), caption, kit::mb::ok | kit::mb::iconHand);
            return 0;
        }
        bool ok = write(out);
        ok = out.close() && ok;
        if (ok && replaceWithTemporary(n)) return 1;
        const qString text = "Unable to Save   " + reasonLine();
        kit::removeFile(n.temporary);
        if (kit::showMessage(text.c_str(), caption, kit::mb::retryCancel | kit::mb::iconHand) !=
            kit::answer::retry)
            return 0;
    }
}

}  // namespace safesave
