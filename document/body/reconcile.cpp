// The clean-up after a body was read: the fonts and colours the document
// uses are marked in use, the objects its anchors name are marked live and
// the others dropped, the field numbers are counted, and markers that begin
// with "-" begin with "_" instead. The four default faces are settled
// earlier, as soon as the font table is read: objects measure their texts
// while they read their records, and must measure with the faces the
// document is saved with.
#include "document/body/docmodel.h"
#include "document/embed/object.h"
#include "document/encoding/numbers.h"
#include "document/encoding/scan.h"
#include "document/format/facelookup.h"
#include "document/para/paraspec.h"

namespace {

constexpr const char* kDefaultFaces[4] = {"Times New Roman", "Arial", "Symbol", "Courier New"};

void markFont(qFontTable& fonts, int index) {
    if (qFontItem* item = fonts.item(index)) item->inUse = 1;
}

void markColor(qColorTable& colors, int index) {
    if (qColorEntry* e = colors.entry(index)) e->inUse = 1;
}

}  // namespace

// An item without a face gets its default face; an item whose face is not
// installed keeps its name (it is saved as stored) and draws with the
// default face.
void qDocModel::settleDefaultFaces() {
    qFontTable& fonts = docInfo.fontTable;
    for (int i = 0; i < 4; ++i) {
        while (fonts.count() <= i)
            if (fonts.appendFont(kDefaultFaces[fonts.count()], findFace(kDefaultFaces[fonts.count()])) < 0) break;
        qFontItem* item = fonts.item(i);
        if (!item) break;
        item->inUse = 1;
        if (item->faceId >= 0) continue;
        if (item->face.empty()) item->face = kDefaultFaces[i];
        item->faceId = static_cast<std::int16_t>(findFace(kDefaultFaces[i]));
    }
}

void qDocModel::reconcileAfterLoad() {
    qFontTable& fonts = docInfo.fontTable;
    qColorTable& colors = docInfo.colorTable;
    const qStyleTable& styles = docInfo.styleTable;

    for (int i = 0; i < 3; ++i) markColor(colors, i);
    for (int i = 0; i < styles.count(); ++i) {
        markFont(fonts, styles.style(i).chars.font);
        markColor(colors, styles.style(i).chars.color);
    }

    for (int line = 0; line < lineCount(); ++line) {
        qEditLine* record = lineRecord(line);
        const qParaSpec* spec = paraSpecOf(record);
        if (!spec) continue;
        const qCharAttr& style = styles.style(spec->style).chars;
        if (spec->chars.font != qCharAttr::kInherit) markFont(fonts, spec->chars.font);
        if (spec->chars.color != qCharAttr::kInherit) markColor(colors, spec->chars.color);
        auto* text = reinterpret_cast<std::uint8_t*>(record->text);
        const std::int32_t len = record->length;
        doctext::Scanner scan(text, len);
        doctext::Unit u;
        while (scan.nextCode(u)) {
            switch (u.kind) {
                case doctext::UnitKind::attribute: {
                    if (u.code != doctext::codeFont && u.code != doctext::codeColor) break;
                    int value = doctext::decodeAttribute(text[u.start + 1]);
                    if (u.code == doctext::codeFont) {
                        if (value == qCharAttr::kInherit) value = style.font;
                        markFont(fonts, value);
                    } else {
                        if (value == qCharAttr::kInherit) value = style.color;
                        markColor(colors, value);
                    }
                    break;
                }
                case doctext::UnitKind::object:
                case doctext::UnitKind::equation: {
                    const int at = u.start + (u.kind == doctext::UnitKind::object ? 1 : 3);
                    const int index = doctext::numberAt(text, len, at);
                    // An anchor that names no entry of the list is passed by.
                    if (qObjectEntry* e = doctext::isValidNumber(index) ? objects.entry(index) : nullptr)
                        e->flags |= qObjectEntry::kOccupied | qObjectEntry::kAnchored;
                    if (u.kind == doctext::UnitKind::equation) ++fields.equations;
                    break;
                }
                case doctext::UnitKind::number:
                    if (u.code == doctext::codeFigureNumber) ++fields.figures;
                    else if (u.code == doctext::codeTableNumber) ++fields.tables;
                    else ++fields.equationNumbers;
                    break;
                case doctext::UnitKind::marker:
                    if (u.end - u.start > 2 && text[u.start + 1] == '-') text[u.start + 1] = '_';
                    break;
                default: break;
            }
        }
    }

    for (int i = 0; i < objects.count(); ++i) {
        qObjectEntry* e = objects.entry(i);
        if (!(e->flags & qObjectEntry::kAnchored)) {
            delete e->object;
            e->object = nullptr;
        } else if (e->object) {
            e->object->markUsedFontsAndColors();
        }
    }
}
