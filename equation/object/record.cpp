// The equation object's records and extents. The record after the common
// part is u8 kind, u32 length and the equation's bytes, walked exactly as
// the kept record walks it: a length beyond the bytes left, or one that
// cannot be had, fails the read before anything is taken, so a damaged
// document is refused whole instead of being read out of step.
//
// The extents come from the engine only when the cache key changed; the
// object's own size follows from them (snapped to whole screen pixels, a
// displayed equation with 2 mm of room).
#include "equation/object/equation.h"

#include <cmath>
#include <cstring>

#include "core/runtime/heap.h"
#include "core/runtime/saturate.h"
#include "document/format/streamio.h"
#include "equation/engine.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"

qEquation::qEquation(qDocInfo* owner_) : owner(owner_) {}

qEquation::~qEquation() = default;

// Shared by the file and tape readers. The bytes go into a scratch buffer, then a fresh tape, and
// are swapped into data only when both steps worked; until then kind and data keep their old
// values.
template <class Stream>
bool qEquation::readRecord(Stream& s, bool fromFile) {
    std::uint8_t k = 0;
    std::uint32_t len = 0;
    s.readRaw(k).readRaw(len);
    if (s.error()) return false;
    // Checked before the allocation, so a damaged length cannot ask for more memory than the
    // stream could ever fill.
    if (len > docio::bytesLeft(s)) {
        s.setError();
        return false;
    }
    // A length of 0 still asks for one byte, so that a null result can only mean the allocation
    // failed.
    auto* buffer = static_cast<std::uint8_t*>(heap::alloc(len ? len : 1, false));
    if (!buffer) {
        s.setError();
        return false;
    }
    if (len > 0 || !fromFile) s.readBytes(buffer, len);
    bool ok = s.error() == 0;
    if (ok) {
        qTape fresh(0);
        if (len > 0) fresh.writeBytes(buffer, len);
        ok = fresh.error() == 0;
        if (ok) data.swap(fresh);
    }
    heap::free(buffer);
    if (!ok) {
        // Set here as well because the failure may lie in the fresh tape while the stream itself
        // read without error.
        s.setError();
        return false;
    }
    kind = k;
    // These three fields belong to the key computeExtent compares. Resetting them along with the
    // bitmap keeps measures and picture of the previous equation from being taken for the new one.
    followsTextSize = 1;
    baseSize = 0;
    deviceName = qString();
    dropBitmap();
    return true;
}

int qEquation::readFromFile(qFileStream& in) {
    if (!qObject::readFromFile(in)) return 0;
    return readRecord(in, true) ? 1 : 0;
}

// There is no result to return, so a failed record shows only in the tape's error state, which
// readRecord sets.
void qEquation::readFromTape(qTape& tape) {
    qObject::readFromTape(tape);
    if (!tape.error()) readRecord(tape, false);
}

int qEquation::writeToFile(qFileStream& out) {
    if (!qObject::writeToFile(out)) return 0;
    // The position of data serves as its length: after a read it stands behind the last byte
    // written. Code that moves it would change how many bytes are saved here, in writeToTape and
    // in getSavedSize.
    out.writeRaw(kind).writeRaw(data.position());
    if (data.position() > 0) out.writeBytes(data.buffer(), data.position());
    return out.error() ? 0 : 1;
}

void qEquation::writeToTape(qTape& tape) {
    qObject::writeToTape(tape);
    tape.writeRaw(kind).writeRaw(data.position());
    if (data.position() > 0) tape.writeBytes(data.buffer(), data.position());
}

// One byte for kind and four for the length, so 300 bytes of equation give kTapeSize + 305. It has
// to change together with writeToTape.
std::uint32_t qEquation::getSavedSize() { return kTapeSize + 1 + 4 + data.position(); }

void qEquation::getTypeName(qString& text) { text += displayed() ? "Equation" : "Expression"; }

void qEquation::markUsedFontsAndColors() {
    if (theEqEditor) theEqEditor->markUsedFonts(data, owner);
}

void qEquation::remapFonts(const qFontTable& newTable, const qFontTable& oldTable) {
    if (theEqEditor) theEqEditor->remapFonts(data, owner, newTable, oldTable);
    // The picture was drawn from data as it stood before the remapping, so it cannot be kept.
    dropBitmap();
}

void qEquation::onOptionsChanged() { dropBitmap(); }

// Only the picture and the sizes it was made for go; the measured extents stay. The pointer must
// become null, both for updateBitmap to see that a new picture is due and for a second call not to
// delete the old one again.
void qEquation::dropBitmap() {
    delete cacheBitmap;
    cacheBitmap = nullptr;
    bitmapWidth = bitmapHeight = 0;
    bitmapEqWidth = bitmapEqHeight = 0;
}

// ---- extents ------------------------------------------------------------------------

namespace {

bool isWindow(kit::Display* d) { return d && d->kind() == kit::displaykind::window; }

// ceil(0.9999 x scale x mm), 0 when mm is not above 0.
std::int32_t devicePixels(double scale, double mm) {
    // Written as a negated comparison so that a NaN also gives 0.
    if (!(mm > 0)) return 0;
    // With scale 4 and 25 mm this is ceil(99.99) = 100, where noise in a plain product could give
    // 101. A whole count below 10000 pixels is not reduced by the factor.
    return truncateSaturated<std::int32_t>(std::ceil(0.9999 * scale * mm));
}

}  // namespace

