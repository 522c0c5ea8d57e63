// A file name split into its parts and kept rebuilt: drive, directory, name
// and extension, the path without the extension (`base`) and the whole path
// (`full`). After every operation base == drive + dir + name and
// full == base + ext.
//
// Both "/" and "\" separate folders, so paths that Windows stored in files
// split as well as this system's own. Parts keep their case: file names are
// case-sensitive here.
#pragma once

#include "core/text/qstring.h"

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
