// Replacing a file's contents so that a failure never leaves it half
// written: the new contents go to a temporary file in the same folder, which
// is flushed to the disk, closed and only then renamed over the old file.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// Who may read a file that replaceFile makes anew.
enum class NewFileAccess {
    asUmask,    // as any new file: 0666 less the process's umask
    ownerOnly,  // the user alone (a file of private settings)
};

// Writes `contents` as the whole file `name` (Windows-1252, as every file
// name of the system; bytes exactly as given). False,
// with the old file untouched and no temporary file left, when any step
// fails; lastFileError (kit/system/filenames.h) then tells why. A new file
// gets the permissions `access` says; a replaced one keeps its own.
bool replaceFile(const std::string& name, std::string_view contents,
                 NewFileAccess access = NewFileAccess::asUmask);

// Tests make the next replaceFile fail after the temporary file is written,
// at the last step before the rename.
void failNextReplaceForTesting();

}  // namespace kit
