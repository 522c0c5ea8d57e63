#include "stream.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/runtime/heap.h"
#include "kit/system/filenames.h"

namespace {

// The length of a stored string is a u16.
constexpr std::size_t longestText = 0xFFFF;

// An owning tape never holds more than this many bytes.
constexpr std::uint64_t tapeLimit = 4294967294u;

// (n rounded down to a multiple of 64) + 64. Near the top of the u32 range
// the sum would wrap to a tiny block; it is held at the largest u32 instead,
// which still leaves room for everything the limit lets through.
std::uint32_t stepAbove(std::uint64_t n) {
    std::uint64_t rounded = (n & ~std::uint64_t{63}) + 64;
    return rounded > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(rounded);
}

// The stdio mode of a mode letter; null for an unknown letter. Text modes open
// the file plainly: the line-end translation is done by the stream itself.
const char* stdioMode(char mode) {
    switch (mode) {
        case 'r': return "rb";
        case 'w': return "wb";
        case 'u': return "r+b";
        case 't': return "r";
        case 's': return "w";
        default: return nullptr;
    }
}

}  // namespace

// --- qFileStream ------------------------------------------------------------

qFileStream::qFileStream(const char* name, char mode) { open(name, mode); }

qFileStream::~qFileStream() {
    if (file_) std::fclose(file_);
}

qFileStream& qFileStream::open(const char* name, char mode) {
    // The file held is closed before the name is opened, which may be its own.
    if (file_) std::fclose(file_);
    file_ = nullptr;
    const char* how = stdioMode(mode);
    return adopt(how && name ? kit::openFile(name, how) : nullptr, mode);
}

qFileStream& qFileStream::adopt(std::FILE* file, char mode) {
    // The stream owns its file, so a file still held would otherwise be lost.
    if (file_) std::fclose(file_);
    file_ = file;
    error_ = 0;
    ended_ = false;
    last_ = Direction::none;
    text_ = mode == 't' || mode == 's';
    if (file_ && !stdioMode(mode)) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!file_) error_ = 1;
    return *this;
}

bool qFileStream::close() {
    // Written data are flushed apart from the close, so that a disk that
    // fails either is told the same way.
    if (file_ && last_ == Direction::writing && !kit::flushFile(file_)) error_ = 1;
    if (file_ && !kit::closeFile(file_)) error_ = 1;
    file_ = nullptr;
    return error_ == 0;
}

bool qFileStream::flush() {
    if (file_ && last_ == Direction::writing) {
        if (!kit::flushFile(file_)) error_ = 1;
        last_ = Direction::none;
    }
    return file_ && error_ == 0;
}

// C stdio needs a positioning call between a write and a following read (and
// back) on the same file; update mode does both.
bool qFileStream::ready(Direction next) {
    if (error_) return false;
    if (!file_) {
        error_ = 1;
        return false;
    }
    bool turning = last_ != Direction::none && next != Direction::none && last_ != next;
    if (turning && std::fseek(file_, 0, SEEK_CUR) != 0) {
        error_ = 1;
        return false;
    }
    last_ = next;
    return true;
}

bool qFileStream::put(const void* p, std::size_t count) {
    const char* bytes = static_cast<const char*>(p);
    if (!text_) return kit::writeFile(file_, bytes, count) == count;
    while (count > 0) {
        const void* lf = std::memchr(bytes, '\n', count);
        std::size_t run = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes) : count;
        if (run > 0 && kit::writeFile(file_, bytes, run) != run) return false;
        if (!lf) break;
        if (kit::writeFile(file_, "\r\n", 2) != 2) return false;
        bytes += run + 1;
        count -= run + 1;
    }
    return true;
}

int qFileStream::getTextByte() {
    int c = std::getc(file_);
    if (c != '\r') return c;
    int next = std::getc(file_);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, file_);
    return c;
}

// As many of count bytes as the file gives, text mode turning CR LF into LF.
std::size_t qFileStream::getSome(void* p, std::size_t count) {
    if (!text_) return std::fread(p, 1, count, file_);
    auto* bytes = static_cast<unsigned char*>(p);
    std::size_t i = 0;
    for (; i < count; ++i) {
        const int c = getTextByte();
        if (c == EOF) break;
        bytes[i] = static_cast<unsigned char>(c);
    }
    return i;
}

bool qFileStream::get(void* p, std::size_t count) {
    const bool whole = getSome(p, count) == count;
    if (!whole && std::feof(file_)) ended_ = true;
    return whole;
}

qFileStream& qFileStream::writeByte(std::uint8_t b) {
    if (ready(Direction::writing) && !put(&b, 1)) error_ = 1;
    return *this;
}

