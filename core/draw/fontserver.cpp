/*
 * Answers font requests from a small array and makes a font only on a miss. Ages stand in for a
 * clock: among the entries in use they are the numbers 0 to count - 1, each once, and both the hit
 * and the miss path must keep them so. Faces are requested by their index in the bound list, so a
 * list has to be bound first, and binding another one renumbers the entries by face name.
 */
#include "fontserver.h"

#include <cstdlib>

void qFontServer::setDisplay(kit::FaceList* faceList) {
    faceList_ = faceList;
    if (!faceList_) return;
    for (int i = 0; i < count_; ++i)
        entries_[i].index = static_cast<std::int16_t>(faceList_->selectString(entries_[i].face));
}

kit::Font* qFontServer::getFont(std::int16_t index, std::int16_t size, std::uint8_t style, std::int16_t escapement) {
    if (index < 0 || !faceList_) return nullptr;

    for (int i = 0; i < count_; ++i) {
        qFontEntry& hit = entries_[i];
        if (hit.index != index || hit.size != size || hit.style != style || hit.escapement != escapement) continue;
        // Only entries younger than the hit move down, which closes the gap it leaves: with ages
        // 0, 1, 2, 3, a hit on age 1 turns 2 into 1 and 3 into 2, and the hit becomes 3.
        for (int j = 0; j < count_; ++j)
            if (entries_[j].age > hit.age) --entries_[j].age;
        hit.age = static_cast<std::int16_t>(count_ - 1);
        return hit.font.get();
    }

    // An index past the list names no face; making a font of the default
    // face in its place would draw with a face nobody chose.
    if (index >= faceList_->count()) return nullptr;
    kit::FontRequest request;
    request.face = faceList_->text(index);
    const kit::FaceDescription face = kit::describeFace(request.face);
    // The sign of size does not affect the height, but 12 and -12 are still separate cache keys.
    request.height = -std::abs(static_cast<int>(size));
    request.weight = (style & fontstyle::notBold) ? 400 : 700;
    request.italic = !(style & fontstyle::notItalic);
    request.underline = !(style & fontstyle::notUnderlined);
    request.escapement = escapement;
    request.charSet = face.charSet;
    request.pitchAndFamily = face.pitch | face.family;
    std::unique_ptr<kit::Font> font = kit::Font::create(request);
    if (!font) return nullptr;

    // The cache is touched only once the font exists, so a failed creation costs no entry.
    int slot = 0;
    std::int16_t age = 0;
    if (count_ < kCapacity) {
        slot = count_;
        age = count_;
        ++count_;
    } else {
        age = static_cast<std::int16_t>(count_ - 1);
        // When full, the entry of age 0 is the one replaced; the others drop from 1..7 to 0..6 and
        // the new font takes 7.
        for (int i = 0; i < count_; ++i) {
            if (entries_[i].age != 0) --entries_[i].age;
            else slot = i;
        }
    }

    qFontEntry& entry = entries_[slot];
    entry.font = std::move(font);
    entry.face = request.face;
    entry.index = index;
    entry.size = size;
    entry.style = style;
    entry.escapement = escapement;
    entry.age = age;
    return entry.font.get();
}
