// The files a picture reads: a linked picture's bitmap or placeable
// metafile, and the numbered files of a sequence. Stored names are Windows
// paths (backslashes, drive letters) and are found against the folder of
// the document they came from. Bitmaps are read only through the kit's
// checked DIB reader, which refuses a damaged file before allocating.
#include <cstdio>
#include <memory>
#include <string>

#include "core/streams/stream.h"
#include "core/streams/workpath.h"
#include "kit/draw/dib.h"
#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/wmf.h"
#include "kit/system/filenames.h"
#include "objects/picture/picture.h"
#include "text/editor/pane.h"

namespace {

// The whole file; false when it cannot be opened or read. Only ordinary
// files are opened: a stored path may name a device or a pipe.
bool readWhole(const qString& fileName, std::vector<std::uint8_t>* bytes) {
    if (!kit::isRegularFile(fileName)) return false;
    qFileStream in(fileName.c_str(), 'r');
    if (in.error()) return false;
    const std::uint64_t n = in.bytesLeft();
    // The limit keeps the length within the 32-bit count that readBytes takes.
    if (in.error() || n > 0x7FFFFFFF) return false;
    bytes->resize(static_cast<std::size_t>(n));
    // An empty file counts as read and leaves `bytes` empty; refusing it is left to the caller.
    if (n) in.readBytes(bytes->data(), static_cast<std::uint32_t>(n));
    return in.error() == 0;
}

bool canOpen(const qString& fileName) {
    if (!kit::isRegularFile(fileName)) return false;
    qFileStream in(fileName.c_str(), 'r');
    return in.error() == 0;
}

}  // namespace

// Returns a new bitmap that the caller must own, or null when the file cannot be read, is no
// usable bitmap or holds an empty image. The reason in `why` is not passed on.
kit::Bitmap* readBitmapFile(const qString& fileName) {
    std::vector<std::uint8_t> bytes;
    if (!readWhole(fileName, &bytes)) return nullptr;
    kit::DibBytes dib;
    std::string why;
    kit::Bitmap image;
    if (!kit::bmpDib(bytes.data(), bytes.size(), &dib, &why) || !kit::readDib(dib, &image, &why) || image.isEmpty())
        return nullptr;
    return new kit::Bitmap(std::move(image));
}

qString qPicture::resolvedPath(const qString& name) const {
    return resolveProgramPath(name, owner ? owner->documentFolder : qString());
}

void qPicture::loadFromFile() {
    // Cleared first, so that a linked bitmap whose file is gone draws its "not found" message and
    // not an earlier image.
    setBitmap(nullptr);
    const qString file = resolvedPath(path);
    if (!canOpen(file)) return;
    if (kind == kBitmap || kind == kSequence)
        loadBitmapFile(file);
    else if (kind == kMetafile)
        loadPlaceableMetafile(file);
}

int qPicture::loadBitmapFile(const qString& fileName) {
    kit::Bitmap* image = readBitmapFile(fileName);
    // Also runs with null: a failed read removes the earlier bitmap as well.
    setBitmap(image);
    if (!image) return 0;
    // The old kept drawing has to go before the pointer to it is overwritten. Afterwards both
    // pointers share one bitmap, which draw() copies directly at its own pixel size.
    dropCache();
    cacheBitmap = bitmap;
    return 1;
}

int qPicture::loadPlaceableMetafile(const qString& fileName) {
    if (!kit::isRegularFile(fileName)) return 0;
    // Read into a separate object, so a failed load leaves the current metafile in place.
    auto made = std::make_unique<kit::Metafile>();
    std::string why;
    if (!kit::loadPlaceableFile(fileName, made.get(), &why)) return 0;
    delete metafilePicture;
    metafilePicture = made.release();
    return 1;
}

// Splits a name around the digits that stand directly before its extension: "run.2\wave7.bmp"
// gives base "run.2\wave", number 7 and ext ".bmp". Without such digits `number` keeps its
// default, and callers take a negative number to mean that there is none.
PictureName splitPictureName(const qString& path) {
    PictureName parts;
    const std::size_t slash = path.find_last_of("\\/:");
    const std::size_t nameStart = slash == qString::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    // A dot in a folder name starts no extension: for "run.2\wave7" ext is empty and the digits
    // are sought at the end of the path.
    if (dot == qString::npos || dot < nameStart) dot = path.size();
    parts.ext = path.substr(dot);
    std::size_t digits = dot;
    while (digits > nameStart && path[digits - 1] >= '0' && path[digits - 1] <= '9') --digits;
    parts.base = path.substr(0, digits);
    if (digits < dot) {
        std::int64_t n = 0;
        for (std::size_t i = digits; i < dot; ++i) {
            n = n * 10 + (path[i] - '0');
            // Clamping at each digit keeps n * 10 + 9 well inside 64 bits, however long the digit
            // run is.
            if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
        }
        parts.number = n;
    }
    return parts;
}

