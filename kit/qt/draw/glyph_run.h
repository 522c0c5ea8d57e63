// Kit-internal: a run of text as Qt draws it, the glyph of each byte at its
// offset along the line and the cell's ascent below the run's corner.
#pragma once

#include <QGlyphRun>
#include <QList>
#include <QPointF>

#include "kit/draw/surface.h"
#include "kit/qt/fonts/font_face.h"

namespace kit::qt {

inline QGlyphRun glyphRunOf(const TextRun& run) {
    const FontFace& face = *run.face;
    QList<quint32> glyphs(run.count);
    QList<QPointF> positions(run.count);
    const qreal baseline = face.metrics.ascent;
    for (int i = 0; i < run.count; ++i) {
        glyphs[i] = face.glyphs[run.bytes[i]];
        positions[i] = QPointF(run.offsets[i], baseline);
    }
    QGlyphRun glyphRun;
    glyphRun.setRawFont(face.raw);
    glyphRun.setGlyphIndexes(glyphs);
    glyphRun.setPositions(positions);
    return glyphRun;
}

}  // namespace kit::qt
