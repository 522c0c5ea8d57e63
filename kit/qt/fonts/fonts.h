// Kit-internal: the Qt font behind a kit font, for the displays that draw
// with it.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace kit {
class Font;
}

namespace kit::qt {

const QFont& qfontOf(const Font& font);

// The face names of documents made elsewhere that the font matching serves
// with an installed face (the metric twins, the Symbol-encoded face).
QStringList substitutedFaces();

// Whether a face is installed or served by substitution.
bool isKnownFace(const QString& face);

}  // namespace kit::qt
