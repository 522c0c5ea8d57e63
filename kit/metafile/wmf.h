// Windows metafiles (WMF) as bytes: the metafile value the kit hands out
// (the bytes with the mapping mode and extents of a METAFILEPICT), the checks
// every metafile from outside passes before it is used, walking its records,
// and the placeable file form (.wmf files and the clipboard).
//
// A metafile's bytes are those GetMetaFileBitsEx hands out: an 18-byte
// header (u16 type 1 or 2, u16 header size 9 words, u16 version 0x0300 or
// 0x0100, u32 size of the whole metafile in words, u16 number of objects,
// u32 size of the largest record in words, u16 0), then the records (see
// wmf_records.h), the last of them the end record 3 0 0 0 (3 words, function
// 0). All fields are little-endian.
//
// A placeable file puts a 22-byte header in front: u32 key 0x9AC6CDD7, u16 0,
// i16 left, top, right, bottom (the picture's box in the metafile's logical
// units), u16 logical units per inch, u32 0, u16 checksum (the exclusive or
// of the ten words before it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// A metafile with the mapping mode and extents a METAFILEPICT gives it.
struct Metafile {
    static constexpr std::int32_t kAnisotropic = 8;  // MM_ANISOTROPIC

    std::vector<std::uint8_t> bytes;  // header, records and end record
    std::int32_t mappingMode = kAnisotropic;
    std::int32_t xExt = 0;  // picture width, hundredths of a millimetre
    std::int32_t yExt = 0;  // picture height, hundredths of a millimetre

    bool isEmpty() const { return bytes.empty(); }
};

// What a checked metafile header says.
struct WmfHeader {
    std::uint16_t type = 1;
    std::uint16_t version = 0x0300;
    std::uint32_t sizeWords = 0;  // the whole metafile, header included
    std::uint16_t objects = 0;    // slots of the object table
    std::uint32_t maxRecordWords = 0;
};

// Checks the bytes of a metafile before anything uses them: the header (type,
// header size 9, version), its size in words within the bytes given, every
// record at least 3 words long and inside that size, every record the kit
// knows at least as long as its parameters ask (wmf_records.h), every object
// index below the header's number of objects, and an end record. Bytes after
// the metafile's size are not part of it. False, with the reason in *why,
// when any check fails.
bool checkMetafile(const std::uint8_t* bytes, std::size_t count, WmfHeader* header, std::string* why);

// A metafile made from checked bytes (only the header's size of them is
// kept) with the given mapping mode and extents, as SetMetaFileBitsEx and a
// METAFILEPICT record make one. *out is replaced only on success.
bool metafileFromBits(const std::uint8_t* bytes, std::size_t count, std::int32_t mappingMode, std::int32_t xExt,
                      std::int32_t yExt, Metafile* out, std::string* why);

// One record of a metafile, with its parameters read safely: a parameter past
// the record's end reads as 0.
struct WmfRecord {
    std::uint16_t function = 0;
    const std::uint8_t* params = nullptr;  // the parameter words
    std::size_t paramWords = 0;
    std::size_t offset = 0;  // of the record in the metafile's bytes

    std::uint16_t u16(std::size_t i) const;
    std::int16_t i16(std::size_t i) const { return static_cast<std::int16_t>(u16(i)); }
    // Parameter words i (low) and i + 1 (high).
    std::uint32_t u32(std::size_t i) const;
    // The parameter bytes from word i on, and how many there are.
    const std::uint8_t* bytesFrom(std::size_t i) const;
    std::size_t byteCountFrom(std::size_t i) const;
};

// Walks the records of a checked metafile, from the first record after the
// header up to (not including) the end record. A record that does not fit
// ends the walk, so unchecked bytes are never read past their end.
class WmfRecords {
public:
    WmfRecords(const std::uint8_t* bytes, std::size_t count);
    explicit WmfRecords(const Metafile& metafile) : WmfRecords(metafile.bytes.data(), metafile.bytes.size()) {}
    // The next record; false at the end record or at the end of the bytes.
    bool next(WmfRecord* record);

private:
    const std::uint8_t* bytes_;
    std::size_t end_;
    std::size_t at_;
};

// The placeable file header.
struct PlaceableHeader {
    static constexpr std::uint32_t kKey = 0x9AC6CDD7u;
    static constexpr std::size_t kSize = 22;

    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    std::uint16_t unitsPerInch = 0;
};

// Reads a placeable metafile from its file's bytes: the key, a box of at
// least 1 unit each way, the metafile within the bytes after the header and
// checked as checkMetafile does; all before the metafile's bytes are copied.
// The result has mapping mode 8 and extents (right - left) x 2540 / units per
// inch and (bottom - top) x 2540 / units per inch (an inch of 0 units counts
// as 2540), each at least 1. The checksum is not checked: readers of these
// files have never required it.
bool readPlaceable(const std::uint8_t* bytes, std::size_t count, Metafile* out, std::string* why,
                   PlaceableHeader* header = nullptr);
// Reads a placeable metafile file, named in Windows-1252 text; it reads no
// more of the file than its headers declare.
bool loadPlaceableFile(const std::string& fileName, Metafile* out, std::string* why);

// The box and units per inch a metafile is written with as a placeable file:
// the box is the metafile's first window origin and extent (SetWindowOrg,
// SetWindowExt), the units per inch those that make the box's width the
// metafile's x extent. A metafile without a window extent is boxed in its
// own extents at 2540 units per inch. False for an empty metafile, extents
// below 1, or a box that does not fit the header's fields.
bool placeableHeaderFor(const Metafile& metafile, PlaceableHeader* header, std::string* why);
// The placeable file of a metafile: the header of placeableHeaderFor with its
// checksum, then the metafile's bytes.
bool writePlaceable(const Metafile& metafile, std::vector<std::uint8_t>* out, std::string* why);
// The checksum of the first 20 bytes of a placeable header.
std::uint16_t placeableChecksum(const std::uint8_t* header);

}  // namespace kit
