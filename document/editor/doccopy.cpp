// The Copy command. The selection goes onto the clipboard as the document's
// own format (the selected paragraphs with their formats, fonts and colours
// on a tape), as plain text, and, when it holds or is an object, as that
// object's picture (a placeable metafile) with its bitmap when it has one.
// Nothing in the system pastes the own format back.
//
// Objects are drawn into the copy's metafile with the owner's drawing
// display and screen scales swapped; a scope guard puts them back on every
// way out, so a failure halfway never leaves the document drawing into a
// dead metafile.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/streams/stream.h"
#include "document/editor/doceditor.h"
#include "document/embed/object.h"
#include "document/encoding/scan.h"
#include "document/export/paragraphs.h"
#include "document/layout/pieces.h"
#include "document/para/paraspec.h"
#include "kit/dialogs/message.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/metafile_display.h"
#include "kit/metafile/wmf.h"
#include "kit/window/clipboard.h"
#include "text/store/editstr.h"

namespace {

constexpr std::uint64_t kMaxTape = 2147483647u;
// A picture whose stored form is larger than this goes as a picture only.
constexpr std::uint32_t kLargePicture = 256;
// The drawing of other objects: 100 metafile units per millimetre, and a
// margin of 20 units around the object (2 pixels for an image).
constexpr double kUnitsPerMm = 100;
constexpr int kMargin = 20;
constexpr int kImageMargin = 2;

const std::string& ownFormatName() {
    static const std::string name = std::string(qDocEditor::messageCaption) + "-Document";
    return name;
}

// Hundredths of a millimetre, rounded half up and held within the 16 bits
// a metafile's frame takes.
int hundredths(double mm) {
    const double v = std::floor(mm * 100 + 0.5);
    return v > 32000 ? 32000 : v < 1 || std::isnan(v) ? 1 : static_cast<int>(v);
}

bool putMetafile(const kit::Metafile& metafile) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!kit::writePlaceable(metafile, &bytes, &why)) return false;
    return kit::clipboard().setMetafile(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The owner's drawing display and screen scales, put back when it ends.
class DrawingSwap {
public:
    explicit DrawingSwap(qDocInfo& info)
        : info_(info), display_(info.drawDisplay), x_(info.pxPerMmX), y_(info.pxPerMmY), snap_(info.deviceYScale) {}
    ~DrawingSwap() {
        info_.drawDisplay = display_;
        info_.pxPerMmX = x_;
        info_.pxPerMmY = y_;
        info_.deviceYScale = snap_;
    }
    DrawingSwap(const DrawingSwap&) = delete;
    DrawingSwap& operator=(const DrawingSwap&) = delete;

private:
    qDocInfo& info_;
    kit::Display* display_;
    double x_, y_, snap_;
};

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
    const int width = hundredths(o->width);
    const int height = hundredths(o->height);
    kit::Bitmap* bitmap = o->clipboardBitmap();
    if (o->metafilePicture && !o->metafilePicture->isEmpty()) {
        // A stored metafile goes as it is, framed at the object's size.
        kit::Metafile copy = *o->metafilePicture;
        copy.xExt = width;
        copy.yExt = height;
        putMetafile(copy);
    } else if (bitmap && o->getTypeId() == 'P') {
        // The window is the frame in hundredths of a millimetre, so that a
        // reader that places the picture by its window shows it at the
        // object's aspect, whatever the bitmap's own.
        const int windowWidth = width > 0 ? width : bitmap->width();
        const int windowHeight = height > 0 ? height : bitmap->height();
        kit::MetafileDisplay meta(*docInfo.screen());
        meta.setFrame({0, 0, width, height});
        meta.setMapMode(kit::mapmode::anisotropic);
        meta.setWindowExt(windowWidth, windowHeight);
        kit::RasterDisplay source(*bitmap);
        meta.stretchBlt(0, 0, windowWidth, windowHeight, source, 0, 0, bitmap->width(), bitmap->height());
        putMetafile(meta.close());
    } else {
        const bool image = o->getTypeId() == 'I';
        kit::MetafileDisplay meta(*docInfo.screen());
        meta.setFrame({0, 0, width + kMargin, height + kMargin});
        meta.setMapMode(kit::mapmode::anisotropic);
        {
            DrawingSwap swap(docInfo);
            int widthUnits = 0, heightUnits = 0, margin = 0;
            if (image) {
                // An image draws its pixels at the screen's scale.
                widthUnits = o->getWidthPx(docInfo.screen());
                heightUnits = o->getHeightPx(docInfo.screen());
                margin = kImageMargin;
            } else {
                docInfo.pxPerMmX = docInfo.pxPerMmY = docInfo.deviceYScale = kUnitsPerMm;
                widthUnits = width;
                heightUnits = height;
                margin = kMargin;
            }
            meta.setWindowExt(widthUnits + margin, heightUnits + margin);
            docInfo.drawDisplay = &meta;
            qDrawInfo info;
            info.owner = &docInfo;
            info.update = {0, 0, widthUnits + margin, heightUnits + margin};
            // The object's origin half the margin in; y names its bottom.
            o->draw(margin / 2, margin / 2 + heightUnits, widthUnits, heightUnits, 0, info, 0);
        }
        putMetafile(meta.close());
        if (image) o->afterMetafileCopy();
    }
    if (bitmap) kit::clipboard().setBitmap(*bitmap);
}
