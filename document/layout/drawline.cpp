/*
 * Paints the laid-out lines of a paragraph, on a window with marks and selection or on another
 * device without them. drawParagraph finds the lines in the painted band, turns the document's
 * selection into offsets of this paragraph, sets each line's clip and position and calls drawLine.
 * There a LineDrawer walks the line once, drawing items as LineWalker yields them while
 * EdgeTrackers note the x of the selection's ends. Dots, refreshed objects and the inversion wait
 * until the walk is over, because they depend on what it found.
 */
#include "document/layout/drawline.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/runtime/saturate.h"
#include "document/encoding/codes.h"
#include "document/encoding/numbers.h"
#include "document/format/docoptions.h"
#include "document/info/docinfo.h"
#include "document/layout/fonts.h"
#include "document/layout/linewalk.h"
#include "document/para/linequeries.h"
#include "document/para/paraspec.h"
#include "kit/draw/display.h"
#include "text/store/editstr.h"

namespace doclayout {

using doctext::UnitKind;
using Kind = LineItem::Kind;

namespace {

// The sum or difference of two coordinates within this bound still fits a 32-bit int: 2 x (2^30 -
// 1) is 2^31 - 2.
constexpr int kFar = (1 << 30) - 1;
constexpr unsigned char kPageBreakMark = 164;
constexpr unsigned char kParagraphMark = 182;

// Positions along a line are added up in 64 bits and narrowed here, so a very long line stops at
// the bound instead of wrapping round to the other side.
int coord(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -kFar, kFar)); }

kit::Color colorOf(const qColorEntry& e) { return kit::rgb(e.red, e.green, e.blue); }
kit::Color colorOf(const qRgb& c) { return kit::rgb(c.red, c.green, c.blue); }

// 72 points make 25.4 mm, and the result is rounded up to whole pixels: at 4 pixels per mm, 12
// points are 4.233 mm or 16.9 pixels, and become 17 pixels, 4.25 mm.
double mm(int points, const qDocInfo& doc) { return points == 0 ? 0.0 : doc.snapToDevice(points * 25.4 / 72.0); }

// The pixel row of a document y, held within the device's coordinates (a
// damaged document may place its lines anywhere).
int yPixel(const qDocInfo& doc, double y) {
    const long double row = std::floor((y - doc.scrollOffsetY) * doc.pxPerMmY) + static_cast<long double>(doc.viewTop);
    return static_cast<int>(std::clamp<std::int64_t>(truncateSaturated<std::int64_t>(row), -kFar, kFar));
}

bool endsWithBreak(const std::uint8_t* text, std::int32_t length) {
    if (length <= 0) return false;
    // The last byte may be the tail of a longer unit and merely look like a break code, so the
    // unit that contains it is looked up.
    const doctext::Unit u = unitContaining(text, length, length - 1);
    return u.kind == UnitKind::oneByte && (u.code == doctext::codePageBreak || u.code == doctext::codeLineBreak);
}

// The x of an offset on the line, followed while the line is walked.
struct EdgeTracker {
    // A negative offset is not followed, and such a tracker stays unfound.
    std::int32_t offset = -1;
    bool found = false;
    std::int64_t x = 0;
    int overhang = 0;
    int descent = 0;

    // The first item that reaches the offset settles x. An offset before the line thus lands on
    // its first item, and one past the line stays unfound until finishEdge puts it at the line's
    // end, so a line wholly inside the selection needs no case of its own. Inside a tab, object or
    // other item that is not text, the edge stands at the item's start.
    void see(const LineItem& item, const LineWalker& w, const WalkSetup& s) {
        if (found || offset < 0) return;
        if (offset <= item.start) {
            set(item.x, w);
        } else if (offset < item.end && (item.kind == Kind::text || item.kind == Kind::blanks)) {
            // Measured with the font now selected, so an item must be seen before the walker moves
            // on. The overhang is taken off, as in the other measurements here.
            const std::int64_t part =
                w.display()->textExtent(reinterpret_cast<const char*>(s.text + item.start), offset - item.start).cx -
                w.overhang();
            set(item.x + part, w);
        } else if (offset < item.end) {
            set(item.x, w);
        }
    }
    void set(std::int64_t at, const LineWalker& w) {
        found = true;
        x = at;
        // The font's figures are copied because selectionArea needs them after the walk, when the
        // walker may hold another font.
        overhang = w.metrics().overhang;
        descent = w.metrics().descent;
    }
};

