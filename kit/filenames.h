// File names cross from the system into the file system here. Inside the
// system a name is Windows-1252 bytes, like all its text; the file system
// takes UTF-8. Everything that opens, renames, removes or looks at a file by
// a name goes through these functions, so that a name like "café" chosen in
// a dialog or given on the command line names the same file everywhere.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kit {

// The file-system bytes (UTF-8) of a Windows-1252 name.
std::string fileSystemName(std::string_view name);

// The Windows-1252 form of file-system bytes. A character that the code page
// lacks, or bytes that are no UTF-8, become '?'; *exact (when given) tells
// whether the name came through unchanged, that is whether the result names
// the same file.
std::string nameFromFileSystem(std::string_view bytes, bool* exact = nullptr);

// fopen, rename, remove and the existence tests, by Windows-1252 name.
std::FILE* openFile(std::string_view name, const char* mode);
bool renameFile(std::string_view from, std::string_view to);
bool removeFile(std::string_view name);
bool fileExists(std::string_view name);
bool isFolder(std::string_view name);

}  // namespace kit
