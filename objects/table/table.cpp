// The table object: construction and initial settings, the columns from a
// running program, binding, snapshots and change checks, the font and
// colour bookkeeping, the file and tape records and the saved size.
// Layout, painting and RTF are in files of their own.
#include "objects/table/table.h"

#include "core/runtime/heap.h"
#include "core/runtime/saturate.h"
#include "core/streams/stream.h"
#include "document/format/streamio.h"
#include "objects/records/io.h"
#include "objects/plot/settings/tablemarks.h"
#include "values/value/qdata.h"
#include "values/var/var.h"

namespace {

// A column record takes at least its two empty strings and four bytes.
constexpr std::uint64_t kLeastColumnBytes = 10;

}  // namespace

// The base method is called by name because the override below marks a change only when a column's
// variable has changed, and there are no columns yet. Without an owner, layout(), paint() and
// draw() return at once.
qTable::qTable() { qObject::markDataChanged(); }

qTable::qTable(qDocInfo* owner, bool applyDefaults) : owner(owner) {
    qObject::markDataChanged();
    // Both differ from the values in the class: a table made without the initial settings has no
    // lines and no rows.
    tableFlags = 0;
    rowCount = 0;
    if (applyDefaults) applyDefaultStyle();
}

qTable::qTable(qDocInfo* owner, qVar* const* data, qVar* const* headers, int count) : qTable(owner, true) {
    setColumns(data, headers, count);
    // Freezing comes after setColumns(), which replaces the columns and would lose any earlier
    // snapshot. With keepData set, markDataChanged() no longer reacts to the variables.
    freezeData(true);
    tableFlags |= keepData;
}

qTable::~qTable() { releaseColumns(); }

void qTable::releaseColumns() {
    heap::destroyObjects(columns, columnCount);
    // Pointer and count are reset together, so loops over the columns find none until new ones are
    // in place.
    columns = nullptr;
    columnCount = 0;
}

void qTable::applyDefaultStyle() {
    setFlagBit6(1);
    setSizeLocked(1);
    releaseColumns();
    firstElement = 0;
    rowCount = 10;
    frameKind = 3;
    auxColor = 1;
    font = qObjectFont{0, 0, 10, 0};
    tableFlags = verticalLines;
    charWidth = rowHeight = 0;
    widthPx = heightPx = screenWidthPx = screenHeightPx = 0;
    layoutDevice.clear();
    layoutResX = layoutResY = 0;
    // With the scales at 0 the layout key does not match an owner with positive screen scales, so
    // the next computeExtent() measures again.
    layoutScaleX = layoutScaleY = 0;
}

// The old columns go first. If the count is not 1 to 127 or the new columns cannot be made, the
// table stays empty with no rows.
void qTable::setColumns(qVar* const* data, qVar* const* headers, int count) {
    releaseColumns();
    rowCount = 0;
    if (count <= 0 || count > kMaxColumns) return;
    qTableCol* fresh = nullptr;
    if (!heap::makeObjects(count, fresh)) return;
    columns = fresh;
    columnCount = static_cast<std::int8_t>(count);
    std::uint32_t rows = 0;
    for (int i = 0; i < count; ++i) {
        qTableCol& c = columns[i];
        // Either array may be null, as may single entries. A column without a variable can still
        // have a header.
        c.variable = data ? data[i] : nullptr;
        if (c.variable) {
            const char* shown = c.variable->reportName();
            c.name = c.reference = shown ? shown : "";
        }
        const qVar* h = headers ? headers[i] : nullptr;
        if (h && h->value && h->value->isValid()) c.header = h->value->getString();
        // A missing, invalid or empty header falls back to the variable's name.
        if (c.header.empty()) c.header = c.name;
        const std::uint32_t n = c.elementCount();
        if (n > rows) rows = n;
    }
    // The longest column sets the rows, up to 999: columns of 5, 40 and 1200 elements give 999.
    // The limit also keeps the count within 16 bits.
    rowCount = static_cast<std::int16_t>(rows > kMaxProgramRows ? kMaxProgramRows : rows);
}

void qTable::freezeData(bool on) {
    for (int i = 0; i < columnCount; ++i) columns[i].setFrozen(on);
}

// --- binding and changes ---------------------------------------------------------------------

void qTable::markDataChanged() {
    // A table that keeps its data ignores its variables. For others one changed variable is
    // enough; the variables' own marks stay set until clearDataChanged().
    if (tableFlags & keepData) return;
    for (int i = 0; i < columnCount; ++i)
        if (columns[i].variable && (columns[i].variable->flags & qVar::VAR_CHANGED)) {
            qObject::markDataChanged();
            return;
        }
}

void qTable::bindVariables(qExModule* scope) {
    for (int i = 0; i < columnCount; ++i) columns[i].bind(scope);
}

void qTable::clearDataChanged() {
    // The mark belongs to the variable, not to the table, so clearing it here clears it for
    // everything else that looks at the same variable. Call this after they have all checked.
    for (int i = 0; i < columnCount; ++i)
        if (columns[i].variable) columns[i].variable->flags &= static_cast<std::uint8_t>(~qVar::VAR_CHANGED);
}

int qTable::refersToVariable(const char* module, const char* name) {
    for (int i = 0; i < columnCount; ++i)
        if (columns[i].refersTo(module, name)) return 1;
    return 0;
}

// --- fonts and colours -------------------------------------------------------------------------

