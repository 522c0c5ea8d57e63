#include "settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/text/numtext.h"
#include "kit/controls/menu.h"
#include "kit/system/filenames.h"
#include "kit/system/safe_save.h"
#include "kit/system/system.h"

// Saving. At exit the file is rewritten in steps: save() writes the
// two lists, then each option group appends its section. Here every step
// replaces the whole file safely (a temporary file in the same folder,
// flushed, closed and renamed over the old one) with everything this run has
// written so far, which is kept in memory. So the file on disk is always one
// complete version, never a truncated one: a failed step leaves the previous
// version, and an exit that stops between two steps leaves the lists saved
// and only the later option sections at their defaults.
//
// Reading. The file may be damaged or not ours: it is read as far as it is
// valid. A line longer than kMaxLine or holding a control byte (binary data)
// is not a value; it ends the section it is in, and a section that is
// missing reads as empty. Only the first kMaxScan bytes are looked at.

namespace {

constexpr std::size_t kMaxLine = 4096;         // the longest path this system makes
constexpr long kMaxScan = 1024 * 1024;         // far beyond any settings file we write
constexpr const char* kLineEnd = "\r\n";

// A name can be stored as one line and read back as the same text.
bool storable(const qString& text) {
    if (text.empty() || text.size() > kMaxLine || text[0] == '[') return false;
    for (unsigned char c : text)
        if (c < 0x20 && c != '\t') return false;
    return true;
}

}  // namespace

// The settings file read line by line.
class qSettingsReader {
public:
    explicit qSettingsReader(const qString& path) : file_(kit::openFile(path, "rb")) {}
    ~qSettingsReader() {
        if (file_) std::fclose(file_);
    }
    qSettingsReader(const qSettingsReader&) = delete;
    qSettingsReader& operator=(const qSettingsReader&) = delete;

    bool isOpen() const { return file_ != nullptr; }

    // The next line without its line end; false at the end of the file. A
    // line that cannot be a value (too long, control bytes) sets *valid false.
    bool next(qString& line, bool* valid) {
        line.clear();
        *valid = true;
        if (!file_ || scanned_ >= kMaxScan) return false;
        int c = 0;
        bool any = false, ended = false;
        while (scanned_ < kMaxScan && (c = std::fgetc(file_)) != EOF) {
            ++scanned_;
            any = true;
            if (c == '\n') {
                ended = true;
                break;
            }
            if (line.size() < kMaxLine + 1) line.push_back(static_cast<char>(c));
        }
        if (!any) return false;
        if (!ended && scanned_ >= kMaxScan) *valid = false;  // cut off by the scan limit
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLine) *valid = false;
        for (unsigned char b : line)
            if (b < 0x20 && b != '\t') *valid = false;
        return true;
    }

    // Moves to the line after the first header "[name]"; false when there is
    // none. Headers are whole lines: a "[" inside a path is no header.
    bool seekSection(const char* name) {
        if (!file_) return false;
        std::rewind(file_);
        scanned_ = 0;
        const qString header = qString("[") + name + "]";
        qString line;
        bool valid = true;
        while (next(line, &valid))
            if (valid && line.compare(0, header.size(), header) == 0) return true;
        return false;
    }

    // The lines of the current section, handed to `store` up to `max` of
    // them; the lines past `max` are skipped.
    template <class Store>
    void readSection(int max, Store store) {
        qString line;
        bool valid = true;
        for (int i = 0; i < max && next(line, &valid); ++i) {
            if (!valid || line.empty() || line[0] == '[') return;
            store(line);
        }
    }

private:
    std::FILE* file_;
    long scanned_ = 0;
};

namespace {

// The whole file when it is small enough to be ours; false when it exists
// and cannot be read. A missing file is empty.
bool readWhole(const qString& path, qString& contents) {
    contents.clear();
    std::FILE* f = kit::openFile(path, "rb");
    if (!f) return errno == ENOENT;
    char buffer[4096];
    bool ok = true;
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        contents.append(buffer, n);
        if (contents.size() > static_cast<std::size_t>(kMaxScan)) {
            ok = false;
            break;
        }
    }
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

// '&' marks the mnemonic in a menu text; a name shows its own '&' doubled.
qString menuText(const qString& name) {
    qString text;
    for (char c : name) {
        if (c == '&') text.push_back('&');
        text.push_back(c);
    }
    return text;
}

}  // namespace

// --- qLastFiles ------------------------------------------------------------

void qLastFiles::add(const char* name) {
    if (!name || !*name) return;
    for (int i = 0; i < count_; ++i) {
        if (slots_[order_[i]] != name) continue;
        const int slot = order_[i];
        for (int j = i; j > 0; --j) order_[j] = order_[j - 1];
        order_[0] = slot;
        return;
    }
    if (count_ < kMax) ++count_;
    const int slot = order_[count_ - 1];
    for (int j = count_ - 1; j > 0; --j) order_[j] = order_[j - 1];
    order_[0] = slot;
    slots_[slot] = name;
}

const qString& qLastFiles::at(int i) const {
    if (i < 0 || i >= count_) return empty_;
    return slots_[order_[i]];
}

void qLastFiles::updateMenu(kit::Menu* menu, int firstId, const char* newName) {
    const bool hasNew = newName != nullptr;
    if (!hasNew && count_ == 0) return;
    if (menu && (!hasNew || count_ == 0)) menu->appendSeparator();
    if (hasNew) {
        add(newName);
        if (menu)
            for (int id = firstId; menu->hasItem(id) && menu->deleteItem(id); ++id) {
            }
    }
    if (menu) appendItems(*menu, firstId);
}

