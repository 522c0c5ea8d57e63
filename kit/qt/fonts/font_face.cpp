#include "kit/qt/fonts/font_face.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

#include "kit/fonts/text_codec.h"

namespace kit::qt {

namespace {

bool isSymbolEncoded(const Font& font, const QRawFont& raw) {
    if (QString::fromLatin1(font.request().face.c_str()).compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return true;
    return raw.isValid() && QFontDatabase::writingSystems(raw.familyName()).contains(QFontDatabase::Symbol);
}

int roundedPixels(qreal v) { return static_cast<int>(std::lround(v)); }

}  // namespace

const FontFace& measuredFaceOf(const Font& font) {
    const Font::State& state = font.state();
    if (state.measured) return *state.measured;
    metricsFaceOf(font);
    FontFace& face = *state.face;
    if (face.raw.isValid() && face.glyphsRead) {
        const QList<quint32> glyphs(face.glyphs.begin(), face.glyphs.end());
        const QList<QPointF> advances = face.raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        for (int b = 0; b < 256; ++b) face.advances[b] = b < advances.size() ? roundedPixels(advances[b].x()) : 0;
    }
    state.measured = &face;
    return face;
}

const FontFace& metricsFaceOf(const Font& font) {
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
        // The advances are read by faceOf; without glyphs they stay 0.
        const QList<quint32> glyphs = face->raw.glyphIndexesForString(chars);
        face->glyphsRead = glyphs.size() == 256;
        if (face->glyphsRead) std::copy(glyphs.begin(), glyphs.end(), face->glyphs.begin());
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
