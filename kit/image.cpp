/*
 * Decodes pictures with Qt into a plain array of opaque colours. Both loaders empty the bitmap,
 * decode into a QImage and hand it to takePixels, which stores size and pixels only when it
 * succeeds, so a failed load leaves an empty bitmap. pixel then reads the array without Qt.
 */
#include "kit/image.h"

#include <QImage>
#include <QString>

#include "kit/text_codec.h"

namespace kit {

namespace {

// The picture as 0xRRGGBB pixels, translucent ones blended over white.
bool takePixels(const QImage& read, int* width, int* height, std::vector<std::uint32_t>* pixels) {
    if (read.isNull()) return false;
    // One 32-bit format lets every row be read as QRgb, with colours not yet multiplied by alpha,
    // as the blend below needs.
    const QImage image = read.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return false;
    const int w = image.width(), h = image.height();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            const unsigned a = static_cast<unsigned>(qAlpha(c));
            auto over = [a](int channel) {
                // Adding 127 rounds to the nearest value: channel 0 at alpha 128 gives (0 + 32385
                // + 127) / 255 = 127, and alpha 255 keeps the channel unchanged.
                return (static_cast<unsigned>(channel) * a + 255u * (255u - a) + 127u) / 255u;
            };
            out[static_cast<std::size_t>(y) * w + x] = (over(qRed(c)) << 16) | (over(qGreen(c)) << 8) | over(qBlue(c));
        }
    }
    *width = w;
    *height = h;
    *pixels = std::move(out);
    return true;
}

}  // namespace

bool Bitmap::load(const std::string& fileName) {
    const std::u16string name = toUtf16(fileName);
    const QImage image(QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
    *this = Bitmap();
    return takePixels(image, &width_, &height_, &pixels_);
}

bool Bitmap::loadFromBytes(const unsigned char* bytes, std::size_t count) {
    *this = Bitmap();
    // The upper limit keeps the cast to int below from overflowing.
    if (!bytes || count == 0 || count > static_cast<std::size_t>(INT32_MAX)) return false;
    QImage image;
    if (!image.loadFromData(bytes, static_cast<int>(count))) return false;
    return takePixels(image, &width_, &height_, &pixels_);
}

bool Bitmap::pixel(int x, int y, std::uint32_t* rgb) const {
    // An empty bitmap has width and height 0, so every position ends here and the array is not
    // touched.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        *rgb = kBackground;
        return false;
    }
    *rgb = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    return true;
}

}  // namespace kit
