// The raw bytes of a range of a paragraph, for the paragraph records of the
// clipboard's own format: the record's byte count (to - from) counts the LF
// that stands for the paragraph end.
#include <algorithm>

#include "core/streams/stream.h"
#include "document/export/paragraphs.h"
#include "text/store/editstr.h"

void writeRawParagraph(const qEditLine& paragraph, qTape& tape, std::int32_t from, std::int32_t to) {
    const std::int32_t length = paragraph.length;
    const std::int32_t start = std::clamp<std::int32_t>(from, 0, length);
    const std::int32_t end = std::clamp<std::int32_t>(to, start, length);
    if (end > start && paragraph.text) tape.writeBytes(paragraph.text + start, static_cast<std::uint32_t>(end - start));
    if (to > length) tape.writeByte(10);
}