// Serves a single drawLine call. Whether the display is a window decides much of its behaviour:
// which descents and tabs are used, and whether marks, page breaks and the selection are shown.
class LineDrawer {
public:
    LineDrawer(const qDocLine* line, const char* text, std::int32_t length, qLineDrawInfo& info)
        : line_(line),
          text_(reinterpret_cast<const std::uint8_t*>(text)),
          length_(length),
          info_(info),
          doc_(*info.owner),
          display_(doc_.screen()),
          window_(display_->kind() == kit::displaykind::window),
          special_(window_ && doc_.showSpecialChars != 0),
          ink_(info.drawFrames != 0),
          fieldColor_(colorOf(documentOptions().colors.field)) {}

    void draw();

private:
    void placeRun(const LineWalker& w);
    // color_ mirrors the display's text colour only while haveColor_ is set; code that may change
    // the colour directly, as an object's draw does, must clear the flag. The pens and dots of the
    // marks use color_ as well, so this has to run before them.
    void wantColor(kit::Color c) {
        if (!haveColor_ || color_ != c) {
            display_->setTextColor(c);
            color_ = c;
            haveColor_ = true;
        }
    }
    kit::Color attrColor(const LineWalker& w) const { return colorOf(doc_.colorTable.colourOf(w.attr().color)); }
    // The attribute bit switches underlining off, so text without the bit is underlined.
    bool underlined(const LineWalker& w) const { return !(w.attr().style & qCharAttr::kUnderlineOff); }
    void textAt(std::int64_t x, const char* s, int n) { display_->textOut(coord(x), runY_, s, n); }
    // Blanks across [x0, x1), clipped to it, so that an underline runs on.
    void blanksAcross(const LineWalker& w, std::int64_t x0, std::int64_t x1);
    void tabMark(std::int64_t x0, std::int64_t x1);
    void hardSpaceMark(const LineWalker& w, std::int64_t x);
    void lineBreakMark(std::int64_t x);
    void dots();
    void drawMark(LineWalker& walker);
    void clearMark();
    void selection(const EdgeTracker& start, const EdgeTracker& end, const EdgeTracker& previous);
    kit::Region selectionArea(const EdgeTracker& a, const EdgeTracker& b) const;
    // Inverts the area within the line's clip region.
    void invert(kit::Region area);
    void drawObject(qObject* object, std::int64_t x, int w, int h, bool code21, int number);
    void redrawChanged(const EdgeTracker& start, const EdgeTracker& end);
    // Needed after anything that may have set a clip region of its own, or the rest of the line
    // could paint outside its band.
    void reselectClip() {
        if (window_ && info_.lineRegion) display_->selectClipRegion(info_.lineRegion);
    }

    // A run of blanks the dots go into, noted while the text is drawn (the
    // dots are drawn after it, at the middle of the run's own font).
    struct BlankRun {
        int count;
        int width;
        std::int64_t lastX;
        int middle;
    };
    // An object the refresh of changed objects meets on the line: drawn
    // once the line is walked, when the selection's ends on it are known.
    struct Refreshed {
        qObject* object;
        std::int64_t x;
        int width;
        int height;
    };

    const qDocLine* line_;
    const std::uint8_t* text_;
    std::int32_t length_;
    qLineDrawInfo& info_;
    // The constructor fills these members in the order declared: display_ needs doc_, window_
    // needs display_ and special_ needs window_, so this order must stay.
    qDocInfo& doc_;
    kit::Display* display_;
    bool window_;
    bool special_;
    bool ink_;
    kit::Color fieldColor_;
    WalkSetup setup_;
    int runY_ = 0;
    int middle_ = 0;
    int textTop_ = 0;
    int offsetPx_ = 0;
    kit::Color color_ = 0;
    bool haveColor_ = false;
    std::vector<BlankRun> blankRuns_;
    std::vector<Refreshed> refreshed_;
    // Stays -1 on a line that carries no paragraph mark; finishEdge and the mark's repaint test
    // for that.
    std::int64_t markX_ = -1;  // where the paragraph mark stands on this line
    int markWidth_ = 0;
};

