/*
 * Supplies the default behaviour that embedded object classes inherit. State lives in one flags
 * byte plus a width and height in millimetres; the accessors work on these, and the common record
 * carries the same three values to and from files and tapes. A derived class reads or writes this
 * record first and then its own data. Many of the other operations do nothing or answer 0 until a
 * class overrides them.
 */
#include "document/embed/object.h"

#include <iomanip>
#include <ostream>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "document/format/rtfwords.h"
#include "document/format/streamio.h"
#include "kit/draw/bitmap.h"
#include "kit/metafile/wmf.h"

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so callers have to test the pointer.
void* qObject::operator new(std::size_t bytes) noexcept { return heap::alloc(bytes); }
void qObject::operator delete(void* p) noexcept { heap::free(p); }

// The qualified call names the base version, the one that would run here anyway, as the derived
// part does not exist yet.
qObject::qObject() { qObject::markDataChanged(); }

// Deletes both pointers, so a class that aims cacheBitmap at a bitmap it owns elsewhere must reset
// it before this runs.
qObject::~qObject() {
    delete cacheBitmap;
    delete metafilePicture;
}

int qObject::isNonPicture() { return 1; }
int qObject::isSelected() { return flags & kSelected ? 1 : 0; }
void qObject::select() { flags |= kSelected; }
void qObject::deselect() { flags &= static_cast<std::uint8_t>(~kSelected); }
int qObject::isChanged() { return flags & kChanged ? 1 : 0; }
// A draw limited to changed objects tests this bit, and drawObjectBox clears it once the box is
// drawn.
void qObject::markDataChanged() { flags |= kChanged; }
void qObject::clearChanged() { flags &= static_cast<std::uint8_t>(~kChanged); }
int qObject::testStateBit2() { return flags & kAnimating ? 1 : 0; }
void qObject::setStateBit2(int on) { setBit(kAnimating, on); }
int qObject::testFlagBit3() { return flags & kFullWidth ? 1 : 0; }
void qObject::setFlagBit3(int on) { setBit(kFullWidth, on); }
int qObject::testFlagBit4() { return flags & kSaved4 ? 1 : 0; }
void qObject::setFlagBit4(int on) { setBit(kSaved4, on); }
int qObject::testFlagBit5() { return flags & kSaved5 ? 1 : 0; }
void qObject::setFlagBit5(int on) { setBit(kSaved5, on); }
int qObject::testFlagBit6() { return flags & kWidthLock ? 1 : 0; }
void qObject::setFlagBit6(int on) { setBit(kWidthLock, on); }
int qObject::isSizeLocked() { return flags & kSizeLock ? 1 : 0; }
void qObject::setSizeLocked(int on) { setBit(kSizeLock, on); }
// Bit 5 or bit 7 alone prevents resizing: flags 0x20 gives 0, while 0x40, the width lock, still
// gives 1. The tests are virtual calls, so a class's override counts.
int qObject::isResizable() { return !testFlagBit5() && !isSizeLocked() ? 1 : 0; }
int qObject::isUnconstrained() { return !testFlagBit3() && !testFlagBit4() && !testFlagBit6() ? 1 : 0; }
double qObject::getHeight() { return height; }
double qObject::getWidth() { return width; }
void qObject::setHeight(double mm) { height = mm; }
void qObject::setWidth(double mm) { width = mm; }
// In millimetres; 3.175 is an eighth of an inch, a round value for users who work in inches.
double qObject::getMinWidth(int inches) { return inches ? 3.175 : 3.0; }
double qObject::getMinHeight(int inches) { return inches ? 3.175 : 3.0; }
int qObject::getGripWidth() { return 40; }
int qObject::getGripHeight() { return 40; }
int qObject::queryDrawMode() { return 0; }
void qObject::reloadFrame() {}
void qObject::animateStep(qPane*, qPxRect*, const qPxRect&) {}
void qObject::nextFrame(int, int, int, int, qDrawInfo&) {}
int qObject::getWidthPx(kit::Display*) { return 0; }
int qObject::getHeightPx(kit::Display*) { return 0; }
// The baseline is the full height, so by default an object stands on the text line with nothing
// below it. The call is virtual, so a class that overrides getHeightPx gets a matching baseline.
int qObject::getBaselinePx(kit::Display* display) { return getHeightPx(display); }
void qObject::computeExtent(int*, int*, int*, int*, int*) {}
void qObject::getDataRect(int[4]) {}
int qObject::queryReserved42() { return 0; }
void qObject::markUsedFontsAndColors() {}
void qObject::remapFonts(const qFontTable&, const qFontTable&) {}
void qObject::remapColors(const qColorTable&, const qColorTable&) {}
int qObject::isDataShapeChanged() { return 0; }
int qObject::updateFromData() { return 0; }
int qObject::isProgramBound() { return 0; }
void qObject::onScaleChanged() {}
void qObject::bindVariables(qExModule*) {}
void qObject::clearDataChanged() {}
int qObject::refersToVariable(const char*, const char*) { return 0; }
void qObject::onOptionsChanged() {}

