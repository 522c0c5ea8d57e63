// A receiving program of the desktop, for the walk and the tests: it reads
// the picture on the clipboard as an image editor or a chat program built
// on Qt reads a paste, through QClipboard::image() (which takes whichever
// image type the owner offers) and, as a check of the PNG itself, the
// image/png type's bytes. It writes the picture to the file named by its
// argument and prints one line: the picture's width and height, its number
// of distinct colours and its resolution in pixels per inch. Exit status
// 0 when both reads gave the same picture, 1 when the clipboard holds no
// picture, 2 on a wrong call or an unwritable file.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSet>

#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: clipimage OUT.png\n");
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
    std::printf("%dx%d colours %lld dpi %ld\n", a.width(), a.height(), static_cast<long long>(colours.size()),
                std::lround(png.dotsPerMeterX() * 0.0254));
    return 0;
}