// Must run again whenever the attributes change, since the text row and the marks' middle depend
// on the font and its offset.
void LineDrawer::placeRun(const LineWalker& w) {
    const int descent = window_ ? line_->displayDescent : line_->referenceDescent;
    const int baseline = info_.lineBottomY - descent;
    const kit::TextMetrics& m = w.metrics();
    const kit::TextMetrics& full = w.fullMetrics();
    const int points = isOffset(w.attr()) ? w.attr().offset : 0;
    // The size is rounded without its sign, so equal offsets up and down move by equal pixels: at
    // 4 pixels per mm, 3 points are 4.23 and give 4 or -4.
    const double pixels = std::floor(std::abs(points) * 25.4 / 72.0 * doc_.pxPerMmY + 0.5);
    offsetPx_ = truncateSaturated<int>(points < 0 ? -pixels : pixels);
    // A negative offset raises the text. Its top without internal leading is first lined up with
    // that of fullMetrics, then shifted: with baseline 100, full ascent 20 and leading 4, and a
    // small font's leading 2, the row is 82 and its glyphs begin at 84. Other text stands on the
    // baseline.
    textTop_ = points < 0 ? baseline - full.ascent + full.internalLeading - m.internalLeading : baseline - m.ascent;
    runY_ = textTop_ + offsetPx_;
    // Halfway between the bottom of the internal leading and the baseline. The offset is not
    // included, so the marks add offsetPx_ themselves.
    middle_ = textTop_ + (m.ascent + m.internalLeading) / 2;
}

void LineDrawer::blanksAcross(const LineWalker& w, std::int64_t x0, std::int64_t x1) {
    if (x1 <= x0) return;
    const int blank = display_->textExtent(" ", 1).cx - w.overhang();
    // A blank of no width would divide by zero below.
    if (blank <= 0) return;
    static const char kBlanks[33] = "                                ";
    // The clip is narrowed within a saved state, so that restoring it brings back the line's own
    // region.
    const int level = display_->saveState();
    display_->intersectClipRect(coord(x0), info_.lineClip.top, coord(x1), info_.lineClip.bottom);
    for (std::int64_t x = x0; x < x1;) {
        // Rounded up so that the blanks cover the whole stretch, with the clip cutting off the
        // excess: 100 pixels with blanks of 6 take 17, which is 102 pixels. At most 32 go out in
        // one call.
        const std::int64_t need = (x1 - x + blank - 1) / blank;
        const int n = static_cast<int>(std::min<std::int64_t>(need, 32));
        textAt(x, kBlanks, n);
        x += static_cast<std::int64_t>(n) * blank;
    }
    display_->restoreState(level);
}

void LineDrawer::tabMark(std::int64_t x0, std::int64_t x1) {
    if (x1 <= x0) return;
    const int y = middle_ + offsetPx_;
    const int height = info_.lineClip.bottom - info_.lineClip.top;
    display_->pushPen(kit::Pen::solid(color_));
    // The shaft takes at most the last 10 pixels of the tab, so in a wide tab the arrow stands at
    // the right, where the next text begins.
    display_->moveTo(coord(std::max(x0, x1 - 10)), y);
    display_->lineTo(coord(x1 - 1), y);
    // Each bar of the arrow's head is left out where the tab is too narrow or the clip too low to
    // hold it.
    if (x1 - x0 >= 4 && height >= 4) {
        display_->moveTo(coord(x1 - 3), y - 1);
        display_->lineTo(coord(x1 - 3), y + 2);
    }
    if (x1 - x0 >= 5 && height >= 8) {
        display_->moveTo(coord(x1 - 4), y - 2);
        display_->lineTo(coord(x1 - 4), y + 3);
    }
    display_->popPen();
}

void LineDrawer::hardSpaceMark(const LineWalker& w, std::int64_t x) {
    const int blank = display_->textExtent(" ", 1).cx - w.overhang();
    const int textHeight = w.metrics().height;
    int h = textHeight - 4;
    // Keeps the box at most about twice as high as the blank is wide. With text 20 high, a blank
    // of 5 gives a height of 8, while a blank of 10 leaves it at 16.
    if (2 * blank < textHeight - 4) h = 2 * blank - 2;
    // Tiny fonts can make the height negative, and 2 pixels keep the mark visible.
    if (h < 0) h = 2;
    const int top = textTop_ + textHeight / 2 + 1 - h / 2 + offsetPx_;
    display_->pushPen(kit::Pen::solid(color_));
    display_->pushBrush(kit::Brush::null());
    display_->rectangle(coord(x + 1), top, coord(x + blank - 1), top + h);
    display_->popBrush();
    display_->popPen();
}

