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
// A failed write (or flush, or close, or rename) asks Retry/Cancel in a
// stop box "Unable to Save   "; Retry writes everything again. Each box
// that a failure brings up gives the system's reason on a second line. A
// replaced file keeps its permissions; a new one gets those of any new file.
#pragma once

#include <functional>

#include "core/streams/filename.h"
#include "core/text/qstring.h"

class qFileStream;

namespace safesave {

// The system's reason for the last failed file operation as the second
// line of a message ("\nPermission denied"); empty when there is none.
qString reasonLine();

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
// + the target's name and extension + "   " under `caption`. 1 when the
// file holds the new content.
int save(const qFileName& target, const char* caption, char mode, const std::function<bool(qFileStream&)>& write);

}  // namespace safesave
