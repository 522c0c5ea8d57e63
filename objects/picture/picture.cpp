// The picture's life as an object: construction, the one owner of each
// bitmap, selection and the animation bit, its sizes in millimetres and
// pixels, and the name it shows.
#include "objects/picture/picture.h"

#include <cstring>

#include "core/streams/stream.h"
#include "document/embed/extent.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"
#include "kit/metafile/wmf.h"

qPicture::qPicture() : qPicture(nullptr) {}

qPicture::qPicture(qDocInfo* o) : owner(o) {}

qPicture::~qPicture() {
    // The base deletes cacheBitmap; the bitmap is ours alone.
    if (cacheBitmap == bitmap) cacheBitmap = nullptr;
    delete bitmap;
}

// Takes over `image`. Passing the current bitmap again must do nothing, or it would be deleted and
// then kept. A kept drawing that is the old bitmap is forgotten before the delete, so it cannot
// dangle; a separate one is left alone.
void qPicture::setBitmap(kit::Bitmap* image) {
    if (image == bitmap) return;
    if (cacheBitmap == bitmap) cacheBitmap = nullptr;
    delete bitmap;
    bitmap = image;
}

void qPicture::dropCache() {
    if (cacheBitmap != bitmap) delete cacheBitmap;
    cacheBitmap = nullptr;
}

void qPicture::select() {
    checkSequence();
    setBit(kSelected, 1);
}

void qPicture::deselect() {
    setStateBit2(0);
    setBit(kSelected, 0);
}

// A locked size ignores the call silently. fitToPage() writes the fields directly and so is not
// held back by the lock.
void qPicture::setHeight(double mm) {
    if (!isSizeLocked()) height = mm;
}

void qPicture::setWidth(double mm) {
    if (!testFlagBit6()) width = mm;
}

namespace {

bool isWindow(kit::Display* d) { return d && d->kind() == kit::displaykind::window; }

}  // namespace

// Any display that is not a window, a null one included, gets the layout size. Both pairs are 0
// until computeExtent() has filled them.
int qPicture::getWidthPx(kit::Display* display) { return isWindow(display) ? screenWidthPx : layoutWidthPx; }
int qPicture::getHeightPx(kit::Display* display) { return isWindow(display) ? screenHeightPx : layoutHeightPx; }

// Besides answering the caller, this stores the pixel sizes that getWidthPx() and getHeightPx()
// return, so it has to run again after the size in mm changes.
void qPicture::computeExtent(int* w, int* ascent, int* descent, int* screenWidth, int* screenDescent) {
    const qObjectExtent e = qObjectExtent::of(owner, width, height);
    layoutWidthPx = e.layoutWidth;
    layoutHeightPx = e.layoutHeight;
    screenWidthPx = e.screenWidth;
    screenHeightPx = e.screenHeight;
    e.answer(w, ascent, descent, screenWidth, screenDescent);
}

void qPicture::getTypeName(qString& text) {
    text += "Picture";
    if (!path.empty()) text += " [" + path + "]";
}

// Only the first byte counts: a non-zero value drops the kept drawing. An empty buffer or a failed
// read changes nothing.
void qPicture::applyState(const std::uint8_t* buffer, int length) {
    if (!buffer || length < 1) return;
    qTape tape(const_cast<std::uint8_t*>(buffer), static_cast<std::uint32_t>(length));
    std::uint8_t drop = 0;
    tape.readRaw(drop);
    if (!tape.error() && drop != 0) dropCache();
}

kit::Bitmap* qPicture::clipboardBitmap() { return (kind == kBitmap || kind == kSequence) ? bitmap : nullptr; }

void qPicture::naturalSize(double* w, double* h) {
    if ((kind == kBitmap || kind == kSequence) && bitmap && !bitmap->isEmpty()) {
        kit::Display* d = owner ? owner->screen() : nullptr;
        // Without a screen, or with a resolution that is not positive, 96 dpi is assumed. A bitmap
        // 192 pixels wide is then 50.8 mm wide.
        const double dpiX = d && d->dpiX() > 0 ? d->dpiX() : 96, dpiY = d && d->dpiY() > 0 ? d->dpiY() : 96;
        *w = bitmap->width() * 25.4 / dpiX;
        *h = bitmap->height() * 25.4 / dpiY;
    } else if (kind == kMetafile && metafilePicture) {
        *w = hundredthsToMm(metafilePicture->xExt);
        *h = hundredthsToMm(metafilePicture->yExt);
    }
}

void qPicture::fitToPage(double w, double h) {
    if (owner) {
        const double pw = owner->paperWidth - owner->margins[0] - owner->margins[2];
        const double ph = owner->paperHeight - owner->margins[1] - owner->margins[3];
        // The ratio is the larger overshoot of the two directions, so one division fits both and
        // keeps the proportions: 340 x 250 mm on a usable 170 x 250 gives 2 and is stored as 170 x
        // 125. A direction without usable space is left out, and a picture that already fits is
        // never enlarged.
        double r = 0;
        if (pw > 0) r = w / pw;
        if (ph > 0 && h / ph > r) r = h / ph;
        if (r > 1) {
            w /= r;
            h /= r;
        }
    }
    width = w;
    height = h;
}