qFileStream& qFileStream::readByte(std::uint8_t& b) {
    std::uint8_t read;
    if (!ready(Direction::reading)) return *this;
    if (get(&read, 1))
        b = read;
    else
        error_ = 1;
    return *this;
}

qFileStream& qFileStream::readChar(char& c) {
    std::uint8_t read;
    if (!ready(Direction::reading)) return *this;
    if (get(&read, 1))
        c = static_cast<char>(read);
    else
        error_ = 1;
    return *this;
}

qFileStream& qFileStream::writeBytes(const void* p, std::uint32_t count) {
    if (ready(Direction::writing) && count > 0 && !put(p, count)) error_ = 1;
    return *this;
}

qFileStream& qFileStream::readBytes(void* p, std::uint32_t count) {
    if (ready(Direction::reading) && count > 0 && !get(p, count)) error_ = 1;
    return *this;
}

std::uint32_t qFileStream::readSome(void* p, std::uint32_t count) {
    // The end, once met, stays the end: a terminal gives it as an empty read
    // (Ctrl+D) and goes on reading whatever is typed after it, which is no
    // part of this file, and the C library reads on after the end.
    if (!ready(Direction::reading) || count == 0 || std::feof(file_)) return 0;
    bool failed = false;
    std::size_t read = 0;
    if (text_) {
        errno = 0;
        read = getSome(p, count);
        failed = read < count && std::ferror(file_) != 0;
        // The reason, for the message of a file that could not be read.
        if (failed) kit::noteFileError(errno);
    } else {
        read = kit::readFile(file_, p, count, failed);
    }
    if (failed) error_ = 1;
    return static_cast<std::uint32_t>(read);
}

qFileStream& qFileStream::writeString(const qString& s) {
    if (error_) return *this;
    if (s.size() > longestText) {
        error_ = 1;
        return *this;
    }
    auto length = static_cast<std::uint16_t>(s.size());
    return writeRaw(length).writeBytes(s.c_str(), length + 1u);
}

qFileStream& qFileStream::writeCString(const char* s) {
    if (error_) return *this;
    if (!s) s = "";
    std::size_t size = std::strlen(s);
    if (size > longestText) {
        error_ = 1;
        return *this;
    }
    auto length = static_cast<std::uint16_t>(size);
    return writeRaw(length).writeBytes(s, length + 1u);
}

qFileStream& qFileStream::readString(qString& s) {
    std::uint16_t length = 0;
    readRaw(length);
    if (error_) return *this;
    // The u16 length bounds the block at 64 KB whatever the file holds.
    auto* block = static_cast<char*>(heap::alloc(length + 1u, false));
    if (!block) {
        error_ = 1;
        return *this;
    }
    readBytes(block, length + 1u);
    if (!error_) {
        // A damaged terminator must not run the text on.
        block[length] = 0;
        s.assign(block);
    }
    heap::free(block);
    return *this;
}

qFileStream& qFileStream::skip(std::uint32_t count) {
    if (!ready(Direction::none)) return *this;
    if (std::fseek(file_, static_cast<long>(count), SEEK_CUR) != 0) error_ = 1;
    last_ = Direction::none;
    return *this;
}

qFileStream& qFileStream::seek(std::uint32_t offset) {
    if (!ready(Direction::none)) return *this;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) error_ = 1;
    last_ = Direction::none;
    return *this;
}

std::uint32_t qFileStream::tell() {
    long at = file_ ? std::ftell(file_) : -1;
    if (at < 0 || static_cast<unsigned long>(at) > UINT32_MAX) {
        error_ = 1;
        return 0;
    }
    return static_cast<std::uint32_t>(at);
}

std::uint64_t qFileStream::bytesLeft() {
    if (!ready(Direction::none)) return 0;
    long at = std::ftell(file_);
    bool told = at >= 0 && std::fseek(file_, 0, SEEK_END) == 0;
    long end = told ? std::ftell(file_) : -1;
    if (at < 0 || end < 0 || std::fseek(file_, at, SEEK_SET) != 0) {
        error_ = 1;
        return 0;
    }
    last_ = Direction::none;
    return end > at ? static_cast<std::uint64_t>(end - at) : 0;
}

// --- qTape ------------------------------------------------------------------

qTape::qTape(std::uint32_t size) { reset(size); }

qTape::qTape(void* data, std::uint32_t size)
    : buffer_(static_cast<std::uint8_t*>(data)), capacity_(data ? size : 0), owns_(false) {}

qTape::~qTape() {
    if (owns_) heap::free(buffer_);
}

