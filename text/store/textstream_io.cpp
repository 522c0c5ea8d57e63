// The two whole-text forms of the line store.
//
// Stored body (text held inside other files), little-endian: u32 line
// count, then per line a u32 length and that many characters. The reader
// checks the count and every length against the bytes left in the file and
// the line limit before it allocates anything for them.
//
// Plain text: one line per LF-terminated line of the file. The caller opens
// the file in text mode, so CR LF on disk reads as LF and every LF written
// becomes CR LF. Loading turns TAB into a blank and every other control
// character (a lone CR included) and DEL into '~'; bytes 128-255 are the
// Windows-1252 letters a user types and stay as they are. A line longer
// than the limit is cut after its last blank before the limit (or at the
// limit when it has none) and continues on the next line.
#include <cstring>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "indexlist.h"
#include "opmanager.h"
#include "textstream.h"

qEditLine* qTextStream::readLine(qFileStream& in, int len) {
    if (in.error() || !lineIndex_) return nullptr;
    qEditLine* record = nullptr;
    if (lineIndex_->insert(lineIndex_->count(), record) != 0) return nullptr;
    if (len > 0 && record->read(in, len) != 0) return nullptr;
    return record;
}

int qTextStream::readLines(qFileStream& in) {
    if (in.error() || !usable()) return 0;
    opManager_->suspendRecording();
    int result = 1;
    std::uint32_t count = 0;
    in.readRaw(count);
    std::uint64_t left = in.error() ? 0 : in.bytesLeft();
    // Every line takes at least its four length bytes.
    if (in.error() || count > left / 4) {
        in.setError();
        result = 0;
    }
    for (std::uint32_t i = 0; result && i < count; ++i) {
        std::uint32_t len = 0;
        in.readRaw(len);
        left -= 4;
        if (in.error() || len > static_cast<std::uint32_t>(qEditStr::maxLength) || len > left) {
            in.setError();
            result = 0;
            break;
        }
        left -= len;
        if (!readLine(in, static_cast<int>(len))) result = 0;
    }
    opManager_->resumeRecording();
    return result;
}

int qTextStream::writeLines(qFileStream& out) {
    if (out.error()) return 0;
    auto count = static_cast<std::uint32_t>(lineCount());
    out.writeRaw(count);
    for (std::uint32_t i = 0; i < count && !out.error(); ++i) {
        auto len = static_cast<std::uint32_t>(lineLength(static_cast<int>(i)));
        out.writeRaw(len);
        if (len > 0) out.writeBytes(textAt(static_cast<int>(i), 0), len);
    }
    return out.error() ? 0 : 1;
}

namespace {

// Appends a loaded line to the index, without recording and without the
// editor's line-count limit.
bool appendLoaded(qIndexList& index, const char* chars, int len) {
    qEditLine* record = nullptr;
    if (index.insert(index.count(), record) != 0) return false;
    return len == 0 || record->insertChars(0, chars, len, false) == 0;
}

char loadedChar(std::uint8_t b) {
    if (b == '\t') return ' ';
    if (b < 32 || b == 127) return '~';
    return static_cast<char>(b);
}

}  // namespace

int qTextStream::loadText(qFileStream& in) {
    if (in.error()) return 0;
    clearAll();
    if (!usable()) return 0;
    opManager_->suspendRecording();
    const int limit = maxLineLength_;
    auto* line = static_cast<char*>(heap::alloc(static_cast<std::size_t>(limit), false));
    if (!line) {
        opManager_->resumeRecording();
        return 0;
    }
    int used = 0;
    int result = 1;
    for (;;) {
        std::uint8_t b = 0;
        in.readByte(b);
        if (in.error()) break;  // the end of the file
        if (b == 0 || b == '\n') {
            if (!appendLoaded(*lineIndex_, line, used)) {
                result = 0;
                break;
            }
            used = 0;
            continue;
        }
        if (used == limit) {
            // Cut after the last blank; the rest continues the next line.
            const void* blank = nullptr;
            for (int k = used - 1; k >= 0 && !blank; --k)
                if (line[k] == ' ') blank = line + k;
            int cut = blank ? static_cast<int>(static_cast<const char*>(blank) - line) + 1 : limit;
            if (!appendLoaded(*lineIndex_, line, cut)) {
                result = 0;
                break;
            }
            std::memmove(line, line + cut, static_cast<std::size_t>(used - cut));
            used -= cut;
        }
        line[used++] = loadedChar(b);
    }
    if (result && used > 0 && !appendLoaded(*lineIndex_, line, used)) result = 0;
    heap::free(line);
    opManager_->resumeRecording();
    return result;
}

int qTextStream::saveText(qFileStream& out) {
    if (out.error()) return 0;
    int count = lineCount();
    for (int i = 0; i < count && !out.error(); ++i) {
        const qEditLine* record = lineRecord(i);
        if (record->length > 0) out.writeBytes(record->text, static_cast<std::uint32_t>(record->length));
        out.writeByte('\n');
    }
    return out.error() ? 0 : 1;
}
