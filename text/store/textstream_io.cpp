// The two whole-text forms of the line store.
//
// Stored body (text held inside other files), little-endian: u32 line
// count, then per line a u32 length and that many characters. The reader
// checks the count and every length against the bytes left in the file and
// the line limit before it allocates anything for them.
//
// Plain text: a file opened and saved without an edit comes back byte for
// byte, unless its lines end in both ways. The caller opens the file in a
// binary mode; a line ends at LF or CR LF, and the text is saved with the
// line end most of the file's lines had (LF when as many or more ended in
// LF alone; LF for a new text). Every other byte is kept as it is: TAB, a
// lone CR, NUL and the other control bytes (the editor shows them and a
// running program reads them as core/text/controlbytes.h says), and bytes
// 128-255, the Windows-1252 letters a user types. A line longer than the
// limit is cut after its last blank or TAB before the limit (or at the limit
// when it has none) and continues on the next line; the pieces, and a last
// line the file did not end, carry the record's noLineEnd mark, so saving
// writes them as they came.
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

// A plain-text file read into lines: each line appended to the index as it
// ends, without recording and without the editor's line-count limit, and
// the line ends counted by kind.
class TextLoader {
public:
    TextLoader(qIndexList& index, char* buffer, int limit) : index_(index), line_(buffer), limit_(limit) {}

    bool add(char c) {
        if (used_ == limit_) {
            // Cut after the last blank or TAB (a TAB was a blank to the
            // loader before tabs were kept, so the pieces are the lines a
            // running program always read); the rest continues the next
            // line, and no line end is written between the two.
            int cut = limit_;
            for (int k = used_ - 1; k >= 0; --k) {
                if (line_[k] == ' ' || line_[k] == '\t') {
                    cut = k + 1;
                    break;
                }
            }
            if (!append(cut, true)) return false;
            std::memmove(line_, line_ + cut, static_cast<std::size_t>(used_ - cut));
            used_ -= cut;
        }
        line_[used_++] = c;
        return true;
    }

    bool endLine(bool crLf) {
        ++(crLf ? crLf_ : lf_);
        return flush(false);
    }

    // The last line, when the file does not end with a line end.
    bool finish() { return used_ == 0 || flush(true); }

    bool mostlyCrLf() const { return crLf_ > lf_; }

private:
    bool append(int len, bool noLineEnd) {
        qEditLine* record = nullptr;
        if (index_.insert(index_.count(), record) != 0) return false;
        record->noLineEnd = noLineEnd;
        return len == 0 || record->insertChars(0, line_, len, false) == 0;
    }

    bool flush(bool noLineEnd) {
        if (!append(used_, noLineEnd)) return false;
        used_ = 0;
        return true;
    }

    qIndexList& index_;
    char* line_;
    const int limit_;
    int used_ = 0;
    std::uint64_t crLf_ = 0;
    std::uint64_t lf_ = 0;
};

}  // namespace

int qTextStream::loadText(qFileStream& in) {
    if (in.error()) return 0;
    clearAll();
    if (!usable()) return 0;
    opManager_->suspendRecording();
    auto* buffer = static_cast<char*>(heap::alloc(static_cast<std::size_t>(maxLineLength_), false));
    if (!buffer) {
        opManager_->resumeRecording();
        return 0;
    }
    TextLoader loader(*lineIndex_, buffer, maxLineLength_);
    bool done = true;
    bool pendingCr = false;
    for (;;) {
        std::uint8_t b = 0;
        in.readByte(b);
        if (in.error()) break;  // the end of the file
        if (pendingCr) {
            pendingCr = false;
            if (b == '\n') {
                if (!(done = loader.endLine(true))) break;
                continue;
            }
            // A CR that ends no line is a byte of the line.
            if (!(done = loader.add('\r'))) break;
        }
        if (b == '\r') {
            pendingCr = true;
        } else if (b == '\n') {
            if (!(done = loader.endLine(false))) break;
        } else if (!(done = loader.add(static_cast<char>(b)))) {
            break;
        }
    }
    if (done && pendingCr) done = loader.add('\r');
    if (done) done = loader.finish();
    crLfLineEnds_ = loader.mostlyCrLf();
    heap::free(buffer);
    opManager_->resumeRecording();
    return done ? 1 : 0;
}

int qTextStream::saveText(qFileStream& out) {
    if (out.error()) return 0;
    int count = lineCount();
    for (int i = 0; i < count && !out.error(); ++i) {
        const qEditLine* record = lineRecord(i);
        if (record->length > 0) out.writeBytes(record->text, static_cast<std::uint32_t>(record->length));
        if (record->noLineEnd) continue;
        if (crLfLineEnds_) out.writeByte('\r');
        out.writeByte('\n');
    }
    return out.error() ? 0 : 1;
}