void qLastFiles::appendItems(kit::Menu& menu, int firstId) const {
    for (int i = 0; !at(i).empty(); ++i) {
        qString item = "&";
        item += intToString(i + 1, 10);
        item += ' ';
        item += menuText(at(i));
        menu.appendItem(firstId + i, item);
    }
}

bool qLastFiles::remove(kit::Menu* menu, int firstId, const qString& name) {
    int i = 0;
    while (i < count_ && slots_[order_[i]] != name) ++i;
    if (i == count_) return false;
    const int slot = order_[i];
    for (int j = i; j + 1 < count_; ++j) order_[j] = order_[j + 1];
    order_[--count_] = slot;
    slots_[slot].clear();
    if (!menu) return true;
    for (int id = firstId; menu->hasItem(id) && menu->deleteItem(id); ++id) {
    }
    // The items were the menu's last, after their separator.
    if (count_ == 0) menu->deleteSeparator(menu->itemCount() - 1);
    appendItems(*menu, firstId);
    return true;
}

void qLastFiles::write(qString& out) const {
    for (int i = 0; i < count_; ++i) {
        if (!storable(at(i))) continue;
        out += at(i);
        out += kLineEnd;
    }
}

void qLastFiles::append(const qString& name) {
    if (count_ >= kMax || name.empty()) return;
    slots_[order_[count_]] = name;
    ++count_;
}

// --- qLastPrograms ---------------------------------------------------------

void qLastPrograms::add(const qString& path) {
    if (path.empty() || count >= kMax) return;
    paths[count++] = path;
}

void qLastPrograms::clear() {
    for (qString& path : paths) path.clear();
    count = 0;
    readIndex = -1;
}

void qLastPrograms::write(qString& out) const {
    for (int i = 0; i < count; ++i) {
        if (!storable(paths[i])) continue;
        out += paths[i];
        out += kLineEnd;
    }
}

// --- qPelInfo --------------------------------------------------------------

qPelInfo::qPelInfo() : qPelInfo(kit::programFolder() + "/", kit::configFolder() + "/Pelmor.ini") {}

qPelInfo::qPelInfo(qString programFolder, qString settingsPath)
    : progDir(std::move(programFolder)), iniPath(std::move(settingsPath)) {
    load();
}

void qPelInfo::load() {
    qSettingsReader in(iniPath);
    if (!in.isOpen()) return;
    readLastFiles(in);
    readPrograms(in);
}

// Names are kept as stored: file names are case-sensitive here.
void qPelInfo::readLastFiles(qSettingsReader& in) {
    if (in.seekSection("lastfiles"))
        in.readSection(qLastFiles::kMax, [this](const qString& name) { lastFiles.append(name); });
}

void qPelInfo::readPrograms(qSettingsReader& in) {
    if (in.seekSection("programs"))
        in.readSection(qLastPrograms::kMax, [this](const qString& path) { lastPrograms.add(path); });
}

void qPelInfo::readValue(const char* name, char* buffer, int max) const {
    if (!buffer || max <= 0) return;
    qString line;
    if (!readValue(name, line)) return;
    const std::size_t n = std::min(line.size(), static_cast<std::size_t>(max - 1));
    std::memcpy(buffer, line.data(), n);
    buffer[n] = '\0';
}

bool qPelInfo::readValue(const char* name, qString& value) const {
    if (!name) return false;
    qSettingsReader in(iniPath);
    if (!in.seekSection(name)) return false;
    qString line;
    bool valid = true;
    if (!in.next(line, &valid)) line.clear();
    else if (!valid) return false;
    else if (!line.empty() && line[0] == '[') line.clear();
    value = std::move(line);
    return true;
}

void qPelInfo::writeValue(const char* name, const char* value) {
    if (!name) return;
    if (!rewriting_) {
        // Appending without a save in this run: the new version is the file
        // as it is plus the section. A file that cannot be read whole is not
        // replaced, as its contents would be lost.
        if (!readWhole(iniPath, pending_)) return;
        if (!pending_.empty() && pending_.back() != '\n') pending_ += kLineEnd;
        rewriting_ = true;
    }
    qString line = value ? value : "";
    line = line.substr(0, line.find_first_of("\r\n"));
    pending_ += qString("[") + name + "]" + kLineEnd + line + kLineEnd;
    commit();
}

void qPelInfo::save() {
    pending_ = qString("[lastfiles]") + kLineEnd;
    lastFiles.write(pending_);
    pending_ += qString("[programs]") + kLineEnd;
    lastPrograms.write(pending_);
    rewriting_ = true;
    commit();
}

void qPelInfo::holdWrites() { held_ = true; }

void qPelInfo::releaseWrites() {
    if (!held_) return;
    held_ = false;
    if (rewriting_) commit();
}

// The settings are the user's own: a new settings file stays private. A
// file that holds these bytes already is left as it is: replacing it would
// cost a flush to the disk for nothing.
bool qPelInfo::commit() {
    if (held_) return true;
    qString current;
    if (readWhole(iniPath, current) && current == pending_ && kit::fileExists(iniPath)) return true;
    return kit::replaceFile(iniPath, pending_, kit::NewFileAccess::ownerOnly);
}
