// The engine's operations. Each one builds a writer in a block of the
// system heap, checks that the equation is valid, sets the writer up for
// the displays of its pass (scales, margins, zoom 1, a default font pushed
// for the duration), lays the equation out and measures, draws or
// rewrites, then discards the writer. An invalid equation is left exactly
// as it is stored.
#include "equation/engine.h"

#include <cmath>

#include "core/runtime/saturate.h"
#include "core/streams/stream.h"
#include "document/format/facelookup.h"
#include "document/info/docinfo.h"
#include "equation/draw/ink.h"
#include "equation/store/group.h"
#include "equation/store/heap.h"
#include "equation/store/writer.h"
#include "equation/templates/table.h"
#include "kit/draw/display.h"

// Runs each operation on a writer that lives for that one call. Measuring and drawing go through
// makeWriter, a validity check, layoutOn, the use of the result, release and dropWriter, in that
// order; layoutOn leaves a font pushed even when it answers false, so release must follow it
// either way. The two font operations skip the layout. The size tables, font caches and glyph ink
// outlast a call, and later writers reuse them.
qEqEditor* theEqEditor = nullptr;

namespace {

// The inches in one millimetre, 1 / 25.4: dpi times this gives units per millimetre, so 300 dpi
// gives about 11.8.
constexpr double kMmPerInch = 0.03937007874015748;

std::int32_t floorOf(double v) { return truncateSaturated<std::int32_t>(std::floor(v)); }

}  // namespace

qEqEditor::qEqEditor() {
    templates_ = eqNew<qEqTemplates>();
    screenSizes_ = eqNew<qEqSizeTables>();
    printerSizes_ = eqNew<qEqSizeTables>();
    pixelInk_ = std::make_unique<qEqPixelInk>();
}

qEqEditor::~qEqEditor() {
    eqDelete(templates_);
    eqDelete(screenSizes_);
    eqDelete(printerSizes_);
}

bool qEqEditor::isReady() const { return templates_ && templates_->templates() && screenSizes_ && printerSizes_; }

qEqInk* qEqEditor::inkInUse() { return testInk_ ? testInk_ : pixelInk_.get(); }

void qEqEditor::setFont() {
    screenFonts_.setDisplay(appFaceList());
    printerFonts_.setDisplay(appFaceList());
    // The ink is keyed by face id, and an id may mean another face under the new list.
    glyphInk_.clear();
}

kit::Font* qEqEditor::screenFontFor(int id, int size, std::uint8_t style) {
    return screenFonts_.getFont(static_cast<std::int16_t>(id), static_cast<std::int16_t>(size), style, 0);
}

kit::Font* qEqEditor::printerFontFor(int id, int size, std::uint8_t style) {
    return printerFonts_.getFont(static_cast<std::int16_t>(id), static_cast<std::int16_t>(size), style, 0);
}

int qEqEditor::loadScreenSizes(qEqWriter& w) const {
    // The key is the base size in device units, set by prepareSizeTables just before. On a match
    // the whole table is copied and the caller skips its scans; on 0 the writer is unchanged.
    if (!screenSizes_ || screenSizes_->key != w.sizeTables.key) return 0;
    w.sizeTables = *screenSizes_;
    return 1;
}

int qEqEditor::loadPrinterSizes(qEqWriter& w) const {
    if (!printerSizes_ || printerSizes_->key != w.sizeTables.key) return 0;
    w.sizeTables = *printerSizes_;
    return 1;
}

void qEqEditor::storeScreenSizes(const qEqWriter& w) {
    // One table is held for the screen, so a new size replaces the old: after layouts at keys 40,
    // 60 and 40 the last one scans again.
    if (screenSizes_ && screenSizes_->key != w.sizeTables.key) *screenSizes_ = w.sizeTables;
}

void qEqEditor::storePrinterSizes(const qEqWriter& w) {
    if (printerSizes_ && printerSizes_->key != w.sizeTables.key) *printerSizes_ = w.sizeTables;
}

