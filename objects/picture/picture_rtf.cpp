// A picture in RTF: a metafile picture group. A metafile picture gives its
// own metafile; a bitmap picture is wrapped into a metafile that copies the
// whole bitmap into a frame of its natural size. The scales say how much
// larger or smaller the picture shows than its natural size.
#include <cmath>
#include <ostream>

#include "core/runtime/saturate.h"
#include "document/format/rtfwords.h"
#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/metafile_display.h"
#include "kit/metafile/wmf.h"
#include "objects/picture/picture.h"

namespace {

int hundredths(double mm) { return truncateSaturated<int>(std::floor(100 * mm + 0.5)); }
int twips(double mm) { return truncateSaturated<int>(std::floor(56.69291338582678 * mm + 0.5)); }

}  // namespace

int qPicture::writeRtf(std::ostream& out) {
    double naturalW = 0, naturalH = 0;
    int xScale = 100, yScale = 100;
    kit::Metafile wrapped;
    const kit::Metafile* record = nullptr;
    if ((kind == kBitmap || kind == kSequence) && bitmap && !bitmap->isEmpty() && owner) {
        kit::Display* reference = owner->printer();
        kit::Display* screen = owner->screen();
        if (reference && screen) {
            const int bw = bitmap->width(), bh = bitmap->height();
            naturalW = bw * 25.4 / (screen->dpiX() > 0 ? screen->dpiX() : 96);
            naturalH = bh * 25.4 / (screen->dpiY() > 0 ? screen->dpiY() : 96);
            if (cacheBitmap && cacheBitmap != bitmap) {
                xScale = static_cast<int>(static_cast<long long>(cacheBitmap->width()) * 100 / bw);
                yScale = static_cast<int>(static_cast<long long>(cacheBitmap->height()) * 100 / bh);
            }
            kit::MetafileDisplay md(*reference);
            md.setFrame(kit::Rect{0, 0, hundredths(naturalW), hundredths(naturalH)});
            kit::RasterDisplay source(*bitmap);
            md.lock();
            md.setMapMode(kit::mapmode::anisotropic);
            md.setWindowExt(bw, bh);
            md.bitBlt(0, 0, bw, bh, source, 0, 0);
            md.unlock();
            wrapped = md.close();
            record = &wrapped;
        }
    } else if (kind == kMetafile && metafilePicture) {
        record = metafilePicture;
        // An extent below 1 has no natural size to scale from: that way the
        // picture's own size is its natural size.
        naturalW = record->xExt >= 1 ? hundredthsToMm(record->xExt) : width;
        naturalH = record->yExt >= 1 ? hundredthsToMm(record->yExt) : height;
        if (width != naturalW) xScale = truncateSaturated<int>(std::floor(width * 100 / naturalW));
        if (height != naturalH) yScale = truncateSaturated<int>(std::floor(height * 100 / naturalH));
    }
    const int goalW = twips(naturalW), goalH = twips(naturalH);
    if (!record || !writeRtfPicture(out, *record, goalW, goalH, xScale, yScale))
        rtf::word(out, "CANNOT DRAW PICTURE");
    return out.good() ? 1 : 0;
}