void LineDrawer::lineBreakMark(std::int64_t x) {
    // The mark has a fixed size in pixels, unlike the hard-space box, which follows the font.
    const int y = middle_ + offsetPx_;
    display_->pushPen(kit::Pen::solid(color_));
    display_->moveTo(coord(x + 8), y - 4);
    display_->lineTo(coord(x + 8), y + 1);
    display_->moveTo(coord(x + 1), y);
    display_->lineTo(coord(x + 9), y);
    display_->moveTo(coord(x + 3), y - 2);
    display_->lineTo(coord(x + 3), y + 3);
    display_->popPen();
}

void LineDrawer::dots() {
    // The dots of the whole line share the colour that was set last, whatever colour their own
    // runs had.
    const kit::Brush brush = kit::Brush::solid(color_);
    for (const BlankRun& run : blankRuns_) {
        const int w = run.width;
        for (int k = 0; k < run.count; ++k) {
            // Counts back from the last blank: a run of 3 blanks, 6 wide and starting at 100, has
            // lastX 112 and puts its dots in the cells at 112, 106 and 100.
            const std::int64_t left = run.lastX - static_cast<std::int64_t>(k) * w;
            if (w < 4) {
                display_->fillRect({coord(left + w / 2), run.middle, coord(left + w / 2 + 1), run.middle + 1}, brush);
            } else {
                // A square of about a quarter of the blank, set in its middle: a blank of 8 gives
                // a side of 3, starting 3 pixels in and 1 above the middle.
                const int side = w / 4 + 1;
                const int l = coord(left + 3 * w / 8);
                const int t = run.middle - w / 8;
                display_->fillRect({l, t, l + side, t + side}, brush);
            }
        }
    }
}

kit::Region LineDrawer::selectionArea(const EdgeTracker& a, const EdgeTracker& b) const {
    // Also empty when the ends stand in reverse order, or when either x is not a number that
    // compares.
    if (!(a.x < b.x)) return kit::Region();
    const double heightMm = line_->height;
    const int h = heightMm > 0 ? std::min(truncateSaturated<int>(std::ceil(0.9999 * doc_.pxPerMmY * heightMm)), kFar) : 0;
    // Makes the height even and greater than h, so that half of it is a whole number: 15 becomes
    // 16 and 16 becomes 18. The slant is then 7 or 8, one pixel sideways for two rows.
    const int tall = (h + 1) % 2 == 0 ? h + 1 : h + 2;
    const int bottom = info_.lineBottomY;
    const int top = bottom + 1 - tall;
    const int slant = tall / 2 - 1;
    const int lineDescent = line_->displayDescent;
    auto edge = [&](const EdgeTracker& e, int* x, int* s) {
        *x = coord(e.x);
        *s = 0;
        // An overhang above 2 pixels is taken as a slanted font, and the edge leans with it. Its
        // foot moves left by half the extra descent of the line, since the edge leans one pixel in
        // two rows: a line descent of 6 against the font's 4 moves it by 1.
        if (e.overhang > 2) {
            *x -= (lineDescent - e.descent) / 2;
            *s = slant;
        }
    };
    int xa = 0, sa = 0, xb = 0, sb = 0;
    edge(a, &xa, &sa);
    edge(b, &xb, &sb);
    const kit::Rect& clip = info_.lineClip;
    // The leaning shape covers the line's height alone. The rectangles added below carry its edges
    // straight up and down to the clip, so spacing above and below the line is selected too.
    const kit::Point quad[4] = {{xa + sa, top}, {xb + sb, top}, {xb, bottom}, {xa, bottom}};
    kit::Region area = kit::Region::polygon(quad, 4);
    area = area.united(kit::Region(kit::Rect{xa + sa, clip.top, xb + sb, top}));
    area = area.united(kit::Region(kit::Rect{xa, bottom, xb, clip.bottom}));
    return area.intersected(kit::Region(clip));
}

void LineDrawer::selection(const EdgeTracker& start, const EdgeTracker& end, const EdgeTracker& previous) {
    kit::Region area = selectionArea(start, end);
    // The old selection is already inverted on the display, so only the difference may be flipped:
    // with the start at 10, the old end at 30 and the new one at 50, just 30 to 50 changes.
    if (info_.selectionRepaint != 0) area = area.xored(selectionArea(start, previous));
    invert(std::move(area));
}

void LineDrawer::invert(kit::Region area) {
    if (info_.lineRegion) area = area.intersected(*info_.lineRegion);
    if (area.isEmpty()) return;
    // The blit covers the bounding box, and the clip trims it to the leaning shape; the line's own
    // region goes back afterwards.
    display_->selectClipRegion(&area);
    const kit::Rect b = area.bounds();
    display_->patBlt(b.left, b.top, b.right - b.left, b.bottom - b.top, kit::rop::dstInvert);
    reselectClip();
}

