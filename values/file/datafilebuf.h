// The buffered file stream behind a data file: one position shared by
// reading and writing, byte offsets in the file as positions.
//
// Text mode keeps the line ends of the files the system has always written:
// every LF written reaches the file as CR LF, and a CR LF pair read comes
// back as one LF (a lone CR stays a CR). Binary mode is byte-exact. Positions
// and sizes are always offsets of the file's bytes, so a text line of n
// characters ending in CR LF spans n + 2 positions.
//
// The buffer owns its FILE and keeps its buffers inside itself, so an open
// file costs no allocation beyond the C library's own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ios>
#include <streambuf>

class qDataFileBuf : public std::streambuf {
public:
    enum class OpenMode : std::uint8_t {
        keep,      // input and output, created when missing, not truncated
        truncate,  // input and output, created when missing, emptied
        readOnly,  // input only, must exist
    };

    qDataFileBuf() = default;
    ~qDataFileBuf() override;
    qDataFileBuf(const qDataFileBuf&) = delete;
    qDataFileBuf& operator=(const qDataFileBuf&) = delete;

    // Closes whatever is open, then opens path. False when the file could
    // not be opened in that mode (nothing is open then).
    bool open(const char* path, OpenMode mode, bool binary);
    // Writes what is pending and closes; false when a write or the close
    // failed. Closing a closed buffer succeeds.
    bool close();
    bool isOpen() const { return file_ != nullptr; }
    // Writes the pending output of every open buffer to its file, so that
    // another process reading the files finds all that was written.
    static void flushAllOpen();
    bool isBinary() const { return binary_; }
    bool isWritable() const { return writable_; }

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    // Putting back past the start of the get area steps back in the file:
    // over one byte, or over a CR LF pair that was read as one LF.
    int_type pbackfail(int_type c) override;
    int sync() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    static constexpr std::size_t kBufferSize = 4096;

    // Ends the read or write direction in progress, leaving the FILE at the
    // logical position; false when pending output could not be written.
    bool settle();
    bool flushOutput();
    // File offset of the next byte to be read from the get area.
    long readPosition() const;

    // The open buffers, linked while open.
    void link();
    void unlink();
    static qDataFileBuf* firstOpen_;
    qDataFileBuf* nextOpen_ = nullptr;
    qDataFileBuf* previousOpen_ = nullptr;

    std::FILE* file_ = nullptr;
    bool binary_ = true;
    bool writable_ = false;

    // Get area: the bytes as the reader sees them (CR of CR LF dropped), the
    // file offset of their first byte and where the dropped CRs were (as
    // indexes into the get area of the LF that followed each, ascending).
    char in_[kBufferSize];
    std::uint16_t droppedCr_[kBufferSize];
    std::size_t droppedCount_ = 0;
    long inStart_ = 0;

    char out_[kBufferSize];
};