void qTable::markUsedFontsAndColors() {
    // The indices marked here are the ones that remapFonts() and remapColors() rewrite; keep both
    // sides in step when adding one.
    tablemarks::markFont(owner, font.font);
    tablemarks::markColor(owner, auxColor);
}

void qTable::remapFonts(const qFontTable& newTable, const qFontTable& oldTable) {
    tablemarks::remapFont(font.font, newTable, oldTable);
}

void qTable::remapColors(const qColorTable& newTable, const qColorTable& oldTable) {
    tablemarks::remapColor(auxColor, newTable, oldTable);
}

// --- records -----------------------------------------------------------------------------------

template <class Stream>
bool qTable::readRecord(Stream& s) {
    if (!plotio::readCommon(*this, s)) {
        s.setError();
        return false;
    }
    // Besides its range, the count is checked against the bytes left at 10 per column, so a short
    // record is refused before anything is allocated: 100 columns need at least 1000 bytes.
    const auto count = docio::get<std::int16_t>(s);
    // The column count in memory is a byte: a stored count it cannot hold
    // is refused like a negative one.
    if (s.error() || count < 0 || count > kMaxColumns ||
        static_cast<std::uint64_t>(count) * kLeastColumnBytes > docio::bytesLeft(s)) {
        s.setError();
        return false;
    }
    if (count != columnCount) {
        qTableCol* fresh = nullptr;
        // The new block is made before the old one is released, so the old columns are still there
        // if it cannot be had.
        if (heap::makeObjects(count, fresh)) {
            releaseColumns();
            columns = fresh;
        } else if (columnCount >= count) {
            // No new block: the first columns of the one there serve.
            for (int i = count; i < columnCount; ++i) columns[i].~qTableCol();
        } else {
            s.setError();
            return false;
        }
        columnCount = static_cast<std::int8_t>(count);
    }
    for (int i = 0; i < columnCount; ++i) {
        // Data held from before is dropped first, since a column object may be reused when the
        // count has not changed.
        columns[i].dropData();
        columns[i].readRecord(s);
    }
    // These values are read into locals and taken over only if the stream is still good. A read
    // that fails here leaves the old settings, but the columns have already been replaced. The
    // order must match writeRecord().
    std::uint8_t flagsRead = docio::u8(s);
    const auto first = docio::get<std::uint32_t>(s);
    const auto rows = docio::get<std::int16_t>(s);
    qObjectFont fontRead;
    fontRead.readFrom(s);
    const auto aux = docio::get<std::int16_t>(s);
    const std::uint8_t frame = docio::u8(s);
    if (s.error()) return false;
    tableFlags = flagsRead;
    firstElement = first;
    rowCount = rows;
    font = fontRead;
    auxColor = aux;
    frameKind = static_cast<std::int8_t>(frame);
    if (tableFlags & keepData)
        for (int i = 0; i < columnCount && !s.error(); ++i) {
            // The data in the record is a snapshot, so the column is marked frozen before it reads
            // it.
            columns[i].flags |= qTableCol::frozenBit;
            columns[i].readData(s);
        }
    // A table read again is laid out again, whatever the printer.
    layoutDevice.clear();
    // -1 matches neither a printer's resolution nor the 0 that stands for no printer; the cleared
    // name alone would equal an empty printer name.
    layoutResX = -1;
    return s.error() == 0;
}

template <class Stream>
void qTable::writeRecord(Stream& s, bool withData) {
    plotio::writeCommon(*this, s);
    s.writeRaw(static_cast<std::int16_t>(columnCount));
    for (int i = 0; i < columnCount; ++i) columns[i].writeRecord(s);
    // The bit is set in a copy, so saving with data does not freeze the table itself. The test
    // further down uses the same copy, which keeps the stored flag and the presence of the data in
    // agreement.
    const std::uint8_t stored = withData ? static_cast<std::uint8_t>(tableFlags | keepData) : tableFlags;
    s.writeByte(stored);
    s.writeRaw(firstElement);
    s.writeRaw(rowCount);
    font.writeTo(s);
    s.writeRaw(auxColor);
    s.writeByte(static_cast<std::uint8_t>(frameKind));
    if (stored & keepData)
        for (int i = 0; i < columnCount; ++i) columns[i].writeData(s);
}

int qTable::readFromFile(qFileStream& in) { return readRecord(in) ? 1 : 0; }

// There is no result to return here; a failure shows in the tape's error state.
void qTable::readFromTape(qTape& tape) { readRecord(tape); }

int qTable::writeToFile(qFileStream& out) {
    writeRecord(out, false);
    return out.error() ? 0 : 1;
}

int qTable::writeToFileWithData(qFileStream& out) {
    writeRecord(out, true);
    return out.error() ? 0 : 1;
}

// No data is forced in, but a table with keepData set still writes its snapshots.
void qTable::writeToTape(qTape& tape) { writeRecord(tape, false); }

std::uint32_t qTable::getSavedSize() {
    // The common part, 2 bytes for the column count and 16 for the fixed fields: flags 1, first
    // element 4, rows 2, font 6, second colour 2, frame kind 1. A new field in the record must be
    // added here too.
    std::uint64_t size = kTapeSize + 2 + 16;
    for (int i = 0; i < columnCount; ++i) size += columns[i].tapeSize();
    return truncateSaturated<std::uint32_t>(static_cast<long double>(size));
}
