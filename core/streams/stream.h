// The binary streams that carry every record of the system: qFileStream over
// a C stdio file and qTape, a growable byte buffer in memory.
//
// Encoding (both streams, little-endian throughout):
//   one byte              1 byte
//   multi-byte scalar     its bytes in memory order at its width (2, 4, 8)
//   string (qString)      u16 length L, then the L text bytes and a 0
//   C string, file        the same form as a string; a null pointer is 00 00 00
//   C string, tape        the text and its 0, no length; a null pointer is 00
// A string is read back with readString; a tape C string has no reader here.
//
// Errors are sticky: the first failure sets error() to 1 and every later read
// or write does nothing (qTape::skip alone still moves). A writer or reader
// performs a whole record and tests error() once at the end. Nothing throws.
//
// Texts of 65536 bytes or more do not fit the u16 length: writing one as a
// string (or as a C string on a file) sets the error flag and writes nothing
// of it, so the save fails instead of silently storing a cut text.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "core/text/qstring.h"

// The in-memory bytes of a scalar are written as they are, so they must be the
// little-endian encoding.
static_assert(std::endian::native == std::endian::little,
              "the binary streams write scalars in memory order and need a little-endian host");

// Scalars that have a stored form. long double is left out: its in-memory
// width is a property of the compiler, and no record stores one (extended
// values are kept as text). Stored fields use fixed-width types (u16, i32,
// double ...); `long` would change width between platforms.
template <class T>
concept qStreamScalar = std::is_arithmetic_v<T> && !std::is_same_v<std::remove_cv_t<T>, long double> &&
                        !std::is_same_v<std::remove_cv_t<T>, wchar_t>;

// The sticky error flag shared by both streams.
class qStream {
public:
    // 0 while every operation so far succeeded, 1 after the first failure.
    std::int32_t error() const { return error_; }
    // Marks the stream failed: a reader whose bytes arrived whole but break
    // their record's format fails the record the same way a short read does.
    void setError() { error_ = 1; }

protected:
    qStream() = default;
    ~qStream() = default;

    std::int32_t error_ = 0;
};

// A stream over a C stdio file.
//
// Mode letters: 'r' read binary, 'w' write binary (truncating), 'u' update
// binary (read and write an existing file), 't' read text, 's' write text.
// Text mode is the line-end convention of the files the system has always
// written: a LF byte written goes to the file as CR LF, and a CR LF pair read
// comes back as one LF (a lone CR stays). Binary modes are byte-exact.
//
// Ownership: the stream owns its FILE. It is closed exactly once: by close(),
// by the next open(), or by the destructor, whichever comes first; a stream
// whose opening failed holds no file and closes nothing. A writer should call
// close() and test its result, because buffered data reach the file only then
// and a full disk may show up there first.
class qFileStream : public qStream {
public:
    qFileStream(const char* name, char mode);
    ~qFileStream();
    qFileStream(const qFileStream&) = delete;
    qFileStream& operator=(const qFileStream&) = delete;

    // Closes the file held (if any), clears the flag and opens name in mode;
    // an unknown letter or a failed fopen sets the flag and leaves no file.
    qFileStream& open(const char* name, char mode);
    // Takes over a file opened elsewhere for the direction of `mode` (as
    // open would have opened it), closing the file held (if any); a null
    // file or an unknown letter sets the flag, and the stream then closes
    // the file it was given.
    qFileStream& adopt(std::FILE* file, char mode);
    // Flushes and closes the file; a failure of either sets the flag. Returns
    // true when the flag is clear afterwards. Later operations fail.
    bool close();
    // Writes the bytes buffered so far to the file (a failure sets the flag),
    // so that what is done to it next by its descriptor sees them all;
    // true when the flag is clear.
    bool flush();
    bool isOpen() const { return file_ != nullptr; }

    qFileStream& writeByte(std::uint8_t b);
    // On failure (end of file included) the flag is set and the target kept.
    qFileStream& readByte(std::uint8_t& b);
    qFileStream& readChar(char& c);

    // count raw bytes as one block; a short transfer sets the flag. After a
    // short read the block holds an unspecified part of the data.
    qFileStream& writeBytes(const void* p, std::uint32_t count);
    qFileStream& readBytes(void* p, std::uint32_t count);
    // Up to count bytes, as many as the file still holds: the number read,
    // below count only at the end of the file, which is no failure here
    // (and after which every call reads nothing, a terminal's too). A
    // read that fails for another reason sets the flag, and kit::lastFileError
    // tells the system's reason. A reader of a whole file takes it in blocks
    // so.
    std::uint32_t readSome(void* p, std::uint32_t count);

    template <qStreamScalar T>
    qFileStream& writeRaw(const T& v) {
        return writeBytes(&v, sizeof v);
    }
    // A short read leaves v unchanged.
    template <qStreamScalar T>
    qFileStream& readRaw(T& v) {
        T read;
        readBytes(&read, sizeof read);
        if (!error_) v = read;
        return *this;
    }

