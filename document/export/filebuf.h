// The writers of the export speak std::ostream; the files of the system are
// qFileStreams (text mode turns LF into CR LF there). This buffer joins the
// two: whole blocks go to the file stream, and once the file stream has
// failed every later write fails too, so the ostream's badbit stays set and
// a writer that tests its stream at the end sees the failure.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>

class qFileStream;

class qFileStreamBuf final : public std::streambuf {
public:
    explicit qFileStreamBuf(qFileStream& file);
    ~qFileStreamBuf() override;
    qFileStreamBuf(const qFileStreamBuf&) = delete;
    qFileStreamBuf& operator=(const qFileStreamBuf&) = delete;

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    bool drain();

    qFileStream& file_;
    std::array<char, 1 << 16> buffer_;
    bool failed_ = false;
};

// An ostream over a qFileStream; flush() before looking at the file.
class qFileOStream final : public std::ostream {
public:
    explicit qFileOStream(qFileStream& file) : std::ostream(nullptr), buf_(file) { rdbuf(&buf_); }

private:
    qFileStreamBuf buf_;
};
