/*
 * Paints a ruler strip for a document pane and keeps a copy of the paragraph state it shows. The
 * editor pushes margins, indents, tabs and mixed bits in; update compares them with the copy and,
 * on a difference, invalidates the strip through the owner, so painting happens later in draw.
 * draw fills the background, records the margin columns, then paints the scale, indents and tabs
 * on top, in that order. Positions are document millimetres until columnOf or toPx turns them into
 * pixels, using the scroll offset and scale held in the shared qDocInfo.
 */
#include "document/editor/ruler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/draw/fixbitmap.h"
#include "core/runtime/saturate.h"
#include "document/editor/doceditor.h"
#include "document/info/docinfo.h"
#include "kit/draw/dib.h"
#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/syscolors.h"
#include "kit/window/resources.h"

namespace {

constexpr std::uint32_t kFaceGrey = 0xC0C0C0;

// The digits 0-9, 5 x 6 pixels each ('X' ink).
constexpr const char* kDigitRows[10][kRulerDigitHeight] = {
    {".XX..", "X..X.", "X..X.", "X..X.", "X..X.", ".XX.."}, {"..X..", ".XX..", "..X..", "..X..", "..X..", ".XXX."},
    {".XX..", "X..X.", "...X.", "..X..", ".X...", "XXXX."}, {"XXX..", "...X.", ".XX..", "...X.", "...X.", "XXX.."},
    {"..X..", ".XX..", "X.X..", "XXXX.", "..X..", "..X.."}, {"XXXX.", "X....", "XXX..", "...X.", "...X.", "XXX.."},
    {".XX..", "X....", "XXX..", "X..X.", "X..X.", ".XX.."}, {"XXXX.", "...X.", "..X..", "..X..", ".X...", ".X..."},
    {".XX..", "X..X.", ".XX..", "X..X.", "X..X.", ".XX.."}, {".XX..", "X..X.", "X..X.", ".XXX.", "...X.", ".XX.."},
};

int toPx(double v) {
    return static_cast<int>(std::clamp<std::int64_t>(truncateSaturated<std::int64_t>(std::floor(v)), -(1 << 30),
                                                       1 << 30));
}

kit::Color sys(int index) {
    const std::uint32_t c = kit::sysColor(index);
    return kit::rgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// The end given to lineTo is one row further because lineTo does not paint its end point; hline
// does the same for columns.
void vline(kit::Display& d, int x, int y0, int y1) {  // rows y0..y1 inclusive
    d.moveTo(x, y0);
    d.lineTo(x, y1 + 1);
}

void hline(kit::Display& d, int x0, int x1, int y) {  // columns x0..x1 inclusive
    d.moveTo(x0, y);
    d.lineTo(x1 + 1, y);
}

}  // namespace

void registerRulerDigits() {
    if (kit::hasBitmapResource(kRulerDigitsResource)) return;
    kit::Bitmap strip(10 * kRulerDigitWidth, kRulerDigitHeight, kFaceGrey);
    for (int d = 0; d < 10; ++d)
        for (int y = 0; y < kRulerDigitHeight; ++y)
            for (int x = 0; x < kRulerDigitWidth; ++x)
                if (kDigitRows[d][y][x] == 'X') strip.setPixel(d * kRulerDigitWidth + x, y, 0x000000);
    kit::DibParts dib;
    std::string why;
    // On failure nothing is registered, and the constructor then depends on what loading the
    // resource yields.
    if (!kit::writeDib(strip, 4, &dib, &why)) return;
    const std::vector<std::uint8_t> bytes = kit::bmpFile(dib);
    kit::registerBitmapResource(kRulerDigitsResource, bytes.data(), bytes.size());
}

qDocRuler::qDocRuler(qDocEditor* ownerEditor, qDocInfo* docInfo, int h) : height(h), owner(ownerEditor), info(docInfo) {
    registerRulerDigits();
    digits_ = loadSysColorBitmap(kRulerDigitsResource);
    // An empty bitmap counts as no digits, so hasDigits has a single null test to make and
    // drawDigit never reads from an empty strip.
    if (digits_ && digits_->isEmpty()) digits_.reset();
}

qDocRuler::~qDocRuler() = default;

// With viewLeft 10, a scroll offset of 5 mm and 4 pixels per mm, x = 7.3 gives 2.3 * 4 = 9.2,
// floored to 9, so column 19. The result is not clipped and may lie outside the strip.
int qDocRuler::columnOf(double x) const {
    return info->viewLeft + toPx((x - info->scrollOffsetX) * info->pxPerMmX);
}

// Replacing unset indents by 0 here lets the drawing code add them up without testing. A null tab
// array clears the old stops instead of keeping them.
void qDocRuler::setParagraphAttributes(const qParaAttrBase& base, const qTabArray* t) {
    attr = base;
    if (qParaAttrBase::isUnset(attr.leftIndent)) attr.leftIndent = 0;
    if (qParaAttrBase::isUnset(attr.rightIndent)) attr.rightIndent = 0;
    if (qParaAttrBase::isUnset(attr.firstIndent)) attr.firstIndent = 0;
    if (t)
        tabs.assign(*t);
    else
        tabs.clear();
}

// The mask 60 is 4 + 8 + 16 + 32: the bits for first-line, left and right indent and for tabs, as
// the drawing code tests them. Other bits are dropped, so they cannot cause a repaint.
bool qDocRuler::update(const qParaAttr& a, std::uint16_t m, const double margins[4]) {
    // The stored copy holds 0 for an unset indent, so the incoming value must be read the same
    // way; otherwise an unset indent would differ on every call and repaint each time.
    auto shownIndent = [](float v) { return qParaAttrBase::isUnset(v) ? 0.0f : v; };
    bool differs = shownIndent(a.base.firstIndent) != attr.firstIndent ||
                   shownIndent(a.base.leftIndent) != attr.leftIndent ||
                   shownIndent(a.base.rightIndent) != attr.rightIndent || qTabArray::differs(a.tabs, tabs) != 0 ||
                   (m & 60) != mixed;
    const bool marginsDiffer = margins[0] != leftMargin || margins[2] != rightMargin;
    // Must follow the comparisons above, since it overwrites the values they read.
    setParagraphAttributes(a.base, &a.tabs);
    mixed = static_cast<std::uint16_t>(m & 60);
    if (marginsDiffer) {
        leftMargin = margins[0];
        topMargin = margins[1];
        rightMargin = margins[2];
        bottomMargin = margins[3];
        differs = true;
    }
    if (differs) refresh(0);
    return differs;
}

void qDocRuler::refresh(int erase) {
    // A hidden strip drops the request entirely: nothing is remembered for takeRefreshRequest.
    if (!shown) return;
    refreshRequest_ = erase;
    if (owner && owner->exists()) owner->invalidate(kit::Rect{0, 0, width, height}, erase != 0);
}

// --- painting ----------------------------------------------------------------------------------

void qDocRuler::draw(kit::Display& d, const kit::Rect& rect) {
    if (!shown || !info || info->pxPerMmX <= 0) return;
    if (rect.top >= height || rect.bottom < 1 || rect.left > width || rect.right < 1) return;
    const qDocInfo& doc = *info;
    const double scale = doc.pxPerMmX;
    const int areaLeft = doc.viewLeft;
    d.setRop2(kit::rop2::copyPen);

    // The span is narrowed twice: to the paper for the face fill, then to the printable part for
    // the edge lines and the scale.
    int left = std::max(rect.left - 1, 0);
    int right = std::min(rect.right, width);
    const int paperLeft = areaLeft - 1 + toPx(-doc.scrollOffsetX * scale);
    const int paperRight = areaLeft + 2 + toPx((doc.paperWidth - doc.scrollOffsetX) * scale);
    left = std::max(left, paperLeft);
    right = std::min(right, paperRight);
    const kit::Color face = sys(kit::syscolor::buttonFace);
    const kit::Color shadow = sys(kit::syscolor::buttonShadow);
    const kit::Color highlight = sys(kit::syscolor::buttonHighlight);
    if (left < right) d.fillRect(kit::Rect{left, 0, right, height - 1}, kit::Brush::solid(face));
    // Beyond the paper.
    const kit::Brush dark = kit::Brush::solid(shadow);
    // Fills stop at height - 1 to leave the bottom row to the black line drawn later.
    if (paperLeft > 0) d.fillRect(kit::Rect{0, 0, std::min(paperLeft, width + 1), height - 1}, dark);
    if (paperRight < width + 1) d.fillRect(kit::Rect{std::max(paperRight, 0), 0, width + 1, height - 1}, dark);

    // The printable part.
    const int printLeft = areaLeft + toPx((doc.unprintable[0] - doc.scrollOffsetX) * scale);
    const int printRight = areaLeft + toPx((doc.paperWidth - doc.unprintable[2] - doc.scrollOffsetX) * scale);
    left = std::max(left, printLeft);
    right = std::min(right, printRight);

    // Stored unclipped, so the columns are right even when only a small part of the strip is
    // repainted.
    leftMarginX = columnOf(leftMargin);
    rightMarginX = columnOf(doc.paperWidth - rightMargin);
    barTop = kBarTop;
    tabRow = kTabRow;

    if (left < right) {
        d.pushPen(kit::Pen::solid(highlight, 0));
        hline(d, left, right - 1, 0);
        // Highlight below and on the right, with shadow above and on the left, makes the bar
        // between the margins look sunken. The printable part gets the opposite edges and looks
        // raised.
        if (leftMarginX + 1 <= rightMarginX) hline(d, leftMarginX + 1, rightMarginX, kTabRow);
        vline(d, rightMarginX, 7, kTabRow);
        vline(d, printLeft, 0, height - 2);
        d.popPen();
        d.pushPen(kit::Pen::solid(shadow, 0));
        hline(d, left, right - 1, height - 2);
        if (leftMarginX <= rightMarginX) hline(d, leftMarginX, rightMarginX, kBarTop);
        vline(d, leftMarginX, kBarTop, kTabRow);
        vline(d, printRight, 0, height - 2);
        d.popPen();
    }
    // This pen stays selected through the calls below; drawScale sets none of its own and relies
    // on it for the ticks.
    d.pushPen(kit::Pen::stock(kit::stock::blackPen));
    hline(d, 0, width - 1, height - 1);
    drawScale(d, std::max(left, paperLeft), std::min(right, paperRight));
    drawIndents(d);
    drawTabs(d);
    d.popPen();
}

void qDocRuler::drawDigit(kit::Display& d, int digit, int x) {
    if (!digits_) return;
    kit::RasterDisplay source(*digits_);
    d.bitBlt(x, kDigitRow, kRulerDigitWidth, kRulerDigitHeight, source, digit * kRulerDigitWidth, 0);
}

void qDocRuler::drawScale(kit::Display& d, int left, int right) {
    const qDocInfo& doc = *info;
    const double unit = doc.unitsInch ? 25.4 : 10.0;
    // Below 20 pixels per unit the labels would crowd, so only every second unit is labelled and
    // quarter ticks are left out. At 1.5 pixels per mm a centimetre takes 15 pixels: labels fall
    // on 0, 2, 4 and the half ticks on the odd centimetres.
    const bool sparse = unit * doc.pxPerMmX < 20;
    const double step = sparse ? 2 * unit : unit;
    // The 0.1 mm of slack keeps a mark that falls exactly on the paper's edge despite rounding in
    // the repeated additions.
    const double limit = doc.paperWidth + 0.1;
    // Starts at the first label at or after the scroll offset. For centimetres scrolled by 12 mm,
    // labelled is 20 and half is 15, with quarter ticks at 12.5 and 17.5. Unscrolled, labelled is
    // 0 and half would be -5, so it moves on to 5.
    double labelled = std::ceil(doc.scrollOffsetX / step) * step;
    double half = labelled - step / 2;
    if (half < -0.1) half += step;
    const int c = (kBarTop + kTabRow) / 2;
    auto inSpan = [&](int x) { return x >= left && x < right; };
    // The guard bounds the loop whatever the paper width; normally it ends once every mark has
    // passed the limit.
    for (int guard = 0; guard < 100000; ++guard) {
        const double q1 = half - step / 4, q2 = half + step / 4;
        const bool any = labelled <= limit || half <= limit || (!sparse && (q1 <= limit || q2 <= limit));
        if (!any) break;
        if (labelled <= limit) {
            const int x = columnOf(labelled);
            // Rounded, not truncated, because labelled is a running sum that may fall just short
            // of a whole unit.
            const long k = std::lround(labelled / unit);
            if (k >= 0 && inSpan(x)) {
                if (k < 10) {
                    drawDigit(d, static_cast<int>(k), x - 2);
                } else {
                    const int tens = static_cast<int>((k / 10) % 10), ones = static_cast<int>(k % 10);
                    // A 1 is narrower than the other digits and its first column is blank, so the
                    // pair is moved closer: 21 puts its digits at x - 4 and x + 1, 10 at x - 5 and
                    // x, and 11 at x - 4 and x, where only blank columns overlap.
                    drawDigit(d, tens, x - (ones == 1 ? 4 : 5));
                    drawDigit(d, ones, tens == 1 ? x : x + 1);
                }
            }
        }
        if (half <= limit) {
            const int x = columnOf(half);
            if (inSpan(x)) {
                if (sparse)
                    vline(d, x, c, c + 1);
                else
                    vline(d, x, c - 1, c + 2);
            }
        }
        if (!sparse) {
            if (q1 >= -0.1 && q1 <= limit && inSpan(columnOf(q1))) vline(d, columnOf(q1), c, c + 1);
            if (q2 <= limit && inSpan(columnOf(q2))) vline(d, columnOf(q2), c, c + 1);
        }
        labelled += step;
        half += step;
    }
}

void qDocRuler::raisedButton(kit::Display& d, int left, int top, int right, int bottom, bool grey) {
    // Outline, face, highlight on top and left, shadow on right and bottom
    // (right and bottom given inclusive).
    d.pushPen(grey ? kit::Pen::solid(sys(kit::syscolor::buttonShadow), 0) : kit::Pen::stock(kit::stock::blackPen));
    d.pushBrush(kit::Brush::solid(sys(kit::syscolor::buttonFace)));
    d.rectangle(left, top, right + 1, bottom + 1);
    d.popBrush();
    d.popPen();
    d.pushPen(kit::Pen::solid(sys(kit::syscolor::buttonHighlight), 0));
    // Stops one pixel short of the right edge, as the vertical line does at the bottom, leaving
    // the corners to the shadow.
    hline(d, left + 1, right - 2, top + 1);
    vline(d, left + 1, top + 1, bottom - 2);
    d.popPen();
    d.pushPen(kit::Pen::solid(sys(kit::syscolor::buttonShadow), 0));
    hline(d, left + 1, right - 1, bottom - 1);
    vline(d, right - 1, top + 1, bottom - 1);
    d.popPen();
}

void qDocRuler::drawIndents(kit::Display& d) {
    const qDocInfo& doc = *info;
    // The first-line indent counts from the left indent, not from the margin, and may be negative.
    // With a margin of 20, a left indent of 10 and a first indent of -5, the markers stand at 25
    // and 30 mm.
    const int first = columnOf(leftMargin + attr.leftIndent + attr.firstIndent);
    const int leftX = columnOf(leftMargin + attr.leftIndent);
    const int rightX = columnOf(doc.paperWidth - rightMargin - attr.rightIndent);
    auto stemPen = [&](bool grey) {
        return grey ? kit::Pen::solid(sys(kit::syscolor::buttonShadow), 0) : kit::Pen::stock(kit::stock::blackPen);
    };
    // First-line indent: hanging from the top, stem down to the bar.
    raisedButton(d, first - 3, 1, first + 3, 4, (mixed & 4) != 0);
    d.pushPen(stemPen((mixed & 4) != 0));
    vline(d, first, 5, kBarTop + 1);
    vline(d, first + 1, 5, kBarTop + 1);
    d.popPen();
    // Left indent: standing on the bar's bottom, stem up to it.
    raisedButton(d, leftX - 3, 17, leftX + 3, 21, (mixed & 8) != 0);
    d.pushPen(stemPen((mixed & 8) != 0));
    vline(d, leftX, 14, 16);
    vline(d, leftX + 1, 14, 16);
    d.popPen();
    // Right indent: under the bar, stem and a foot on its right.
    raisedButton(d, rightX - 3, 17, rightX + 3, 21, (mixed & 16) != 0);
    d.pushPen(stemPen((mixed & 16) != 0));
    vline(d, rightX, 14, 16);
    vline(d, rightX - 1, 14, 16);
    hline(d, rightX, rightX + 2, 16);
    d.popPen();
}

void qDocRuler::drawTabs(kit::Display& d) {
    const qDocInfo& doc = *info;
    const double rightEdge = doc.paperWidth - rightMargin;
    d.pushPen((mixed & 32) ? kit::Pen::solid(sys(kit::syscolor::buttonShadow), 0) : kit::Pen::stock(kit::stock::blackPen));
    double lastTab = -1e30;
    for (int i = 0; i < tabs.count(); ++i) {
        const qTabStop& t = tabs.at(i);
        // Takes the position before clamping, so the default stops below start after the real last
        // tab even when its mark is drawn at the margin.
        lastTab = std::max<double>(lastTab, t.position);
        // Stops count from the left margin. One beyond the text area is drawn at its edge:
        // position 200 with margins of 20 on 210 mm paper appears at 190.
        const double x = std::clamp(leftMargin + t.position, leftMargin, rightEdge);
        if (x < 0) continue;
        const int col = columnOf(x);
        hline(d, col, col, kTabRow);
        hline(d, col - 1, col + 1, kTabRow + 1);
        hline(d, col - 2, col + 2, kTabRow + 2);
        vline(d, col, kTabRow + 3, kTabRow + 4);
        // The foot tells the kinds apart: it points right for 0, is only the stem's end for 1 and
        // points left for 2. Another kind gets an arrow without a foot.
        switch (t.kind) {
            case 0: hline(d, col, col + 2, kTabRow + 5); break;
            case 1: hline(d, col, col, kTabRow + 5); break;
            case 2: hline(d, col - 2, col, kTabRow + 5); break;
            default: break;
        }
    }
    d.popPen();

    const double interval = doc.defaultTabInterval;
    // Written as a negation so that NaN also leaves here; a zero or negative interval would break
    // the division and the stepping below.
    if (!(interval > 0)) return;
    // The further left of the first line's start and the left indent.
    const double leftmost = attr.firstIndent <= 0 ? attr.leftIndent + attr.firstIndent : attr.leftIndent;
    const double after = std::max(lastTab, leftmost + 1.0);
    // The next multiple of the interval strictly after that point: with an interval of 12.5 and a
    // last tab at 25, floor(2) + 1 = 3 gives 37.5. Without tabs or indents, after is 1 and the
    // first mark is at 12.5.
    double stop = (std::floor(after / interval) + 1) * interval;
    const double end = std::min(doc.paperWidth - rightMargin - attr.rightIndent - 1.0,
                                doc.paperWidth - doc.unprintable[2]);
    d.pushPen(kit::Pen::stock(kit::stock::blackPen));
    for (int guard = 0; guard < 10000 && leftMargin + stop < end; ++guard, stop += interval) {
        const int col = columnOf(leftMargin + stop);
        hline(d, col - 1, col + 1, kTabRow + 1);
        vline(d, col, kTabRow + 2, kTabRow + 3);
    }
    d.popPen();
}

// --- the editor's side ----------------------------------------------------------------------

void qDocEditor::makeRuler() {
    // The ruler keeps plain pointers to the editor and its docInfo, so both must outlive it. Its
    // shown flag starts at 0, so it paints nothing until that is set.
    ruler = std::make_unique<qDocRuler>(this, &docInfo, kRulerHeight);
    ruler->leftMargin = docInfo.laidOutMargins[0];
    ruler->topMargin = docInfo.laidOutMargins[1];
    ruler->rightMargin = docInfo.laidOutMargins[2];
    ruler->bottomMargin = docInfo.laidOutMargins[3];
    ruler->setParagraphAttributes(caret.paraAttr.base, &caret.paraAttr.tabs);
}

// False means either that there is no ruler or that nothing it shows has changed.
bool qDocEditor::showRulerParagraph(const qParaAttr& attr, std::uint16_t mixed) {
    if (!ruler) return false;
    return ruler->update(attr, mixed, docInfo.laidOutMargins);
}

void qDocEditor::refreshRuler() {
    if (ruler) ruler->refresh(0);
}
