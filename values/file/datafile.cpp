#include "datafile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <locale>

#include "kit/system/filenames.h"

#include "core/streams/workpath.h"

namespace fs = std::filesystem;

qDataFile::qDataFile(const qString& fileName, bool binary)
    : flags_(binary ? kBinaryFlag : 0), fileName_(fileName), stream_(&buffer_) {
    // Numbers in data files are read and written in the "C" locale whatever
    // the environment selected.
    stream_.imbue(std::locale::classic());
    // Nothing is open yet: the stream reports it until open or clear.
    stream_.setstate(std::ios_base::badbit);
}

qDataFile::~qDataFile() { close(); }

qString qDataFile::resolvedPath() const { return resolveProgramPath(fileName_, directory_); }

void qDataFile::openStream(qDataFileBuf::OpenMode mode) {
    const qString path = resolvedPath();
    stream_.clear();
    // A folder opened for input would read as an empty file; it is no file.
    const bool usable = !fileName_.empty() && !isExistingFolder(path);
    if (!usable || (!buffer_.open(path.c_str(), mode, isBinary()) &&
                    !buffer_.open(path.c_str(), qDataFileBuf::OpenMode::readOnly, isBinary())))
        stream_.setstate(std::ios_base::badbit);
    flags_ |= kOpenFlag;
}

void qDataFile::open() {
    if (isOpen()) return;
    openStream(qDataFileBuf::OpenMode::keep);
}

void qDataFile::close() {
    if (!isOpen()) return;
    buffer_.close();
    stream_.setstate(std::ios_base::badbit);
    flags_ &= static_cast<std::uint8_t>(~kOpenFlag);
}

void qDataFile::clear() {
    close();
    openStream(qDataFileBuf::OpenMode::truncate);
}

int qDataFile::exists() const {
    if (fileName_.empty()) return 0;
    return kit::fileExists(resolvedPath()) ? 1 : 0;
}

int qDataFile::remove() {
    close();
    const qString path = resolvedPath();
    // Deleting a data file never removes a folder of the same name.
    const int removed = !fileName_.empty() && !isExistingFolder(path) && kit::removeFile(path);
    fileName_.clear();
    return removed;
}

double qDataFile::size() {
    const bool wasOpen = isOpen();
    open();
    double result = 0.0;
    if (!isBad()) {
        const auto here = buffer_.pubseekoff(0, std::ios_base::cur);
        const auto end = buffer_.pubseekoff(0, std::ios_base::end);
        if (here != std::streampos(-1)) buffer_.pubseekpos(here);
        if (end != std::streampos(-1)) result = static_cast<double>(std::streamoff(end));
    }
    if (!wasOpen) close();
    return result;
}

double qDataFile::position() {
    if (!isOpen() || !buffer_.isOpen()) return 0.0;
    const auto here = buffer_.pubseekoff(0, std::ios_base::cur);
    return here == std::streampos(-1) ? 0.0 : static_cast<double>(std::streamoff(here));
}

void qDataFile::seek(double pos) {
    open();
    if (!buffer_.isOpen()) return;
    const auto end = buffer_.pubseekoff(0, std::ios_base::end);
    if (end == std::streampos(-1)) return;
    // A move leaves the end of the file behind, and with it the failed read
    // that found the end; a bad stream stays bad.
    stream_.clear(stream_.rdstate() & std::ios_base::badbit);
    const double size = static_cast<double>(std::streamoff(end));
    // Written so that NaN stays at the end, and compared quietly: a NaN
    // position must not leave the invalid-operation flag for the next
    // operation's check.
    if (std::isgreaterequal(pos, 0.0) && std::isless(pos, size)) buffer_.pubseekpos(static_cast<std::streamoff>(pos));
}

qString& qDataFile::getString() const { return fileName_; }

qString& qDataFile::getStringAt(std::uint32_t) const { return fileName_; }

void qDataFile::release(const std::uint32_t*) {
    close();
    fileName_.clear();
}

void qDataFile::clear(const std::uint32_t*) { clear(); }
