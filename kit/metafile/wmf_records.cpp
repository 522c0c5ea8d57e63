/*
 * Turns the record list into a constant table and answers from it what is known of a function
 * number and how many parameter words a record's own counts ask for. checkMetafile looks a record
 * up first, then passes its shape and parameters to the length calculation and refuses the record
 * when the answer exceeds what is there. WmfWriter uses the same lookup to see whether a record
 * creates an object.
 */
#include "wmf_records.h"

#include <algorithm>
#include <array>

#include "kit/draw/le_bytes.h"

namespace kit {

namespace {

constexpr WmfRecordInfo kRecords[] = {
#define PELMOR_WMF_INFO(name, code, min, shape, objects, creates, played) \
    {#name, code, min, shape, objects, creates, played},
    PELMOR_WMF_RECORDS(PELMOR_WMF_INFO)
#undef PELMOR_WMF_INFO
};

// Strictly ascending, so a code entered twice also stops the build. The binary search in
// wmfRecordInfo would miss entries of an unsorted table.
constexpr bool ascending() {
    for (std::size_t i = 1; i < std::size(kRecords); ++i)
        if (kRecords[i - 1].code >= kRecords[i].code) return false;
    return true;
}
static_assert(ascending(), "the record table is kept in ascending order of function numbers");

// A count that stands for "more than any record holds".
constexpr std::uint64_t kTooMany = ~std::uint64_t{0} >> 2;

// Rounds up to whole words: 5 bytes take 3. kTooMany leaves room above it, so the few words added
// by the callers cannot wrap it to a small number.
std::uint64_t halfWords(std::int64_t bytes) {
    return bytes < 0 ? kTooMany : (static_cast<std::uint64_t>(bytes) + 1) / 2;
}

}  // namespace

const WmfRecordInfo* wmfRecordInfo(std::uint16_t function) {
    const auto* end = std::end(kRecords);
    // The search gives the first entry not below the function, which may be a different record or
    // the table's end; hence the test after it.
    const auto* at = std::lower_bound(std::begin(kRecords), end, function,
                                      [](const WmfRecordInfo& r, std::uint16_t f) { return r.code < f; });
    return at != end && at->code == function ? at : nullptr;
}

std::uint64_t wmfShapeWords(WmfShape shape, const std::uint8_t* params, std::size_t paramWords) {
    auto word = [&](std::size_t i) { return i < paramWords ? le::u16(params + 2 * i) : std::uint16_t{0}; };
    auto signedWord = [&](std::size_t i) { return static_cast<std::int16_t>(word(i)); };
    switch (shape) {
    case WmfShape::fixed:
        return 0;
    case WmfShape::points: {
        const std::int64_t n = signedWord(0);
        return n < 0 ? kTooMany : 1 + 2 * static_cast<std::uint64_t>(n);
    }
    case WmfShape::polyPolygon: {
        const std::uint64_t polygons = word(0);
        // The counts themselves do not fit, so the answer already exceeds paramWords and the loop
        // never reads past them.
        if (paramWords < 1 + polygons) return 1 + polygons;
        std::uint64_t points = 0;
        for (std::size_t i = 0; i < polygons; ++i) {
            const std::int16_t n = signedWord(1 + i);
            if (n < 0) return kTooMany;
            points += static_cast<std::uint64_t>(n);
        }
        // Two polygons of 3 and 4 points ask for 1 + 2 + 2 * 7 = 17 words.
        return 1 + polygons + 2 * points;
    }
    case WmfShape::textOut:
        return 1 + halfWords(signedWord(0)) + 2;
    case WmfShape::extTextOut:
        // The advances are optional and not counted here.
        return 4 + ((word(3) & 0x0006) ? 4 : 0) + halfWords(signedWord(2));
    case WmfShape::escape:
        return 2 + halfWords(word(1));
    case WmfShape::palette:
        return 2 + 2 * std::uint64_t{word(1)};
    }
    return kTooMany;
}

}  // namespace kit
