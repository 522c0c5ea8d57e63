// The writer's life: the two constructors, the validity test, the font
// bookkeeping and the per-character view the layout reads. Characters are
// read through byteAt/readCharInfo only, which count what they read, so a
// test can hold every walk to a bound.
#include "equation/store/writer.h"

#include <algorithm>

#include "core/streams/stream.h"
#include "document/info/docinfo.h"
#include "equation/store/group.h"
#include "equation/store/heap.h"
#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "text/store/opmanager.h"

namespace {

// The light and the full writer read the same bytes: a view of exactly the
// written data, so a read can never run into a tape's spare capacity.
bool readFrom(qEqWriter& w, const qTape& tape) {
    if (tape.position() == 0) return false;
    qTape view(tape.buffer(), tape.position());
    return w.readData(view);
}

}  // namespace

qEqWriter::qEqWriter(const qTape& tape, qEqTemplates* templates, qDocInfo* docInfo)
    : qTextStream(0, 0), templates(templates), docInfo(docInfo) {
    makeLines();
    ownDisplay = kit::RasterDisplay::screenInfo();
    ownFont = kit::stockFont(kit::stock::deviceDefaultFont);
    if (ownDisplay) ownDisplay->pushFont(ownFont);
    if (!readFrom(*this, tape)) return;
    inkTops.insert(0, 0, length_);
    inkCentres.insert(0, 0, length_);
    groups = eqNew<qEqGroupList>(*this, 0);
}

qEqWriter::qEqWriter(const qTape& tape, qDocInfo* docInfo) : qTextStream(0, 0), docInfo(docInfo) {
    makeLines();
    readFrom(*this, tape);
}

qEqWriter::~qEqWriter() {
    if (ownDisplay) ownDisplay->popFont();
    ownDisplay.reset();
    if (groups) {
        groups->clear();
        eqDelete(groups);
    }
}

void qEqWriter::makeLines() {
    // Nothing of an equation is ever undone.
    if (undoRecorder()) undoRecorder()->suspendRecording();
}

bool qEqWriter::putLine(int line, const char* bytes, int len) {
    // The store's insertions read their text up to a NUL byte, and a class
    // line may start with one: the line is made empty and the bytes put in
    // its record as they are.
    if (line != lineCount() || !insertLine(line, nullptr, 0)) return false;
    qEditLine* record = lineRecord(line);
    if (!record) return false;
    if (len == 0) return true;
    if (len > maxLineLength()) return false;
    return record->insertChars(0, bytes, len, false) == 0;
}

bool qEqWriter::isValid() const {
    if (!readWhole_ || length_ <= 0) return false;
    auto* self = const_cast<qEqWriter*>(this);
    if (self->lineLength(0) != length_ || self->lineLength(1) != length_) return false;
    const bool arrays = nudgesX.ownsRuns() && nudgesY.ownsRuns() && sizes.ownsRuns() && fonts.ownsRuns() &&
                        styles.ownsRuns() && styleClasses.ownsRuns() && embellishments[0].ownsRuns() &&
                        embellishments[1].ownsRuns() && embellishments[2].ownsRuns() &&
                        embellishments[3].ownsRuns();
    return arrays && groups && groups->complete && groups->root;
}

std::uint8_t qEqWriter::byteAt(int pos) {
    ++charsRead_;
    if (pos < 0 || pos >= length_) return 0;
    return static_cast<std::uint8_t>(charAt(0, pos));
}

std::uint8_t qEqWriter::classAt(int pos) {
    if (pos < 0 || pos >= length_) return 0;
    return static_cast<std::uint8_t>(charAt(1, pos));
}

void qEqWriter::readCharInfoAt(int pos, qEqCharInfo& info) {
    info.character = byteAt(pos);
    info.cls = classAt(pos);
    info.style = static_cast<std::uint8_t>(styles.valueAt(pos));
    info.styleClass = static_cast<std::uint8_t>(styleClasses.valueAt(pos));
    bool ended = false;
    for (int k = 0; k < 4; ++k) {
        const std::uint8_t e = ended ? 0 : static_cast<std::uint8_t>(embellishments[k].valueAt(pos));
        info.embellishments[k] = e;
        if (e == 0) ended = true;
    }
    info.nudgeX = nudgesX.valueAt(pos);
    info.nudgeY = nudgesY.valueAt(pos);
    info.inkTop = inkTops.valueAt(pos);
    info.inkCentre = inkCentres.valueAt(pos);
    info.size = sizes.valueAt(pos);
    info.font = fonts.valueAt(pos);
    info.position = static_cast<std::int16_t>(pos);
}

void qEqWriter::readCharInfo(qEqCharInfo& info) { readCharInfoAt(position, info); }

void qEqWriter::readChar(qEqCharInfo& info) {
    readCharInfoAt(position, info);
    ++position;
}

void qEqWriter::markUsedFonts() {
    if (!docInfo) return;
    qFontTable& table = docInfo->fontTable;
    auto mark = [&](int index) {
        if (qFontItem* item = table.item(std::max(index, 0))) item->inUse = 1;
    };
    mark(baseFontA);
    mark(baseFontB);
    for (int i = 0; i < fonts.count(); ++i)
        if (fonts.run(i).value >= 0) mark(fonts.run(i).value);
}

void qEqWriter::remapFonts(const qFontTable& target, const qFontTable& source) {
    for (int i = 0; i < fonts.count(); ++i) {
        const int v = fonts.run(i).value;
        if (v < 0) continue;
        const int id = source.itemOf(v).faceId;
        if (target.itemOf(v).faceId == id) continue;
        // Runs keep their lengths: rewriting the values in place leaves two
        // neighbours equal at worst, which every reader accepts.
        fonts.setRunValue(i, static_cast<short>(target.findFont(id)));
    }
}

int qEqWriter::baseFontId() const {
    // As document text finds its face: a face not installed draws with the
    // first entry's.
    if (!docInfo) return -1;
    return docInfo->faceIdOf(std::max<int>(baseFontA, 0));
}

void qEqWriter::setTemplateVariant(qEqGroup* group, int offset, std::uint8_t variant) {
    if (!group || offset <= 0) return;
    const int at = group->textPos + offset;
    if (at >= group->endPos || !eqclass::isTemplate(classAt(group->textPos + 1))) return;
    // The structure bytes stay what the tree was built from.
    const std::uint8_t old = static_cast<std::uint8_t>(charAt(0, at));
    if (old == kOpenGroup || old == kCloseGroup || variant == kOpenGroup || variant == kCloseGroup) return;
    replaceChar(0, at, static_cast<char>(variant));
}
