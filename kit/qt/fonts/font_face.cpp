#include "kit/qt/fonts/font_face.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/fonts/text_codec.h"

namespace kit::qt {

namespace {

bool isSymbolEncoded(const Font& font, const QRawFont& raw) {
    if (QString::fromLatin1(font.request().face.c_str()).compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return true;
    return raw.isValid() && QFontDatabase::writingSystems(raw.familyName()).contains(QFontDatabase::Symbol);
}

int roundedPixels(qreal v) { return static_cast<int>(std::lround(v)); }

// A face that has measured this often reads the rest of its table at once:
// a byte found unread is then a test per byte no longer.
constexpr int kPartialReads = 64;

bool isRead(const FontFace& face, unsigned char b) { return (face.read[b >> 6] >> (b & 63)) & 1; }

// Reads the advances of `bytes` (each unread, none twice) by one batch call:
// each is the same number whichever batch reads it.
void readBytes(const FontFace& face, const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) return;
    QList<quint32> glyphs;
    glyphs.reserve(static_cast<qsizetype>(bytes.size()));
    for (unsigned char b : bytes) glyphs.push_back(face.glyphs[b]);
    const QList<QPointF> advances = face.raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = bytes[i];
        face.advances[b] = static_cast<qsizetype>(i) < advances.size() ? roundedPixels(advances[i].x()) : 0;
        face.read[b >> 6] |= std::uint64_t{1} << (b & 63);
    }
}

}  // namespace

void readAdvances(const FontFace& face, const unsigned char* bytes, int count) {
    if (face.complete) return;
    std::vector<unsigned char> unread;
    if (++face.partialReads > kPartialReads) {
        for (int b = 0; b < 256; ++b)
            if (!isRead(face, static_cast<unsigned char>(b))) unread.push_back(static_cast<unsigned char>(b));
    } else {
        std::array<std::uint64_t, 4> wanted = face.read;
        for (int i = 0; i < count; ++i) {
            const unsigned char b = bytes[i];
            const std::uint64_t bit = std::uint64_t{1} << (b & 63);
            if (wanted[b >> 6] & bit) continue;
            wanted[b >> 6] |= bit;
            unread.push_back(b);
        }
    }
    readBytes(face, unread);
    face.complete =
        std::all_of(face.read.begin(), face.read.end(), [](std::uint64_t w) { return w == ~std::uint64_t{0}; });
}

const FontFace& realiseFace(const Font& font) {
    const Font::State& state = font.state();
    if (state.face) return *state.face;
    auto face = std::make_unique<FontFace>();
    face->raw = QRawFont::fromFont(state.font);
    face->symbol = isSymbolEncoded(font, face->raw);
    face->em = state.font.pixelSize();

    QString chars(256, QChar(u' '));
    for (int b = 0; b < 256; ++b)
        chars[b] = face->symbol ? QChar(static_cast<char16_t>(b)) : QChar(codePointOf1252(static_cast<unsigned char>(b)));

    qreal ascent = 0, descent = 0, leading = 0, average = 0;
    if (face->raw.isValid()) {
        // The advances are read as texts need them; without glyphs they
        // stay 0.
        const QList<quint32> glyphs = face->raw.glyphIndexesForString(chars);
        face->glyphsRead = glyphs.size() == 256;
        if (face->glyphsRead) std::copy(glyphs.begin(), glyphs.end(), face->glyphs.begin());
        else face->complete = true;
        ascent = face->raw.ascent();
        descent = face->raw.descent();
        leading = face->raw.leading();
        average = face->raw.averageCharWidth();
        face->underlineOffset = face->raw.underlinePosition();
        face->lineThickness = std::max<qreal>(1, face->raw.lineThickness());
    } else {
        // A face the raw font cannot hold (not scalable): its metrics still
        // measure, its text is not drawn.
        const QFontMetricsF metrics(state.font);
        for (int b = 0; b < 256; ++b) face->advances[b] = roundedPixels(metrics.horizontalAdvance(chars[b]));
        face->complete = true;
        ascent = metrics.ascent();
        descent = metrics.descent();
        leading = metrics.leading();
        average = metrics.averageCharWidth();
        face->underlineOffset = metrics.underlinePos();
        face->lineThickness = std::max<qreal>(1, metrics.lineWidth());
    }

    TextMetrics& m = face->metrics;
    const int requested = std::min(font.request().height, kMaxFontPixels);
    if (requested > 0 && ascent + descent > 0) {
        // A cell height was asked for: the cell is exactly that.
        m.height = requested;
        m.ascent = roundedPixels(requested * ascent / (ascent + descent));
        m.descent = requested - m.ascent;
    } else {
        m.ascent = roundedPixels(ascent);
        m.descent = roundedPixels(descent);
        m.height = m.ascent + m.descent;
    }
    m.internalLeading = m.height - face->em;
    m.externalLeading = std::max(0, roundedPixels(leading));
    m.averageWidth = roundedPixels(average);
    m.overhang = 0;
    state.face = std::move(face);
    return *state.face;
}

}  // namespace kit::qt