namespace {

// A frame number a sequence can count from: an i16 with room for the next.
constexpr std::int64_t kLastFirstFrame = 32766;

// The number is written without padding, so frames run wave9.bmp, wave10.bmp.
qString frameName(const PictureName& parts, std::int64_t number) {
    return parts.base + std::to_string(number) + parts.ext;
}

}  // namespace

// A bitmap becomes a sequence when the file with the next number can be opened: wave3.bmp needs
// wave4.bmp. An embedded picture has an empty path and is passed over.
void qPicture::checkSequence() {
    if ((kind != kBitmap && kind != kSequence) || path.empty()) return;
    const PictureName parts = splitPictureName(path);
    if (parts.number < 0 || parts.number > kLastFirstFrame) return;
    if (canOpen(resolvedPath(frameName(parts, parts.number + 1)))) kind = kSequence;
}

void qPicture::startAnimation() {
    const PictureName parts = splitPictureName(path);
    // The same bound as in checkSequence; it also makes the cast to 16 bits lossless.
    if (parts.number < 0 || parts.number > kLastFirstFrame) return;
    firstFrame = static_cast<std::int16_t>(parts.number);
    sequenceExt = parts.ext;
    sequenceBase = parts.base;
    currentFrame = firstFrame;
    setBit(kSelected, 0);
    // From now on draw() hands over to drawSequenceFrame and bypasses the kept drawing.
    setStateBit2(1);
    // Zero is a multiple of 32, so the first animateStep asks for a repaint at once.
    tickCount = 0;
}

void qPicture::drawSequenceFrame(kit::Display* display, int x, int y, int w, int h) {
    if (!display) return;
    PictureName parts{sequenceBase, currentFrame, sequenceExt};
    qString file = resolvedPath(frameName(parts, currentFrame));
    // A missing file marks the end of the sequence. With frames 1 to 3, frame 4 is not found, so
    // frame 1 is drawn and nextFrame goes on to 2.
    if (!canOpen(file)) {
        currentFrame = firstFrame;
        file = resolvedPath(frameName(parts, currentFrame));
    }
    std::unique_ptr<kit::Bitmap> frame(readBitmapFile(file));
    if (!frame) return;
    kit::RasterDisplay source(*frame);
    if (frame->width() == w && frame->height() == h) {
        // y is the bottom edge of the picture, so the top is y - h.
        display->bitBlt(x, y - h, w, h, source, 0, 0);
    } else {
        const int old = display->setStretchMode(kit::stretchmode::colorOnColor);
        display->stretchBlt(x, y - h, w, h, source, 0, 0, frame->width(), frame->height());
        display->setStretchMode(old);
    }
}

void qPicture::animateStep(qPane* pane, qPxRect* rect, const qPxRect& clip) {
    // Calls that find a count of 1 to 31 only add to it. A call that finds 0 or 32 repaints and
    // restarts at 1, so calls 1, 33 and 65 after the start get through.
    if (tickCount % 32 != 0) {
        ++tickCount;
        return;
    }
    tickCount = 1;
    if (!rect) return;
    // The caller's rectangle itself is narrowed to the clip, not a copy.
    if (clip.left > rect->left) rect->left = clip.left;
    if (clip.top > rect->top) rect->top = clip.top;
    if (clip.right < rect->right) rect->right = clip.right;
    if (clip.bottom < rect->bottom) rect->bottom = clip.bottom;
    if (pane) pane->invalidate(kit::Rect{rect->left, rect->top, rect->right, rect->bottom}, false);
}

void qPicture::nextFrame(int x, int y, int w, int h, qDrawInfo& info) {
    if (!testStateBit2() || !info.owner) return;
    drawSequenceFrame(info.owner->target(), x, y, w, h);
    // Advances even when the frame could not be read, so a damaged file does not stop the
    // animation. After 32767 the count returns to the first frame, since a 16-bit number goes no
    // higher.
    currentFrame = currentFrame < 0x7FFF ? static_cast<std::int16_t>(currentFrame + 1) : firstFrame;
}