    qFileStream& writeString(const qString& s);
    // A null pointer is written as the empty string.
    qFileStream& writeCString(const char* s);
    // The text up to its first 0 byte; the target is kept on any failure.
    qFileStream& readString(qString& s);

    // Moves forward by count bytes, over data a reader does not keep. Moving
    // past the end is not itself an error (the next read fails).
    qFileStream& skip(std::uint32_t count);
    // Moves to offset bytes from the start of the file.
    qFileStream& seek(std::uint32_t offset);
    // The offset from the start of the file; 0 with the flag set when it
    // cannot be told or does not fit the stored 32-bit offsets.
    std::uint32_t tell();
    // The bytes from the position to the end of the file (in text mode an
    // upper bound, as CR LF reads as one byte): what a reader checks stored
    // counts and lengths against before it allocates. 0 with the flag set
    // when it cannot be told.
    std::uint64_t bytesLeft();
    // Whether a read failed because the file ended before the bytes it
    // asked for: a record that runs past the end is a cut file, which a
    // reader may tell from a record the file holds whole but refuses.
    bool endReached() const { return ended_; }

private:
    enum class Direction : std::uint8_t { none, reading, writing };

    bool ready(Direction next);
    bool put(const void* p, std::size_t count);
    bool get(void* p, std::size_t count);
    std::size_t getSome(void* p, std::size_t count);
    int getTextByte();

    std::FILE* file_ = nullptr;
    bool text_ = false;
    bool ended_ = false;
    Direction last_ = Direction::none;
};

// A byte buffer in memory with one position for reading and writing.
//
// An owning tape (qTape(size)) allocates from the system heap and grows when a
// write needs room: to ((capacity + needed) rounded down to a multiple of 64)
// + 64, so a tape written byte by byte grows in 64-byte steps. A write that
// would take capacity + needed past 4294967294 fails. A failed growth keeps
// the old buffer and sets the flag. Growth replaces the buffer, so pointers
// into buffer() die at the next write.
//
// A tape over a caller's data (qTape(data, size)) reads that data in place;
// it never grows or frees it, and writes succeed only within its size. The
// caller keeps the data alive while the tape is used.
//
// Reads are bounded by capacity(): the tape keeps no separate count of valid
// bytes. readByte/readChar at the end leave the target and the flag alone; a
// reader that must detect a truncated tape compares position() with
// capacity() or follows single bytes with a multi-byte read.
class qTape : public qStream {
public:
    // An owning tape presized with reset(size); size 0 allocates nothing.
    explicit qTape(std::uint32_t size);
    qTape(void* data, std::uint32_t size);
    ~qTape();
    qTape(const qTape&) = delete;
    qTape& operator=(const qTape&) = delete;

    // Owning tapes only (others are left alone): frees the buffer and empties
    // the tape; for size > 0 allocates (size rounded down to a multiple of
    // 64) + 64 bytes and sets the flag from the outcome. Returns capacity().
    std::uint32_t reset(std::uint32_t size);

    qTape& writeBytes(const void* p, std::uint32_t count);
    qTape& writeByte(std::uint8_t b);
    template <qStreamScalar T>
    qTape& writeRaw(const T& v) {
        return writeBytes(&v, sizeof v);
    }
    qTape& writeString(const qString& s);
    // The text and its 0, no length; a null pointer writes one 0 byte.
    qTape& writeCString(const char* s);
    // Appends the bytes the other tape has written (the tape itself included).
    qTape& writeTape(const qTape& other);

    // Fewer than count bytes left: the flag is set, nothing is copied and the
    // position stays.
    qTape& readBytes(void* p, std::uint32_t count);
    template <qStreamScalar T>
    qTape& readRaw(T& v) {
        return readBytes(&v, sizeof v);
    }
    // At the end of the data: nothing read, the flag NOT set.
    qTape& readByte(std::uint8_t& b);
    qTape& readChar(char& c);
    // The text up to its first 0 byte; the target is kept on any failure.
    qTape& readString(qString& s);

    // Moves forward by count bytes even when the flag is set; fewer left
    // moves to the end and sets the flag.
    void skip(std::uint32_t count);

    // Exchanges the whole state of two tapes (bytes, position, ownership,
    // flag): a record written to a fresh tape replaces another's only once
    // it was written whole.
    void swap(qTape& other) noexcept;

    std::uint8_t* buffer() const { return buffer_; }
    std::uint32_t position() const { return position_; }
    std::uint32_t capacity() const { return capacity_; }
    bool ownsBuffer() const { return owns_; }

    // The capacity an owning tape of `capacity` bytes grows to when `needed`
    // more bytes must fit; 0 when the write must fail for its size.
    static std::uint32_t grownCapacity(std::uint32_t capacity, std::uint32_t needed);

private:
    bool makeRoom(std::uint32_t needed, std::uint8_t*& retired);

    std::uint8_t* buffer_ = nullptr;
    std::uint32_t capacity_ = 0;
    std::uint32_t position_ = 0;
    bool owns_ = true;
};
