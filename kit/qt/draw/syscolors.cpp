/*
 * Answers a colour index with a 0xRRGGBB number, taken from a table of overrides if the index is
 * there and otherwise from the application's current palette.
 */
#include "kit/draw/syscolors.h"

#include <QGuiApplication>
#include <QPalette>

#include <map>

namespace kit {

namespace {

std::map<int, std::uint32_t>& fixedColors() {
    static std::map<int, std::uint32_t> colors;
    return colors;
}

// Alpha is dropped: red 255, green 128, blue 0 gives 0xFF8000.
std::uint32_t rgbOf(const QColor& color) {
    return (static_cast<std::uint32_t>(color.red()) << 16) | (static_cast<std::uint32_t>(color.green()) << 8) |
           static_cast<std::uint32_t>(color.blue());
}

}  // namespace

std::uint32_t sysColor(int index) {
    if (auto it = fixedColors().find(index); it != fixedColors().end()) return it->second;
    // Fetched on each call, so a palette change shows at the next lookup.
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case syscolor::window: return rgbOf(palette.color(QPalette::Active, QPalette::Base));
    case syscolor::windowText: return rgbOf(palette.color(QPalette::Active, QPalette::Text));
    case syscolor::buttonText: return rgbOf(palette.color(QPalette::Active, QPalette::ButtonText));
    case syscolor::buttonFace: return rgbOf(palette.color(QPalette::Active, QPalette::Button));
    case syscolor::buttonShadow: return rgbOf(palette.color(QPalette::Active, QPalette::Dark));
    case syscolor::buttonHighlight: return rgbOf(palette.color(QPalette::Active, QPalette::Light));
    // An unknown index gives the same value as black.
    default: return 0;
    }
}

// The mask keeps overrides in the form rgbOf returns: 0xFF123456 is stored as 0x123456.
void setSysColorForTesting(int index, std::uint32_t rgb) { fixedColors()[index] = rgb & 0xFFFFFFu; }
void clearSysColorsForTesting() { fixedColors().clear(); }

}  // namespace kit
