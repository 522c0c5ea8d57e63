// The data-file value: a file that a running program names, reads and
// writes. It keeps the name as the program gave it, the folder that a
// relative name is resolved against (the program's working directory, given
// right after the open op code), an open flag, a binary flag and one
// buffered stream for formatted text and raw bytes.
//
// Opening is lazy: reading, measuring or seeking opens the file without
// truncating it (open); a write to a file that nothing has opened yet empties
// it (clear). Reads and writes share the stream's one position. When a file cannot be opened
// for writing the stream falls back to input only; when it cannot be opened
// at all the stream is bad. Either way the open flag is set, and callers look
// at the stream state.
//
// Names: a relative name is resolved against `directory` and an absolute one
// is used as given; the process's current directory is never changed. Names
// keep their case. Backslashes separate folders, as in names written on
// Windows; a drive letter ("C:\data\x.dat") names an absolute path whose
// folder, when missing here, is replaced by `directory`.
#pragma once

#include <cstdint>
#include <istream>

#include "core/text/qstring.h"
#include "datafilebuf.h"
#include "values/value/qdata.h"

class qDataFile : public qData {
public:
    enum : std::uint8_t {
        kOpenFlag = 1,    // the stream has been opened
        kBinaryFlag = 2,  // raw bytes, no line-end translation
    };

    // Not open, the binary flag as given, an empty directory.
    qDataFile(const qString& fileName, bool binary);
    ~qDataFile() override;

    std::uint8_t flags() const { return flags_; }
    bool isOpen() const { return (flags_ & kOpenFlag) != 0; }
    bool isBinary() const { return (flags_ & kBinaryFlag) != 0; }

    const qString& directory() const { return directory_; }
    void setDirectory(const qString& directory) { directory_ = directory; }
    const qString& fileName() const { return fileName_; }

    // The path the file operations use: the name resolved as described above.
    qString resolvedPath() const;

    // The stream the value classes read and write through. Formatted text
    // in text mode, raw bytes (read/write) in binary mode. Usable only while
    // the file is open; a closed file's stream is bad.
    std::iostream& stream() { return stream_; }
    const std::iostream& stream() const { return stream_; }
    // The stream is unusable: not opened, or a transfer failed. A formatted
    // read that found no number sets only the fail state, which is not bad.
    bool isBad() const { return stream_.bad(); }
    bool atEnd() const { return stream_.eof(); }

    // Nothing when open. Otherwise opens for input and output (created when
    // missing, not truncated); on failure for input only. Sets the open flag.
    void open();
    // When open: writes what is pending, closes, clears the open flag.
    void close();
    // Closes, then opens for input and output truncated (created when
    // missing); on failure for input only. Sets the open flag.
    void clear();
    // 1 when the name exists in the directory (a folder counts), else 0.
    // Creates nothing.
    int exists() const;
    // Closes, deletes the file, empties the name. The value stays a data
    // file. Non-zero when the file system deleted it.
    int remove();
    // The file's size in bytes (opening and closing it again when it was
    // closed); 0 when its stream is bad.
    double size();
    // The stream position when open, else 0.
    double position();
    // Moves to pos (truncated toward zero) when 0 <= pos < size, else to the
    // end of the file. Opens the file when it was closed. Clears the end and
    // fail states of earlier reads (not a bad state).
    void seek(double pos);

    // --- the value interface ----------------------------------------------
    qString& getString() const override;
    qString& getStringAt(std::uint32_t i) const override;
    // Closes the file and forgets its name.
    void release(const std::uint32_t* dims) override;
    // Closes the file and reopens it truncated.
    void clear(const std::uint32_t* dims) override;

private:
    // Opens the buffer for input and output in the given mode, falling back
    // to input only, and sets the stream state from the outcome.
    void openStream(qDataFileBuf::OpenMode mode);

    std::uint8_t flags_;
    qString directory_;
    mutable qString fileName_;
    qDataFileBuf buffer_;
    std::iostream stream_;
};
