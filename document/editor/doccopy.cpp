// The Copy command. The selection goes onto the clipboard as the document's
// own format (the selected paragraphs with their formats, fonts and colours
// on a tape), as plain text, and, when it holds or is an object, as that
// object's pictures (a placeable metafile and a PNG, document/export/
// objectpicture.h). Nothing in the system pastes the own format back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/streams/stream.h"
#include "document/editor/doceditor.h"
#include "document/embed/object.h"
#include "document/encoding/scan.h"
#include "document/export/objectpicture.h"
#include "document/export/paragraphs.h"
#include "document/layout/pieces.h"
#include "document/para/paraspec.h"
#include "kit/dialogs/message.h"
#include "kit/metafile/wmf.h"
#include "kit/window/clipboard.h"
#include "text/store/editstr.h"

namespace {

constexpr std::uint64_t kMaxTape = 2147483647u;
// A picture whose stored form is larger than this goes as a picture only.
constexpr std::uint32_t kLargePicture = 256;

const std::string& ownFormatName() {
    static const std::string name = std::string(qDocEditor::messageCaption) + "-Document";
    return name;
}

bool putMetafile(const kit::Metafile& metafile) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!kit::writePlaceable(metafile, &bytes, &why)) return false;
    return kit::clipboard().setMetafile(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// One paragraph of the copy and its bytes from .. to (to past the length
// stands for the paragraph end).
struct Piece {
    int paragraph;
    std::int32_t from, to;
};

}  // namespace

// The paragraphs the selection covers; a last paragraph entered at offset 0
// is not part of it.
static std::vector<Piece> copyPieces(qDocEditor& e) {
    std::vector<Piece> pieces;
    const qDocSelEnd& s = *e.selStart;
    const qDocSelEnd& t = *e.selEnd;
    for (int p = s.paragraph; p <= t.paragraph && e.paraSpec(p); ++p) {
        if (p == t.paragraph && t.offset == 0 && p > s.paragraph) break;
        const std::int32_t from = p == s.paragraph ? s.offset : 0;
        const std::int32_t to = p == t.paragraph ? t.offset : e.lineLength(p) + 1;
        pieces.push_back({p, from, to});
    }
    return pieces;
}

void qDocEditor::copyToClipboard() {
    qObject* selected = caret.selectedObject && caret.selectedObject->isSelected() ? caret.selectedObject : nullptr;
    if (selectionEmpty() && !selected) return;
    if (!isReady() || isBusy()) {
        kit::beep();
        return;
    }
    if (selected && selected->getTypeId() == 'P' && selected->getSavedSize() > kLargePicture) {
        kit::clipboard().clear();
        copyAsMetafile();
        return;
    }
    beginBusyCursor();
    if (selected) {
        // The selection becomes the object's code: the one at the caret, or
        // the code in the caret's paragraph that anchors the object.
        takeEnd(&selAnchor);
        selActive = selAnchor;
        const auto* text = reinterpret_cast<const std::uint8_t*>(textAt(caret.paragraph, 0));
        const std::int32_t length = lineLength(caret.paragraph);
        if (text) {
            std::int32_t start = caret.offset;
            doctext::Scanner scan(text, length);
            doctext::Unit u;
            while (scan.nextCode(u))
                if ((u.kind == doctext::UnitKind::object || u.kind == doctext::UnitKind::equation) &&
                    objects.liveObject(doclayout::anchorIndex(text, length, u)) == selected) {
                    start = u.start;
                    if (u.start == caret.offset) break;
                }
            selAnchor.offset = start;
            selActive.offset = doctext::codeEnd(text, length, start);
        }
        selStart = &selAnchor;
        selEnd = &selActive;
    }
    // The last object that an object or equation code of the range names.
    int lastObject = -1;
    for (const Piece& piece : copyPieces(*this)) {
        const auto* text = reinterpret_cast<const std::uint8_t*>(textAt(piece.paragraph, 0));
        const std::int32_t length = lineLength(piece.paragraph);
        if (!text) continue;
        doctext::Scanner scan(text, length, piece.from);
        doctext::Unit u;
        while (scan.nextCode(u) && u.start < piece.to)
            if (u.kind == doctext::UnitKind::object || u.kind == doctext::UnitKind::equation) {
                const int index = doclayout::anchorIndex(text, length, u);
                if (index >= 0) lastObject = index;
            }
    }
    if (!copyAsOwnFormat()) {
        // Nothing of this copy is on the clipboard yet: the picture must not
        // join what an earlier copy left there.
        if (selected) {
            kit::clipboard().clear();
            copyAsMetafile();
        }
        kit::showMessage("Insufficient memory to complete Copy operation", messageCaption,
                         kit::mb::ok | kit::mb::iconExclamation);
    } else if (selected) {
        copyAsMetafile();
    } else if (qObject* last = objects.liveObject(lastObject)) {
        caret.selectedObject = last;
        copyAsMetafile();
        caret.selectedObject = nullptr;
    }
    if (selected) {
        selActive = selAnchor;
        selStart = &selAnchor;
        selEnd = &selActive;
    }
    postOp(docop::endBusy);
}

