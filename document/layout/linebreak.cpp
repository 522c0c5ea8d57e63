/*
 * Finds the end of a line in one forward scan that measures words and codes on the reference
 * display and the screen side by side. The run takes pieces from a scanner, adds them to a current
 * measure and copies that whole measure wherever the line could end, so that the final step can
 * fall back to an earlier point without scanning again. That step picks the break, splits a word
 * if nothing else is left, settles a waiting tab and fills the line record. The selected fonts are
 * remembered in the layout state from line to line, so code that selects others in between must
 * clear fontsValid.
 */
#include "document/layout/linebreak.h"

#include <algorithm>
#include <cmath>

#include "core/runtime/saturate.h"
#include "document/embed/object.h"
#include "document/embed/objectlist.h"
#include "document/encoding/codes.h"
#include "document/encoding/numbers.h"
#include "document/format/paraattr.h"
#include "document/info/docinfo.h"
#include "document/layout/fonts.h"
#include "document/layout/layoutstate.h"
#include "document/layout/pieces.h"
#include "document/para/paraspec.h"
#include "kit/draw/display.h"

namespace doclayout {

using doctext::Unit;
using doctext::UnitKind;

// A binary search that measures only the bytes between lo and mid and takes them off the room once
// they fit. With bytes 10 wide, no overhang, a limit of 5 and room 36, two bytes fit (16 left),
// then a third (6 left), the fourth does not, but half of it (5) is below 6, so the position ends
// at 4. With room 34 only 4 is left and it ends at 3.
void fitChars(int room, std::int32_t* position, std::int32_t limit, kit::Display* display, const char* text,
              int overhang) {
    std::int32_t lo = *position;
    std::int32_t hi = limit;
    if (lo >= hi) return;
    auto width = [&](std::int32_t a, std::int32_t b) { return display->textExtent(text + a, b - a).cx - overhang; };
    // In each round the bytes before lo are known to fit and room is what they leave; hi is the
    // limit or an offset that was found too far.
    while (hi - lo > 1) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        const int w = width(lo, mid);
        if (w <= room) {
            lo = mid;
            *position = mid;
            room -= w;
        } else {
            hi = mid;
        }
    }
    const int w1 = width(lo, lo + 1);
    // The search leaves one byte undecided, and only this test may round in its favour.
    if (w1 / 2 < room) *position = lo + 1;
}

namespace {

constexpr std::int64_t kMaxTab = doctext::kMaxNumber;

// What is measured on one device: the x reached from the line's left edge,
// the overhang of the font in force, the largest descent and the content
// end (the x of the last visible item).
struct Device {
    // Extents include the font's overhang, but x does not: it is taken off each time text is added
    // and put back once, when the line's width is stored.
    std::int64_t x = 0;
    int overhang = 0;
    int descent = 0;
    std::int64_t contentEnd = 0;
};

enum class TabKind : std::uint8_t { none, centre, right };

// A centre or right tab waits for the text after it before its width is
// known.
struct PendingTab {
    TabKind kind = TabKind::none;
    // The x of the stop and the x where the tab code stands, on each device. The tab adds nothing
    // to x while it waits.
    std::int64_t targetRef = 0, targetDev = 0;
    std::int64_t atTabRef = 0, atTabDev = 0;
    std::int32_t pos = -1;  // offset of the tab code
};

// The whole measuring state; a break candidate keeps a copy.
struct Measure {
    // Copied by value as one piece. Because the waiting tab and the attribute travel with the
    // widths, a line can be finished from an old copy as if the scan had stopped there.
    Device ref, dev;
    int refAscent = 0;  // largest ascent plus external leading, reference display
    // Set when the attribute may need other fonts. Selection waits until something is measured, so
    // several attribute codes in a row cost one selection.
    bool fontPending = true;
    qCharAttr attr;
    PendingTab tab;
};

// Text that already reaches past its stop would give a negative width; such a tab gets 0.
std::int64_t clampTab(std::int64_t w) { return std::clamp<std::int64_t>(w, 0, kMaxTab); }

class Breaker {
public:
    Breaker(qDocLine* line, char* text, std::int32_t length, qLayoutState* state, double indent, int maxWidth,
            const qStyleAttr* style, const qTabArray* tabs)
        : line_(line),
          text_(reinterpret_cast<std::uint8_t*>(text)),
          len_(length < 0 ? 0 : length),
          st_(*state),
          doc_(*state->doc),
          indent_(indent),
          maxWidth_(maxWidth),
          style_(*style),
          tabs_(tabs),
          ref_(referenceDisplay(doc_)),
          dev_(doc_.screen()),
          refPerMm_(referenceUnitsPerMmX(doc_)),
          devPerMm_(displayPixelsPerMmX(doc_)) {}

