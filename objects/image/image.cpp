// The image object: construction and initial settings, the variables of a
// running program, binding, snapshots and change checks, the file and tape
// records, the extent and the object interface's other answers. Sizes and
// scales are the layout's (imagelayout.cpp), the raster the drawing's.
#include "objects/image/image.h"

#include <cmath>

#include "core/runtime/saturate.h"
#include "core/streams/stream.h"
#include "document/format/streamio.h"
#include "kit/draw/display.h"
#include "objects/image/matrix.h"
#include "objects/records/io.h"
#include "objects/plot/draw/plotunits.h"
#include "values/var/var.h"

// --- construction ----------------------------------------------------------------------------

qImage::qImage() {}

qImage::qImage(qDocInfo* owner, bool applyStyle) : owner(owner) {
    if (applyStyle) applyDefaultStyle();
}

// The variables are set before the style, so the layout update in applyDefaultStyle already finds
// them in their slots.
qImage::qImage(qDocInfo* owner, qVar* x, qVar* y, qVar* matrix, qVar* palette) : owner(owner) {
    setVariables(x, y, matrix, palette);
    applyDefaultStyle();
    // A slot left live would point at the interpreter's temporaries, which
    // go right after the insertion: without the whole snapshot the image
    // is bound to nothing and its maker drops it.
    if (!freezeData(true)) {
        trace.reset();
        snapshotFailed_ = true;
    }
    // This must follow applyDefaultStyle, which clears all image flags. From here on
    // markDataChanged ignores the variables, and the records carry the data with them.
    imageFlags |= keepData;
}

qImage::~qImage() = default;

void qImage::applyDefaultStyle() {
    imageFlags = 0;
    orientation = 0;
    zoom = 1;
    zoomFactor = 1.0;
    borderWidth = shadowWidth = 0;
    xPixelsPerUnit = yPixelsPerUnit = 0;
    layout.titleFont.color = 0;
    layout.numberFont.color = 0;
    // Only the shown bit of the label on side 1 is cleared; its other flags stay as they are.
    yAxes.side[1].label.flags &= static_cast<std::uint8_t>(~qGraphLabel::labelShown);
    xAxes.side[1].label.flags &= static_cast<std::uint8_t>(~qGraphLabel::labelShown);
    // An image without an owner has no display.
    display = owner ? owner->target() : nullptr;
    redrawLevel = 0;
    printWidthPx = printHeightPx = screenWidthPx = screenHeightPx = 0;
    rasterWidth = rasterHeight = 256;
    savedWidth = savedHeight = 256.0;
    preferredWidth = preferredHeight = -1;
    updateLayout(true);
    setFlagBit6(1);
    setSizeLocked(1);
}

void qImage::setVariables(qVar* x, qVar* y, qVar* matrix, qVar* palette) {
    qVar* const vars[4] = {x, y, matrix, palette};
    for (int k = 0; k < 4; ++k) {
        trace.current[k] = vars[k];
        const char* name = vars[k] ? vars[k]->reportName() : nullptr;
        // A variable without a name still fills its slot, but the reference text of that slot is
        // left as it was.
        if (!name || !*name) continue;
        trace.references[k] = name;
        trace.bareNames[k] = name;
    }
}

bool qImage::freezeData(bool take) { return trace.freezeData(take); }

// --- change checks and binding -----------------------------------------------------------------

void qImage::markDataChanged() {
    // An image that keeps its own data does not follow later changes of the variables.
    if (imageFlags & keepData) return;
    for (int k = 0; k < 4; ++k) {
        const qVar* v = trace.current[k];
        const bool usable = k == qImageTrace::Matrix ? isImageMatrix(v) : boundvars::usable(v);
        // A slot whose variable cannot be used counts as changed at every check, whatever its flag
        // says.
        if (usable && !(v->flags & qVar::VAR_CHANGED)) continue;
        // Bit k stands for slot k in the order x, y, matrix, palette, so a changed matrix sets the
        // value 4.
        changedParts |= static_cast<std::uint8_t>(1u << k);
        flags |= kChanged;
    }
}

void qImage::bindVariables(qExModule* scope) {
    trace.bindVariables(scope);
    // Binding comes first so that the scales are worked from the variables just bound. A change of
    // the palette alone alters no scale or size, so it skips this step. The changed parts are not
    // cleared here.
    if (changedParts & (xPart | yPart | matrixPart)) {
        scaleX();
        scaleY();
        computeLayout(true);
    }
}

void qImage::clearDataChanged() { trace.clearDataChanged(); }

int qImage::refersToVariable(const char* module, const char* name) { return trace.refersToVariable(module, name); }

void qImage::onOptionsChanged() {
    scaleX();
    scaleY();
    computeLayout(true);
    // The palette part is left out, since the step above works only on scales and layout.
    changedParts |= xPart | yPart | matrixPart;
    flags |= kChanged;
}

// --- fonts and colours -------------------------------------------------------------------------

void qImage::markUsedFontsAndColors() { layout.markUsedFontsAndColors(owner); }
void qImage::remapFonts(const qFontTable& newTable, const qFontTable& oldTable) {
    layout.remapFonts(newTable, oldTable);
}
void qImage::remapColors(const qColorTable& newTable, const qColorTable& oldTable) {
    layout.remapColors(newTable, oldTable);
}

// --- records -----------------------------------------------------------------------------------

void qImage::parseTexts() {
    yAxes.parseTexts();
    xAxes.parseTexts();
    colourScale.parseTexts();
}

