#include "fixbitmap.h"

#include <cstdint>

#include "kit/draw/syscolors.h"
#include "kit/window/resources.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kLightGrey = 0xC0C0C0;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Black means "not read yet". The marker resource answers the light grey as
// this system shows it; without the resource, or when it reads black (a
// damaged resource, which would otherwise be read again and again), the
// light grey itself stands in: true-colour displays show it unchanged.
std::uint32_t referenceFace = kBlack;

std::uint32_t reference() {
    if (referenceFace == kBlack) {
        std::uint32_t read = kBlack;
        if (auto marker = kit::loadBitmapResource(kRulerMarkerBitmap)) marker->pixel(0, 0, &read);
        referenceFace = read != kBlack ? read : kLightGrey;
    }
    return referenceFace;
}

}  // namespace

qFixBitmap::qFixBitmap(kit::Bitmap* bitmap) {
    const std::uint32_t face = kit::sysColor(kit::syscolor::buttonFace);
    const std::uint32_t shadow = kit::sysColor(kit::syscolor::buttonShadow);
    const std::uint32_t highlight = kit::sysColor(kit::syscolor::buttonHighlight);
    const std::uint32_t light = reference();
    if (light == face && kGrey == shadow && kWhite == highlight) return;
    if (!bitmap || bitmap->isEmpty()) return;

    const int width = bitmap->width(), height = bitmap->height();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = 0;
            if (!bitmap->pixel(x, y, &p)) continue;
            if (p == light) bitmap->setPixel(x, y, face);
            else if (p == kGrey) bitmap->setPixel(x, y, shadow);
            else if (p == kWhite) bitmap->setPixel(x, y, highlight);
        }
    }
}

std::unique_ptr<kit::Bitmap> loadSysColorBitmap(int resourceId) {
    std::unique_ptr<kit::Bitmap> bitmap = kit::loadBitmapResource(resourceId);
    if (bitmap) qFixBitmap fix(bitmap.get());
    return bitmap;
}

void forgetFixBitmapReference() { referenceFace = kBlack; }