int qDocEditor::copyAsOwnFormat() {
    const std::vector<Piece> pieces = copyPieces(*this);
    if (pieces.empty()) return 0;
    std::uint64_t size = 2 + docInfo.fontTable.savedTapeSize() + 10 +
                         5 * static_cast<std::uint64_t>(std::max(docInfo.colorTable.count(), 0)) + 2 + 2;
    std::uint64_t plainSize = 0;
    for (const Piece& piece : pieces) {
        const std::uint64_t bytes = static_cast<std::uint64_t>(std::max(piece.to - piece.from, 0));
        size += paraSpec(piece.paragraph)->tapeSize() + bytes + 1;
        plainSize += bytes + 2;
    }
    if (size > kMaxTape) return 0;
    plainSize = std::min<std::uint64_t>(plainSize, kMaxTape - 1);

    qTape tape(0);
    if (!tape.reset(static_cast<std::uint32_t>(size)) || tape.error()) return 0;
    tape.writeRaw(static_cast<std::uint16_t>(0));  // no object travels in the tape
    docInfo.fontTable.writeToTape(tape);
    docInfo.colorTable.writeToTape(tape);
    auto relative = [this](qCharAttr attr, int paragraph) {
        attr.makeRelative(docInfo.styleTable.style(paraSpec(paragraph)->style).chars);
        return attr;
    };
    relative(selStart->charAttr, pieces.front().paragraph).writeToTape(tape);
    relative(selEnd->charAttr, pieces.back().paragraph).writeToTape(tape);
    for (const Piece& piece : pieces) {
        const qParaSpec& spec = *paraSpec(piece.paragraph);
        tape.writeRaw(static_cast<std::int16_t>(piece.to - piece.from));
        tape.writeByte(spec.style);
        spec.attr.writeToTape(tape);
        relative(spec.chars, piece.paragraph).writeToTape(tape);
        writeRawParagraph(*lineRecord(piece.paragraph), tape, piece.from, piece.to);
    }
    qParaSpec::writeEndToTape(tape);
    if (tape.error()) return 0;

    kit::Clipboard& clipboard = kit::clipboard();
    clipboard.clear();
    clipboard.setData(ownFormatName(),
                      std::string_view(reinterpret_cast<const char*>(tape.buffer()), tape.position()));
    if (caret.selectedObject && caret.selectedObject->isSelected()) return 1;

    if (!tape.reset(static_cast<std::uint32_t>(plainSize + 1)) || tape.error()) return 1;
    for (const Piece& piece : pieces) writePlainParagraph(*lineRecord(piece.paragraph), tape, piece.from, piece.to, objects);
    tape.writeByte(0);
    if (!tape.error()) {
        // The text ends at its first NUL.
        const char* bytes = reinterpret_cast<const char*>(tape.buffer());
        const std::string_view text(bytes, std::find(bytes, bytes + tape.position(), '\0') - bytes);
        if (!text.empty()) clipboard.setText(text);
    }
    copied();
    return 1;
}

void qDocEditor::copyAsMetafile() {
    qObject* o = caret.selectedObject;
    if (!o) return;
    const kit::Metafile picture = objectpicture::metafile(docInfo, *o);
    if (!picture.isEmpty()) putMetafile(picture);
    // Beside the metafile, which few programs of the desktop read, a PNG:
    // a bitmap picture's own pixels, any other object's drawing.
    if (kit::Bitmap* bitmap = o->clipboardBitmap()) {
        kit::clipboard().setBitmap(*bitmap);
    } else {
        const kit::Bitmap drawn = objectpicture::bitmap(docInfo, *o, picture);
        if (!drawn.isEmpty()) kit::clipboard().setBitmap(drawn);
    }
}
