// A receiving program of the desktop, for the walk and the tests: it reads
// the picture on the clipboard as an image editor or a chat program built
// on Qt reads a paste, through QClipboard::image() (which takes whichever
// image type the owner offers) and, as a check of the PNG itself, the
// image/png type's bytes. It writes the picture to the file named by its
// first argument and prints one line: the picture's width and height, its
// number of distinct colours and its resolution in pixels per inch. Given
// a second file name it also takes the metafile (image/x-wmf, a placeable
// metafile) as a program that pastes pictures by their size does, writes
// its bytes there and adds to the line the box its header gives, in its
// units, and its units per inch. Exit status 0 when both reads gave the
// same picture (and the metafile is there with a placeable header), 1
// when the clipboard holds no picture, 2 on a wrong call or an unwritable
// file.
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSet>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

std::uint32_t le16(const QByteArray& b, int at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: clipimage OUT.png [OUT.wmf]\n");
        return 2;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QImage pasted = clipboard->image();
    const QMimeData* data = clipboard->mimeData();
    QImage png;
    if (data && data->hasFormat(QStringLiteral("image/png"))) png.loadFromData(data->data(QStringLiteral("image/png")), "PNG");
    if (pasted.isNull() || png.isNull()) {
        std::fprintf(stderr, "clipimage: the clipboard holds no picture (%s)\n",
                     pasted.isNull() ? "no image" : "no image/png");
        return 1;
    }
    const QImage a = pasted.convertToFormat(QImage::Format_RGB32), b = png.convertToFormat(QImage::Format_RGB32);
    if (a != b) {
        std::fprintf(stderr, "clipimage: the image and the image/png bytes differ\n");
        return 1;
    }
    QSet<QRgb> colours;
    for (int y = 0; y < a.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) colours.insert(row[x]);
    }
    if (!png.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "clipimage: cannot write %s\n", argv[1]);
        return 2;
    }
    std::printf("%dx%d colours %lld dpi %ld", a.width(), a.height(), static_cast<long long>(colours.size()),
                std::lround(png.dotsPerMeterX() * 0.0254));
    if (argc == 3) {
        // The placeable header: u32 key, u16 0, i16 left, top, right,
        // bottom, u16 units per inch, u32 0, u16 checksum.
        const QByteArray wmf = data->data(QStringLiteral("image/x-wmf"));
        if (wmf.size() < 22 + 18 || (le16(wmf, 0) | le16(wmf, 2) << 16) != 0x9AC6CDD7u) {
            std::printf("\n");
            std::fprintf(stderr, "clipimage: the clipboard holds no placeable metafile\n");
            return 1;
        }
        QFile out(QString::fromLocal8Bit(argv[2]));
        if (!out.open(QIODevice::WriteOnly) || out.write(wmf) != wmf.size()) {
            std::printf("\n");
            std::fprintf(stderr, "clipimage: cannot write %s\n", argv[2]);
            return 2;
        }
        auto i16 = [&](int at) { return static_cast<int>(static_cast<std::int16_t>(le16(wmf, at))); };
        std::printf(" wmf %dx%d upi %u", i16(10) - i16(6), i16(12) - i16(8), le16(wmf, 14));
    }
    std::printf("\n");
    return 0;
}
