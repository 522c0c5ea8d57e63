#include "safesave.h"

#include <cerrno>

#include "app/files/save_attempt.h"
#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"
#include "kit/system/saving/held_file.h"
#include "kit/window/cursor.h"

namespace safesave {

Names namesIn(const qString& folder, const qString& name) {
    // The last dot starts the extension, as a file name splits.
    const std::size_t dot = name.rfind('.');
    const qString stem = dot == qString::npos ? name : name.substr(0, dot);
    const qString ext = dot == qString::npos ? qString() : name.substr(dot);
    Names n;
    n.file = folder + name;
    n.backup = folder + stem + "~" + ext;
    n.temporary = folder + stem + ".$$$";
    n.parked = folder + stem + "~.$$$";
    return n;
}

Names namesOf(const qFileName& target) { return namesIn(target.drive + target.dir, target.name + target.ext); }

namespace {

// A name as the boxes name it: one relative to the current folder is named
// from the current folder's path.
qString fullName(const qString& name) {
    return !name.empty() && name[0] == '/' ? name : qString(kit::currentFolder()) + name;
}

qString withLines(qString text, const std::vector<qString>& lines) {
    for (const qString& line : lines) text += "\n" + line;
    return text;
}

}  // namespace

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
        qString file = fullName(target.full);
        qString failure;
        std::vector<qString> lines;
        switch (held.look(target.full)) {
            case kit::HeldFile::Found::unnamable:
                return refuse(onALineOfItsOwn(kit::unnamableNameText(held.unnamable())));
            case kit::HeldFile::Found::noFolder: return refuse(reasonLine());
            case kit::HeldFile::Found::failed:
                // Links that never end are no passing failure.
                if (kit::lastFileErrorNumber() == ELOOP) return refuse(reasonLine());
                failure = kit::lastFileError();
                lines = kept.lines();
                break;
            case kit::HeldFile::Found::file:
            case kit::HeldFile::Found::none: {
                // Only an ordinary file is saved over: a folder, a pipe or a
                // device under the name is no document.
                if (held.exists() && !held.kindReason().empty()) return refuse(onALineOfItsOwn(held.kindReason()));
                Attempt attempt(held, kept, caption, shown);
                Ended ended = attempt.run(mode, write);
                file = attempt.file();
                // The new file has the name: whatever follows, it is saved.
                while (ended == Ended::unsynced) {
                    const qString text = withLines(
                        file + " was saved, but is not yet safe on the disk   " + onALineOfItsOwn(attempt.reason()),
                        attempt.lines());
                    if (tell(text, kit::mb::retryCancel | kit::mb::iconExclamation) != kit::answer::retry) return 1;
                    ended = attempt.syncAgain();
                }
                switch (ended) {
                    case Ended::saved:
                        for (const qString& note : attempt.notes()) tell(note, kit::mb::ok | kit::mb::iconExclamation);
                        return 1;
                    // What stays of the attempt is named: a file it could not
                    // remove, where an earlier one kept the old content.
                    case Ended::declined:
                        if (const std::vector<qString> lines = attempt.lines(); !lines.empty())
                            tell(withLines(lines[0], {lines.begin() + 1, lines.end()}), kit::mb::ok | kit::mb::iconExclamation);
                        return 0;
                    case Ended::refused:
                        tell(withLines(attempt.reason(), attempt.lines()), kit::mb::ok | kit::mb::iconHand);
                        return 0;
                    case Ended::unsynced:
                    case Ended::failed: break;
                }
                failure = attempt.reason();
                lines = attempt.lines();
                break;
            }
        }
        const qString text = withLines("Unable to Save   \n" + file + "\n" + failure, lines);
        if (tell(text, kit::mb::retryCancel | kit::mb::iconHand) != kit::answer::retry) return 0;
    }
}

}  // namespace safesave