bool qEqEditor::glyphInk(qEqWriter& w, std::uint8_t glyph, qEqRect& r) {
    if (!w.ink || !w.measureDisplay) return false;
    // Without a font of the layout selected there is nothing to key by.
    const int face = w.fontIndex == 0xFFFF || !w.docInfo ? -1 : w.docInfo->faceIdOf(w.fontIndex);
    if (face < 0 || w.fontSize == 0xFFFF) return w.ink->touchedRect(w, glyph, r);
    const bool printer = w.measureDisplay->kind() == kit::displaykind::printer;
    // The fields must not overlap: glyph in bits 0 to 7, printer in 8, style in 9 to 16, size in
    // 17 to 32, the face above.
    const std::uint64_t key = std::uint64_t(static_cast<std::uint32_t>(face)) << 33 | std::uint64_t{w.fontSize} << 17 |
                              std::uint64_t{w.fontStyle} << 9 | std::uint64_t{printer} << 8 | glyph;
    if (const auto found = glyphInk_.find(key); found != glyphInk_.end()) {
        r = found->second;
        return true;
    }
    if (!w.ink->touchedRect(w, glyph, r)) return false;
    if (!(w.fontStyle & fontstyle::notBold) && !(r == qEqRect{})) {
        // A bold made up from a plain face (the symbol face has none) is
        // thickened by a twenty-fourth of its size: the bitmaps keep its
        // left edge, the printer's PDF spreads it over both sides of each
        // stroke. Half of it is taken on every side.
        const std::int32_t half = (w.fontSize + 47) / 48;
        // half rounds up: sizes 1 to 48 give 1, 49 gives 2. Ink from 2 to 10 at size 48 becomes 1
        // to 11.
        r = qEqRect{r.left - half, r.top - half, r.right + half, r.bottom + half};
    }
    // The templates draw a few dozen glyphs; a document of many sizes
    // starts the table again rather than let it grow.
    if (glyphInk_.size() >= 4096) glyphInk_.clear();
    glyphInk_.emplace(key, r);
    return true;
}

// The caller owns the writer and must end it with dropWriter. Setting engine matters: selectFont
// does nothing in a writer without one.
qEqWriter* qEqEditor::makeWriter(qTape& tape, qDocInfo* doc) {
    if (!isReady() || !doc) return nullptr;
    qEqWriter* w = eqNew<qEqWriter>(tape, templates_, doc);
    if (!w) return nullptr;
    w->engine = this;
    w->ink = inkInUse();
    return w;
}

void qEqEditor::dropWriter(qEqWriter* w) {
    lastCharsRead_ = w->charsRead();
    lastLength_ = w->length();
    eqDelete(w);
}

bool qEqEditor::layoutOn(qEqWriter& w, qDocInfo* doc, kit::Display* measureOn, kit::Display* drawOn, Pass pass,
                         std::int32_t x, std::int32_t y) {
    w.measureDisplay = measureOn;
    w.drawDisplay = drawOn;
    // Only a printer in the printer or scaled pass takes its scale from its own dpi; drawScaled on
    // a window uses the document's pixels per millimetre.
    const bool printerScale =
        (pass == Pass::printer || pass == Pass::scaled) && measureOn->kind() == kit::displaykind::printer;
    w.unitsPerMmX = printerScale ? measureOn->dpiX() * kMmPerInch : doc->pxPerMmX;
    w.unitsPerMmY = printerScale ? measureOn->dpiY() * kMmPerInch : doc->pxPerMmY;
    if (pass == Pass::drawn) {
        w.marginX = x;
        w.marginY = y;
    } else {
        // Adds 0.05 mm, floored to whole units: at 1200 dpi that is 2.36, so x = 100 gives 102. A
        // floating-point sum cannot wrap before it is cut to 32 bits.
        w.marginX = truncateSaturated<std::int32_t>(floorOf(0.05 * w.unitsPerMmX) + static_cast<long double>(x));
        w.marginY = truncateSaturated<std::int32_t>(floorOf(0.05 * w.unitsPerMmY) + static_cast<long double>(y));
    }
    w.zoom = 1;
    // The key may still name the font of an earlier pass; selectFont would take it as selected and
    // leave the base font in place. It must be cleared before prepareSizeTables, which selects
    // fonts to scan.
    w.clearFontKey();
    const kit::Font* base = kit::stockFont(kit::stock::deviceDefaultFont, measureOn->dpiY());
    measureOn->pushFont(base);
    // One display in both roles gets one push, and release pops by the same test; selectFont only
    // replaces the pushed font, so the pair stays balanced.
    if (drawOn && drawOn != measureOn) drawOn->pushFont(base);
    w.prepareSizeTables();
    return w.groups->layout(w, w.marginX, w.marginY);
}

void qEqEditor::release(qEqWriter&, kit::Display* measureOn, kit::Display* drawOn) {
    measureOn->popFont();
    if (drawOn && drawOn != measureOn) drawOn->popFont();
}

void qEqEditor::markUsedFonts(qTape& tape, qDocInfo* doc) {
    if (!isReady() || !doc) return;
    qEqWriter* w = eqNew<qEqWriter>(tape, doc);
    if (!w) return;
    if (w->readWhole()) w->markUsedFonts();
    dropWriter(w);
}

void qEqEditor::remapFonts(qTape& tape, qDocInfo* doc, const qFontTable& target, const qFontTable& source) {
    if (!isReady() || !doc) return;
    qEqWriter* w = eqNew<qEqWriter>(tape, doc);
    if (!w) return;
    if (w->readWhole()) {
        w->remapFonts(target, source);
        w->rewrite(tape);
    }
    dropWriter(w);
}

