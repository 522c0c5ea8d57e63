/*
 * Keeps a picture as a Qt image inside a State and gives it value semantics: copies get pixels of
 * their own, moves swap contents. Pictures come from a size and a fill or from encoded bytes,
 * which are checked and turned into 32-bit pixels before anything reads them. Pixel access,
 * saving, PNG output and the reduction to 1-bit rows all work on that one image, and a null image
 * stands for the empty bitmap throughout. The monochrome flag changes what is written and
 * reported, not how pixels are stored.
 */
#include "kit/draw/bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <climits>
#include <cmath>
#include <cstdint>

#include "kit/fonts/text_codec.h"
#include "kit/qt/draw/bitmaps.h"

namespace kit {

namespace {

// Pixels are kept as 32-bit ARGB whatever the source format, so reading and
// writing a pixel never goes through a palette and translucency survives.
QImage normalised(const QImage& read) {
    if (read.isNull()) return QImage();
    return read.convertToFormat(QImage::Format_ARGB32);
}

std::uint32_t le16(const unsigned char* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const unsigned char* p) { return le16(p) | (le16(p + 2) << 16); }

// Qt's reader takes an uncompressed Windows bitmap whose pixel rows are cut
// off and leaves the missing rows as they happen to be: such a file is
// refused here. Other files (and compressed bitmaps, whose length the
// header does not give) are left to the reader.
bool bmpPixelsComplete(const unsigned char* b, std::size_t count) {
    // The short header's last field ends at byte 26, so anything shorter cannot be measured and
    // goes to the reader.
    if (count < 26 || b[0] != 'B' || b[1] != 'M') return true;
    const std::uint64_t offset = le32(b + 10);
    const std::uint32_t headerSize = le32(b + 14);
    std::uint64_t width = 0, height = 0, bits = 0;
    if (headerSize == 12) {
        width = le16(b + 18);
        height = le16(b + 20);
        bits = le16(b + 24);
    } else if (headerSize >= 40 && count >= 34) {
        const std::uint32_t compression = le32(b + 30);
        // Kind 3 only adds colour masks; its rows are still uncompressed, so the length check
        // below holds for it as well.
        if (compression != 0 && compression != 3) return true;  // RLE and embedded formats
        width = le32(b + 18);
        const auto h = static_cast<std::int32_t>(le32(b + 22));
        // Widened before the sign is dropped, since the lowest 32-bit value has no positive
        // counterpart in 32 bits.
        height = h < 0 ? -static_cast<std::int64_t>(h) : h;
        bits = le16(b + 28);
    } else {
        return false;
    }
    // Rows are padded to whole 4-byte words: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12
    // bytes.
    const std::uint64_t stride = (width * bits + 31) / 32 * 4;
    return offset + stride * height <= count;
}

}  // namespace

Bitmap::Bitmap() : d_(std::make_shared<State>()) {}

// A null pointer is replaced by an empty State, because the other methods use d_ without checking
// it. A State that is passed in stays shared with its other holders.
Bitmap::Bitmap(std::shared_ptr<State> shared) : d_(shared ? std::move(shared) : std::make_shared<State>()) {}

Bitmap::Bitmap(int width, int height, std::uint32_t fill) : Bitmap() {
    if (width <= 0 || height <= 0) return;
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) return;
    // The top byte of the fill is ignored and the picture is opaque: 0x80123456 fills with
    // 0xFF123456.
    image.fill(QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (fill & 0xFFFFFFu))));
    d_->image = std::move(image);
}

Bitmap Bitmap::compatible(int width, int height) {
    Bitmap bitmap;
    if (width <= 0 || height <= 0) return bitmap;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return bitmap;
    image.fill(0xFF000000u);
    bitmap.d_->image = std::move(image);
    return bitmap;
}

Bitmap Bitmap::monochrome(int width, int height) {
    Bitmap bitmap = compatible(width, height);
    // Set even when the size was refused, so the result can be an empty bitmap that is still
    // marked monochrome.
    bitmap.d_->monochrome = true;
    return bitmap;
}

Bitmap::~Bitmap() = default;

// Copying a QImage only shares its pixels until one side writes; detach() makes the separate copy
// at once.
Bitmap::Bitmap(const Bitmap& other) : d_(std::make_shared<State>(*other.d_)) { d_->image.detach(); }

Bitmap& Bitmap::operator=(const Bitmap& other) {
    // The contents are assigned, not the pointer, so whoever shares this State sees the new
    // picture too.
    if (this != &other) {
        *d_ = *other.d_;
        d_->image.detach();
    }
    return *this;
}

Bitmap::Bitmap(Bitmap&& other) noexcept : d_(std::make_shared<State>()) { std::swap(*d_, *other.d_); }

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    // The State objects stay where they are and trade contents; the other bitmap ends up with this
    // one's former picture.
    std::swap(*d_, *other.d_);
    return *this;
}

