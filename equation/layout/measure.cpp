// Measuring a group: its characters left to right, text gathered into runs
// measured whole, symbols, spaces, tabs, accents and special characters one
// by one, nested groups measured in their own frames and moved after the
// pen, with automatic spacing around operators, italic corrections and the
// automatic upright function names. measureTo walks the same way up to a
// position and takes nested groups as they were measured, so aligning rows
// costs one walk of each row's own characters.
#include <algorithm>
#include <cctype>

#include "equation/layout/walk.h"
#include "equation/store/group.h"
#include "equation/store/writer.h"
#include "equation/templates/table.h"
#include "kit/draw/display.h"

namespace {

// Callers form their sums in 64 bits and hold them here, so a huge stored size or nudge stops at
// the 32-bit limits instead of wrapping round.
std::int32_t sat(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }
std::int16_t sat16(std::int32_t v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// Only the byte value is tested, not the class; closingCorrection adds the conditions on what
// stands before it.
bool isClosing(std::uint8_t c) {
    switch (c) {
    case 41:
    case 93:
    case 125:
    case 34:
    case 39:
    case 96:
    case 162:
    case 176: return true;
    default: return false;
    }
}

// Splits textB runs in two kinds: 'a' and 'J' may share a run, 'a' and 'B' may not.
bool lowerOrJV(std::uint8_t c) { return (c >= 'a' && c <= 'z') || c == 'J' || c == 'V'; }

// A lower-case letter other than d and f in the function class takes no
// italic correction after it.
bool noCorrectionAfter(std::uint8_t cls, std::uint8_t c) {
    return cls == eqclass::function && c >= 'a' && c <= 'z' && c != 'd' && c != 'f';
}

}  // namespace

// The arguments are not interchangeable: a is the first character of the open run, b the one that
// wants to join, and a alone decides whether italic counts.
bool compareCharInfo(const qEqCharInfo& a, const qEqCharInfo& b) {
    if (a.cls != b.cls || a.styleClass != b.styleClass || a.font != b.font || a.size != b.size ||
        a.nudgeX != b.nudgeX || a.nudgeY != b.nudgeY)
        return false;
    // An automatic run gets its italics as a whole in flush, so a differing italic bit must not
    // split it beforehand. The automatic bit itself is still compared, so b has to be automatic
    // too.
    const std::uint8_t ignore = (a.style & eqstyle::automatic) ? eqstyle::italic : 0;
    if ((a.style & ~ignore) != (b.style & ~ignore)) return false;
    if (a.cls == eqclass::textB && lowerOrJV(a.character) != lowerOrJV(b.character)) return false;
    return true;
}

// The level is summed over all parents, so it is taken once here. gapA_ goes around operators,
// gapB_ between text and a nested group.
qEqWalk::qEqWalk(qEqWriter& w, qEqGroup& g, Mode mode) : w_(w), g_(g), mode_(mode) {
    level_ = g.level();
    gapA_ = w.arrowGap(level_);
    gapB_ = w.scaled(level_, w.layout.narrowGap);
}

// originX is where the zero of the group's frame has come to lie after all the moves of its
// ancestors.
std::int32_t qEqWalk::deviceX(std::int32_t frameX) const { return sat(std::int64_t{g_.originX} + frameX); }

void qEqWalk::add(const qEqRect& r) {
    // A box without height counts as empty and is replaced, not merged. Spaces and tabs are such
    // flat boxes: after a leading space from 0 to 10, a letter 20 wide makes the box 10 to 30, and
    // the pen stands at 30.
    if (box.top == box.bottom) {
        box = r;
    } else {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    // The pen follows the right edge of the whole box, so a merged item that ends further left
    // does not pull it back.
    x = box.right;
}

void qEqWalk::after(Kind kind) {
    // Counted even without automatic spacing, because finishMeasure and measureTo ask whether
    // anything was walked at all. The flags below then stay false, which turns off the gaps in the
    // walk.
    ++items;
    if (!w_.autoSpacing) return;
    prevText = kind == Kind::text;
    prevOp = kind == Kind::op;
    prevGroup = kind == Kind::group;
    prevAny = prevText || prevOp || prevGroup;
}

void qEqWalk::run(int stop) {
    // The walk starts behind the group's opening byte.
    w_.position = static_cast<std::int16_t>(g_.textPos + 1);
    const int end = (stop < 0 || stop > g_.endPos) ? g_.endPos : stop;
    while (w_.position < end) {
        if (w_.byteAt(w_.position) == kOpenGroup) {
            nestedGroup(child_);
        } else {
            character();
        }
    }
    // The last run has no following item to close it; without this its width would be missing from
    // x and box.
    flush();
    // A full walk ends behind the closing byte, while a walk to a position inside the group leaves
    // the writer there.
    if (stop < 0 || stop >= g_.endPos) w_.position = static_cast<std::int16_t>(g_.endPos + 1);
}

void qEqWalk::nestedGroup(qEqGroup*& child) {
    // The pending run has to be placed first: the child starts at the pen, and its own walk moves
    // the writer's position and selects other fonts.
    flush();
    // Children are taken in step with the opening bytes in the text, the first one when none was
    // taken yet.
    child = child ? child->next : g_.firstChild;
    if (!child || child->textPos != w_.position) {
        // No group object for this byte: the rest of the group is left out.
        w_.position = g_.endPos;
        return;
    }
    if (mode_ == Mode::measuring) {
        // The child measures itself from 0 in its own frame and is then moved with its subtree.
        // With the pen at 40 after text and gapB_ 3, a child 0 to 20 wide lands at 43 to 63, and
        // the pen goes to 63.
        child->measure(w_);
        std::int32_t gap = 0;
        if (prevText || prevGroup)
            gap = gapB_;
        else if (prevOp)
            gap = gapA_;
        x = sat(std::int64_t{x} + gap);
        child->moveRight(x);
        add(child->bounds);
    } else {
        if (mode_ == Mode::drawing) child->draw(w_);
        // The bounds are final by now and already include the gap, so no gap is added; only the
        // origin is taken off to return to this group's frame. With originX 100, a left edge of
        // 143 becomes 43.
        qEqRect r = child->bounds;
        r.left = sat(std::int64_t{r.left} - g_.originX);
        r.right = sat(std::int64_t{r.right} - g_.originX);
        add(r);
    }
    g_.lastTop = sat16(child->bounds.top);
    g_.lastBottom = sat16(child->bounds.bottom);
    w_.italicPending = 0;
    g_.lastSlanted = 0;
    lastItemText_ = false;
    w_.position = static_cast<std::int16_t>(child->endPos + 1);
    after(Kind::group);
}

void qEqWalk::character() {
    // These stay nonzero only while a nested group is the last item.
    g_.lastTop = g_.lastBottom = 0;
    w_.italicPending = 0;
    qEqCharInfo info;
    w_.readChar(info);
    info.group = &g_;
    const int cls = info.cls;
    // An operator or a group has already flushed, so the gap moves the start of a new run and
    // never the middle of one.
    if (eqclass::isText(cls)) {
        if (prevOp)
            x = sat(std::int64_t{x} + gapA_);
        else if (prevGroup)
            x = sat(std::int64_t{x} + gapB_);
        // Only plain characters join a run; one with an embellishment, or with a code below 32,
        // needs measuring by itself.
        if (info.embellishments[0] == 0 && info.character >= 32) {
            if (word_.open && !compareCharInfo(word_.first, info)) flush();
            if (!word_.open) {
                word_.open = true;
                word_.start = info.position;
                word_.length = 0;
                word_.first = info;
            }
            ++word_.length;
        } else {
            flush();
            alone(info, false);
        }
        after(Kind::text);
    } else if (cls >= eqclass::symbol && cls != eqclass::space && cls != eqclass::tab) {
        flush();
        if (prevAny) x = sat(std::int64_t{x} + gapA_);
        alone(info, true);
        // A minus that opens the group is a sign and asks for no gap after it. The same holds for
        // an operator right after another: in "a = -b" the minus has a gap before it, but b
        // follows directly. This must be read before after() raises items.
        const bool minusFirst = info.character == '-' && items == 0;
        after((prevOp || minusFirst) ? Kind::none : Kind::op);
    } else if (cls == eqclass::space) {
        flush();
        space(info);
        after(Kind::none);
    } else if (cls == eqclass::tab) {
        flush();
        tab();
        after(Kind::none);
    } else if (eqclass::isTemplate(cls)) {
        flush();
        // This also moves the writer to the group's end, so a template is the last item of its
        // group.
        templateItem(info);
        after(Kind::none);
    } else {
        // Ignored by the layout: it takes no room, and a run does not
        // reach over it.
        flush();
        after(Kind::none);
    }
}

std::int32_t qEqWalk::closingCorrection(int start) {
    // The position test keeps the look at start - 1 off the group's own opening byte.
    if (!isClosing(w_.byteAt(start)) || !g_.lastSlanted || start <= g_.textPos + 1) return 0;
    const std::uint8_t prevCls = w_.classAt(start - 1);
    if (!eqclass::isText(prevCls) || noCorrectionAfter(prevCls, w_.byteAt(start - 1))) return 0;
    return w_.scaled(level_, w_.layout.italicCorrection);
}

// Does nothing without an open run, so each branch may call it freely before placing its own item.
void qEqWalk::flush() {
    if (!word_.open) return;
    word_.open = false;
    if (mode_ == Mode::measuring) {
        // Only measuring settles automatic italics. The style is read again afterwards because it
        // decides the font chosen below and the correction at the group's end.
        w_.applyAutoItalic(word_.first, word_.start, word_.length);
        word_.first.style = static_cast<std::uint8_t>(w_.styles.valueAt(word_.start));
    }
    w_.selectFontFor(level_, word_.first);
    kit::Display* d = w_.measureDisplay;
    if (!d) return;
    const char* text = w_.textAt(0, word_.start);
    const kit::TextMetrics m = d->textMetrics();
    const int width = text ? d->textExtent(text, word_.length).cx : 0;
    const std::int32_t corr = closingCorrection(word_.start);
    if (mode_ == Mode::drawing && w_.drawDisplay && text) {
        // A run shares its characters' nudges.
        const std::int32_t nx = w_.nudgeToDevice(word_.first.nudgeX), ny = w_.nudgeToDevice(word_.first.nudgeY);
        // Nudges shift only the drawn text, upward for a positive y; the box added below leaves
        // them out, so the following items stay where they were.
        w_.drawDisplay->textOut(deviceX(sat(std::int64_t{x} + corr + nx)), g_.baseline - m.ascent - ny, text,
                                word_.length);
    }
    // The baseline is y 0 and up is negative: ascent 12, internal leading 2 and descent 3 give a
    // box from -10 to 3. The correction widens the box on the left of the text.
    add(qEqRect{x, m.internalLeading - m.ascent, sat(std::int64_t{x} + corr + width), m.descent});
    g_.lastSlanted = static_cast<std::uint8_t>(w_.italicPending);
    endedWithWord_ = true;
    lastStyle_ = word_.first.style;
    lastCls_ = word_.first.cls;
    lastChar_ = w_.byteAt(word_.start + word_.length - 1);
    lastItemText_ = true;
}

void qEqWalk::alone(qEqCharInfo& info, bool symbol) {
    w_.selectFontFor(level_, info);
    kit::Display* d = w_.measureDisplay;
    if (!d) return;
    const kit::TextMetrics m = d->textMetrics();
    qEqRect r;
    if (info.character < 32) {
        w_.measureSpecial(level_, x, info, r);
    } else {
        r = qEqRect{x, m.internalLeading - m.ascent, sat(std::int64_t{x} + w_.charWidth(level_, info)), m.descent};
        w_.measureEmbellishments(level_, info, r);
    }
    // Has to come before lastSlanted is overwritten below, since it asks about the item before
    // this one.
    const std::int32_t corr = closingCorrection(info.position);
    r.right = sat(std::int64_t{r.right} + corr);
    if (mode_ == Mode::drawing) {
        int dx = deviceX(sat(std::int64_t{x} + corr));
        if (symbol)
            w_.drawSymbol(level_, g_.baseline, dx, info);
        else
            w_.drawEmbellishedChar(level_, g_.baseline, dx, info);
    }
    add(r);
    g_.lastSlanted = static_cast<std::uint8_t>(w_.italicPending);
    endedWithWord_ = false;
    lastItemText_ = !symbol;
    lastStyle_ = info.style;
    lastCls_ = info.cls;
    lastChar_ = info.character;
}

void qEqWalk::space(qEqCharInfo& info) {
    std::int32_t width;
    const std::int32_t spaces[4] = {w_.layout.space1, w_.layout.space2, w_.layout.space3, w_.layout.space4};
    // Codes 1 to 4 pick one of the four design widths, scaled to the level; any other code is as
    // wide as its character in the font.
    if (info.character >= 1 && info.character <= 4) {
        width = w_.scaled(level_, spaces[info.character - 1]);
    } else {
        w_.selectFontFor(level_, info);
        width = w_.measureDisplay ? w_.charWidth(level_, info) : 0;
    }
    // Without height, a space moves the pen but does not raise the line.
    add(qEqRect{x, 0, sat(std::int64_t{x} + width), 0});
    g_.lastSlanted = static_cast<std::uint8_t>(w_.italicPending);
    endedWithWord_ = false;
    lastItemText_ = false;
}

void qEqWalk::tab() {
    // Scaled without the level, so tab stops are equally far apart in scripts.
    const std::int64_t step = w_.scaledFull(w_.layout.tabStep);
    std::int64_t end = x;
    // A step of no device units cannot be divided by: the tab does not
    // advance.
    if (step > 0) {
        const std::int64_t left = box.left;
        const std::int64_t from = std::max<std::int64_t>(0, x - left);
        // Goes to the next stop counted from the box's left edge, even from a stop: with left 0
        // and step 50, a pen at 70 goes to 100, and one at 100 goes to 150.
        end = left + (from / step + 1) * step;
    }
    add(qEqRect{x, 0, sat(end), 0});
    g_.lastSlanted = static_cast<std::uint8_t>(w_.italicPending);
    endedWithWord_ = false;
    lastItemText_ = false;
}

void qEqWalk::templateItem(qEqCharInfo& info) {
    const int code = info.cls - eqclass::firstTemplate;
    // The byte is read as signed, so 255 means variant -1.
    const int variant = static_cast<std::int8_t>(info.character);
    if (mode_ == Mode::measuring) {
        g_.templatePos = info.position;
        qEqRect extent;
        if (w_.templates) w_.templates->measure(code, variant, &g_, w_, level_, extent);
        extent.left = sat(std::int64_t{extent.left} + x);
        extent.right = sat(std::int64_t{extent.right} + x);
        // The template places its cells as if it began at 0, so they are moved to the pen together
        // with the extent.
        if (x != 0)
            for (qEqGroup* c = g_.firstChild; c; c = c->next) c->moveRight(x);
        add(extent);
    } else {
        if (mode_ == Mode::drawing && w_.templates) w_.templates->draw(code, variant, &g_, w_, level_, g_.baseline);
        // After measuring, the group's own bounds stand in for the template's extent, as nothing
        // follows it in the group.
        qEqRect r = g_.bounds;
        r.left = sat(std::int64_t{r.left} - g_.originX);
        r.right = sat(std::int64_t{r.right} - g_.originX);
        add(r);
    }
    g_.lastSlanted = static_cast<std::uint8_t>(w_.italicPending);
    endedWithWord_ = false;
    lastItemText_ = false;
    g_.skipToEnd(w_);
}

void qEqWalk::finishMeasure() {
    // A run is judged by its style, a single character by the slant recorded for it, and then only
    // if it was text.
    const bool slanted = endedWithWord_ ? (lastStyle_ & eqstyle::italic) && eqclass::isText(lastCls_)
                                        : g_.lastSlanted && lastItemText_;
    const bool exempt = lastCls_ == eqclass::function &&
                        !(std::isupper(lastChar_) || lastChar_ == 'd' || lastChar_ == 'f');
    if (slanted && !exempt && items > 0)
        box.right = sat(std::int64_t{box.right} + w_.scaled(g_.levelStep, w_.layout.italicCorrection));
    w_.selectFont(level_, 0, w_.sizes.valueAt(g_.textPos), 0xFF);
    if (!w_.measureDisplay) return;
    const kit::TextMetrics m = w_.measureDisplay->textMetrics();
    // A group without height still needs a visible place: it gets the line height of its font, and
    // a right edge at a third of the font height, 6 for a height of 18.
    if (box.top == box.bottom) {
        box.top = m.internalLeading - m.ascent;
        box.bottom = m.descent;
        box.right = m.height / 3;
    } else {
        // Low content never makes a group lower than a line of its own font, which keeps
        // neighbouring groups even.
        box.top = std::min(box.top, m.internalLeading - m.ascent);
        box.bottom = std::max(box.bottom, m.descent);
    }
}

void qEqGroup::measure(qEqWriter& w) {
    // Layout may run again on the same tree, and moves add up in these fields, so all of them
    // start from zero before the walk writes to them.
    bounds = qEqRect{};
    baseline = 0;
    originX = 0;
    lastTop = lastBottom = 0;
    lastSlanted = 0;
    templatePos = -1;
    qEqWalk walk(w, *this, qEqWalk::Mode::measuring);
    walk.run(-1);
    walk.finishMeasure();
    // Still in the group's own frame; the parent's walk or template, or the layout for the root,
    // moves it into place.
    bounds = walk.box;
}

// Gives x in the group's frame. The group must have been measured before, since nested groups are
// taken with the bounds they have.
std::int32_t qEqGroup::measureTo(qEqWriter& w, int position, int mode) {
    // The walk writes to the position and to the last-item fields, so they are kept here and put
    // back before returning.
    const std::int16_t saved = w.position;
    const std::int16_t savedTop = lastTop, savedBottom = lastBottom;
    const std::uint8_t savedSlant = lastSlanted;
    qEqWalk walk(w, *this, qEqWalk::Mode::locating);
    walk.run(position);
    std::int64_t x = walk.x;
    const std::int32_t gapA = w.arrowGap(level());
    const std::int32_t gapB = w.scaled(level(), w.layout.narrowGap);
    if (mode == 1) {
        // For an operator: the gap it takes before it counts when anything precedes it.
        if (walk.items > 0) x += gapA;
    } else {
        qEqCharInfo info;
        w.readCharInfoAt(position, info);
        if (eqclass::isText(info.cls)) {
            x += w.nudgeToDevice(info.nudgeX);
        } else if (position > textPos + 1 && w.classAt(position - 1) >= eqclass::symbol) {
            qEqCharInfo before;
            w.readCharInfoAt(position - 1, before);
            x += w.nudgeToDevice(before.nudgeX);
        }
        // Before the closing byte no item follows, so no gap is due. Otherwise x ends one unit
        // short of the next item: a gapA of 6 adds 5.
        if (info.character != kCloseGroup) {
            if (walk.prevOp && info.cls != eqclass::space && info.cls != eqclass::tab)
                x += gapA - 1;
            else if (walk.prevGroup)
                x += gapB - 1;
        }
    }
    w.position = saved;
    lastTop = savedTop;
    lastBottom = savedBottom;
    lastSlanted = savedSlant;
    return sat(x);
}

std::int32_t qEqGroup::findAlignX(qEqWriter& w, std::uint8_t c, int kind) {
    qEqGroup* child = firstChild;
    for (int pos = textPos + 1; pos < endPos; ++pos) {
        const std::uint8_t b = w.byteAt(pos);
        // The loop's own step then passes the closing byte, so only this group's own characters
        // are compared.
        if (b == kOpenGroup && child && child->textPos == pos) {
            // Nested groups are skipped whole: their ends are known.
            pos = child->endPos;
            child = child->next;
            continue;
        }
        if (b != c) continue;
        const int cls = w.classAt(pos);
        if ((kind == 1 && cls == eqclass::symbol) || (kind == 0 && eqclass::isText(cls)))
            return measureTo(w, pos, kind);
    }
    // No character of the wanted byte and class stands directly in this group.
    return -1;
}