template <class Stream>
bool qImage::readRecord(Stream& s, bool tape) {
    // When the common part cannot be read, the stream is marked as failed and the image's own
    // traces and settings are left untouched.
    if (!plotio::readCommon(*this, s)) {
        s.setError();
        return false;
    }
    trace.reset();
    trace.readRecord(s);
    // From here the fields must be read in the order and widths in which writeRecord puts them:
    // two single bytes, a 16-bit zoom, two 32-bit raster sizes, two doubles, then the parts. A
    // field added to one method needs its match in the other.
    imageFlags = docio::u8(s);
    orientation = docio::u8(s);
    zoom = docio::get<std::int16_t>(s);
    rasterWidth = docio::get<std::int32_t>(s);
    rasterHeight = docio::get<std::int32_t>(s);
    savedWidth = docio::get<double>(s);
    savedHeight = docio::get<double>(s);
    layout.readFrom(s);
    titles.readFrom(s);
    yAxes.readFrom(s);
    xAxes.readFrom(s);
    colourScale.readFrom(s);
    // The preferred size is not in the record; it starts as the raster size just read.
    preferredWidth = rasterWidth;
    preferredHeight = rasterHeight;
    updateZoomFactor();
    // The data stand at the end of the record and only when the flag byte read above says so.
    // After an earlier error that byte means nothing, so no data are read.
    if ((imageFlags & keepData) && !s.error()) {
        trace.flags |= boundvars::kFrozen;
        trace.slots().readData(s);
    }
    // The texts can be parsed only after the axes and the colour scale have been read.
    parseTexts();
    // A tape image only has its parts marked, which makes the next bindVariables work out scales
    // and layout. A file image does that work at once.
    if (tape) changedParts |= xPart | yPart | matrixPart;
    else onOptionsChanged();
    return s.error() == 0;
}

// The flag byte is passed in rather than taken from the image, so a record can be written with its
// data while the image's own flags stay unchanged.
template <class Stream>
void qImage::writeRecord(Stream& s, std::uint8_t flagsByte) {
    plotio::writeCommon(*this, s);
    if (s.error()) return;
    trace.writeRecord(s);
    s.writeByte(flagsByte);
    s.writeByte(orientation);
    s.writeRaw(zoom);
    s.writeRaw(rasterWidth);
    s.writeRaw(rasterHeight);
    s.writeRaw(savedWidth);
    s.writeRaw(savedHeight);
    layout.writeTo(s);
    titles.writeTo(s);
    yAxes.writeTo(s);
    xAxes.writeTo(s);
    colourScale.writeTo(s);
    // The test uses the byte that was written, because readRecord decides by the same byte whether
    // data follow.
    if (flagsByte & keepData) trace.slots().writeData(s);
}

int qImage::readFromFile(qFileStream& in) { return readRecord(in, false) ? 1 : 0; }

// The result is dropped here; a failure remains visible only in the tape's own error state.
void qImage::readFromTape(qTape& tape) { readRecord(tape, true); }

int qImage::writeToFile(qFileStream& out) {
    writeRecord(out, imageFlags);
    return out.error() ? 0 : 1;
}

int qImage::writeToFileWithData(qFileStream& out) {
    // The added flag makes the stored image read back as one that keeps its data, even if this one
    // follows its variables.
    writeRecord(out, static_cast<std::uint8_t>(imageFlags | keepData));
    return out.error() ? 0 : 1;
}

void qImage::writeToTape(qTape& tape) { writeRecord(tape, imageFlags); }

// The lengths are summed in 64 bits and held to the 32-bit maximum at the end, so a very large
// snapshot cannot wrap to a small size.
std::uint32_t qImage::getSavedSize() {
    std::uint64_t size = trace.getSavedSize();
    size += colourScale.minimumText.size() + colourScale.maximumText.size() + colourScale.stepText.size();
    size += yAxes.getSavedSize() + xAxes.getSavedSize() + titles.textLengths() + kTapeSize + 118;
    return truncateSaturated<std::uint32_t>(static_cast<long double>(size));
}

// --- extent ------------------------------------------------------------------------------------

void qImage::computeExtent(int* w, int* ascent, int* descent, int* screenWidth, int* screenDescent) {
    using plotunits::devicePixels;
    // Without an owner the scale passed is 0. The four pixel sizes are stored as well as returned,
    // since getWidthPx and getHeightPx answer from them and need this method to have run first.
    printWidthPx = devicePixels(owner ? owner->printerXScale : 0, width);
    screenWidthPx = devicePixels(owner ? owner->pxPerMmX : 0, width);
    printHeightPx = devicePixels(owner ? owner->printerYScale : 0, height);
    screenHeightPx = devicePixels(owner ? owner->pxPerMmY : 0, height);
    if (w) *w = printWidthPx;
    // The whole height counts as ascent and the descent is 0, so the image stands on the baseline.
    // The screen height has no output of its own and is only stored.
    if (ascent) *ascent = printHeightPx;
    if (descent) *descent = 0;
    if (screenWidth) *screenWidth = screenWidthPx;
    if (screenDescent) *screenDescent = 0;
}

int qImage::getWidthPx(kit::Display* d) { return plotunits::isScreen(d) ? screenWidthPx : printWidthPx; }
int qImage::getHeightPx(kit::Display* d) { return plotunits::isScreen(d) ? screenHeightPx : printHeightPx; }

void qImage::getDataRect(int rect[4]) {
    rect[0] = dataRect.left;
    rect[1] = dataRect.top;
    // The stored right and bottom edges belong to the area, while the edges handed out lie one
    // past it: left 10 and right 19 give 10 and 20, a width of 10. Adding in long double keeps an
    // edge at the largest int from overflowing.
    rect[2] = truncateSaturated<int>(dataRect.right + 1.0L);
    rect[3] = truncateSaturated<int>(dataRect.bottom + 1.0L);
}
