// Pictures made from an image in memory: a bitmap at its pixels' size on
// the screen, a metafile at its extents converted to hundredths of a
// millimetre by its mapping mode; both fitted to the owner's page.
#include <cmath>

#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"
#include "kit/metafile/wmf.h"
#include "objects/picture/picture.h"

namespace {

int screenDpi(qDocInfo* owner, bool x) {
    kit::Display* d = owner ? owner->screen() : nullptr;
    const int dpi = d ? (x ? d->dpiX() : d->dpiY()) : 0;
    return dpi > 0 ? dpi : 96;
}

// An extent of a mapping mode in hundredths of a millimetre.
double toHundredths(int mode, double extent, int dpi) {
    switch (mode) {
        case 1: return std::floor(extent * 2540 / dpi);
        case 2: return extent * 10;
        case 4: return std::floor(extent * 25.4);
        case 5: return std::floor(extent * 2.54);
        case 6: return std::floor(extent * 1.7638888888888888);
        default: return extent;
    }
}

std::int32_t clampExtent(double v) {
    return v > 2147483647.0 ? 2147483647 : v < -2147483648.0 ? -2147483647 - 1 : static_cast<std::int32_t>(v);
}

}  // namespace

qPicture::qPicture(qDocInfo* o, kit::Bitmap* image) : qPicture(o) {
    kind = kBitmap;
    bitmap = image;
    cacheBitmap = image;
    if (image && !image->isEmpty())
        fitToPage(image->width() * 25.4 / screenDpi(owner, true), image->height() * 25.4 / screenDpi(owner, false));
}

qPicture::qPicture(qDocInfo* o, kit::Metafile* record) : qPicture(o) {
    kind = kMetafile;
    metafilePicture = record;
    const double d = owner && owner->unitsInch ? 7620 : 7500;
    if (!record) {
        width = hundredthsToMm(d);
        height = d / 150;
        return;
    }
    double x = toHundredths(record->mappingMode, record->xExt, screenDpi(owner, true));
    double y = toHundredths(record->mappingMode, record->yExt, screenDpi(owner, false));
    if (x < 1 || y < 1) {
        const double ratio = x < 0 && y < 0 ? y / x : 1;
        x = d;
        y = std::floor(d * ratio);
    }
    record->mappingMode = kit::Metafile::kAnisotropic;
    record->xExt = clampExtent(x);
    record->yExt = clampExtent(y);
    fitToPage(hundredthsToMm(record->xExt), hundredthsToMm(record->yExt));
}
