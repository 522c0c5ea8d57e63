// Checking metafile bytes from outside and walking their records.
#include <cstdio>
#include <string>

#include "kit/draw/le_bytes.h"
#include "wmf.h"
#include "wmf_records.h"

namespace kit {

namespace {

// Nine 16-bit words. The first record starts right behind them, both in checkMetafile and in the
// walk of WmfRecords.
constexpr std::size_t kHeaderBytes = 18;

// The result is always false, so a check can refuse in one return statement. The reason is dropped
// when the caller passes no string for it.
bool fail(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

std::string num(std::uint64_t v) { return std::to_string(v); }

std::string recordAt(const WmfRecordInfo* info, std::uint16_t function, std::size_t offset) {
    char code[8];
    std::snprintf(code, sizeof code, "%04X", function);
    return std::string("the ") + (info ? info->name : "unknown") + " record (" + code + ") at byte " + num(offset);
}

}  // namespace

// The header is checked field by field, then the records are walked up to the first one with
// function 0. Nothing is written to header unless the whole walk succeeds.
bool checkMetafile(const std::uint8_t* bytes, std::size_t count, WmfHeader* header, std::string* why) {
    if (!bytes || count < kHeaderBytes)
        return fail(why, "the metafile is cut short: " + num(count) + " bytes, less than its 18-byte header");
    WmfHeader h;
    h.type = le::u16(bytes);
    if (h.type != 1 && h.type != 2) return fail(why, "the bytes are no metafile (type " + num(h.type) + ")");
    if (le::u16(bytes + 2) != 9)
        return fail(why, "the metafile's header size is " + num(le::u16(bytes + 2)) + " words, not 9");
    h.version = le::u16(bytes + 4);
    if (h.version != 0x0300 && h.version != 0x0100)
        return fail(why, "the metafile has an unknown version (" + num(h.version) + ")");
    h.sizeWords = le::u32(bytes + 6);
    h.objects = le::u16(bytes + 10);
    h.maxRecordWords = le::u32(bytes + 12);
    // The doubling is done in 64 bits, because a size of 0x80000000 words or more would wrap in
    // 32. Bytes beyond the declared size are accepted and not looked at.
    if (std::uint64_t{h.sizeWords} * 2 > count)
        return fail(why, "the metafile is cut short: its header gives " + num(std::uint64_t{h.sizeWords} * 2) +
                             " bytes, " + num(count) + " are there");
    // 9 header words and 3 for the end record. This also keeps end above the first record's
    // offset, so the subtraction in the loop cannot wrap.
    if (h.sizeWords < 12)
        return fail(why, "the metafile's size (" + num(h.sizeWords) + " words) cannot hold a header and an end record");

    const std::size_t end = std::size_t{h.sizeWords} * 2;
    std::size_t at = kHeaderBytes;
    for (;;) {
        if (end - at < 6) return fail(why, "the metafile ends without an end record");
        const std::uint32_t words = le::u32(bytes + at);
        const std::uint16_t function = le::u16(bytes + at + 4);
        const WmfRecordInfo* info = wmfRecordInfo(function);
        // A size of 0 would keep the loop in place for ever, and one of 1 or 2 would make words -
        // 3 wrap to a huge count.
        if (words < 3) return fail(why, recordAt(info, function, at) + " is shorter than 3 words");
        // Dividing the bytes left, rather than doubling the size, keeps the comparison free of
        // overflow and the next offset at or before end.
        if (words > (end - at) / 2)
            return fail(why, recordAt(info, function, at) + " runs past the metafile's end");
        if (function == 0) break;
        const std::size_t params = words - 3;
        const std::uint8_t* p = bytes + at + 6;
        if (info) {
            if (params < info->minParams)
                return fail(why, recordAt(info, function, at) + " has " + num(params) + " parameter words, fewer than " +
                                     num(info->minParams));
            if (wmfShapeWords(info->shape, p, params) > params)
                return fail(why, recordAt(info, function, at) + " is shorter than its counts ask");
            // Bit i of objectParams marks parameter i: a mask of 3 tests parameters 0 and 1. The
            // index is held against the table size in the header; whether the slot is filled at
            // that moment is not tested.
            for (std::size_t i = 0; i < 8; ++i) {
                if (!(info->objectParams & (1u << i)) || i >= params) continue;
                const std::uint16_t index = le::u16(p + 2 * i);
                if (index >= h.objects)
                    return fail(why, recordAt(info, function, at) + " names object " + num(index) +
                                         ", outside the metafile's table of " + num(h.objects));
            }
        }
        at += std::size_t{words} * 2;
    }
    if (header) *header = h;
    return true;
}

// The target is written only once the check has passed, so a refused metafile leaves it as it was.
// Only the declared size is copied, which drops trailing bytes; the mapping mode and extents are
// stored as given.
bool metafileFromBits(const std::uint8_t* bytes, std::size_t count, std::int32_t mappingMode, std::int32_t xExt,
                      std::int32_t yExt, Metafile* out, std::string* why) {
    WmfHeader header;
    if (!checkMetafile(bytes, count, &header, why)) return false;
    Metafile m;
    m.bytes.assign(bytes, bytes + std::size_t{header.sizeWords} * 2);
    m.mappingMode = mappingMode;
    m.xExt = xExt;
    m.yExt = yExt;
    *out = std::move(m);
    return true;
}

// A parameter past the record's end reads as 0, so optional or missing words need no test by the
// caller.
std::uint16_t WmfRecord::u16(std::size_t i) const { return i < paramWords ? le::u16(params + 2 * i) : 0; }

// The low word comes first: the words 0x1234 and 0x0056 give 0x00561234.
std::uint32_t WmfRecord::u32(std::size_t i) const {
    return static_cast<std::uint32_t>(u16(i)) | (static_cast<std::uint32_t>(u16(i + 1)) << 16);
}

// Past the last parameter this gives the record's end, which goes with a byteCountFrom of 0.
const std::uint8_t* WmfRecord::bytesFrom(std::size_t i) const {
    return i < paramWords ? params + 2 * i : params + 2 * paramWords;
}

std::size_t WmfRecord::byteCountFrom(std::size_t i) const { return i < paramWords ? 2 * (paramWords - i) : 0; }

// The bytes are walked in place, so they must outlive the walk and the records it hands out. With
// null or too few bytes end_ stays 0, below at_, and next gives nothing.
WmfRecords::WmfRecords(const std::uint8_t* bytes, std::size_t count) : bytes_(bytes), end_(0), at_(kHeaderBytes) {
    if (!bytes || count < kHeaderBytes) return;
    const std::uint64_t declared = std::uint64_t{le::u32(bytes + 6)} * 2;
    end_ = declared < count ? static_cast<std::size_t>(declared) : count;
}

// The size tests are repeated here, so the walk stays inside the bytes even if they were not
// checked before. The end record is not handed out; it or a bad size moves at_ to end_, and later
// calls return false too.
bool WmfRecords::next(WmfRecord* record) {
    if (at_ > end_ || end_ - at_ < 6) return false;
    const std::uint32_t words = le::u32(bytes_ + at_);
    const std::uint16_t function = le::u16(bytes_ + at_ + 4);
    if (words < 3 || words > (end_ - at_) / 2 || function == 0) {
        at_ = end_;
        return false;
    }
    record->function = function;
    record->params = bytes_ + at_ + 6;
    record->paramWords = words - 3;
    record->offset = at_;
    at_ += std::size_t{words} * 2;
    return true;
}

}  // namespace kit
