#include "safesave.h"

#include <cerrno>

#include "app/files/save_attempt.h"
#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"
#include "kit/system/saving/held_file.h"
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

int save(const qFileName& target, const char* caption, char mode, const std::function<bool(qFileStream&)>& write) {
    const kit::WaitCursor wait;
    const qString shown = target.name + target.ext;
    const auto tell = [&](const qString& text, int style) { return kit::showMessage(text.c_str(), caption, style); };
    const auto refuse = [&](const qString& reason) {
        tell("Unable to open " + shown + "   " + reason, kit::mb::ok | kit::mb::iconHand);
        return 0;
    };
    Kept kept;
    for (;;) {
        kit::forgetFileError();
        // A name that is a link is saved through: the file it leads to gets
        // the new content, its temporary and backup beside it, and the link
        // stays.
        kit::HeldFile held;
        qString failure;
        std::vector<qString> lines;
        switch (held.look(target.full)) {
            case kit::HeldFile::Found::unnamable:
                return refuse(onALineOfItsOwn(kit::unnamableNameText(held.unnamable())));
            case kit::HeldFile::Found::failed:
                // Links that never end are no passing failure.
                if (kit::lastFileErrorNumber() == ELOOP) return refuse(reasonLine());
                failure = kit::lastFileError();
                break;
            case kit::HeldFile::Found::file:
            case kit::HeldFile::Found::none:
                // Only an ordinary file is saved over: a folder, a pipe or a
                // device under the name is no document.
                if (held.exists() && !held.kindReason().empty()) return refuse(onALineOfItsOwn(held.kindReason()));
                Attempt attempt(namesOf(qFileName(nullptr, held.name().c_str())), held, kept, caption, shown);
                switch (attempt.run(mode, write)) {
                    case Ended::saved:
                        for (const qString& note : attempt.notes()) tell(note, kit::mb::ok | kit::mb::iconExclamation);
                        return 1;
                    case Ended::declined: return 0;
                    case Ended::refused: tell(attempt.reason(), kit::mb::ok | kit::mb::iconHand); return 0;
                    case Ended::failed: break;
                }
                failure = attempt.reason();
                lines = attempt.notes();
                break;
        }
        qString text = "Unable to Save   ";
        if (!failure.empty()) text += onALineOfItsOwn(failure);
        if (!kept.oldContentIn.empty()) text += "\nThe old content is in " + kept.oldContentIn;
        if (!kept.olderBackupIn.empty()) text += "\nThe backup before it is in " + kept.olderBackupIn;
        for (const qString& line : lines) text += "\n" + line;
        if (tell(text, kit::mb::retryCancel | kit::mb::iconHand) != kit::answer::retry) return 0;
    }
}

}  // namespace safesave
