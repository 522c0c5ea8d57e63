// A small cache of realised fonts. Each device that draws text owns one; it
// hands out the kit font for a (face index, size, style, escapement) request
// and keeps the eight most recently used fonts alive, so drawing with the
// same fonts again makes no new font.
#pragma once

#include <cstdint>
#include <memory>

#include "core/text/qstring.h"
#include "kit/fonts/facelist.h"
#include "kit/fonts/font.h"

// Style bits that choose the font; the other bits take part in the key only.
// They are set to turn the effect off, as the document formats store them.
namespace fontstyle {
constexpr std::uint8_t notUnderlined = 0x02;
constexpr std::uint8_t notItalic = 0x08;
constexpr std::uint8_t notBold = 0x20;
}  // namespace fontstyle

struct qFontEntry {
    std::unique_ptr<kit::Font> font;  // null in an empty entry
    qString face;                     // the face name the font was made from
    std::int16_t index = 0;           // item of `face` in the bound face list; -1 when it has none
    std::int16_t size = 0;
    std::int16_t escapement = 0;
    std::int16_t age = 0;  // 0 the least recently used, count - 1 the most recently used
    std::uint8_t style = 0;
};

class qFontServer {
public:
    static constexpr int kCapacity = 8;

    qFontServer() = default;
    qFontServer(const qFontServer&) = delete;
    qFontServer& operator=(const qFontServer&) = delete;

    // Binds the cache to a face list (not owned; null unbinds) and renumbers
    // the cached entries by looking their faces up in it, which also moves
    // the list's selection. The fonts stay.
    void setDisplay(kit::FaceList* faceList);

    // The font for the request, or null for a negative index, an index past
    // the face list, an unbound cache or a font that cannot be made (the cache is then unchanged). The
    // cache keeps the font; the pointer is good until the entry is evicted
    // or the cache destroyed, so callers use it for one drawing pass only.
    kit::Font* getFont(std::int16_t index, std::int16_t size, std::uint8_t style, std::int16_t escapement);

    int count() const { return count_; }
    int capacity() const { return kCapacity; }
    const qFontEntry& entry(int i) const { return entries_[i]; }
    kit::FaceList* faceList() const { return faceList_; }

private:
    qFontEntry entries_[kCapacity];
    std::int16_t count_ = 0;
    kit::FaceList* faceList_ = nullptr;
};
