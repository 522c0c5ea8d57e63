// A file name split into its parts and kept rebuilt: drive, directory, name
// and extension, the path without the extension (`base`) and the whole path
// (`full`). After every operation base == drive + dir + name and
// full == base + ext.
//
// Both "/" and "\" separate folders, so paths that Windows stored in files
// split as well as this system's own. Parts keep their case: file names are
// case-sensitive here.
#pragma once

#include "core/qstring.h"

class qFileName {
public:
    // `defaultExt` (with its dot) replaces the wildcard extension ".*" when a
    // path is split; either argument may be null.
    explicit qFileName(const char* defaultExt = nullptr, const char* path = nullptr);

    // Splits `path`; null empties every part but defaultExt.
    void setPath(const char* path);

    // Replace one part with the text as given (null counts as empty) and
    // rebuild; setExtension leaves base as it is.
    void setDrive(const char* drive);
    void setDirectory(const char* directory);
    void setName(const char* name);
    void setExtension(const char* extension);

    // Copies every part but defaultExt; null changes nothing.
    void assign(const qFileName* other);

    qString defaultExt;
    qString drive;  // "c:" with its colon, or empty
    qString dir;    // with its leading and trailing separator, or empty
    qString name;
    qString ext;  // with its dot, or empty
    qString full;
    qString base;

private:
    void rebuild();
};

// A file name that a running program or a stored file gives, resolved
// against `folder` (the program's working folder, or the folder of the file
// that names it). Backslashes separate folders, as in names written on
// Windows, and a leading drive letter is dropped. A relative name is taken
// in the folder; an absolute one is used as given, except that a name that
// had a drive letter ("C:\data\x.dat") and whose folder does not exist here
// is looked for in `folder` instead. The process's current folder plays no
// part unless `folder` is relative.
qString resolveStoredPath(const qString& name, const qString& folder);
