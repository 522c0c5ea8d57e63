// Kit-internal: the small sans-serif face of the kit's own controls (status
// line, tabs, form dialogs), "Helv" 8 points as the designed resources name it.
#pragma once

#include <QFont>

namespace kit::qt {

inline QFont uiFont(int points = 8) {
    QFont font(QStringLiteral("Liberation Sans"));
    // Points at the logical 96 dpi of the screen, rounded to whole pixels.
    font.setPixelSize((points * 96 + 36) / 72);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace kit::qt
