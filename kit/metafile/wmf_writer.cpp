/*
 * Builds a metafile in memory, one record at a time, and wraps the records in a header and an end
 * record when the bytes are asked for. A record is opened by begin, gets its parameters as 16-bit
 * words and is closed by end, which fills in its size; only one can be open at a time. Calls that
 * create an object return its slot, which later select and delete calls name. The slot table kept
 * here has to follow the numbering a player will arrive at, since the creating records do not
 * carry their slot. Calls that can refuse their input do so before opening a record, so a false
 * result leaves the records unchanged.
 */
#include "wmf_writer.h"

#include <algorithm>

#include "kit/draw/le_bytes.h"
#include "wmf_records.h"

namespace kit {

namespace {

constexpr std::uint16_t code(WmfFunction f) { return static_cast<std::uint16_t>(f); }

// The largest count that still reads as positive in a signed 16-bit word; wmfShapeWords takes a
// larger point or text count as negative.
constexpr std::size_t kMaxCount = 32767;

// Swaps red and blue and clears the top byte: 0x112233 becomes 0x332211.
constexpr std::uint32_t colourRef(std::uint32_t rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace

WmfWriter::WmfWriter() = default;

// recordStart_ keeps pointing at this record after end, until the next begin. intersectClipRect
// relies on that to find the last record written.
void WmfWriter::begin(std::uint16_t function) {
    recordStart_ = records_.size();
    le::append32(records_, 0);  // the size, filled by end()
    le::append16(records_, function);
}

void WmfWriter::word(std::uint16_t w) { le::append16(records_, w); }

// Coordinates are 16 bits wide in the file. A value outside them is moved to the nearest limit,
// 40000 to 32767, and counted in clamped_ instead of failing the call.
void WmfWriter::coordinate(std::int32_t v) {
    const std::int32_t clamped = std::clamp<std::int32_t>(v, -32768, 32767);
    if (clamped != v) ++clamped_;
    word(static_cast<std::uint16_t>(clamped));
}

// COLORREF: 0x00BBGGRR, written low word first.
void WmfWriter::colour(std::uint32_t rgb) { le::append32(records_, colourRef(rgb)); }

// The bytes, and a 0 byte after an odd count so the record stays in words.
void WmfWriter::text(const std::string& bytes) {
    records_.insert(records_.end(), bytes.begin(), bytes.end());
    if (bytes.size() % 2) records_.push_back(0);
}

// The size counts the whole record, its own two words and the function included. The parameters
// must fill whole words by now, as the division would lose an odd byte; text and the data copies
// pad for this reason.
void WmfWriter::end() {
    const std::uint32_t words = static_cast<std::uint32_t>((records_.size() - recordStart_) / 2);
    le::put32(records_.data() + recordStart_, words);
    maxRecordWords_ = std::max(maxRecordWords_, words);
}

// Takes the lowest free slot, as a player does. With slots 0 to 2 in use and 1 deleted, the next
// object gets 1, and the one after it 3. Any other choice would make later select records name the
// wrong object.
int WmfWriter::takeSlot() {
    const auto free = std::find(slots_.begin(), slots_.end(), false);
    const int slot = static_cast<int>(free - slots_.begin());
    if (free == slots_.end())
        slots_.push_back(true);
    else
        *free = true;
    // The highest number of slots ever needed, which a delete does not lower. It goes into the
    // header, and checkMetafile refuses object indexes at or above it.
    objectCount_ = std::max(objectCount_, slot + 1);
    return slot;
}

int WmfWriter::record(std::uint16_t function, std::initializer_list<std::uint16_t> params) {
    return record(function, params, {});
}

// The parameters are written as they are, without clamping, and the data follows them, padded to a
// whole word. The result is the new object's slot when the record table says the function creates
// one, otherwise -1, also for a function the table does not know.
int WmfWriter::record(std::uint16_t function, std::initializer_list<std::uint16_t> params,
                      const std::vector<std::uint8_t>& data) {
    begin(function);
    for (std::uint16_t p : params) word(p);
    records_.insert(records_.end(), data.begin(), data.end());
    if (data.size() % 2) records_.push_back(0);
    end();
    const WmfRecordInfo* info = wmfRecordInfo(function);
    return info && info->creates ? takeSlot() : -1;
}

void WmfWriter::setMapMode(int mode) { record(code(WmfFunction::SetMapMode), {static_cast<std::uint16_t>(mode)}); }

// A record of one point (or size): y (height) first.
void WmfWriter::pointRecord(std::uint16_t function, std::int32_t x, std::int32_t y) {
    begin(function);
    coordinate(y);
    coordinate(x);
    end();
}

// A rectangle as the bit-block records give it: height, width, top, left.
void WmfWriter::sizeAndPlace(const WmfRect& r) {
    coordinate(r.bottom - r.top);
    coordinate(r.right - r.left);
    coordinate(r.top);
    coordinate(r.left);
}

// A record of one rectangle: bottom, right, top, left.
void WmfWriter::rectRecord(std::uint16_t function, const WmfRect& r) {
    begin(function);
    coordinate(r.bottom);
    coordinate(r.right);
    coordinate(r.top);
    coordinate(r.left);
    end();
}

// A record of a count and as many points.
bool WmfWriter::pointsRecord(std::uint16_t function, const WmfPoint* points, std::size_t count) {
    // A null pointer is accepted for a count of 0, which writes a record without points.
    if (count > kMaxCount || (count && !points)) return false;
    begin(function);
    word(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) coordinate(points[i].x), coordinate(points[i].y);
    end();
    return true;
}

void WmfWriter::setWindowOrg(std::int32_t x, std::int32_t y) { pointRecord(code(WmfFunction::SetWindowOrg), x, y); }

void WmfWriter::setWindowExt(std::int32_t width, std::int32_t height) {
    pointRecord(code(WmfFunction::SetWindowExt), width, height);
}

void WmfWriter::setViewportOrg(std::int32_t x, std::int32_t y) {
    pointRecord(code(WmfFunction::SetViewportOrg), x, y);
}

void WmfWriter::setViewportExt(std::int32_t width, std::int32_t height) {
    pointRecord(code(WmfFunction::SetViewportExt), width, height);
}

void WmfWriter::saveDC() { record(code(WmfFunction::SaveDC), {}); }

// The number goes out as a signed 16-bit word, so -1 is written as 0xFFFF.
void WmfWriter::restoreDC(int saved) {
    record(code(WmfFunction::RestoreDC), {static_cast<std::uint16_t>(static_cast<std::int16_t>(saved))});
}

// Written with begin and end instead of record so the width goes through the clamping of
// coordinate; the slot must then be taken here.
int WmfWriter::createPen(int style, std::int32_t width, std::uint32_t rgb) {
    begin(code(WmfFunction::CreatePenIndirect));
    word(static_cast<std::uint16_t>(style));
    coordinate(width);
    // The width is a point in the record, and a pen uses only its x.
    word(0);
    colour(rgb);
    end();
    return takeSlot();
}

int WmfWriter::createBrush(int style, std::uint32_t rgb, int hatch) {
    begin(code(WmfFunction::CreateBrushIndirect));
    word(static_cast<std::uint16_t>(style));
    colour(rgb);
    word(static_cast<std::uint16_t>(hatch));
    end();
    return takeSlot();
}

// Five words of measures, four words holding pairs of bytes and 16 words of face name make 25
// parameter words.
int WmfWriter::createFont(const WmfFont& font) {
    begin(code(WmfFunction::CreateFontIndirect));
    coordinate(font.height);
    coordinate(font.width);
    coordinate(font.escapement);
    coordinate(font.orientation);
    coordinate(font.weight);
    // Words are stored low byte first, so the first of the two fields also comes first in the
    // file.
    auto pair = [this](std::uint8_t low, std::uint8_t high) { word(static_cast<std::uint16_t>(low | (high << 8))); };
    pair(font.italic, font.underline);
    pair(font.strikeOut, font.charSet);
    pair(font.outPrecision, font.clipPrecision);
    pair(font.quality, font.pitchAndFamily);
    // The face: up to 31 bytes and a 0, in a 32-byte field.
    std::string face = font.face.substr(0, std::min<std::size_t>(font.face.find('\0'), 31));
    // At most 31 bytes are left here, so the padding always adds a closing 0. The even length
    // means text appends nothing to the field.
    face.resize(32, '\0');
    text(face);
    end();
    return takeSlot();
}

// Rectangles are taken in the order given, without sorting or merging, so those of one band must
// follow each other, and the caller sets the order of bands and of edges within them. No
// rectangles give a region without scans and with zero bounds. The slot is set only on success.
bool WmfWriter::createRegion(const std::vector<WmfRect>& bands, int* slot) {
    // The scans: one per band, its rectangles' left and right edges.
    struct Scan {
        std::int32_t top, bottom;
        std::vector<std::int32_t> edges;
    };
    std::vector<Scan> scans;
    WmfRect bounds{0, 0, 0, 0};
    for (const WmfRect& r : bands) {
        // A new scan starts when top or bottom differs from the last one. Rectangles from 0 to 10
        // and from 20 to 30, both with top 0 and bottom 5, share one scan with the edges 0, 10,
        // 20, 30.
        if (scans.empty() || scans.back().top != r.top || scans.back().bottom != r.bottom)
            scans.push_back(Scan{r.top, r.bottom, {}});
        scans.back().edges.push_back(r.left);
        scans.back().edges.push_back(r.right);
        // The bounds start from the first rectangle; starting from the zeros would stretch them to
        // the origin.
        if (&r == &bands.front()) bounds = r;
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    // 11 words stand before the scans, from the chain word to the bounds. Each scan adds its edges
    // and 4 more words: top, bottom and the edge count, which is written both before and after the
    // edges.
    std::size_t words = 11, widest = 0;
    for (const Scan& scan : scans) {
        if (scan.edges.size() > kMaxCount) return false;
        words += 4 + scan.edges.size();
        widest = std::max(widest, scan.edges.size());
    }
    // The region's size in bytes has to fit its 16-bit field. One scan of 4 edges makes 11 + 4 + 4
    // = 19 words, so 38 is written.
    if (scans.size() > kMaxCount || 2 * words > kMaxCount) return false;
    begin(code(WmfFunction::CreateRegion));
    word(0);  // next in chain
    word(6);  // object type: region
    le::append32(records_, 0);
    word(static_cast<std::uint16_t>(2 * words));  // bytes of the region
    word(static_cast<std::uint16_t>(scans.size()));
    word(static_cast<std::uint16_t>(widest));
    coordinate(bounds.left);
    coordinate(bounds.top);
    coordinate(bounds.right);
    coordinate(bounds.bottom);
    for (const Scan& scan : scans) {
        word(static_cast<std::uint16_t>(scan.edges.size()));
        coordinate(scan.top);
        coordinate(scan.bottom);
        for (std::int32_t x : scan.edges) coordinate(x);
        word(static_cast<std::uint16_t>(scan.edges.size()));
    }
    end();
    *slot = takeSlot();
    return true;
}

void WmfWriter::selectClipRegion(int slot) {
    record(code(WmfFunction::SelectClipRegion), {static_cast<std::uint16_t>(slot)});
}

void WmfWriter::selectObject(int slot) {
    record(code(WmfFunction::SelectObject), {static_cast<std::uint16_t>(slot)});
}

void WmfWriter::deleteObject(int slot) {
    record(code(WmfFunction::DeleteObject), {static_cast<std::uint16_t>(slot)});
    // The slot becomes free for the next object created. The range test keeps a number outside the
    // table, such as the -1 from record, from being used as an index.
    if (slot >= 0 && static_cast<std::size_t>(slot) < slots_.size()) slots_[static_cast<std::size_t>(slot)] = false;
}

// The colour is split by hand into its low and high words: 0x112233 goes out as 0x2211, then
// 0x0033.
void WmfWriter::setTextColor(std::uint32_t rgb) {
    const std::uint32_t ref = colourRef(rgb);
    record(code(WmfFunction::SetTextColor), {static_cast<std::uint16_t>(ref), static_cast<std::uint16_t>(ref >> 16)});
}

void WmfWriter::setBkColor(std::uint32_t rgb) {
    const std::uint32_t ref = colourRef(rgb);
    record(code(WmfFunction::SetBkColor), {static_cast<std::uint16_t>(ref), static_cast<std::uint16_t>(ref >> 16)});
}

void WmfWriter::setBkMode(int mode) { record(code(WmfFunction::SetBkMode), {static_cast<std::uint16_t>(mode)}); }
void WmfWriter::setPolyFillMode(int mode) {
    record(code(WmfFunction::SetPolyFillMode), {static_cast<std::uint16_t>(mode)});
}
void WmfWriter::setROP2(int mode) { record(code(WmfFunction::SetROP2), {static_cast<std::uint16_t>(mode)}); }
void WmfWriter::setTextAlign(int align) {
    record(code(WmfFunction::SetTextAlign), {static_cast<std::uint16_t>(align)});
}
void WmfWriter::setStretchBltMode(int mode) {
    record(code(WmfFunction::SetStretchBltMode), {static_cast<std::uint16_t>(mode)});
}

// Two clip rectangles in a row are one, their intersection: the clip is the
// same, and some readers lose the picture's drawing after the second.
void WmfWriter::intersectClipRect(const WmfRect& r) {
    // 14 bytes are the size, the function and four coordinates. The test looks only at the last
    // record, so anything written in between, a saveDC for instance, keeps the two clips apart.
    const bool follows = !records_.empty() && records_.size() - recordStart_ == 14 &&
                         le::u16(records_.data() + recordStart_ + 4) == code(WmfFunction::IntersectClipRect);
    if (!follows) {
        rectRecord(code(WmfFunction::IntersectClipRect), r);
        return;
    }
    const std::uint8_t* p = records_.data() + recordStart_ + 6;
    auto at = [p](int i) { return static_cast<std::int16_t>(le::u16(p + 2 * i)); };
    // The record holds bottom, right, top, left, so the words are read back in reverse. The values
    // must be copied out before the resize, because p points into the record about to be removed.
    const WmfRect before{at(3), at(2), at(1), at(0)};
    // The old record is cut off and the intersection written in its place: left and right edges of
    // 0 to 100 followed by 50 to 200 leave 50 to 100.
    records_.resize(recordStart_);
    rectRecord(code(WmfFunction::IntersectClipRect),
               WmfRect{std::max<std::int32_t>(before.left, r.left), std::max<std::int32_t>(before.top, r.top),
                       std::min<std::int32_t>(before.right, r.right), std::min<std::int32_t>(before.bottom, r.bottom)});
}
void WmfWriter::moveTo(std::int32_t x, std::int32_t y) { pointRecord(code(WmfFunction::MoveTo), x, y); }
void WmfWriter::lineTo(std::int32_t x, std::int32_t y) { pointRecord(code(WmfFunction::LineTo), x, y); }
void WmfWriter::rectangle(const WmfRect& r) { rectRecord(code(WmfFunction::Rectangle), r); }
void WmfWriter::ellipse(const WmfRect& r) { rectRecord(code(WmfFunction::Ellipse), r); }

bool WmfWriter::polygon(const WmfPoint* points, std::size_t count) {
    return pointsRecord(code(WmfFunction::Polygon), points, count);
}

bool WmfWriter::polyline(const WmfPoint* points, std::size_t count) {
    return pointsRecord(code(WmfFunction::Polyline), points, count);
}

// All the counts come first, then the points of all polygons in one run, so points must hold the
// sum of the counts, in polygon order. Every count is tested before begin, since a record once
// opened is not taken back.
bool WmfWriter::polyPolygon(const WmfPoint* points, const std::size_t* counts, std::size_t polygons) {
    if (polygons > kMaxCount || (polygons && !counts)) return false;
    std::size_t total = 0;
    for (std::size_t i = 0; i < polygons; ++i) {
        if (counts[i] > kMaxCount) return false;
        total += counts[i];
    }
    if (total && !points) return false;
    begin(code(WmfFunction::PolyPolygon));
    word(static_cast<std::uint16_t>(polygons));
    for (std::size_t i = 0; i < polygons; ++i) word(static_cast<std::uint16_t>(counts[i]));
    for (std::size_t i = 0; i < total; ++i) coordinate(points[i].x), coordinate(points[i].y);
    end();
    return true;
}

// The raster operation takes two words, low word first, and the size and place four, which makes
// the 6 the record table asks for.
void WmfWriter::patBlt(const WmfRect& r, std::uint32_t rop) {
    begin(code(WmfFunction::PatBlt));
    le::append32(records_, rop);
    sizeAndPlace(r);
    end();
}

// Here the text stands before the position, the other way round from extTextOut. The padding of an
// odd text keeps y and x on word boundaries.
bool WmfWriter::textOut(std::int32_t x, std::int32_t y, const std::string& bytes) {
    if (bytes.size() > kMaxCount) return false;
    begin(code(WmfFunction::TextOut));
    word(static_cast<std::uint16_t>(bytes.size()));
    text(bytes);
    coordinate(y);
    coordinate(x);
    end();
    return true;
}

// The rectangle is written only when options has 0x0002 or 0x0004, the same test wmfShapeWords
// makes; if the two differed, a reader would take rectangle words for text. Its edges go left,
// top, right, bottom, not reversed as in rectRecord.
bool WmfWriter::extTextOut(std::int32_t x, std::int32_t y, int options, const WmfRect* rect, const std::string& bytes,
                           const std::int32_t* advances) {
    const bool withRect = (options & 0x0006) != 0;
    if (bytes.size() > kMaxCount || (withRect && !rect)) return false;
    begin(code(WmfFunction::ExtTextOut));
    coordinate(y);
    coordinate(x);
    word(static_cast<std::uint16_t>(bytes.size()));
    word(static_cast<std::uint16_t>(options));
    if (withRect) {
        coordinate(rect->left);
        coordinate(rect->top);
        coordinate(rect->right);
        coordinate(rect->bottom);
    }
    text(bytes);
    // One advance per byte of the text, so the array must be as long as the string. Null leaves
    // them out, and only the record's size tells a reader whether they are there.
    if (advances)
        for (std::size_t i = 0; i < bytes.size(); ++i) coordinate(advances[i]);
    end();
    return true;
}

// The source rectangle comes before the destination, and the bitmap follows the 10 fixed words. An
// empty bitmap is refused.
bool WmfWriter::dibStretchBlt(const WmfRect& destination, const WmfRect& source, std::uint32_t rop,
                              const std::vector<std::uint8_t>& packedDib) {
    // A record's size is a 32-bit count of words.
    if (packedDib.empty() || packedDib.size() / 2 > 0xFFFFFFF0u) return false;
    begin(code(WmfFunction::DibStretchBlt));
    le::append32(records_, rop);
    sizeAndPlace(source);
    sizeAndPlace(destination);
    records_.insert(records_.end(), packedDib.begin(), packedDib.end());
    if (packedDib.size() % 2) records_.push_back(0);
    end();
    return true;
}

// Puts the file together in a new buffer and changes nothing in the writer, so recording can go on
// and the bytes be asked for again. Without records the result is 24 bytes, the 12 words
// checkMetafile requires at least.
std::vector<std::uint8_t> WmfWriter::bytes() const {
    // The end record: a size of 3 words, low word first, and function 0.
    constexpr std::uint8_t kEnd[] = {3, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> out;
    out.reserve(18 + records_.size() + sizeof kEnd);
    le::append16(out, 1);       // in memory
    le::append16(out, 9);       // header words
    le::append16(out, 0x0300);  // version
    le::append32(out, static_cast<std::uint32_t>((18 + records_.size() + sizeof kEnd) / 2));
    le::append16(out, static_cast<std::uint16_t>(objectCount_));
    le::append32(out, maxRecordWords_);
    le::append16(out, 0);
    out.insert(out.end(), records_.begin(), records_.end());
    out.insert(out.end(), std::begin(kEnd), std::end(kEnd));
    return out;
}

}  // namespace kit