void LineDrawer::drawObject(qObject* object, std::int64_t x, int w, int h, bool code21, int number) {
    if (window_ && code21) wantColor(fieldColor_);
    const int descent = window_ ? line_->displayDescent : line_->referenceDescent;
    object->draw(coord(x), info_.lineBottomY, w, h, descent, info_, number);
    // The object may have set its own text colour and clip, so neither is assumed to hold after
    // it.
    haveColor_ = false;
    reselectClip();
}

// A changed object paints over the selection's inversion where it draws.
// The selection over its column is inverted before it draws and again
// after: wherever the object drew it shows selected as a full paint shows
// it, and elsewhere the two inversions cancel (an object draws inside its
// own box only, and some changed objects draw nothing in a refresh).
void LineDrawer::redrawChanged(const EdgeTracker& start, const EdgeTracker& end) {
    const kit::Region selected =
        window_ && start.offset >= 0 && end.offset >= 0 ? selectionArea(start, end) : kit::Region();
    const kit::Rect& clip = info_.lineClip;
    for (const Refreshed& r : refreshed_) {
        kit::Region over;
        // For an unchanged object the region stays empty, and both inversions return at once.
        if (!selected.isEmpty() && r.object->isChanged())
            over = selected.intersected(kit::Region(kit::Rect{coord(r.x), clip.top, coord(r.x + r.width), clip.bottom}));
        invert(over);
        drawObject(r.object, r.x, r.width, r.height, true, 0);
        invert(over);
    }
}

