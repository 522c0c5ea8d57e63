// Saving a file so that no failure loses its old content. The new content
// is written to a temporary file in the file's folder ("demo.$$$" for
// demo.rep) and closed; only then does the old file become the backup
// ("demo~.rep") and the temporary file the file. Renames that succeeded are
// undone, newest first, when a later one fails, and the old backup waits
// under "demo~.$$$" until the new one is in place. So the old content is
// always under the file's name or the backup's, the previous backup
// survives a failed save, and no temporary file remains.
//
// The two names the save makes for itself are made as new files where no
// file was: a name in use (a file of the user's called demo.$$$, or the
// target itself when it is called so) is left alone, and the save takes
// the same name with a number before ".$$$" instead ("demo.1.$$$"). So a
// save removes nothing but the previous backup, and that only once the new
// file is in place.
//
// A name that is a symbolic link (or a chain of them) is saved through:
// the names above are those of the file the chain leads to, which gets the
// new content, and the link stays a link. Whatever stands at the backup's
// name, a link to nowhere or a second name of the file itself, is parked
// and put back as any backup, so no two names of one file cost it its
// content.
//
// The temporary file is written through the descriptor that made it, and
// is its user's alone until the renames: then a replaced file's
// permissions pass to it, and a new one gets those of any new file.
//
// A failed write (or flush, or close, or rename) asks Retry/Cancel in a
// stop box "Unable to Save   "; Retry writes everything again. Each box
// that a failure brings up gives the system's reason on a second line.
#pragma once

#include <functional>

#include "core/streams/filename.h"
#include "core/text/qstring.h"

class qFileStream;

namespace safesave {

// The names a save of `target` uses: the file and its backup, and the
// first choices of the two it makes for itself.
struct Names {
    qString file;       // the target's full path
    qString backup;     // demo~.rep
    qString temporary;  // demo.$$$: the new content until it is complete
    qString parked;     // demo~.$$$: the old backup while the files move
};
Names namesOf(const qFileName& target);

// Saves through `write`, which writes the whole content on the stream it is
// given (opened in `mode`, 'w' binary or 's' text) and answers whether it
// succeeded. A temporary file that cannot be made shows "Unable to open "
// + the target's name and extension + "   " under `caption` (the
// temporary's own name when that is too long for the file system), and so
// does a chain of links that never ends. 1 when the file holds the new
// content.
int save(const qFileName& target, const char* caption, char mode, const std::function<bool(qFileStream&)>& write);

}  // namespace safesave