bool Bitmap::load(const std::string& fileName) {
    // Cleared before the file is opened, so a failed load leaves an empty bitmap and not the
    // previous picture.
    d_->image = QImage();
    const std::u16string name = toUtf16(fileName);
    QFile file(QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    return loadFromBytes(reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<std::size_t>(bytes.size()));
}

bool Bitmap::loadFromBytes(const unsigned char* bytes, std::size_t count) {
    d_->image = QImage();
    d_->monochrome = false;
    // Qt's reader takes the length as an int, so longer input is refused before the cast below.
    if (!bytes || count == 0 || count > static_cast<std::size_t>(INT_MAX)) return false;
    if (!bmpPixelsComplete(bytes, count)) return false;
    QImage read;
    if (!read.loadFromData(bytes, static_cast<int>(count))) return false;
    d_->image = normalised(read);
    return !d_->image.isNull();
}

bool Bitmap::isEmpty() const { return d_->image.isNull(); }
int Bitmap::width() const { return d_->image.width(); }
int Bitmap::height() const { return d_->image.height(); }
int Bitmap::bitsPerPixel() const { return d_->monochrome ? 1 : 32; }

BitmapInfo Bitmap::info() const {
    BitmapInfo info;
    if (isEmpty()) return info;
    info.width = width();
    info.height = height();
    info.bitsPerPixel = bitsPerPixel();
    // Rows are counted in whole 16-bit words: 17 monochrome pixels give (17 + 15) / 16 * 2 = 4
    // bytes.
    info.widthBytes = static_cast<int>((static_cast<std::int64_t>(info.width) * info.bitsPerPixel + 15) / 16 * 2);
    return info;
}

bool Bitmap::pixel(int x, int y, std::uint32_t* rgb) const {
    if (!d_->image.valid(x, y)) return false;
    *rgb = qt::overWhite(d_->image.pixel(x, y));
    return true;
}

bool Bitmap::setPixel(int x, int y, std::uint32_t rgb) { return setPixel(x, y, rgb, 255); }

bool Bitmap::setPixel(int x, int y, std::uint32_t rgb, int alpha) {
    if (!d_->image.valid(x, y)) return false;
    // Out-of-range opacities are clamped to 0 to 255. A monochrome bitmap ignores the opacity and
    // stores opaque black or white.
    const auto a = static_cast<std::uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    if (d_->monochrome) {
        rgb = qt::nearestMono(rgb);
        d_->image.setPixel(x, y, 0xFF000000u | (rgb & 0xFFFFFFu));
        return true;
    }
    d_->image.setPixel(x, y, (a << 24) | (rgb & 0xFFFFFFu));
    return true;
}

bool Bitmap::save(const std::string& fileName) const {
    if (d_->image.isNull()) return false;
    const std::u16string name = toUtf16(fileName);
    // With no format named, Qt picks the file type from the name's suffix.
    return d_->image.save(QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
}

bool Bitmap::pngBytes(std::vector<std::uint8_t>* out) const {
    constexpr int kQuality = 80;
    if (d_->image.isNull()) return false;
    // Grey levels alone when every pixel is grey and opaque.
    const QImage& image = d_->image;
    // The scan below reads rows as 32-bit words, so other formats are converted first; it stops at
    // the first pixel that is coloured or translucent.
    const QImage rgb = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_ARGB32);
    bool grey = true;
    for (int y = 0; grey && y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; grey && x < rgb.width(); ++x)
            grey = qAlpha(row[x]) == 255 && qRed(row[x]) == qGreen(row[x]) && qGreen(row[x]) == qBlue(row[x]);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A light compression: pictures of text shrink nearly as far, much faster.
    if (!(grey ? rgb.convertToFormat(QImage::Format_Grayscale8) : image).save(&buffer, "PNG", kQuality)) return false;
    out->assign(png.constData(), png.constData() + png.size());
    return true;
}

void Bitmap::setDotsPerInch(int dpi) {
    if (dpi <= 0 || d_->image.isNull()) return;
    // Qt stores whole dots per metre: 96 dpi becomes 3780, and dotsPerInch() rounds 3780 * 0.0254
    // = 96.01 back to 96.
    const int perMetre = static_cast<int>(std::lround(dpi / 0.0254));
    d_->image.setDotsPerMeterX(perMetre);
    d_->image.setDotsPerMeterY(perMetre);
}

int Bitmap::dotsPerInch() const {
    return d_->image.isNull() ? 0 : static_cast<int>(std::lround(d_->image.dotsPerMeterX() * 0.0254));
}

namespace {

// The rows of the image with the pixels that `black` picks cleared.
template <class Black>
MonoRows rowsOf(const QImage& image, Black black) {
    MonoRows rows;
    if (image.isNull()) return rows;
    const int width = image.width(), height = image.height();
    rows.width = width;
    rows.height = height;
    const std::size_t stride = MonoRows::stride(width);
    // Every bit starts set: the padding past the width reads as white.
    std::vector<std::uint8_t>& bits = rows.bits;
    bits.assign(stride * static_cast<std::size_t>(height), 0xFF);
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // The leftmost pixel is the top bit of its byte, and a cleared bit is black: x = 10 clears
        // 0x20 in byte 1.
        std::uint8_t* out = bits.data() + stride * static_cast<std::size_t>(y);
        // Opaque white, most of a scratch picture, is passed over at once.
        for (int x = 0; x < width; ++x)
            if (row[x] != 0xFFFFFFFFu && black(row[x])) out[x >> 3] &= static_cast<std::uint8_t>(~(0x80u >> (x & 7)));
    }
    return rows;
}

}  // namespace

MonoRows Bitmap::monochromeBits() const {
    // Each pixel goes to the nearer of black and white, so light grey 0xC0C0C0 stays white here,
    // while paintedBits() marks it.
    return rowsOf(d_->image, [](QRgb c) { return qt::nearestMono(qt::overWhite(c)) == 0; });
}

MonoRows Bitmap::paintedBits() const {
    // Whatever differs from white once shown over white counts as painted; a fully transparent
    // pixel does not.
    return rowsOf(d_->image, [](QRgb c) { return qt::overWhite(c) != 0xFFFFFFu; });
}

}  // namespace kit

namespace kit::qt {

QImage& imageOf(Bitmap& bitmap) { return bitmap.state().image; }
const QImage& imageOf(const Bitmap& bitmap) { return bitmap.state().image; }

}  // namespace kit::qt