    std::int32_t run();

private:
    std::int64_t refExtent(std::int32_t a, std::int32_t b) const {
        return b > a ? ref_->textExtent(reinterpret_cast<const char*>(text_ + a), b - a).cx : 0;
    }
    std::int64_t devExtent(std::int32_t a, std::int32_t b) const {
        return b > a ? dev_->textExtent(reinterpret_cast<const char*>(text_ + a), b - a).cx : 0;
    }
    // Adds the bytes [a, b) to x on both devices.
    void addText(Measure& m, std::int32_t a, std::int32_t b) const {
        if (b <= a) return;
        m.ref.x += refExtent(a, b) - m.ref.overhang;
        m.dev.x += devExtent(a, b) - m.dev.overhang;
    }
    void addBytes(Measure& m, const char* s, int n) const {
        if (n <= 0) return;
        m.ref.x += ref_->textExtent(s, n).cx - m.ref.overhang;
        m.dev.x += dev_->textExtent(s, n).cx - m.dev.overhang;
    }
    // Brings the displays to the font of m.attr and must run before anything is measured into m.
    void applyFont(Measure& m);
    void selectFonts(const qCharAttr& resolved, bool& refChanged, bool& devChanged);
    void writeTab(std::int32_t pos, std::int64_t wDev, std::int64_t wRef);
    void settleTab(Measure& m, bool atNextTab);
    // A code of the main loop; false when the line must end here.
    bool handleCode(const Piece& p);
    bool handleTab(const Unit& u);
    bool handleField(const Unit& u);
    bool overflows(const Measure& m) const { return m.ref.x > maxWidth_; }
    // Runs at break opportunities only. After hard spaces lastVisible_ is false and the content
    // end stays where it was, which keeps them out of the line's width if nothing visible follows.
    void settleContentEnd(Measure& m) const {
        if (!lastVisible_) return;
        m.ref.contentEnd = m.ref.x;
        m.dev.contentEnd = m.dev.x;
    }
    // Secondary candidates count only when no ordinary candidate lies past the line start; finish
    // looks at them last.
    void noteSecondary(std::int32_t at) {
        sec_ = cur_;
        secPos_ = at;
    }
    std::int32_t finish();

    qDocLine* line_;
    std::uint8_t* text_;
    std::int32_t len_;
    qLayoutState& st_;
    qDocInfo& doc_;
    double indent_;
    int maxWidth_;
    const qStyleAttr& style_;
    const qTabArray* tabs_;
    kit::Display* ref_;
    kit::Display* dev_;
    double refPerMm_;
    double devPerMm_;

