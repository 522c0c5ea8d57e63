/*
 * Marks table entries as used and moves stored indexes between tables by what the entries hold,
 * not by position. Marking without an owner does nothing; remapping rewrites the caller's index in
 * place.
 */
#include "objects/plot/settings/tablemarks.h"

#include "document/format/colortable.h"
#include "document/format/fonttable.h"
#include "document/info/docinfo.h"

namespace tablemarks {

void markFont(qDocInfo* owner, int index) {
    if (!owner) return;
    if (qFontItem* item = owner->fontTable.item(index < 0 ? 0 : index)) item->inUse = 1;
}

void markColor(qDocInfo* owner, int index) {
    if (!owner) return;
    if (qColorEntry* e = owner->colorTable.entry(index < 0 ? 0 : index)) e->inUse = 1;
}

void remapFont(std::int16_t& index, const qFontTable& newTable, const qFontTable& oldTable) {
    const int face = oldTable.itemOf(index).faceId;
    if (face == newTable.itemOf(index).faceId) return;
    index = static_cast<std::int16_t>(newTable.findFont(face));
}

void remapColor(std::int16_t& index, const qColorTable& newTable, const qColorTable& oldTable) {
    const qColorEntry& was = oldTable.colourOf(index);
    // Comparing first keeps the index where duplicates exist. With red at 9 in the old table but
    // only at 4 in the new, 9 becomes 4.
    if (newTable.colourOf(index).sameRgb(was.red, was.green, was.blue)) return;
    index = static_cast<std::int16_t>(newTable.findColor(was.red, was.green, was.blue));
}

}  // namespace tablemarks
