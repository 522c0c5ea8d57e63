// File names that a running program gives (data files, pictures) and the
// folder they are resolved against, the program's working directory. The
// process's current directory never takes part.
//
// Backslashes separate folders, as in names written on Windows, and a
// leading drive letter is dropped ("C:\data\x.dat" reads as "/data/x.dat").
// A relative name is taken inside the folder; an absolute one is used as
// given, except that a Windows absolute path whose folder is missing here
// names the file of that name in the working folder. Names keep their case.
#pragma once

#include "core/text/qstring.h"

qString resolveProgramPath(const qString& name, const qString& folder);

// True when the path names an existing folder.
bool isExistingFolder(const qString& path);
