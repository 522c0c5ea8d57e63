/*
 * Carries a stream's reads and writes between two in-object buffers and an unbuffered C FILE,
 * translating line ends in text mode. The direction in progress is told by the pointers: a
 * non-null get area means reading, a non-null put area means writing, both null means neither, and
 * the two are not set together. Underflow, overflow and seeking go through settle() to end one
 * direction before the other begins. Open buffers also form a static linked list, which
 * flushAllOpen() walks.
 */
#include "datafilebuf.h"

#include <algorithm>
#include <cstring>

#include "kit/system/filenames.h"

namespace {

const qDataFileBuf::pos_type kBadPosition = qDataFileBuf::pos_type(qDataFileBuf::off_type(-1));

}  // namespace

qDataFileBuf* qDataFileBuf::firstOpen_ = nullptr;

// The result of close() is lost here, so a caller that must know whether the last write succeeded
// has to call close() itself.
qDataFileBuf::~qDataFileBuf() { close(); }

void qDataFileBuf::link() {
    nextOpen_ = firstOpen_;
    previousOpen_ = nullptr;
    if (firstOpen_) firstOpen_->previousOpen_ = this;
    firstOpen_ = this;
}

void qDataFileBuf::unlink() {
    // No predecessor means this buffer is the head, so the head itself has to move on.
    if (previousOpen_)
        previousOpen_->nextOpen_ = nextOpen_;
    else
        firstOpen_ = nextOpen_;
    if (nextOpen_) nextOpen_->previousOpen_ = previousOpen_;
    nextOpen_ = previousOpen_ = nullptr;
}

void qDataFileBuf::flushAllOpen() {
    for (qDataFileBuf* b = firstOpen_; b; b = b->nextOpen_) b->sync();
}

bool qDataFileBuf::open(const char* path, OpenMode mode, bool binary) {
    close();
    std::FILE* f = nullptr;
    switch (mode) {
        case OpenMode::keep:
            f = kit::openFile(path, "r+b");
            if (!f) {
                // "a" creates a missing file without emptying an existing one
                // (which may have appeared meanwhile); the update mode that
                // follows then shares one position for reading and writing.
                if (std::FILE* created = kit::openFile(path, "ab")) {
                    std::fclose(created);
                    f = kit::openFile(path, "r+b");
                }
            }
            break;
        case OpenMode::truncate:
            f = kit::openFile(path, "w+b");
            break;
        case OpenMode::readOnly:
            f = kit::openFile(path, "rb");
            break;
    }
    if (!f) return false;
    // This object buffers; a second buffer in the C library would only copy.
    std::setvbuf(f, nullptr, _IONBF, 0);
    file_ = f;
    // Linked only once the file is open, to pair with the unlink() in close(), which returns early
    // when nothing is open.
    link();
    binary_ = binary;
    writable_ = mode != OpenMode::readOnly;
    inStart_ = 0;
    droppedCount_ = 0;
    // With both areas null the first read or write picks the direction.
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    return true;
}

bool qDataFileBuf::close() {
    if (!file_) return true;
    // Pending output has to go out while the FILE still exists; a failure is remembered, but the
    // closing goes on.
    bool ok = flushOutput();
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    unlink();
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    droppedCount_ = 0;
    return ok;
}

// Turns an index in the get area into a file offset. For the file bytes "ab\r\ncd" the area holds
// "ab\ncd" and the one dropped CR is recorded at index 2. At index 2 lower_bound counts none,
// giving 2, the CR itself; at index 3 it counts one, giving 4, the "c".
long qDataFileBuf::readPosition() const {
    const std::size_t k = static_cast<std::size_t>(gptr() - eback());
    // Every CR dropped before index k occupied a byte of the file.
    const std::size_t dropped =
        static_cast<std::size_t>(std::lower_bound(droppedCr_, droppedCr_ + droppedCount_, k) - droppedCr_);
    return inStart_ + static_cast<long>(k + dropped);
}

bool qDataFileBuf::flushOutput() {
    if (!file_ || pbase() == pptr()) return true;
    const char* p = pbase();
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    // The put area is emptied before the write, so output that fails to be written is not tried
    // again; p and n still describe the bytes in out_.
    setp(out_, out_ + kBufferSize);
    if (binary_) return std::fwrite(p, 1, n, file_) == n;
    // Sized for the worst case, a full buffer of LFs, each becoming two bytes.
    char translated[2 * kBufferSize];
    std::size_t t = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == '\n') translated[t++] = '\r';
        translated[t++] = p[i];
    }
    return std::fwrite(translated, 1, t, file_) == t;
}

bool qDataFileBuf::settle() {
    if (!file_) return false;
    if (eback() != nullptr) {
        // Reading was in progress: the FILE is ahead by the unread bytes.
        const long at = readPosition();
        setg(nullptr, nullptr, nullptr);
        droppedCount_ = 0;
        return std::fseek(file_, at, SEEK_SET) == 0;
    }
    if (pbase() != nullptr) {
        const bool ok = flushOutput();
        setp(nullptr, nullptr);
        // The C library asks for a positioning call between a write and a
        // read on an update stream.
        return std::fseek(file_, 0, SEEK_CUR) == 0 && ok;
    }
    return true;
}

