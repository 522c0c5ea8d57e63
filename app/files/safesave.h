// Saving a file so that no failure, and no end of the process at any
// moment, loses its content, so that the file stays what it was, and so
// that no other file is written, copied or widened on the way. The new
// content is written to a temporary file in the file's folder ("demo.$$$"
// for demo.rep), given the old file's owner, group, extended attributes
// (its access list among them) and permissions on its descriptor (what a
// new file of the folder gets where there was none), synced to the disk.
// Then the old file gets a second name, the backup ("demo~.rep"; a copy
// where the file system has no second names), the temporary file is
// renamed over the file's name and the folder is synced: the name holds the
// old file or the new one, whole, at every moment. The old backup waits
// under "demo~.$$$" until the new one is in place.
//
// The file and its folder are held by descriptors from the first look at
// the name to the last write (app/files/save_attempt.h): decided on,
// copied from and rewritten through them, every name made, moved, linked
// and removed in the held folder. Just before the new file takes the name,
// the name must still lead to the file that was looked at, and the new
// file must still be under its own name; otherwise the attempt fails and
// says so. Only "no such file" means that there is no file: any other
// failed look fails the save with the system's reason. A file the user may
// not write is refused, whatever road its save would take.
//
// A file that has other names (hard links), whose owner, group or
// attributes a new file cannot be given, or that is mounted over its name,
// is kept itself: its old bytes are copied to the backup and synced there
// (or, where no backup is kept, held in memory), the new content is synced,
// then the file is rewritten in place from it; a failed rewrite puts the
// old bytes back, or says that the file is damaged and where its old
// content is, which no later attempt touches. Every copy the save makes
// gets the old file's owner, group, attributes and permissions before it
// is synced; where the owner cannot be given, whoever could read the file
// reads the copy, and no one else.
//
// Every failed step undoes the steps before it, newest first, so the old
// content is under the file's name and the previous backup under its own;
// nothing is renamed over a name that holds the old content, and every file
// the save leaves behind is named in its box. Where the new file already
// took the name and only the folder's sync failed, the box says that the
// file is saved but not yet safe on the disk, and Retry syncs again.
//
// The two names the save makes for itself are made as new files where no
// file was: a name in use (a file of the user's called demo.$$$, or the
// target itself when it is called so) is left alone, and the save takes
// the same name with a number before ".$$$" instead ("demo.1.$$$"). So a
// save removes nothing but the previous backup, and that only once the new
// file is in place; a backup that cannot be removed then is named in a
// message.
//
// Where the previous version cannot be kept (an old backup in the way that
// the user may not move, a folder that takes no new file, a file that
// cannot be read), a question names what is in the way and asks whether to
// save without keeping it.
//
// A name that is a symbolic link (or a chain of them) is saved through:
// the names above are those of the file the chain leads to, which gets the
// new content, and the link stays a link. Whatever stands at the backup's
// name, a link to nowhere or a second name of the file itself, is parked
// and put back as any backup, so no two names of one file cost it its
// content.
//
// A failed step asks Retry/Cancel in a stop box "Unable to Save   " that
// names the file and gives the system's reason; Retry writes everything
// again.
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
// The same names of the file `name` in the folder `folder` (its path with
// a trailing separator, or empty for the names alone).
Names namesIn(const qString& folder, const qString& name);

// Saves through `write`, which writes the whole content on the stream it is
// given (opened in `mode`, 'w' binary or 's' text) and answers whether it
// succeeded. A temporary file that cannot be made shows "Unable to open "
// + the target's name and extension + "   " under `caption` (the
// temporary's own name when that is too long for the file system), and so
// does a chain of links that never ends. 1 when the file holds the new
// content.
int save(const qFileName& target, const char* caption, char mode, const std::function<bool(qFileStream&)>& write);

}  // namespace safesave