void LineDrawer::draw() {
    // Line starts are held within the text, and a next line that begins before this one gives an
    // empty range, not a negative one.
    const std::int32_t lineStart = std::clamp(line_->start, 0, length_);
    const std::int32_t limit = line_->next ? std::clamp(line_->next->start, lineStart, length_) : length_;
    const bool last = line_->next == nullptr;
    const char* chars = reinterpret_cast<const char*>(text_);

    WalkSetup& s = setup_;
    s.text = text_;
    s.length = length_;
    s.lineStart = lineStart;
    s.limit = limit;
    s.startAttr = line_->startAttr;
    s.style = info_.style;
    s.startX = info_.lineStartX;
    s.visibleEnd = lineVisibleEnd(lineStart, chars, length_, limit);
    s.breakMarks = window_;
    s.referenceTabs = !window_;
    // The base turns the page index into the printed number: index 0 with base 1 shows as 1.
    s.fields = FieldContext{false, info_.pageIndex + doc_.pageNumberBase};
    s.splitBlanks = special_;
    // The paragraph's last line is not stretched. In the others the blanks are split into separate
    // items, so that each can take its share of the extra width.
    if (info_.attr.base.alignment == 3 && !last) {
        std::int32_t from = limit;
        justifyLine(line_, info_.lineStartX, &doc_, &info_.attr, chars, length_, lineStart, &from, &s.extra,
                    &s.remainder);
        s.stretchFrom = from;
        s.splitBlanks = true;
    }
    LineWalker walker(doc_, s);
    // The first run is placed here because the walk reports an attribute item only where
    // attributes change.
    placeRun(walker);

    display_->setBackgroundMode(kit::bkmode::transparent);
    if (info_.paintOver) display_->fillRect(info_.lineClip, display_->backgroundBrush());

    const kit::Color markerColor = colorOf(documentOptions().colors.marker);
    // A full paint inverts the whole selection and a selection repaint just its change. A refresh
    // of changed objects alone leaves the inversion to redrawChanged.
    const bool selecting = window_ && ((info_.selectionRepaint == 0 && ink_) || info_.selectionRepaint != 0);
    // The refresh of changed objects draws them over the selection: its ends
    // are followed too.
    const bool refresh = !ink_ && info_.changedOnly;
    EdgeTracker start, end, previous;
    if (selecting || (window_ && refresh)) {
        start.offset = info_.selStart;
        end.offset = info_.selEnd;
        previous.offset = info_.selPrevEnd;
    }

    LineItem item;
    bool stopped = false;
    while (!stopped && walker.next(item)) {
        // The ends are followed before the item is drawn, while the walker's font and metrics are
        // those of the item.
        start.see(item, walker, s);
        end.see(item, walker, s);
        previous.see(item, walker, s);
        const std::int64_t x = item.x;
        switch (item.kind) {
            case Kind::text:
            case Kind::blanks: {
                if (item.kind == Kind::blanks && special_) {
                    const int n = item.end - item.start;
                    const int w = display_->textExtent(" ", 1).cx - walker.overhang();
                    blankRuns_.push_back({n, w, x + static_cast<std::int64_t>(n - 1) * w, middle_ + offsetPx_});
                }
                if (!ink_) break;
                const bool under = underlined(walker);
                if (item.kind == Kind::blanks) {
                    if (!under) break;
                    // A stretched blank is wider than its glyph, so the underline has to be
                    // carried across its full width by several blanks.
                    if (item.extra > 0) {
                        wantColor(attrColor(walker));
                        blanksAcross(walker, x, x + item.width);
                        break;
                    }
                }
                int n = item.end - item.start;
                // Underlining ends with the visible text: an item from 10 to 20 with the visible
                // end at 16 draws 6 bytes, and one that begins past the end draws none.
                if (under && item.end > s.visibleEnd) n = std::max(0, s.visibleEnd - item.start);
                if (n > 0) {
                    wantColor(attrColor(walker));
                    textAt(x, chars + item.start, n);
                }
                break;
            }
            case Kind::attribute: placeRun(walker); break;
            // Stopping here also keeps the paragraph mark off the line.
            case Kind::noOp:
                // A byte that is no code (only before the line was broken).
                if (item.end - item.start == 1 && doctext::isNoCode(item.unit.code)) stopped = true;
                break;
            case Kind::tab:
                if (!ink_) break;
                wantColor(attrColor(walker));
                if (underlined(walker)) blanksAcross(walker, x, x + item.width);
                if (special_) tabMark(x, x + item.width);
                break;
            case Kind::hardSpace:
                if (!ink_) break;
                wantColor(attrColor(walker));
                if (underlined(walker)) textAt(x, " ", 1);
                if (special_) hardSpaceMark(walker, x);
                break;
            case Kind::pageBreak:
                if (!ink_ || !window_) break;
                wantColor(attrColor(walker));
                // The mark is a glyph of the plain font. The run's font must be selected again
                // afterwards, because the items that follow are measured with it.
                walker.selectPlainFont();
                textAt(x, reinterpret_cast<const char*>(&kPageBreakMark), 1);
                walker.selectCurrentFont();
                break;
            case Kind::lineBreak:
                if (ink_ && special_) {
                    wantColor(attrColor(walker));
                    lineBreakMark(x);
                }
                break;
            case Kind::marker:
                if (!ink_ || item.show.length == 0 || x >= info_.update.right) break;
                wantColor(item.symbol ? markerColor : fieldColor_);
                textAt(x, item.show.data(), item.show.length);
                break;
            case Kind::field:
                if (!ink_ || item.show.length == 0) break;
                wantColor(fieldColor_);
                textAt(x, item.show.data(), item.show.length);
                break;
            case Kind::object: {
                const bool code21 = item.unit.kind == UnitKind::object;
                if (!item.object || x >= info_.update.right || !(ink_ || (code21 && refresh))) break;
                const int w = item.object->getWidthPx(display_);
                const int h = item.object->getHeightPx(display_);
                // The refresh only collects objects: the selection's ends may lie further along
                // the line, and redrawChanged needs both.
                if (!ink_) {
                    refreshed_.push_back({item.object, x, w, h});
                    break;
                }
                const int number = code21 ? 0 : doctext::numberAt(text_, length_, item.unit.start + 1);
                drawObject(item.object, x, w, h, code21, number);
                break;
            }
        }
    }

    // The paragraph mark, in the special-characters view or where the
    // selection runs past the paragraph's end.
    if (!stopped && window_ && last && (!endsWithBreak(text_, length_) || lineStart == length_)) {
        // A selection end of length_ stands before the mark and length_ + 1 after it, so the mark
        // counts as selected only past length_. While a selection is repainted its old end matters
        // too, since the mark may have to go.
        const bool beyond = info_.selEnd > length_ || (info_.selectionRepaint != 0 && info_.selPrevEnd > length_);
        if (special_ || beyond) {
            markX_ = walker.x();
            markWidth_ = walker.plainCharWidth(kParagraphMark);
            if (ink_) {
                wantColor(attrColor(walker));
                walker.selectPlainFont();
                textAt(markX_, reinterpret_cast<const char*>(&kParagraphMark), 1);
                walker.selectCurrentFont();
            }
        }
    }
    // Drawn after the text, so that no later run paints over them.
    if (special_ && ink_) dots();

    const std::int64_t lineEnd = walker.x();
    // Settles the ends that no item reached. In a text of 20 bytes an end at 20 stands before the
    // paragraph mark, and one at 21 goes past it when the line carries the mark. Ends already
    // found are left alone, so calling it twice does no harm.
    auto finishEdge = [&](EdgeTracker& e) {
        if (e.offset < 0 || e.found) return;
        e.set(lineEnd, walker);
        if (e.offset > length_ && markX_ >= 0) e.x = markX_ + markWidth_;
    };
    if (!refreshed_.empty()) {
        finishEdge(start);
        finishEdge(end);
        redrawChanged(start, end);
    }
    if (selecting) {
        finishEdge(start);
        finishEdge(end);
        finishEdge(previous);
        if (start.offset >= 0 && end.offset >= 0) {
            // A repaint of a changed selection draws no text: where the
            // selection's end passes the paragraph mark while the marks are
            // off, the mark is drawn for the inversion to show it selected,
            // or its cell is cleared after the inversion (with the marks on,
            // the mark of the full paint inverts with its cell).
            const bool markChanges = info_.selectionRepaint != 0 && markX_ >= 0 && !special_ &&
                                     (info_.selEnd > length_) != (info_.selPrevEnd > length_);
            if (markChanges && info_.markSelected) drawMark(walker);
            // Without an old end the start stands in for it, which makes the old area empty and
            // inverts the new one whole.
            selection(start, end, previous.offset >= 0 ? previous : start);
            if (markChanges && !info_.markSelected) clearMark();
        }
    }
}

