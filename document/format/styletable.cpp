/*
 * Holds the eight styles of a document, reads and writes them, and sets up the fonts, colours and
 * styles a new document starts with. Font and colour numbers inside a style are indexes into the
 * tables beside it, so a style sheet file carries its own two tables, and loading translates each
 * index into the document's tables. The built-in titles use font 1 and therefore count on
 * initDefaultFonts having filled an empty font table first. A table whose allocation failed stays
 * usable: lookups give the default entry and its count is 0.
 */
#include "document/format/styletable.h"

#include <cstdio>
#include <new>
#include <ostream>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "document/format/colortable.h"
#include "document/format/docoptions.h"
#include "document/format/facelookup.h"
#include "document/format/fonttable.h"
#include "document/format/rtfwords.h"
#include "document/format/streamio.h"

namespace {

// The least bytes of one stored style entry: tags 4, 6, 8 and 7, the 17
// attribute bytes, the tab count and the five character bytes.
constexpr std::uint64_t kLeastStyleBytes = 1 + 1 + 17 + 1 + 2 + 1 + 5;

}  // namespace

qStyleTable::qStyleTable() {
    void* memory = heap::alloc(sizeof(qStyleAttr) * kStyleCount, false);
    if (!memory) return;
    entries_ = static_cast<qStyleAttr*>(memory);
    // The memory is raw, so each entry is constructed in place; the destructor has to destroy each
    // one by hand before it frees the block.
    for (int i = 0; i < kStyleCount; ++i) new (entries_ + i) qStyleAttr;
}

qStyleTable::~qStyleTable() {
    if (!entries_) return;
    for (int i = 0; i < kStyleCount; ++i) entries_[i].~qStyleAttr();
    heap::free(entries_);
}

const qStyleAttr& qStyleTable::style(int index) const {
    if (!entries_) return default_;
    return entries_[(index < 0 || index >= count_) ? 0 : index];
}

qStyleAttr& qStyleTable::style(int index) {
    return const_cast<qStyleAttr&>(static_cast<const qStyleTable*>(this)->style(index));
}

void qStyleTable::copyFrom(const qStyleTable& other) {
    if (!entries_ || !other.entries_ || &other == this) return;
    for (int i = 0; i < count_; ++i) entries_[i] = other.entries_[i < other.count_ ? i : 0];
}

int qStyleTable::readFromFile(qFileStream& in) {
    if (docio::u8(in) != kTag || in.error()) return 0;
    const auto n = docio::get<std::int16_t>(in);
    // The least entry is 28 bytes, so a count of 8 needs at least 224 bytes left. The check bounds
    // the loop below before any entry is touched.
    if (in.error() || n < 0 || static_cast<std::uint64_t>(n) * kLeastStyleBytes > docio::bytesLeft(in)) return 0;
    const int kept = entries_ ? (n < count_ ? n : count_) : 0;
    for (int i = 0; i < n; ++i) {
        if (i < kept) {
            // Entries are read straight into the table, so a failure part way leaves the earlier
            // ones replaced. initStyleSheet loads into a scratch table for this reason.
            if (!entries_[i].readFromFile(in)) return 0;
        } else {
            // A surplus entry has no fixed length because of its tab stops, so it is read in full
            // to get past it.
            qStyleAttr scratch;
            if (!scratch.readFromFile(in)) return 0;
        }
    }
    if (entries_)
        for (int i = kept; i < count_; ++i) entries_[i] = default_;
    return 1;
}

int qStyleTable::writeToFile(qFileStream& out) const {
    // Without entries count() is 0, so an empty record is written and the loop does not touch the
    // null pointer.
    const std::int16_t n = static_cast<std::int16_t>(count());
    out.writeByte(kTag).writeRaw(n);
    for (int i = 0; i < n; ++i)
        if (!entries_[i].writeToFile(out)) return 0;
    return out.error() ? 0 : 1;
}

bool qStyleTable::writeRtf(std::ostream& out) const {
    rtf::word(out, "{\\stylesheet{");
    qStyleAttr::writeRtf(style(0), out, default_);
    rtf::word(out, "\\snext0 Normal;}\n");
    for (int i = 1; i < kStyleCount; ++i) {
        rtf::word(out, "{\\s", i);
        // Styles 1 to 7 are written as differences from style 0, which is what \sbasedon0
        // declares; style 0 itself is written against the default entry.
        qStyleAttr::writeRtf(style(i), out, style(0));
        // After a title or caption (1 to 3) the next paragraph returns to Normal; a user style is
        // followed by itself.
        rtf::word(out, "\\sbasedon0\\snext", i <= 3 ? 0 : i);
        rtf::word(out, " ");
        rtf::word(out, kStyleNames[i]);
        rtf::word(out, ";}");
        if ((i + 1) % 4 == 0 && i + 1 < kStyleCount) rtf::word(out, "\n");
    }
    rtf::word(out, "}\n");
    return out.good();
}

namespace {

// An index as a character attribute stores it: below 0 gives 0, 224 and
// above 223.
std::uint8_t storedIndex(int index) {
    if (index < 0) return 0;
    if (index >= 224) return 223;
    return static_cast<std::uint8_t>(index);
}

// The document's index of the face a scratch item names. An item that is
// not installed is matched by its face, not by its faceId of -1, which
// every face that is not installed shares.
int mapFont(const qFontItem& item, qFontTable& fonts) {
    if (item.face.empty()) return -1;
    // The position is tried first because findFace ignores case while addFont compares exactly.
    // ARIAL in the style sheet thus finds the document's Arial instead of adding a second item.
    if (item.faceId >= 0) {
        const int found = fonts.findFont(item.faceId);
        if (found >= 0) return found;
    }
    return fonts.addFont(item.face, item.faceId);
}

int mapColor(const qColorEntry& e, qColorTable& colors) {
    const int found = colors.findColor(e.red, e.green, e.blue);
    return found >= 0 ? found : colors.addColor(e.red, e.green, e.blue);
}

}  // namespace