void qTape::swap(qTape& other) noexcept {
    std::swap(buffer_, other.buffer_);
    std::swap(capacity_, other.capacity_);
    std::swap(position_, other.position_);
    std::swap(owns_, other.owns_);
    std::swap(error_, other.error_);
}

std::uint32_t qTape::reset(std::uint32_t size) {
    if (!owns_) return capacity_;
    heap::free(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
    position_ = 0;
    if (size == 0) return 0;
    std::uint32_t wanted = stepAbove(size);
    buffer_ = static_cast<std::uint8_t*>(heap::alloc(wanted, false));
    if (buffer_) capacity_ = wanted;
    error_ = capacity_ == 0 ? 1 : 0;
    return capacity_;
}

std::uint32_t qTape::grownCapacity(std::uint32_t capacity, std::uint32_t needed) {
    std::uint64_t total = std::uint64_t{capacity} + needed;
    if (total > tapeLimit) return 0;
    return stepAbove(total);
}

// Moves the written bytes to a larger block. The old block is handed back in
// `retired` rather than freed, because the bytes being written may come from
// it (a tape appending itself); the caller frees it after copying.
bool qTape::makeRoom(std::uint32_t needed, std::uint8_t*& retired) {
    if (!owns_) return false;
    std::uint32_t grown = grownCapacity(capacity_, needed);
    if (grown == 0) return false;
    auto* block = static_cast<std::uint8_t*>(heap::alloc(grown, false));
    if (!block) return false;
    if (position_ > 0) std::memcpy(block, buffer_, position_);
    retired = buffer_;
    buffer_ = block;
    capacity_ = grown;
    return true;
}

qTape& qTape::writeBytes(const void* p, std::uint32_t count) {
    if (error_ || count == 0) return *this;
    std::uint8_t* retired = nullptr;
    if (capacity_ - position_ < count && !makeRoom(count, retired)) {
        error_ = 1;
        return *this;
    }
    std::memmove(buffer_ + position_, p, count);
    position_ += count;
    heap::free(retired);
    return *this;
}

qTape& qTape::writeByte(std::uint8_t b) {
    if (error_) return *this;
    std::uint8_t* retired = nullptr;
    if (capacity_ <= position_ && !makeRoom(1, retired)) {
        error_ = 1;
        return *this;
    }
    heap::free(retired);
    buffer_[position_++] = b;
    return *this;
}

qTape& qTape::writeString(const qString& s) {
    if (error_) return *this;
    if (s.size() > longestText) {
        error_ = 1;
        return *this;
    }
    auto length = static_cast<std::uint16_t>(s.size());
    return writeRaw(length).writeBytes(s.c_str(), length + 1u);
}

// No length goes with a C string on a tape, so its size is limited only by
// the tape.
qTape& qTape::writeCString(const char* s) {
    if (error_) return *this;
    if (!s) return writeByte(0);
    std::size_t size = std::strlen(s) + 1;
    if (size > UINT32_MAX) {
        error_ = 1;
        return *this;
    }
    return writeBytes(s, static_cast<std::uint32_t>(size));
}

qTape& qTape::writeTape(const qTape& other) { return writeBytes(other.buffer_, other.position_); }

qTape& qTape::readBytes(void* p, std::uint32_t count) {
    if (error_ || count == 0) return *this;
    if (capacity_ - position_ < count) {
        error_ = 1;
        return *this;
    }
    std::memcpy(p, buffer_ + position_, count);
    position_ += count;
    return *this;
}

qTape& qTape::readByte(std::uint8_t& b) {
    if (error_ || position_ >= capacity_) return *this;
    b = buffer_[position_++];
    return *this;
}

qTape& qTape::readChar(char& c) {
    if (error_ || position_ >= capacity_) return *this;
    c = static_cast<char>(buffer_[position_++]);
    return *this;
}

qTape& qTape::readString(qString& s) {
    std::uint16_t length = 0;
    readRaw(length);
    if (error_) return *this;
    // The text and its terminator must both be there; the length is checked
    // against the bytes left before anything is taken.
    if (capacity_ - position_ < length + 1u) {
        error_ = 1;
        return *this;
    }
    // The text ends at its first 0 or at the length, whatever the stored
    // terminator holds.
    const char* text = reinterpret_cast<const char*>(buffer_ + position_);
    const void* end = std::memchr(text, 0, length);
    s.assign(text, end ? static_cast<const char*>(end) - text : length);
    position_ += length + 1u;
    return *this;
}

void qTape::skip(std::uint32_t count) {
    std::uint32_t left = capacity_ - position_;
    if (count > left) {
        position_ = capacity_;
        error_ = 1;
        return;
    }
    position_ += count;
}