// NaN fails mm > 0 and falls to 0. A length of -5 gives 0 too, and 250000 gives 100000.
double qObject::heldLength(double mm) { return mm > 0 ? (mm < kLongestMm ? mm : kLongestMm) : 0.0; }

// A wrong tag returns 0 without setting the stream's error here, so callers must look at the
// result and not only at the stream. The tag byte has been consumed by then.
int qObject::readFromFile(qFileStream& in) {
    if (docio::u8(in) != kTag) return 0;
    in.readRaw(width).readRaw(height).readRaw(flags);
    width = heldLength(width);
    height = heldLength(height);
    // These bits describe a running session. They may be set in the stored byte, because writing
    // saves flags unmasked; 0xFF becomes 0xF8.
    deselect();
    clearChanged();
    setStateBit2(0);
    return in.error() ? 0 : 1;
}

int qObject::writeToFile(qFileStream& out) {
    out.writeByte(kTag).writeRaw(width).writeRaw(height).writeRaw(flags);
    return out.error() ? 0 : 1;
}

// Qualified so that a derived writeToFile is not called: a class that inherits this writes the
// common record alone.
int qObject::writeToFileWithData(qFileStream& out) { return qObject::writeToFile(out); }

// No tag is checked, and the values are adjusted even after a failed read, so the caller has to
// test the tape's error before going on.
void qObject::readFromTape(qTape& tape) {
    tape.readRaw(width).readRaw(height).readRaw(flags);
    width = heldLength(width);
    height = heldLength(height);
    deselect();
    clearChanged();
    setStateBit2(0);
}

// 8 + 8 + 1 bytes, the 17 of kTapeSize; changing a field here means changing that constant and the
// reader.
void qObject::writeToTape(qTape& tape) { tape.writeRaw(width).writeRaw(height).writeRaw(flags); }

// "#" alone: the copy's text ends at its first NUL, so a NUL here would cut
// off everything after the first object.
void qObject::writePlainText(qTape& tape) { tape.writeByte('#'); }

int qObject::writeRtfNumbered(std::ostream& out, int) { return out.good() ? 1 : 0; }

kit::Bitmap* qObject::clipboardBitmap() { return nullptr; }

void qObject::afterMetafileCopy() {}

// Returns 0 and writes nothing for an empty metafile, so the caller can put something else in its
// place. Otherwise one group is opened, the size words come before the hex data, and the group is
// closed.
int qObject::writeRtfPicture(std::ostream& out, const kit::Metafile& picture, int goalWidth, int goalHeight,
                             int xScale, int yScale) {
    if (picture.bytes.empty()) return 0;
    rtf::word(out, "{\\pict\\wmetafile", picture.mappingMode);
    rtf::word(out, "\\picw", picture.xExt);
    rtf::word(out, "\\pich", picture.yExt);
    rtf::word(out, "\\picwgoal", goalWidth);
    rtf::word(out, "\\pichgoal", goalHeight);
    // 100 percent is the RTF default, so the word is needed only for other scales.
    if (xScale != 100) rtf::word(out, "\\picscalex", xScale);
    if (yScale != 100) rtf::word(out, "\\picscaley", yScale);
    rtf::hexLines(out, picture.bytes.data(), picture.bytes.size());
    // Puts the stream back to decimal numbers and blank fill, so that hex formatting cannot leak
    // into what is written after the picture.
    out << std::dec << std::setfill(' ');
    out.put('}');
    return 1;
}

// Covers the common record alone; a class with data of its own has to add its bytes.
std::uint32_t qObject::getSavedSize() { return kTapeSize; }

// The names are string literals, so callers do not free them, but they must test for null before
// using one.
const char* objectTypeName(char letter) {
    switch (letter) {
        case 'G': return "Graph";
        case 'I': return "Image";
        case 'T': return "Table";
        case 'X': return "Variable";
        case 'P': return "Picture";
        case 'E': return "Equation";
        default: return nullptr;
    }
}
