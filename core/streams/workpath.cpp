/*
 * Builds the path by editing text alone; the disk is consulted only for an absolute name that
 * carried a drive letter.
 */
#include "workpath.h"

#include <filesystem>
#include <system_error>

#include "kit/system/filenames.h"

namespace fs = std::filesystem;

namespace {

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Backslashes become separators and a leading drive letter is dropped.
// Reports whether a drive was named.
qString portable(const qString& name, bool* hadDrive) {
    qString out = name;
    for (char& c : out)
        if (c == '\\') c = '/';
    *hadDrive = out.size() >= 2 && isDriveLetter(out[0]) && out[1] == ':';
    if (*hadDrive) out.erase(0, 2);
    return out;
}

}  // namespace

bool isExistingFolder(const qString& path) { return kit::isFolder(path); }

qString resolveProgramPath(const qString& name, const qString& folder) {
    bool nameHasDrive = false;
    const qString file = portable(name, &nameHasDrive);
    bool folderHasDrive = false;
    qString base = portable(folder, &folderHasDrive);
    // An empty folder gets no slash, since that would turn a relative name into one at the root.
    if (!base.empty() && base.back() != '/') base += '/';

    if (!file.empty() && file[0] == '/') {
        if (!nameHasDrive) return file;
        const fs::path asGiven(file);
        if (isExistingFolder(asGiven.parent_path().string())) return file;
        // With folder "/work" and no "/data" here, "C:\data\x.dat" becomes "/work/x.dat"; without
        // the drive letter it would have stayed "/data/x.dat".
        return base + asGiven.filename().string();
    }
    return base + file;
}
