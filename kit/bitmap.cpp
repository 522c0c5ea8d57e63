/*
 * Holds a picture as a QImage inside State and reads or writes its pixels one at a time, with
 * bounds checks. Both loaders pass the decoded picture through one conversion, so the pixel
 * methods meet a single format. A null image stands for the empty bitmap, which is where failed
 * loads and refused sizes end.
 */
#include "kit/bitmap.h"

#include <QImage>
#include <QString>

#include <climits>

#include "kit/qt/bitmaps.h"
#include "kit/text_codec.h"

namespace kit {

namespace {

// Pixels are kept as 32-bit ARGB whatever the source format, so reading and
// writing a pixel never goes through a palette and translucency survives.
QImage normalised(const QImage& read) {
    if (read.isNull()) return QImage();
    return read.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

Bitmap::Bitmap() : d_(std::make_unique<State>()) {}

Bitmap::Bitmap(int width, int height, std::uint32_t fill) : Bitmap() {
    if (width <= 0 || height <= 0) return;
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) return;
    // The mask drops the high byte of fill: 0x12345678 gives opaque 0x345678.
    image.fill(QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (fill & 0xFFFFFFu))));
    d_->image = std::move(image);
}

Bitmap::~Bitmap() = default;

// Copies the State, not the pointer, so setting a pixel in one bitmap leaves the other unchanged.
Bitmap::Bitmap(const Bitmap& other) : d_(std::make_unique<State>(*other.d_)) {}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) *d_ = *other.d_;
    return *this;
}

bool Bitmap::load(const std::string& fileName) {
    const std::u16string name = toUtf16(fileName);
    d_->image = normalised(QImage(QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()))));
    return !d_->image.isNull();
}

bool Bitmap::loadFromBytes(const unsigned char* bytes, std::size_t count) {
    d_->image = QImage();
    // The count is cast to int below, so a size above INT_MAX is refused first.
    if (!bytes || count == 0 || count > static_cast<std::size_t>(INT_MAX)) return false;
    QImage read;
    if (!read.loadFromData(bytes, static_cast<int>(count))) return false;
    d_->image = normalised(read);
    return !d_->image.isNull();
}

bool Bitmap::isEmpty() const { return d_->image.isNull(); }
int Bitmap::width() const { return d_->image.width(); }
int Bitmap::height() const { return d_->image.height(); }

bool Bitmap::pixel(int x, int y, std::uint32_t* rgb) const {
    if (!d_->image.valid(x, y)) return false;
    const QRgb c = d_->image.pixel(x, y);
    const unsigned a = static_cast<unsigned>(qAlpha(c));
    // Blends over white; adding 127 rounds the division to nearest. Black at alpha 128 gives (0 +
    // 32385 + 127) / 255 = 127.
    auto over = [a](int channel) {
        return (static_cast<unsigned>(channel) * a + 255u * (255u - a) + 127u) / 255u;
    };
    *rgb = (over(qRed(c)) << 16) | (over(qGreen(c)) << 8) | over(qBlue(c));
    return true;
}

bool Bitmap::setPixel(int x, int y, std::uint32_t rgb) {
    if (!d_->image.valid(x, y)) return false;
    d_->image.setPixel(x, y, 0xFF000000u | (rgb & 0xFFFFFFu));
    return true;
}

}  // namespace kit
