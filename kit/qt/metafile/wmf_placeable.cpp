// Placeable metafile files: reading them (from bytes and from a file) and
// writing a metafile in that form.
#include <QFile>

#include <algorithm>
#include <cstdlib>

#include "kit/draw/le_bytes.h"
#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf_records.h"
#include "kit/qt/fonts/text.h"

namespace kit {

namespace {

constexpr std::size_t kPlaceable = PlaceableHeader::kSize;
// The standard metafile header, nine 16-bit words, which follows directly after the placeable one.
constexpr std::size_t kMetaHeader = 18;

// Always answers false, so that a check can return it directly; `why` may be null.
bool fail(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

// Checks the placeable header in the first `count` bytes of a file of
// `available` bytes, and the metafile size its metafile header gives against
// what the file holds; answers the picture's extents.
bool readHeaders(const std::uint8_t* bytes, std::size_t count, std::uint64_t available, PlaceableHeader* header,
                 std::int32_t* xExt, std::int32_t* yExt, std::string* why) {
    // `available` must be at least `count`, or the size check further down would wrap round.
    // *header is filled once every check has passed; the extents may be set even on failure.
    if (!bytes || count < kPlaceable) return fail(why, "the placeable metafile's header is cut short");
    const std::uint32_t key = le::u32(bytes);
    if (key != PlaceableHeader::kKey) return fail(why, "the file is no placeable metafile (its key is wrong)");
    PlaceableHeader h;
    h.left = le::i16(bytes + 6);
    h.top = le::i16(bytes + 8);
    h.right = le::i16(bytes + 10);
    h.bottom = le::i16(bytes + 12);
    h.unitsPerInch = le::u16(bytes + 14);
    // Worked out in int from 16-bit edges, so the difference reaches 65535 at most and does not
    // wrap.
    const std::int32_t width = h.right - h.left, height = h.bottom - h.top;
    if (width < 1 || height < 1)
        return fail(why, "the placeable metafile's box is " + std::to_string(width) + " x " + std::to_string(height) +
                             " units: it has no size");
    // A resolution of 0 counts as 2540, one unit being a hundredth of a millimetre. A box 1440
    // wide at 1440 units per inch gives 2540. The largest product, 65535 * 2540 = 166458900, still
    // fits 32 bits.
    const std::int32_t inch = h.unitsPerInch < 1 ? 2540 : h.unitsPerInch;
    *xExt = width * 2540 / inch;
    *yExt = height * 2540 / inch;
    // The division rounds down, so a box 1 unit wide at 5080 per inch comes out as 0.
    if (*xExt < 1 || *yExt < 1)
        return fail(why, "the placeable metafile's box is smaller than a hundredth of a millimetre");
    if (count - kPlaceable < kMetaHeader) return fail(why, "the metafile's header is cut short");
    // The header counts its size in 16-bit words; widening before doubling keeps a huge count from
    // wrapping to a small one.
    const std::uint64_t size = std::uint64_t{le::u32(bytes + kPlaceable + 6)} * 2;
    if (size > available - kPlaceable)
        return fail(why, "the metafile is cut short: its header gives " + std::to_string(size) + " bytes, " +
                             std::to_string(available - kPlaceable) + " are there");
    *header = h;
    return true;
}

bool fits16(std::int64_t v) { return v >= -32768 && v <= 32767; }

}  // namespace

// Works on a file held whole in memory, so `count` is also what is available. `header` may be null
// and is filled only on success.
bool readPlaceable(const std::uint8_t* bytes, std::size_t count, Metafile* out, std::string* why,
                   PlaceableHeader* header) {
    PlaceableHeader h;
    std::int32_t xExt = 0, yExt = 0;
    if (!readHeaders(bytes, count, count, &h, &xExt, &yExt, why) ||
        !metafileFromBits(bytes + kPlaceable, count - kPlaceable, Metafile::kAnisotropic, xExt, yExt, out, why))
        return false;
    if (header) *header = h;
    return true;
}

bool loadPlaceableFile(const std::string& fileName, Metafile* out, std::string* why) {
    QFile file(qt::toQString(fileName));
    if (!file.open(QIODevice::ReadOnly)) return fail(why, "the file cannot be opened");
    const qint64 available = file.size();
    std::uint8_t head[kPlaceable + kMetaHeader] = {};
    const qint64 got = file.read(reinterpret_cast<char*>(head), sizeof head);
    // A short read is no error here: readHeaders gets the count and tells which header is cut
    // short.
    if (got < 0 || available < got) return fail(why, "the file cannot be read");
    // The headers are checked against the file's size before its body is
    // read, so a damaged size never decides how much is allocated.
    PlaceableHeader h;
    std::int32_t xExt = 0, yExt = 0;
    if (!readHeaders(head, static_cast<std::size_t>(got), static_cast<std::uint64_t>(available), &h, &xExt, &yExt,
                     why))
        return false;
    // At most the file's size, as readHeaders has checked. Bytes after the size the header gives
    // are not read.
    const std::size_t size = kPlaceable + std::size_t{le::u32(head + kPlaceable + 6)} * 2;
    std::vector<std::uint8_t> body(size);
    // Back to the start, because the body takes in both headers again for readPlaceable, which
    // repeats the checks on the full bytes.
    if (!file.seek(0) || file.read(reinterpret_cast<char*>(body.data()), static_cast<qint64>(size)) !=
                             static_cast<qint64>(size))
        return fail(why, "the file cannot be read");
    return readPlaceable(body.data(), body.size(), out, why);
}

// XOR of the header's first ten words, bytes 0 to 19; the sum itself is stored at byte 20, outside
// what it covers.
std::uint16_t placeableChecksum(const std::uint8_t* header) {
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= le::u16(header + 2 * i);
    return sum;
}

bool placeableHeaderFor(const Metafile& metafile, PlaceableHeader* header, std::string* why) {
    WmfHeader wmf;
    if (!checkMetafile(metafile.bytes.data(), metafile.bytes.size(), &wmf, why)) return false;
    if (metafile.xExt < 1 || metafile.yExt < 1) return fail(why, "the metafile's extents have no size");
    // The first origin and the first extent in the records count, and later ones are ignored.
    // Without an origin record the box starts at 0, 0.
    bool haveOrigin = false, haveExtent = false;
    std::int64_t x = 0, y = 0, w = 0, h = 0;
    WmfRecords records(metafile);
    WmfRecord r;
    while (records.next(&r) && !(haveOrigin && haveExtent)) {
        if (r.function == static_cast<std::uint16_t>(WmfFunction::SetWindowOrg) && !haveOrigin) {
            // The record stores its parameters with y before x, and the extent below likewise has
            // the height first.
            y = r.i16(0), x = r.i16(1), haveOrigin = true;
        } else if (r.function == static_cast<std::uint16_t>(WmfFunction::SetWindowExt) && !haveExtent) {
            h = r.i16(0), w = r.i16(1), haveExtent = true;
        }
    }
    PlaceableHeader p;
    if (haveExtent) {
        // The box runs from the window origin over the extent; a negative
        // extent (an axis turned round) boxes the same area.
        const std::int64_t x2 = x + w, y2 = y + h;
        // For example, x 100 with width -300 gives x2 = -200 and a box from -200 to 100. Both ends
        // have to fit the header's 16-bit fields.
        if (w == 0 || h == 0 || !fits16(x2) || !fits16(y2))
            return fail(why, "the metafile's window does not fit a placeable header");
        p.left = static_cast<std::int16_t>(std::min(x, x2));
        p.right = static_cast<std::int16_t>(std::max(x, x2));
        p.top = static_cast<std::int16_t>(std::min(y, y2));
        p.bottom = static_cast<std::int16_t>(std::max(y, y2));
        // Units per inch, rounded to the nearest: a window 1000 wide over an extent of 2540 gives
        // 1000. The header has one resolution for both axes, taken from the width; xExt is at
        // least 1 by the check above.
        const std::int64_t inch = (std::llabs(w) * 2540 + metafile.xExt / 2) / metafile.xExt;
        p.unitsPerInch = static_cast<std::uint16_t>(std::clamp<std::int64_t>(inch, 1, 65535));
    } else {
        // No window: the box is the picture's extents, in hundredths of a
        // millimetre, or tenths or whole millimetres where they are too large.
        std::int32_t unit = 1;
        while (unit <= 100 && (metafile.xExt / unit > 32767 || metafile.yExt / unit > 32767)) unit *= 10;
        // Extents of 50000 x 20000 exceed 32767, so the unit becomes 10 and the box 5000 x 2000 at
        // 254 per inch. A unit past 100 means too large even in whole millimetres; a thin side may
        // also divide down to 0, and both are refused.
        if (unit > 100 || metafile.xExt / unit < 1 || metafile.yExt / unit < 1)
            return fail(why, "the metafile's extents do not fit a placeable header");
        p.right = static_cast<std::int16_t>(metafile.xExt / unit);
        p.bottom = static_cast<std::int16_t>(metafile.yExt / unit);
        p.unitsPerInch = static_cast<std::uint16_t>(2540 / unit);
    }
    // What a reader makes of the box: a picture of no size is not written.
    const std::int32_t inch = p.unitsPerInch;
    // The same arithmetic as in readHeaders, so that a box which would be refused on reading is
    // refused before it is written.
    if ((p.right - p.left) * 2540 / inch < 1 || (p.bottom - p.top) * 2540 / inch < 1)
        return fail(why, "the metafile's window is too narrow for a placeable header");
    *header = p;
    return true;
}

// *out is replaced only once the header could be made; on failure it keeps what it had.
bool writePlaceable(const Metafile& metafile, std::vector<std::uint8_t>* out, std::string* why) {
    PlaceableHeader p;
    if (!placeableHeaderFor(metafile, &p, why)) return false;
    // Starts as zeros, which is what the fields not set below keep; they enter the checksum as
    // such.
    std::vector<std::uint8_t> file(kPlaceable, 0);
    le::put32(&file[0], PlaceableHeader::kKey);
    le::put16(&file[6], static_cast<std::uint16_t>(p.left));
    le::put16(&file[8], static_cast<std::uint16_t>(p.top));
    le::put16(&file[10], static_cast<std::uint16_t>(p.right));
    le::put16(&file[12], static_cast<std::uint16_t>(p.bottom));
    le::put16(&file[14], p.unitsPerInch);
    // Set after the other fields, since it is computed from the bytes already in place.
    le::put16(&file[20], placeableChecksum(file.data()));
    file.insert(file.end(), metafile.bytes.begin(), metafile.bytes.end());
    *out = std::move(file);
    return true;
}

}  // namespace kit