qDataFileBuf::int_type qDataFileBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!file_) return traits_type::eof();
    if (pbase() != nullptr && !settle()) return traits_type::eof();
    const long start = std::ftell(file_);
    if (start < 0) return traits_type::eof();
    inStart_ = start;
    droppedCount_ = 0;
    if (binary_) {
        const std::size_t n = std::fread(in_, 1, kBufferSize, file_);
        setg(in_, in_, in_ + n);
        return n == 0 ? traits_type::eof() : traits_type::to_int_type(in_[0]);
    }
    // Text: leave room for the byte that follows a CR at the end of the chunk.
    char raw[kBufferSize];
    std::size_t n = std::fread(raw, 1, kBufferSize - 1, file_);
    // A CR and LF split between two chunks would escape the translation, so the byte after a final
    // CR is fetched now. If it is no LF it is pushed back and begins the next chunk.
    if (n > 0 && raw[n - 1] == '\r') {
        const int next = std::fgetc(file_);
        if (next == '\n')
            raw[n++] = '\n';
        else if (next != EOF)
            std::ungetc(next, file_);
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (raw[i] == '\r' && i + 1 < n && raw[i + 1] == '\n') {
            // The index is that of the LF about to be stored: "\r\r\n" keeps the first CR at 0 and
            // records 1 for the second.
            droppedCr_[droppedCount_++] = static_cast<std::uint16_t>(out);
            continue;
        }
        in_[out++] = raw[i];
    }
    // At the end of the file the area is empty but not null, so the buffer still counts as reading
    // and a following write repositions the FILE through settle().
    setg(in_, in_, in_ + out);
    return out == 0 ? traits_type::eof() : traits_type::to_int_type(in_[0]);
}

qDataFileBuf::int_type qDataFileBuf::pbackfail(int_type c) {
    if (!file_ || pbase() != nullptr || eback() == nullptr) return traits_type::eof();
    const long at = readPosition();
    if (at <= 0 || !settle()) return traits_type::eof();
    long back = at - 1;
    // Looks at the two bytes before the position to see whether they were read as one LF. In
    // "a\r\nb" at offset 3, back is 2, the pair at 1 is CR LF, and back becomes 1. At back 0 there
    // is no earlier byte to look at.
    if (!binary_ && back > 0 && std::fseek(file_, back - 1, SEEK_SET) == 0) {
        char pair[2] = {};
        if (std::fread(pair, 1, 2, file_) == 2 && pair[0] == '\r' && pair[1] == '\n') --back;
    }
    const bool refilled = std::fseek(file_, back, SEEK_SET) == 0 && !traits_type::eq_int_type(underflow(), traits_type::eof());
    // An eof argument asks only to step back, so whatever character is there will do.
    if (refilled && (traits_type::eq_int_type(c, traits_type::eof()) || traits_type::eq(traits_type::to_char_type(c), *gptr())))
        return traits_type::not_eof(c);
    // Another character than the one there cannot be put back into a file:
    // the position returns to where it was.
    setg(nullptr, nullptr, nullptr);
    droppedCount_ = 0;
    std::fseek(file_, at, SEEK_SET);
    return traits_type::eof();
}

qDataFileBuf::int_type qDataFileBuf::overflow(int_type c) {
    if (!file_ || !writable_) return traits_type::eof();
    if (pbase() == nullptr) {
        // Ends a read in progress, so that the first byte written lands where the reader had got
        // to and not at the end of the chunk read ahead.
        if (!settle()) return traits_type::eof();
        setp(out_, out_ + kBufferSize);
    } else if (pptr() == epptr() && !flushOutput()) {
        return traits_type::eof();
    }
    // An eof argument only asks for room in the put area; there is no character to store.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int qDataFileBuf::sync() {
    if (!file_) return 0;
    // While reading nothing is pending, and the get area and position stay as they are.
    if (pbase() == nullptr) return 0;
    return flushOutput() && std::fflush(file_) == 0 ? 0 : -1;
}

qDataFileBuf::pos_type qDataFileBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) {
    if (!file_) return kBadPosition;
    if (dir == std::ios_base::cur && off == 0) {
        // Telling the position must not disturb a read in progress.
        if (eback() != nullptr) return pos_type(readPosition());
        if (pbase() != nullptr) {
            // Pending text has no file offset until it is translated: "a\n" advances the file by 3
            // bytes, not 2.
            if (!flushOutput()) return kBadPosition;
        }
        const long at = std::ftell(file_);
        return at < 0 ? kBadPosition : pos_type(at);
    }
    long base = 0;
    if (dir == std::ios_base::cur) {
        // The position is taken before settle() discards the get area it is computed from. The
        // offset added to it counts file bytes, so in text mode a CR LF counts as two.
        const pos_type here = seekoff(0, std::ios_base::cur, std::ios_base::in);
        if (here == kBadPosition) return kBadPosition;
        base = static_cast<long>(off_type(here));
    }
    if (!settle()) return kBadPosition;
    const int whence = dir == std::ios_base::end ? SEEK_END : SEEK_SET;
    if (dir != std::ios_base::end && base + off < 0) return kBadPosition;
    if (std::fseek(file_, static_cast<long>(base + off), whence) != 0) return kBadPosition;
    const long at = std::ftell(file_);
    return at < 0 ? kBadPosition : pos_type(at);
}

qDataFileBuf::pos_type qDataFileBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}
