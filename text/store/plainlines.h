// How a plain text divides into the lines of the line store, given in
// blocks as it is read. A line ends at LF or CR LF (the line end is no part
// of it); every other byte is the line's, a lone CR too. A line longer than
// the limit is cut after its last blank or TAB before the limit (or at the
// limit when it has none) and goes on in the next piece; a piece, and a
// last line the text does not end, has no line end of its own. A final
// line end makes no empty line after it, so an empty text has no line.
//
// The sink takes each line or piece as it is found: bool line(const char*
// bytes, int length, bool noLineEnd), false to stop. A line found whole in
// a block is handed over from the block itself; only a line that runs
// across blocks, or past the limit, is gathered in the work buffer of
// `limit` bytes the caller gives.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <class Sink>
class qPlainLines {
public:
    qPlainLines(Sink& sink, char* buffer, int limit) : sink_(sink), line_(buffer), limit_(limit) {}

    // The next block of the text; false when the sink refused a line.
    bool feed(const char* p, const char* end) {
        // A CR at the end of the block before may begin a CR LF pair that
        // this block ends.
        if (crHeld_ && p < end) {
            crHeld_ = false;
            if (*p == '\n') {
                if (!endLine(p, 0, true)) return false;
                ++p;
            } else if (!add("\r", 1)) {  // a CR that ends no line is a byte of it
                return false;
            }
        }
        while (p < end) {
            const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!lf) {
                const auto n = static_cast<std::size_t>(end - p);
                crHeld_ = p[n - 1] == '\r';
                return add(p, crHeld_ ? n - 1 : n);
            }
            const auto n = static_cast<std::size_t>(lf - p);
            const bool crLf = n > 0 && lf[-1] == '\r';
            if (!endLine(p, crLf ? n - 1 : n, crLf)) return false;
            p = lf + 1;
        }
        return true;
    }

    // The text ended: its last line, when no line end closed it.
    bool finish() {
        if (crHeld_) {
            crHeld_ = false;
            if (!add("\r", 1)) return false;
        }
        return used_ == 0 || flush(true);
    }

    // More of the line ends were CR LF than LF alone.
    bool mostlyCrLf() const { return crLf_ > lf_; }

private:
    // Bytes of the line being read, none of them its line end.
    bool add(const char* bytes, std::size_t n) {
        while (n > 0) {
            if (used_ == limit_ && !cut()) return false;
            const std::size_t take = std::min(n, static_cast<std::size_t>(limit_ - used_));
            std::memcpy(line_ + used_, bytes, take);
            used_ += static_cast<int>(take);
            bytes += take;
            n -= take;
        }
        return true;
    }

    // The line ends after these last n bytes of it.
    bool endLine(const char* bytes, std::size_t n, bool crLf) {
        ++(crLf ? crLf_ : lf_);
        if (used_ == 0 && n <= static_cast<std::size_t>(limit_)) return sink_.line(bytes, static_cast<int>(n), false);
        return add(bytes, n) && flush(false);
    }

    // The work buffer is full and the line goes on: the piece ends after
    // the last blank or TAB (a TAB was a blank to the loader before tabs
    // were kept, so the pieces are the lines a running program always read).
    bool cut() {
        int at = limit_;
        for (int k = used_ - 1; k >= 0; --k) {
            if (line_[k] == ' ' || line_[k] == '\t') {
                at = k + 1;
                break;
            }
        }
        if (!sink_.line(line_, at, true)) return false;
        std::memmove(line_, line_ + at, static_cast<std::size_t>(used_ - at));
        used_ -= at;
        return true;
    }

    bool flush(bool noLineEnd) {
        if (!sink_.line(line_, used_, noLineEnd)) return false;
        used_ = 0;
        return true;
    }

    Sink& sink_;
    char* line_;
    const int limit_;
    int used_ = 0;
    bool crHeld_ = false;
    std::uint64_t crLf_ = 0;
    std::uint64_t lf_ = 0;
};
