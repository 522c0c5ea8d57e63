/*
 * Gathers output into blocks for the file stream, written when full, on flush and on destruction,
 * so the file stream must outlive the buffer.
 */
#include "document/export/filebuf.h"

#include "core/streams/stream.h"

qFileStreamBuf::qFileStreamBuf(qFileStream& file) : file_(file) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

qFileStreamBuf::~qFileStreamBuf() { drain(); }

bool qFileStreamBuf::drain() {
    const std::ptrdiff_t n = pptr() - pbase();
    // Emptied even after a failure: those bytes are dropped, not retried.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (failed_) return false;
    if (n > 0) file_.writeBytes(buffer_.data(), static_cast<std::uint32_t>(n));
    if (file_.error()) failed_ = true;
    return !failed_;
}

qFileStreamBuf::int_type qFileStreamBuf::overflow(int_type ch) {
    if (!drain()) return traits_type::eof();
    // An eof argument asks for the drain alone.
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

int qFileStreamBuf::sync() { return drain() ? 0 : -1; }
