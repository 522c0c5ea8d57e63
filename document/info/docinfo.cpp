#include "document/info/docinfo.h"

#include <cmath>

#include "core/saturate.h"
#include "document/format/facelookup.h"
#include "kit/font.h"

qDocInfo::qDocInfo() {
    colorTable.setMaximum(qColorTable::kDefaultMaximum);
    fontTable.setMaximum(qFontTable::kDefaultMaximum);
    screenFonts.setDisplay(appFaceList());
    printerFonts.setDisplay(appFaceList());
}

void qDocInfo::setScreenDpi(int dpiX, int dpiY) {
    pxPerMmX = dpiX / 25.4;
    pxPerMmY = dpiY / 25.4;
    deviceYScale = pxPerMmY;
}

void qDocInfo::setPrinterDpi(int dpiX, int dpiY) {
    printerXScale = dpiX / 25.4;
    printerYScale = dpiY / 25.4;
}

namespace {

std::int32_t pixelFloor(double v) { return truncateSaturated<std::int32_t>(std::floor(v)); }

}  // namespace

qPxPoint qDocInfo::mmToPx(qMmPoint p) const {
    return {viewLeft + pixelFloor((p.x - scrollOffsetX) * pxPerMmX), viewTop + pixelFloor((p.y - scrollOffsetY) * pxPerMmY)};
}

qPxRect qDocInfo::rectToPx(const qMmRect& r) const {
    const qPxPoint a = mmToPx({r.x0, r.y0});
    const qPxPoint b = mmToPx({r.x1, r.y1});
    return {a.x, a.y, b.x, b.y};
}

qMmPoint qDocInfo::pxToMm(qPxPoint p) const {
    return {(p.x + 0.5 - viewLeft) / pxPerMmX + scrollOffsetX, (p.y + 0.5 - viewTop) / pxPerMmY + scrollOffsetY};
}

double qDocInfo::snapToDevice(double mm) const {
    if (!(deviceYScale > 0)) return mm;
    return std::trunc(std::ceil(mm * 0.9999 * deviceYScale)) / deviceYScale;
}

std::unique_ptr<kit::Font> qDocInfo::createFont(const qObjectFontSpec& spec, int angle, bool forPrinter) const {
    kit::FontRequest request;
    request.face = fontTable.itemOf(spec.font < 0 ? 0 : spec.font).face;
    const double scale = forPrinter ? printerYScale : pxPerMmY;
    const int height = spec.size < 1 ? 0 : truncateSaturated<int>(std::floor(spec.size * kMmPerPoint * scale + 0.5));
    request.height = -height;
    request.weight = (spec.style & 1) ? 700 : 400;
    request.italic = (spec.style & 2) != 0;
    request.underline = (spec.style & 4) != 0;
    request.escapement = angle;
    const kit::FaceDescription face = kit::describeFace(request.face);
    request.charSet = face.charSet;
    request.pitchAndFamily = face.pitch | face.family;
    return kit::Font::create(request);
}

void qDocInfo::reset() {
    fontTable.rebindFaces();
    screenFonts.setDisplay(appFaceList());
    printerFonts.setDisplay(appFaceList());
}
