// The two whole-text forms of the line store.
//
// Stored body (text held inside other files), little-endian: u32 line
// count, then per line a u32 length and that many characters. The reader
// checks the count and every length against the bytes left in the file and
// the line limit before it allocates anything for them.
//
// Plain text: a file opened and saved without an edit comes back byte for
// byte, unless its lines end in both ways. The caller opens the file in a
// binary mode; the loader reads it in large blocks (a data file may run to
// tens of megabytes) and splits them into lines as plainlines.h says, every
// byte but the line ends kept as it is: TAB, a lone CR, NUL and the other
// control bytes (the editor shows them and a running program reads them as
// core/text/controlbytes.h says), and bytes 128-255, the Windows-1252
// letters a user types. The text is saved with the line end most of the
// file's lines had (LF when as many or more ended in LF alone; LF for a new
// text). The pieces of a line cut at the length limit, and a last line the
// file did not end, carry the record's noLineEnd mark, so saving writes them
// as they came.
#include <cstdint>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "indexlist.h"
#include "opmanager.h"
#include "plainlines.h"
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

// The file is read in blocks of this size.
constexpr std::uint32_t loadBlock = 64 * 1024;

// Takes the loaded lines into the index, without recording and without the
// editor's line-count limit.
struct IndexSink {
    bool line(const char* bytes, int len, bool noLineEnd) {
        qEditLine* record = nullptr;
        if (index.insert(index.count(), record) != 0) return false;
        record->noLineEnd = noLineEnd;
        return len == 0 || record->insertChars(0, bytes, len, false) == 0;
    }
    qIndexList& index;
};

}  // namespace

int qTextStream::loadText(qFileStream& in) {
    if (in.error()) return 0;
    clearAll();
    if (!usable()) return 0;
    opManager_->suspendRecording();
    // One allocation: the block read from the file, then the work buffer
    // of one line.
    auto* block = static_cast<char*>(heap::alloc(loadBlock + static_cast<std::size_t>(maxLineLength_), false));
    if (!block) {
        opManager_->resumeRecording();
        return 0;
    }
    IndexSink sink{*lineIndex_};
    qPlainLines<IndexSink> lines(sink, block + loadBlock, maxLineLength_);
    bool done = true;
    for (;;) {
        const std::uint32_t n = in.readSome(block, loadBlock);
        // A file that cannot be read to its end is not loaded as if it
        // ended there.
        if (in.error()) done = false;
        if (!done || n == 0) break;
        done = lines.feed(block, block + n);
    }
    if (done) done = lines.finish();
    crLfLineEnds_ = lines.mostlyCrLf();
    heap::free(block);
    opManager_->resumeRecording();
    // A file that cannot be loaded whole is not loaded at all: the lines
    // read so far would be taken for the whole file, saved over it, and
    // would hold the memory that ran out. The store's own clearing gives
    // them back and asks for no memory, which may still be short: a view
    // of the store (qTextEditor) showed none of them, as nothing told it
    // of lines read here, and still shows the empty text of the clearing
    // above, so it has nothing to repaint.
    if (!done) qTextStream::clearAll();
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