void qEqEditor::computeExtent(qTape& tape, qDocInfo* doc, qEqExtents& out) {
    qEqWriter* w = makeWriter(tape, doc);
    if (!w) return;
    if (w->isValid() && w->ownDisplay) {
        w->documentSize = doc->currentTextSize;
        // This changes the stored equation even when a layout below fails and out stays as it was.
        if (w->followDocumentSize && w->size != w->documentSize) {
            // Rewritten before the layout, which changes nothing stored.
            w->size = w->documentSize;
            w->rewrite(tape);
        }
        qEqExtents e;
        kit::Display* own = w->ownDisplay.get();
        bool ok = layoutOn(*w, doc, own, own, Pass::screen, 0, 0);
        const qEqGroupList& groups = *w->groups;
        // Taken now, because the printer pass lays out the same groups again. The width counts
        // from 0 and adds the margin to the right edge, while measure gives the box alone.
        e.screenWidth = groups.extent.right + w->marginX;
        e.screenHeight = groups.extent.bottom + w->marginY;
        e.screenBaseline = groups.root->baseline;
        release(*w, own, own);
        kit::Display* printer = doc->printer();
        if (ok && printer) {
            ok = layoutOn(*w, doc, printer, printer, Pass::printer, 0, 0);
            e.printerWidth = groups.extent.right + w->marginX;
            e.printerHeight = groups.extent.bottom + w->marginY;
            e.printerBaseline = groups.root->baseline;
            release(*w, printer, printer);
        }
        // Without a printer out stays untouched, even for a valid equation, so the caller never
        // gets screen values alone.
        if (ok && printer) {
            e.baseSize = w->documentSize;
            e.follows = w->followDocumentSize;
            out = e;
        }
    }
    dropWriter(w);
}

int qEqEditor::measure(qTape& tape, qDocInfo* doc, std::int32_t& width, std::int32_t& height, std::int32_t& baseline) {
    qEqWriter* w = makeWriter(tape, doc);
    if (!w) return 0;
    int result = 0;
    if (w->isValid() && w->ownDisplay) {
        kit::Display* own = w->ownDisplay.get();
        kit::Display* target = doc->target();
        // target may be null here: measuring uses the writer's own display, and layoutOn and
        // release skip a null drawing display.
        if (layoutOn(*w, doc, own, target, Pass::drawn, 0, 0)) {
            const qEqGroupList& groups = *w->groups;
            width = groups.extent.right - groups.extent.left;
            height = groups.extent.bottom - groups.extent.top;
            baseline = groups.root->baseline;
            result = 1;
        }
        release(*w, own, target);
    }
    dropWriter(w);
    return result;
}

void qEqEditor::draw(qTape& tape, qDocInfo* doc, std::int32_t marginX, std::int32_t marginY) {
    qEqWriter* w = makeWriter(tape, doc);
    if (!w) return;
    kit::Display* target = doc->target();
    if (w->isValid() && w->ownDisplay && target) {
        kit::Display* own = w->ownDisplay.get();
        if (layoutOn(*w, doc, own, target, Pass::drawn, marginX, marginY)) {
            qEqGroupList& groups = *w->groups;
            const qEqRect& extent = groups.extent;
            const kit::Extent size = target->size();
            const std::int64_t gw = std::int64_t{extent.right} - extent.left;
            const std::int64_t gh = std::int64_t{extent.bottom} - extent.top;
            const std::int64_t x = (size.cx - gw) / 2, y = (size.cy - gh) / 2;
            // Moves the box from where the layout put it: on a display 200 wide, a box from 5 to
            // 105 gives x = 50 and a shift of 45. A box wider than the display gives a negative x.
            groups.moveBy(eqHeld(x - extent.left), eqHeld(y - extent.top));
            const int mode = target->setBackgroundMode(kit::bkmode::transparent);
            // Makes the first selectFont of the drawing select its font again instead of relying
            // on the key the layout left.
            w->clearFontKey();
            groups.root->draw(*w);
            if (mode) target->setBackgroundMode(mode);
        }
        release(*w, own, target);
    }
    dropWriter(w);
}

void qEqEditor::drawScaled(qTape& tape, qDocInfo* doc, kit::Display* display, std::int32_t x, std::int32_t y) {
    if (!display) return;
    qEqWriter* w = makeWriter(tape, doc);
    if (!w) return;
    if (w->isValid()) {
        // One display both measures and draws, so the writer's own display is not needed, and the
        // box stays where the layout put it, uncentred.
        if (layoutOn(*w, doc, display, display, Pass::scaled, x, y)) {
            const int mode = display->setBackgroundMode(kit::bkmode::transparent);
            w->clearFontKey();
            w->groups->root->draw(*w);
            if (mode) display->setBackgroundMode(mode);
        }
        release(*w, display, display);
    }
    dropWriter(w);
}
