// The font and colour bookkeeping shared by the settings records: marking
// the entries an index uses in the owner's tables, and moving an index from
// one table to another (after a paste into another document, or a table
// compacted on save). Every lookup reads an index as drawing does: a
// negative one counts as 0, one past the count stands for the table's
// default entry (which has no in-use mark to set).
#pragma once

#include <cstdint>

class qColorTable;
class qDocInfo;
class qFontTable;

namespace tablemarks {

void markFont(qDocInfo* owner, int index);
void markColor(qDocInfo* owner, int index);
// The index moves to where the new table holds the old entry's face (or
// r, g, b) when the new table's entry at the same index differs; -1 when
// the new table lacks it.
void remapFont(std::int16_t& index, const qFontTable& newTable, const qFontTable& oldTable);
void remapColor(std::int16_t& index, const qColorTable& newTable, const qColorTable& oldTable);

}  // namespace tablemarks
