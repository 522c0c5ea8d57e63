#include "core/filename.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Backslashes become separators and a leading drive letter is dropped, so
// "C:\data\x.dat" reads as "/data/x.dat". Reports whether a drive was named.
qString portable(const qString& name, bool* hadDrive) {
    qString out = name;
    for (char& c : out)
        if (c == '\\') c = '/';
    *hadDrive = out.size() >= 2 && isDriveLetter(out[0]) && out[1] == ':';
    if (*hadDrive) out.erase(0, 2);
    return out;
}

const char* orEmpty(const char* text) { return text ? text : ""; }

}  // namespace

qFileName::qFileName(const char* defaultExtension, const char* path) {
    if (defaultExtension) defaultExt = defaultExtension;
    if (path) setPath(path);
}

// The split follows the C runtime's path splitter: a letter and a colon at
// the start are the drive, everything up to the last separator the
// directory, and the last dot of the rest starts the extension (so ".profile"
// is all extension). No part is cut short.
void qFileName::setPath(const char* path) {
    drive.clear();
    dir.clear();
    name.clear();
    ext.clear();
    if (path) {
        const qString text(path);
        std::size_t start = 0;
        if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
            drive = text.substr(0, 2);
            start = 2;
        }
        std::size_t leaf = start;
        for (std::size_t i = start; i < text.size(); ++i)
            if (isSeparator(text[i])) leaf = i + 1;
        dir = text.substr(start, leaf - start);
        const std::size_t dot = text.rfind('.');
        if (dot != qString::npos && dot >= leaf) {
            name = text.substr(leaf, dot - leaf);
            ext = text.substr(dot);
        } else {
            name = text.substr(leaf);
        }
        if (ext == ".*") ext = defaultExt;
    }
    rebuild();
}

void qFileName::setDrive(const char* text) {
    drive = orEmpty(text);
    rebuild();
}

void qFileName::setDirectory(const char* text) {
    dir = orEmpty(text);
    rebuild();
}

void qFileName::setName(const char* text) {
    name = orEmpty(text);
    rebuild();
}

void qFileName::setExtension(const char* text) {
    ext = orEmpty(text);
    full = base + ext;
}

void qFileName::assign(const qFileName* other) {
    if (!other || other == this) return;
    drive = other->drive;
    dir = other->dir;
    name = other->name;
    ext = other->ext;
    base = other->base;
    full = other->full;
}

void qFileName::rebuild() {
    base = drive + dir + name;
    full = base + ext;
}

qString resolveStoredPath(const qString& name, const qString& folder) {
    bool nameHasDrive = false;
    const qString path = portable(name, &nameHasDrive);
    bool folderHasDrive = false;
    qString base = portable(folder, &folderHasDrive);
    if (!base.empty() && base.back() != '/') base += '/';

    if (!path.empty() && path[0] == '/') {
        if (!nameHasDrive) return path;
        // A Windows absolute path: used here when its folder exists, else the
        // file is looked for in the given folder.
        const std::filesystem::path asGiven(path);
        std::error_code ec;
        if (std::filesystem::is_directory(asGiven.parent_path(), ec)) return path;
        return base + asGiven.filename().string();
    }
    return base + path;
}