int qStyleTable::loadStyleFile(const qString& path, qFontTable& fonts, qColorTable& colors) {
    qFileStream in(path.c_str(), 'r');
    if (in.error()) return 0;
    qFontTable scratchFonts;
    qColorTable scratchColors;
    // The records must be read in the order saveStyleFile writes them. The document's tables are
    // not changed until all three have succeeded, though this table may be.
    if (!scratchFonts.readFromFile(in) || !scratchColors.readFromFile(in) || !readFromFile(in)) return 0;
    if (!entries_) return 0;
    // Faces come from the file with a faceId of -1; without this step mapFont could not match them
    // by position.
    scratchFonts.rebindFaces();
    for (int i = 0; i < count_; ++i) {
        qCharAttr& c = entries_[i].chars;
        // Until this line c.font is an index into the scratch table. If scratch item 1 has
        // position 5 and the document holds position 5 at item 3, the style gets 3. An index past
        // the scratch fonts has no face and becomes 0, as does a face for which the document's
        // table is full.
        c.font = storedIndex(mapFont(scratchFonts.itemOf(c.font), fonts));
        c.color = storedIndex(mapColor(scratchColors.colourOf(c.color), colors));
    }
    return 1;
}

int qStyleTable::saveStyleFile(const qString& path, const qFontTable& fonts, const qColorTable& colors) const {
    qFileStream out(path.c_str(), 'w');
    const bool written = !out.error() && fonts.writeToFile(out) && colors.writeToFile(out) && writeToFile(out);
    // close stands first in the condition so that it runs even after a failed write, and the file
    // is closed before it is removed.
    if (out.close() && written) return 1;
    std::remove(path.c_str());
    return 0;
}

// --- the document defaults ------------------------------------------------------------------------

void initDefaultFonts(qFontTable& fonts) {
    fonts.setMaximum(qFontTable::kDocumentMaximum);
    // findFace answers -1 or a position, so -2 cannot equal the first result. The loop then
    // follows the rule of rebindFaces: a face found at the same position as the one before gets
    // -1.
    int previous = -2;
    for (const char* face : {"Times New Roman", "Arial", "Symbol", "Courier New"}) {
        int found = findFace(face);
        const int kept = found == previous ? -1 : found;
        previous = found;
        fonts.addFont(face, kept);
    }
}

void initDefaultColors(qColorTable& colors, const qOptionColors& options) {
    colors.setMaximum(qColorTable::kDocumentMaximum);
    const qReservedColors r = reservedColors(options);
    colors.setEntry(0, r.text.red, r.text.green, r.text.blue);
    colors.setEntry(1, r.background.red, r.background.green, r.background.blue);
    colors.setEntry(2, r.grey.red, r.grey.green, r.grey.blue);
    colors.setFirstUser(3);
}

namespace {

qStyleAttr normalTemplate() {
    qStyleAttr t;
    // Every field has a definite value here, none is left unset, so an attribute resolved against
    // this template has nothing left to inherit but tab stops.
    t.para.base = {0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f};
    t.chars = {0, 12, 0, 0, static_cast<std::uint8_t>(qCharAttr::kBoldOff | qCharAttr::kItalicOff |
                                                      qCharAttr::kUnderlineOff)};
    return t;
}

}  // namespace

void setBuiltInStyles(qStyleTable& styles) {
    // Without entries style(i) would hand out the default entry, and the writes below would change
    // that instead.
    if (!styles.hasEntries()) return;
    const qStyleAttr t = styles.defaultEntry();
    for (int i = 0; i < kStyleCount; ++i) styles.style(i) = t;
    // MainTitle, SubTitle and Caption: keep fields (bits 0-1 together, 2-3
    // with the next paragraph; 1 on), spacing, font, size and bold.
    const struct {
        int index;
        std::uint8_t keep, spaceBefore, spaceAfter, font, size;
        bool bold;
    } titles[] = {{1, 0x05, 10, 2, 1, 12, true}, {2, 0x05, 4, 0, 1, 10, true}, {3, 0x01, 0, 0, 1, 10, false}};
    for (const auto& d : titles) {
        qStyleAttr& s = styles.style(d.index);
        // 0x05 switches on both keep fields; the caption's 0x01 keeps its lines together but does
        // not tie it to the next paragraph.
        s.para.base.keep = d.keep;
        s.para.base.spaceBefore = d.spaceBefore;
        s.para.base.spaceAfter = d.spaceAfter;
        s.chars.font = d.font;
        s.chars.size = d.size;
        // Bits 4 and 5 are cleared before kBoldOn is set, so the template's value there does not
        // mix with it; the other style bits stay.
        if (d.bold) s.chars.style = static_cast<std::uint8_t>((t.chars.style & ~0x30) | qCharAttr::kBoldOn);
    }
}

void initStyleSheet(qStyleTable& styles, qFontTable& fonts, qColorTable& colors, const qString& programFolder) {
    // This comes first because setBuiltInStyles copies the default entry into every style.
    // copyFrom leaves the default entry alone, so it is the same on both paths.
    styles.defaultEntry() = normalTemplate();
    qStyleTable scratch;
    if (scratch.loadStyleFile(programFolder + "Default.sty", fonts, colors)) {
        styles.copyFrom(scratch);
        return;
    }
    setBuiltInStyles(styles);
}
