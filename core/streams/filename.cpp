#include "filename.h"

#include <cctype>

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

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
