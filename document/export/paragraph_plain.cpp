// The plain text of a range of a paragraph, for the clipboard: characters
// as they are, a tab as TAB, a hard space as a blank, fields and markers as
// the text they show (a page number as "#", since no page is meant), an
// object as its own plain text; breaks, attribute codes and equations write
// nothing.
#include <algorithm>

#include "core/streams/stream.h"
#include "document/embed/object.h"
#include "document/embed/objectlist.h"
#include "document/encoding/scan.h"
#include "document/export/paragraphs.h"
#include "document/layout/pieces.h"
#include "document/para/paraspec.h"
#include "text/store/editstr.h"

void writePlainParagraph(qEditLine& paragraph, qTape& tape, std::int32_t from, std::int32_t to,
                         qObjectList& objects) {
    const qParaSpec* spec = paraSpecOf(&paragraph);
    if (!spec || !spec->lines) return;
    const auto* text = reinterpret_cast<const std::uint8_t*>(paragraph.text);
    const std::int32_t length = text ? paragraph.length : 0;
    const std::int32_t end = std::min(to, length);
    const doclayout::FieldContext measure;
    doctext::Scanner scan(text, length, std::max<std::int32_t>(from, 0));
    while (!scan.atEnd() && scan.position() < end) {
        const std::int32_t runStart = scan.position();
        // A run of characters goes as one block.
        std::int32_t runEnd = runStart;
        while (runEnd < end && text[runEnd] >= 32) ++runEnd;
        if (runEnd > runStart) {
            tape.writeBytes(text + runStart, static_cast<std::uint32_t>(runEnd - runStart));
            scan = doctext::Scanner(text, length, runEnd);
            continue;
        }
        const doctext::Unit u = scan.next();
        switch (u.kind) {
            case doctext::UnitKind::tab: tape.writeByte(9); break;
            case doctext::UnitKind::oneByte:
                if (u.code == doctext::codeHardSpace) tape.writeByte(' ');
                break;
            case doctext::UnitKind::marker:
            case doctext::UnitKind::number:
            case doctext::UnitKind::date: {
                const doclayout::ItemText shown = doclayout::itemText(text, length, u, measure);
                if (shown.length > 0) tape.writeBytes(shown.data(), static_cast<std::uint32_t>(shown.length));
                break;
            }
            case doctext::UnitKind::pageNumber: tape.writeByte('#'); break;
            case doctext::UnitKind::object:
                if (qObject* o = objects.liveObject(doclayout::anchorIndex(text, length, u))) o->writePlainText(tape);
                break;
            default: break;
        }
    }
    if (to > length) tape.writeByte(13).writeByte(10);
}