    std::int32_t start_ = 0;
    std::int32_t s_ = 0;  // start of the piece to measure
    std::int32_t i_ = 0;  // scan position
    Measure cur_;
    // The measure just before the word in hand, from which finish measures again when that word
    // has to be split.
    Measure beforePiece_;
    Measure cand_;  // at the last candidate
    std::int32_t candPos_ = 0;
    Measure sec_;  // at the last secondary candidate
    std::int32_t secPos_ = -1;
    // The first tab stop not yet used. It only moves forward, so two tabs on a line do not take
    // the same stop.
    int tabIndex_ = 0;
    bool lastVisible_ = false;
    bool overflow_ = false;
    bool fromCode_ = false;  // a code overflowed; the scan is past it
    bool reachedEnd_ = false;
    std::int32_t endAfter_ = -1;  // a line or page break ended the line after this offset
};

// Reads the heights from the full-size font, then for an offset attribute selects the small one,
// whose overhang replaces the first. The small font must come last, since text is measured in
// whatever stays selected.
void Breaker::selectFonts(const qCharAttr& r, bool& refChanged, bool& devChanged) {
    const std::uint8_t bits = fontStyleBits(r.style);
    const bool offset = isOffset(r);
    const int small = smallSize(r.size);
    refChanged = doc_.selectFont(r.font, r.size, bits) != 0;
    // Must be read after the reference selection and before the screen's: if the reference display
    // did not get the font asked for, the screen takes font 0 as well.
    const bool refFailed = doc_.printerFont != r.font;
    const kit::TextMetrics refFull = ref_->textMetrics();
    st_.fontRefAscent = refFull.ascent + refFull.externalLeading;
    st_.fontRefDescent = refFull.descent;
    st_.fontRefOverhang = refFull.overhang;
    if (offset) {
        doc_.selectFont(r.font, small, bits);
        refChanged = true;
        st_.fontRefOverhang = ref_->textMetrics().overhang;
    }
    const int devFont = refFailed ? 0 : r.font;
    devChanged = doc_.selectScreenFont(devFont, r.size, bits) != 0;
    const kit::TextMetrics devFull = dev_->textMetrics();
    st_.fontDevDescent = devFull.descent;
    st_.fontDevOverhang = devFull.overhang;
    if (offset) {
        doc_.selectScreenFont(devFont, small, bits);
        devChanged = true;
        st_.fontDevOverhang = dev_->textMetrics().overhang;
    }
    st_.fontsFor = r;
    st_.fontsValid = true;
}

void Breaker::applyFont(Measure& m) {
    if (!m.fontPending) return;
    m.fontPending = false;
    // Only a copy is resolved against the style. m.attr stays as it came, because it goes back to
    // the caller through the state.
    qCharAttr r = m.attr;
    r.resolve(style_.chars);
    bool refChanged = false, devChanged = false;
    // The key is the resolved attribute, so two different codes that resolve to the same fonts
    // select nothing.
    if (!st_.fontsValid || !(st_.fontsFor == r)) selectFonts(r, refChanged, devChanged);
    m.refAscent = std::max(m.refAscent, st_.fontRefAscent);
    m.ref.descent = std::max(m.ref.descent, st_.fontRefDescent);
    m.dev.descent = std::max(m.dev.descent, st_.fontDevDescent);
    // When the new font has less overhang than the old one, the difference becomes part of the
    // advance: from 3 to 1, x grows by 2. A larger overhang leaves x alone.
    if (refChanged && st_.fontRefOverhang < m.ref.overhang) m.ref.x += m.ref.overhang - st_.fontRefOverhang;
    if (devChanged && st_.fontDevOverhang < m.dev.overhang) m.dev.x += m.dev.overhang - st_.fontDevOverhang;
    m.ref.overhang = st_.fontRefOverhang;
    m.dev.overhang = st_.fontDevOverhang;
}

// Stores the screen width in bytes 1 and 2 after the code and the reference width in bytes 3 and
// 4; the line walker reads them from the same places.
void Breaker::writeTab(std::int32_t pos, std::int64_t wDev, std::int64_t wRef) {
    // Only a tab whose six bytes lie inside the paragraph is a tab unit at all.
    if (pos < 0 || pos + 6 > len_) return;
    const doctext::NumberBytes d = doctext::encodeNumber(wDev);
    const doctext::NumberBytes r = doctext::encodeNumber(wRef);
    text_[pos + 1] = d.low;
    text_[pos + 2] = d.high;
    text_[pos + 3] = r.low;
    text_[pos + 4] = r.high;
}

// Sizes a waiting tab once the text after it is known. With the tab at 100, the stop at 500 and
// text ending at 300, a right tab gets 500 - 300 = 200, and a centre tab 500 - (300 + 100) / 2 =
// 300, which puts the text at 400 to 600. It may run twice for one tab, on the current measure and
// then on an older copy; the later widths overwrite the earlier ones.
void Breaker::settleTab(Measure& m, bool atNextTab) {
    PendingTab& t = m.tab;
    if (t.kind == TabKind::none) return;
    std::int64_t endRef = m.ref.contentEnd;
    std::int64_t endDev = m.dev.contentEnd;
    if (t.kind == TabKind::centre) {
        endRef = (endRef + t.atTabRef) / 2;
        endDev = (endDev + t.atTabDev) / 2;
    }
    const std::int64_t wRef = clampTab(t.targetRef - endRef);
    const std::int64_t wDev = clampTab(t.targetDev - endDev);
    writeTab(t.pos, wDev, wRef);
    if (wRef > 0) {
        m.ref.contentEnd += wRef;
        // x matters only if the scan goes on; at the end of a line only the content end is read.
        if (atNextTab) m.ref.x += wRef;
    }
    if (wDev > 0) {
        m.dev.contentEnd += wDev;
        if (atNextTab) m.dev.x += wDev;
    }
    t.kind = TabKind::none;
}

bool Breaker::handleTab(const Unit& u) {
    if (cur_.tab.kind != TabKind::none) {
        // The new tab starts from x, so the waiting one must add its width first. That width was
        // not in x before, hence the overflow test here.
        settleTab(cur_, true);
        if (overflows(cur_)) return false;
    }
    const double xMm = static_cast<double>(cur_.ref.x) / refPerMm_;
    const double p = indent_ + xMm;
    double target = 0;
    bool hasTarget = false;
    int kind = 0;
    const int count = tabs_ ? tabs_->count() : 0;
    for (int k = tabIndex_; k < count; ++k) {
        const qTabStop& stop = tabs_->at(k);
        // Strictly greater: a tab that stands exactly on a stop goes on to the next one.
        if (stop.position > p) {
            const double right = doc_.paperWidth - doc_.margins[2] - doc_.margins[0];
            // Stops count from the left margin and x from the line's edge, so the indent is added
            // for the search and taken off again here. A stop beyond the right margin is pulled
            // back to it.
            target = std::min<double>(stop.position, right) - indent_;
            kind = stop.kind;
            tabIndex_ = k + 1;
            hasTarget = true;
            break;
        }
    }
    const double d = doc_.defaultTabInterval;
    if (!hasTarget && d > 0) {
        // The next multiple of the interval. With interval 10, indent 5 and x 15, ceil(20.001 /
        // 10) * 10 - 5 = 25; the 0.001 makes a tab that already stands on a multiple move on.
        target = std::ceil((indent_ + 0.001 + xMm) / d) * d - indent_;
        kind = 0;
        hasTarget = true;
    }
    if (!hasTarget) {
        writeTab(u.start, 0, 0);
    } else {
        const std::int64_t tRef = truncateSaturated<std::int64_t>(std::floor(target * refPerMm_ + 0.5));
        const std::int64_t tDev =
            target > 0 ? truncateSaturated<std::int64_t>(std::ceil(0.9999 * devPerMm_ * target)) : 0;
        if (kind == 1 || kind == 2) {
            PendingTab& t = cur_.tab;
            t.kind = kind == 1 ? TabKind::centre : TabKind::right;
            t.targetRef = tRef;
            t.targetDev = tDev;
            t.atTabRef = cur_.ref.x;
            t.atTabDev = cur_.dev.x;
            t.pos = u.start;
        } else {
            // The stop lies beyond the room: the tab begins the next line.
            if (tRef > maxWidth_) return false;
            writeTab(u.start, clampTab(tDev - cur_.dev.x), clampTab(tRef - cur_.ref.x));
            cur_.ref.x = std::max(cur_.ref.x, tRef);
            cur_.dev.x = std::max(cur_.dev.x, tDev);
            cur_.ref.contentEnd = std::max(cur_.ref.contentEnd, tRef);
            cur_.dev.contentEnd = std::max(cur_.dev.contentEnd, tDev);
        }
    }
    lastVisible_ = true;
    // Copied only after the tab has changed cur_, so that a break behind the tab still carries its
    // width or its waiting state.
    cand_ = cur_;
    candPos_ = u.end;
    return true;
}

bool Breaker::handleField(const Unit& u) {
    if (u.kind == UnitKind::object || u.kind == UnitKind::equation) {
        qObject* object = doc_.objectList ? doc_.objectList->liveObject(anchorIndex(text_, len_, u)) : nullptr;
        if (object) {
            if (object->testFlagBit3()) object->setWidth(maxWidth_ > 0 ? maxWidth_ / refPerMm_ : 0.0);
            // A full-width object is offered the width of the line.
            int width = object->testFlagBit3() && maxWidth_ > 0 ? maxWidth_ : 0;
            int ascent = 0, descent = 0, screenWidth = 0, screenDescent = 0;
            object->computeExtent(&width, &ascent, &descent, &screenWidth, &screenDescent);
            // The object may have selected fonts of its own.
            st_.fontsValid = false;
            cur_.fontPending = true;
            cur_.refAscent = std::max(cur_.refAscent, ascent);
            cur_.ref.descent = std::max(cur_.ref.descent, descent);
            cur_.dev.descent = std::max(cur_.dev.descent, screenDescent);
            cur_.ref.x += width;
            cur_.dev.x += screenWidth;
        }
    } else {
        const ItemText t = itemText(text_, len_, u, FieldContext{});
        addBytes(cur_, t.data(), t.length);
    }
    lastVisible_ = true;
    if (overflows(cur_)) {
        // Tells finish that the item was already added to the measure, so a line that starts with
        // it can keep it whole.
        fromCode_ = true;
        return false;
    }
    // A marker gives no place to end the line.
    if (u.kind != UnitKind::marker) noteSecondary(u.end);
    return true;
}

bool Breaker::handleCode(const Piece& p) {
    const Unit& u = p.unit;
    switch (u.kind) {
        case UnitKind::noOp:
            // A byte below 32 that is no code at all is cleared for good.
            if (u.end - u.start == 1 && doctext::isNoCode(u.code)) text_[u.start] = 0;
            return true;
        case UnitKind::attribute:
            applyAttributeCode(cur_.attr, text_, len_, u);
            // A colour does not affect measuring, so the fonts stay.
            if (u.code != doctext::codeColor) cur_.fontPending = true;
            return true;
        case UnitKind::tab: return handleTab(u);
        case UnitKind::oneByte:  // a hard space (12 and 13 end the line before this)
        case UnitKind::character: return true;
        default: return handleField(u);
    }
}

std::int32_t Breaker::run() {
    start_ = std::clamp(st_.lineStart, 0, len_);
    s_ = i_ = start_;
    cur_.attr = st_.attr;
    cand_ = cur_;
    candPos_ = start_;

    PieceScanner scanner(text_, len_, start_, len_, false);
    Piece p = scanner.next();
    // Blanks at the line start are measured with the first word.
    if (p.kind == PieceKind::blanks) {
        // Only the scan position moves; s_ stays at the line start, so the first word's extent
        // includes these blanks.
        i_ = p.end;
        p = scanner.next();
    }
    for (;;) {
        if (p.kind == PieceKind::text) {
            i_ = p.end;
            p = scanner.next();
        }
        // The stop: what ends the word.
        const bool atEnd = p.kind == PieceKind::end;
        int c = 0;
        if (p.kind == PieceKind::blanks) c = ' ';
        else if (p.kind == PieceKind::code && p.unit.kind != UnitKind::noOp) c = p.unit.code;
        const bool field = c >= 15 && c <= 27;
        if (i_ > s_ || c == ' ' || c == doctext::codeTab || c == doctext::codeHardSpace ||
            c == doctext::codePageBreak || c == doctext::codeLineBreak || field) {
            // The font comes before the copy, so that a split of this word starts from the right
            // overhang and heights.
            applyFont(cur_);
            beforePiece_ = cur_;
            addText(cur_, s_, i_);
            if (overflows(cur_)) {
                overflow_ = true;
                break;
            }
            if (i_ > s_) {
                lastVisible_ = text_[i_ - 1] > 32;
                if (lastVisible_ && c != doctext::codePageBreak && c != doctext::codeLineBreak) noteSecondary(i_);
            }
        }
        // The content ends with the last visible item before a break
        // opportunity (or the paragraph's end).
        if (atEnd || c == ' ' || c == 0 || c == doctext::codeTab || c == doctext::codePageBreak ||
            c == doctext::codeLineBreak || c == doctext::codeObject || c == doctext::codeEquation)
            settleContentEnd(cur_);
        if (atEnd) {
            reachedEnd_ = true;
            break;
        }
        if (c == ' ') {
            // The copy is taken before the blanks are measured; they join the next word through
            // s_. In "ab  cd" the candidate is offset 3 with the width of "ab", and the next
            // extent covers both blanks and "cd", so trailing blanks cannot push a line over.
            cand_ = cur_;
            candPos_ = p.start + 1;
            s_ = p.start;
            i_ = p.end;
            p = scanner.next();
            continue;
        }
        if (c == doctext::codePageBreak || c == doctext::codeLineBreak) {
            endAfter_ = p.end;
            break;
        }
        if (c == doctext::codeHardSpace) {
            // The run of hard spaces is measured as that many blanks.
            int n = 0;
            std::int32_t end = p.end;
            while (p.kind == PieceKind::code && p.unit.kind == UnitKind::oneByte &&
                   p.unit.code == doctext::codeHardSpace) {
                ++n;
                end = p.end;
                p = scanner.next();
            }
            for (int k = 0; k < n; ++k) addBytes(cur_, " ", 1);
            // Each blank's overhang was taken once too often.
            cur_.ref.x += static_cast<std::int64_t>(n - 1) * cur_.ref.overhang;
            cur_.dev.x += static_cast<std::int64_t>(n - 1) * cur_.dev.overhang;
            lastVisible_ = false;
            i_ = end;
            if (overflows(cur_)) {
                fromCode_ = true;
                overflow_ = true;
                break;
            }
            noteSecondary(end);
            s_ = i_;
            continue;
        }
        if (c == doctext::codeObject || c == doctext::codeEquation) {
            // Taken before the object is measured, so one that does not fit moves to the next line
            // whole.
            cand_ = cur_;
            candPos_ = p.start;
        }
        const bool go = handleCode(p);
        if (!go) {
            overflow_ = true;
            // Moves the scan past the item that overflowed; a tab that found no room leaves i_ in
            // front of it.
            if (fromCode_) i_ = p.end;
            break;
        }
        s_ = i_ = p.end;
        p = scanner.next();
    }
    return finish();
}

// A break code wins over the paragraph's end, and that over the last candidate. If that leaves the
// line empty although something was scanned, a secondary candidate or a split is tried.
std::int32_t Breaker::finish() {
    std::int32_t b = 0;
    Measure chosen;
    if (endAfter_ >= 0) {
        b = endAfter_;
        chosen = cur_;
    } else if (reachedEnd_) {
        b = len_;
        chosen = cur_;
    } else {
        b = candPos_;
        chosen = cand_;
    }
    if (b == start_ && i_ > start_) {
        if (fromCode_ || i_ == s_) {
            // Nothing to split: the last secondary candidate, else the line
            // keeps what was scanned (a code wider than the line overflows).
            if (secPos_ > start_) {
                b = secPos_;
                chosen = sec_;
            } else {
                b = i_;
                chosen = cur_;
                settleContentEnd(chosen);
            }
        } else {
            // A word wider than the line: split it, or (when it begins with
            // blanks) the blanks before it.
            std::int32_t limit = i_;
            if (text_[s_] == ' ') {
                limit = s_;
                while (limit < i_ && text_[limit] == ' ') ++limit;
            }
            // With limit at i_ the extents cancel and the room is what was free before the word.
            // With maxWidth 1000, overhang 4, extent 1204 and x 1200 it is 1000 - 4 + 1204 - 1200
            // = 1000.
            const std::int64_t room64 =
                maxWidth_ - cur_.ref.overhang + refExtent(s_, limit) - cur_.ref.x;
            const int room = static_cast<int>(std::clamp<std::int64_t>(room64, -(1 << 30), 1 << 30));
            std::int32_t pos = s_;
            fitChars(room, &pos, limit, ref_, reinterpret_cast<const char*>(text_), cur_.ref.overhang);
            if (pos == s_ && secPos_ > start_) {
                b = secPos_;
                chosen = sec_;
            } else {
                // Taking at least one byte guarantees progress in a room narrower than a
                // character.
                b = pos == s_ ? s_ + 1 : pos;
                chosen = beforePiece_;
                addText(chosen, s_, b);
                chosen.ref.contentEnd = chosen.ref.x;
                chosen.dev.contentEnd = chosen.dev.x;
            }
        }
        // A blank or break code right behind a forced end stays on this line; otherwise the next
        // line would begin with it, and a break code would make an empty line there.
        const std::uint8_t at = doctext::byteAt(text_, len_, b);
        if (b < len_ && (at == ' ' || at == doctext::codePageBreak || at == doctext::codeLineBreak)) ++b;
        applyFont(chosen);
    }
    if (b == start_) {
        // Nothing fitted and nothing was scanned: the rest of the paragraph
        // becomes one line, so that layout always advances.
        b = len_;
        chosen = cur_;
    }
    // A line of codes only (or an empty one) takes its height from the fonts
    // in force.
    if (chosen.refAscent == 0 || chosen.ref.descent == 0) {
        chosen.fontPending = true;
        applyFont(chosen);
    }
    // A tab at or behind the break belongs to the next line, so its bytes are left for that line
    // to write.
    if (chosen.tab.kind != TabKind::none && chosen.tab.pos < b) settleTab(chosen, false);

    // An object's ascent may be as large as an int holds (a damaged size).
    const std::int64_t ascentDescent = std::int64_t{chosen.refAscent} + chosen.ref.descent;
    const double refPerMmY = referenceUnitsPerMmY(doc_);
    line_->height = ascentDescent > 0 ? static_cast<float>(doc_.snapToDevice(ascentDescent / refPerMmY)) : 0.0f;
    line_->displayDescent = truncateSaturated<std::int16_t>(chosen.dev.descent);
    line_->referenceDescent = truncateSaturated<std::int16_t>(chosen.ref.descent);
    line_->displayWidth = truncateSaturated<std::int16_t>(chosen.dev.contentEnd + chosen.dev.overhang);
    line_->referenceWidth = truncateSaturated<std::int32_t>(chosen.ref.contentEnd + chosen.ref.overhang);
    // Taken from the chosen copy, not from cur_: the scan may have passed attribute codes behind
    // the break, which the next line will read again.
    st_.attr = chosen.attr;
    return b;
}

}  // namespace

std::int32_t breakLine(qDocLine* line, char* text, std::int32_t length, qLayoutState* state, double indent,
                       int maxWidth, const qStyleAttr* style, const qTabArray* tabs) {
    Breaker breaker(line, text, length, state, indent, maxWidth, style, tabs);
    return breaker.run();
}

}  // namespace doclayout