int qEquation::getWidthPx(kit::Display* d) { return isWindow(d) ? screenWidth : printerWidth; }
int qEquation::getHeightPx(kit::Display* d) { return isWindow(d) ? screenHeight : printerHeight; }

// A displayed equation has its whole height above the baseline, which agrees with draw placing its
// box top at y - h.
int qEquation::getBaselinePx(kit::Display* d) {
    if (displayed()) return getHeightPx(d);
    return isWindow(d) ? screenAscent : printerAscent;
}

// Turns the engine's measures into the object's size. The inline branch sets everything; the
// displayed branch sets heights only, and computeExtent fills in its pixel widths.
void qEquation::applyExtents() {
    if (!owner) return;
    kit::Display* printer = owner->printer();
    const kit::TextMetrics pm = printer ? printer->textMetrics() : kit::TextMetrics{};
    if (!displayed()) {
        width = eqScreenWidth > 0 && owner->pxPerMmX > 0 ? eqScreenWidth / owner->pxPerMmX : 0.0;
        height = eqScreenHeight > 0 && owner->pxPerMmY > 0 ? owner->snapToDevice(eqScreenHeight / owner->pxPerMmY) : 0.0;
        screenWidth = eqScreenWidth;
        screenHeight = eqScreenHeight;
        printerWidth = eqPrinterWidth;
        printerHeight = eqPrinterHeight + pm.internalLeading;
        return;
    }
    kit::Display* target = owner->target();
    const kit::TextMetrics sm = target ? target->textMetrics() : kit::TextMetrics{};
    const double s = static_cast<double>(eqScreenHeight) + sm.externalLeading + sm.height;
    // Room for a line of text is added to the equation, then 2 mm after the snapping. At 4 pixels
    // per millimetre, an equation 40 high with a 16 pixel line and no leading gives 56 / 4 + 2 =
    // 16 mm, which devicePixels turns into 64.
    height = (s > 0 && owner->pxPerMmY > 0 ? owner->snapToDevice(s / owner->pxPerMmY) : 0.0) + 2.0;
    screenHeight = devicePixels(owner->pxPerMmY, height);
    const double p = static_cast<double>(eqPrinterHeight) + pm.externalLeading + pm.height;
    const double m = (p > 0 && owner->printerYScale > 0 ? owner->snapToDevice(p / owner->printerYScale) : 0.0) + 2.0;
    printerHeight = devicePixels(owner->printerYScale, m);
}

// Remeasures only when the key no longer matches, then fills the outputs. Without an owner they
// are left untouched, so the caller must have set them.
void qEquation::computeExtent(int* outWidth, int* ascent, int* descent, int* outScreenWidth, int* screenDescent) {
    if (!owner) return;
    kit::Display* printer = owner->printer();
    const int dpiX = printer ? printer->dpiX() : 0, dpiY = printer ? printer->dpiY() : 0;
    // The key joins printer name, printer resolution, screen scale and text size. The text size
    // counts only while followsTextSize is not 0.
    const bool valid = deviceName == owner->printerName && deviceDpiX == dpiX && deviceDpiY == dpiY &&
                       screenPxPerMmX == owner->pxPerMmX && screenPxPerMmY == owner->pxPerMmY &&
                       (followsTextSize == 0 || baseSize == owner->currentTextSize);
    if (!valid && theEqEditor) {
        // Filled with the present values first, so a field the engine leaves alone comes back
        // unchanged.
        qEqExtents e;
        e.printerWidth = eqPrinterWidth;
        e.printerHeight = eqPrinterHeight;
        e.printerBaseline = printerAscent;
        e.screenWidth = eqScreenWidth;
        e.screenHeight = eqScreenHeight;
        e.screenBaseline = screenAscent;
        e.baseSize = baseSize;
        e.follows = followsTextSize;
        theEqEditor->computeExtent(data, owner, e);
        eqPrinterWidth = e.printerWidth;
        eqPrinterHeight = e.printerHeight;
        printerAscent = e.printerBaseline;
        eqScreenWidth = e.screenWidth;
        eqScreenHeight = e.screenHeight;
        screenAscent = e.screenBaseline;
        baseSize = e.baseSize;
        followsTextSize = e.follows;
        // Inline sizes depend on the fresh measures and are worked out only here; a displayed
        // equation has them redone further down at every call.
        if (!displayed()) applyExtents();
        deviceName = owner->printerName;
        deviceDpiX = static_cast<std::int16_t>(dpiX);
        deviceDpiY = static_cast<std::int16_t>(dpiY);
        screenPxPerMmX = owner->pxPerMmX;
        screenPxPerMmY = owner->pxPerMmY;
    }
    baseSize = owner->currentTextSize;
    if (!displayed()) {
        *outWidth = printerWidth;
        *ascent = printerAscent;
        *descent = printerHeight - printerAscent;
        *outScreenWidth = screenWidth;
        *screenDescent = screenHeight - screenAscent;
        return;
    }
    applyExtents();
    // An equation that is not full width keeps its own width on the printer
    // as it does on the screen.
    if (*outWidth <= 0) *outWidth = devicePixels(owner->printerXScale, width);
    // A width above 0 passed in by the caller is kept as it is, so outWidth is input as well as
    // output for a displayed equation.
    printerWidth = *outWidth;
    *ascent = printerHeight;
    screenWidth = devicePixels(owner->pxPerMmX, width);
    *outScreenWidth = screenWidth;
    *descent = 0;
    *screenDescent = 0;
}