void LineDrawer::drawMark(LineWalker& walker) {
    display_->setTextColor(attrColor(walker));
    walker.selectPlainFont();
    textAt(markX_, reinterpret_cast<const char*>(&kParagraphMark), 1);
    walker.selectCurrentFont();
    haveColor_ = false;
}

// The mark's cell and its glyph's overhang lie outside the selection: the
// background, as a full paint leaves it.
void LineDrawer::clearMark() {
    // Half a mark's width is cleared beyond the cell for the overhang: a mark 8 wide at 100 is
    // cleared up to 112.
    const kit::Rect cell{coord(markX_), info_.lineClip.top, coord(markX_ + markWidth_ + markWidth_ / 2),
                         info_.lineClip.bottom};
    display_->fillRect(cell, display_->backgroundBrush());
}

}  // namespace

// The clip, start x, bottom row, resolved attributes and style must already be set in info, as
// drawParagraph does for its lines.
void drawLine(const qDocLine* line, const char* text, std::int32_t length, qLineDrawInfo* info) {
    if (!line || !info || !info->owner) return;
    LineDrawer drawer(line, text, length, *info);
    drawer.draw();
}

void drawParagraph(qEditLine* paragraph, qPaintContext* context) {
    qParaSpec* spec = paraSpecOf(paragraph);
    if (!spec || !spec->lines || !context || !context->owner) return;
    qPaintContext& c = *context;
    qDocInfo& doc = *c.owner;
    const double firstTop = c.firstLineY + c.yOrigin;
    // A negative stopLine sets no limit; otherwise the line of that index is the first one not
    // drawn.
    if (firstTop > c.bandBottom || (c.stopLine >= 0 && c.stopLine <= c.firstLine)) return;

    qLineDrawInfo info;
    // Copies only the part that the context shares with the line's information; the fields of the
    // single line are filled in below.
    static_cast<qPaintInfo&>(info) = c;
    const qStyleAttr& style = doc.styleTable.style(spec->style);
    // The style is resolved into a copy, so the paragraph's own attributes stay as they are.
    info.attr = spec->attr;
    info.attr.resolve(style.para);
    info.style = &style;
    const double spacing = mm(info.attr.base.lineSpacing, doc);
    const double spaceBefore = mm(info.attr.base.spaceBefore, doc);
    const double paragraphBottom = spec->bottom + c.yOrigin;

    int index = std::max(c.firstLine, 0);
    const qDocLine* l = spec->lines;
    for (int k = 0; l && k < index; ++k) l = l->next;
    if (!l) return;
    double top = firstTop;
    auto bandBottom = [&](const qDocLine* line, int k, double t) {
        return t + std::max<double>(spacing, line->height) + (k == 0 ? spaceBefore : 0.0);
    };
    // Lines whose band ends above the band being painted.
    while (l->next && bandBottom(l, index, top) <= c.bandTop) {
        // The last line is not skipped even above the band, because its clip and the fill after it
        // reach down to the paragraph's bottom.
        top = bandBottom(l, index, top);
        l = l->next;
        ++index;
    }

    const std::int32_t length = paragraph->length;
    const std::int32_t p = c.paragraphIndex;
    // An end in an earlier paragraph counts as 0 here and one in a later paragraph as length + 1,
    // past the mark. A missing offset gives -1, which is not followed.
    auto offsetIn = [&](std::int32_t para, const std::int32_t* offset) -> std::int32_t {
        if (para == p) return offset ? *offset : -1;
        return p > para ? 0 : length + 1;
    };
    if (c.selectionRepaint == 0) {
        if (p < c.selStartParagraph || p > c.selEndParagraph) {
            // Equal ends make an empty selection, so nothing is inverted outside the selected
            // paragraphs.
            info.selStart = info.selEnd = info.selPrevEnd = 0;
        } else {
            info.selStart = p == c.selStartParagraph ? (c.selStartOffset ? *c.selStartOffset : 0) : 0;
            // A paragraph the selection runs beyond gets length + 1, which takes in its mark.
            info.selEnd = p == c.selEndParagraph ? (c.selEndOffset ? *c.selEndOffset : length + 1) : length + 1;
            info.selPrevEnd = info.selStart;
        }
    } else {
        info.selStart = offsetIn(c.selStartParagraph, c.selStartOffset);
        info.selEnd = offsetIn(c.selEndParagraph, c.selEndOffset);
        info.selPrevEnd = offsetIn(c.selPrevEndParagraph, c.selPrevEndOffset);
    }
    // True when the selection as it now stands covers the place between length and length + 1,
    // where the mark is; it decides whether a repaint draws the mark or clears it.
    info.markSelected = c.nowStartParagraph >= 0 &&
                        (c.nowStartParagraph < p || (c.nowStartParagraph == p && c.nowStartOffset <= length)) &&
                        (c.nowEndParagraph > p || (c.nowEndParagraph == p && c.nowEndOffset > length));

    kit::Display* display = doc.screen();
    const bool window = display->kind() == kit::displaykind::window;
    const kit::Rect clipBox = display->clipBox();
    // Kept as a copy because each line replaces the display's region; lines are cut to it, and it
    // is put back at the end.
    std::optional<kit::Region> original;
    if (window && display->clipRegion()) original = *display->clipRegion();
    kit::Region lineRegion;
    double lastBottom = top;
    bool ended = false;
    for (; l; l = l->next, ++index) {
        if (c.stopLine >= 0 && index >= c.stopLine) break;
        if (top > c.bandBottom) break;
        const double bottom = bandBottom(l, index, top);
        // The last line's clip goes on to the paragraph's bottom, so what hangs below the line is
        // not cut off.
        const double clipBottom = l->next ? bottom : std::max(bottom, paragraphBottom);
        const int topPx = yPixel(doc, top);
        // The next line's top is this same value, so neighbouring bands meet on one pixel row
        // without gap or overlap.
        const int bottomPx = yPixel(doc, bottom);
        info.lineClip = kit::Rect{clipBox.left, std::max(topPx, clipBox.top), clipBox.right,
                                  std::min(yPixel(doc, clipBottom), clipBox.bottom)};
        if (window) {
            lineRegion = kit::Region(info.lineClip);
            if (original) lineRegion = lineRegion.intersected(*original);
            display->selectClipRegion(&lineRegion);
            info.lineRegion = &lineRegion;
        }
        const std::int32_t width = window ? l->displayWidth : l->referenceWidth;
        info.lineStartX = doctext::lineStartPx(info.attr.base, doc, width, index);
        info.lineBottomY = bottomPx;
        drawLine(l, paragraph->text, length, &info);
        top = bottom;
        lastBottom = bottom;
        if (!l->next) ended = true;
    }
    if (window) display->selectClipRegion(original ? &*original : nullptr);

    // Only when the last line was painted is the strip below it cleared; after an early stop,
    // lines still undrawn may lie there.
    if (c.paintOver && ended) {
        const int from = yPixel(doc, lastBottom);
        const int to = std::min({yPixel(doc, paragraphBottom), yPixel(doc, c.bandBottom), clipBox.bottom});
        if (to > from)
            display->fillRect(kit::Rect{c.update.left, from, c.update.right, to}, display->backgroundBrush());
    }
}

}  // namespace doclayout
