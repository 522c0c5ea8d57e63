// Measuring, drawing and RTF of marked-up labels; see markup.h. Measuring
// and drawing are one walk over the text: drawing only adds the output of
// each run, with the walk's (along, across) position turned to the
// escapement, so a label is drawn exactly where it was measured.
#include "objects/label/markup.h"

#include <algorithm>
#include <cmath>

#include "core/runtime/saturate.h"
#include "document/format/rtfwords.h"
#include "kit/draw/display.h"
#include "objects/label/labelfont.h"
#include "objects/label/markup_reader.h"
#include "objects/label/number.h"

namespace label {

namespace {

using markup::Kind;
using markup::Reader;
using markup::Reading;
using markup::Token;

// Takes 60% of the size, rounded to the nearest whole: 10 gives 6 and 12 (7.2) gives 7.
int smallSize(int size) { return static_cast<int>(std::floor(size * 0.6 + 0.5)); }

// The ascent of a font on the measuring display, or -1 when it cannot be
// made.
int ascentOf(qDocInfo& owner, kit::Display& measure, int escapement, const qObjectFontSpec& spec) {
    // The probe font lives only for this call. walk() calls this while its own font is selected on
    // the same display and goes on measuring there afterwards, so the probe must be gone on
    // return.
    LabelFont font(owner, escapement, &measure);
    if (!font.select(spec)) return -1;
    return measure.textMetrics().ascent;
}

// One pass over one text with one base font. A null draw_ makes it a pure measurement; otherwise
// each run is also written out. Positions always come from the measuring display, even while
// drawing, which keeps both uses in step.
class Walk {
public:
    Walk(qDocInfo& owner, const qObjectFontSpec& spec, int escapement, kit::Display* draw, int x, int y)
        : owner_(owner), spec_(spec), escapement_(escapement), draw_(draw), x0_(x), y0_(y) {}

    kit::Rect run(std::string_view text) {
        // Without a measuring display nothing is drawn either, and the result is an all-zero
        // rectangle.
        kit::Display* measure = measuringDisplay(owner_);
        if (!measure) return {};
        measure->lock();
        kit::Rect rect;
        {
            // The inner block ends the font's life before unlock(), so the font is taken off while
            // the display is still locked.
            LabelFont font(owner_, escapement_, measure, draw_);
            // walk() reads the text metrics straight away, so the base font has to be selected
            // first. If it cannot be made, the text is not walked at all.
            if (font.select(spec_)) rect = walk(*measure, font, text);
        }
        measure->unlock();
        return rect;
    }

private:
    kit::Rect walk(kit::Display& measure, LabelFont& font, std::string_view text) {
        const kit::TextMetrics m = measure.textMetrics();
        const int height = m.height;
        qObjectFontSpec small = spec_;
        small.size = static_cast<std::int8_t>(smallSize(spec_.size));
        textAscent_[0] = m.ascent;
        // Found up front, so a small font that cannot be made gives the empty result even for a
        // text without any script.
        textAscent_[1] = ascentOf(owner_, measure, escapement_, small);
        if (textAscent_[1] < 0) return {};

        const int advance = height + m.externalLeading;
        const int raise = static_cast<int>(std::floor(0.13 * height + 0.5));
        // The distance from the line's top to a subscript's top. With height 20 and descent 4 it
        // is 20 - 6 - 4 = 10; the small height is then 12, so a subscript on the first line
        // reaches down to 22. The raise for the same height is 3.
        const int drop = height - height / 3 - m.descent;
        const int smallHeight = static_cast<int>(std::ceil(0.6 * height));
        const double unitsPerMm = owner_.pxPerMmY;

        kit::Rect rect{0, 0, 0, height};
        // `along` runs in the writing direction and `across` from line to line. `base` is the
        // across position of the current line without its scripts, the place \s0 returns to.
        int along = 0, across = 0, base = 0;
        std::uint8_t style = spec_.style;
        bool symbol = false, isSmall = false, changed = false;
        int symbolOffset = 0;
        const bool ownSymbol = spec_.font == kSymbolFontIndex;

        Reader reader(text, draw_ ? Reading::draw : Reading::measure);
        Token t;
        while (reader.next(t)) {
            switch (t.kind) {
            case Kind::text: {
                // Commands only note that the font has changed; it is made when text follows. A
                // sequence such as \b\i\sp thus costs one selection. If that selection fails, the
                // run is measured and drawn in the font selected before.
                if (changed) {
                    qObjectFontSpec now = isSmall ? small : spec_;
                    now.style = style;
                    now.font = symbol ? static_cast<std::int16_t>(kSymbolFontIndex) : spec_.font;
                    font.select(now);
                    changed = false;
                }
                const kit::Extent e = extentOf(measure, t.text);
                // The run is written before `along` moves on, since its position is where the run
                // starts.
                if (draw_) output(along, across, t.text);
                along += e.cx;
                // A new line sets `along` back to 0, so the right edge keeps the widest line
                // reached so far.
                rect.right = std::max(rect.right, along);
                rect.top = std::min(rect.top, across);
                rect.bottom = std::max(rect.bottom, across + e.cy);
                break;
            }
            case Kind::bold: style = setBit(style, 1, !t.off), changed = true; break;
            case Kind::italic: style = setBit(style, 2, !t.off), changed = true; break;
            case Kind::underline: style = setBit(style, 4, !t.off), changed = true; break;
            case Kind::symbol:
                // A repeated \g or \g0 must change nothing, or the ascent offset below would be
                // added or taken back twice. A label whose own font is already Symbol needs no
                // switch.
                if (ownSymbol || symbol == !t.off) break;
                symbol = !t.off;
                changed = true;
                if (symbol) {
                    // Moves the run so that both faces share a baseline: with a text ascent of 16
                    // and a Symbol ascent of 18 the offset is -2, which starts the Symbol run 2
                    // higher. The offset is kept so that \g0 can take back the same amount.
                    symbolOffset = textAscent_[isSmall] - symbolAscent(measure, isSmall, small);
                    across += symbolOffset;
                } else {
                    across -= symbolOffset;
                }
                break;
            case Kind::superscript:
            case Kind::subscript:
                isSmall = true;
                changed = true;
                if (t.off) {
                    across = base;
                } else if (t.kind == Kind::superscript) {
                    // Counted from `base`, not from the current position, so one script after
                    // another does not add up.
                    across = base - raise;
                    rect.top = std::min(rect.top, -raise);
                } else {
                    across = base + drop;
                    rect.bottom = std::max(rect.bottom, base + drop + smallHeight);
                }
                break;
            case Kind::baseline: across = base, isSmall = false, changed = true; break;
            case Kind::normalSize: isSmall = false, changed = true; break;
            case Kind::up:
            case Kind::down: {
                const int shift = t.halfPoints >= 1
                                      ? truncateSaturated<int>(std::floor(t.halfPoints * 25.4 / 72 * unitsPerMm + 0.5))
                                      : 0;
                // The halved amount is negated, not the shift itself, so up and down move by equal
                // amounts.
                const int half = t.kind == Kind::up ? -(shift / 2) : shift / 2;
                // The base moves along with the position, so a later \s0 returns to the shifted
                // line and not to the original one.
                base += half;
                across += half;
                break;
            }
            // Both positions move by the same advance, so a shift or script in force carries over
            // to the next line. The rectangle grows only when a run is placed there; a new line at
            // the very end adds no height.
            case Kind::newLine: along = 0, across += advance, base += advance; break;
            case Kind::other: break;
            }
        }
        return rect;
    }

    static std::uint8_t setBit(std::uint8_t bits, std::uint8_t bit, bool on) {
        return static_cast<std::uint8_t>(on ? bits | bit : bits & ~bit);
    }

    // The Symbol face's ascent at the normal or the small size, found once
    // each; 0 (no offset) when its font cannot be made.
    int symbolAscent(kit::Display& measure, bool isSmall, const qObjectFontSpec& small) {
        // The flag serves as the index: 0 for the normal size, 1 for the small one.
        int& cached = symbolAscent_[isSmall];
        if (cached == kUnknown) {
            qObjectFontSpec s = isSmall ? small : spec_;
            s.font = kSymbolFontIndex;
            cached = ascentOf(owner_, measure, escapement_, s);
            // Falling back to the text's own ascent makes the caller's difference 0, and storing
            // it avoids trying the failed font again.
            if (cached < 0) cached = textAscent_[isSmall];
        }
        return cached;
    }

    // Writes a run at the walk's position turned to the escapement.
    void output(int along, int across, std::string_view text) {
        // For a start of (100, 50), along 30 and across 5, the run goes to (130, 55) unturned, to
        // (105, 20) at 900 and to (95, 80) at any other escapement.
        int x, y;
        if (escapement_ == 0) x = x0_ + along, y = y0_ + across;
        else if (escapement_ == 900) x = x0_ + across, y = y0_ - along;
        else x = x0_ - across, y = y0_ + along;
        draw_->textOut(x, y, text.data(), static_cast<int>(text.size()));
    }

    // Must differ from the -1 that ascentOf() returns for a font that cannot be made.
    static constexpr int kUnknown = -2;
    qDocInfo& owner_;
    qObjectFontSpec spec_;
    int escapement_;
    kit::Display* draw_;
    int x0_, y0_;
    int textAscent_[2] = {0, 0};
    int symbolAscent_[2] = {kUnknown, kUnknown};
};

}  // namespace

kit::Rect measureMarkupText(qDocInfo& owner, const qObjectFontSpec& spec, int escapement, std::string_view text) {
    return Walk(owner, spec, escapement, nullptr, 0, 0).run(text);
}

void drawMarkupText(qDocInfo& owner, kit::Display& display, const qObjectFontSpec& spec, int escapement,
                    std::string_view text, int x, int y) {
    Walk(owner, spec, escapement, &display, x, y).run(text);
}

// Translates token by token without measuring anything. The flags record which states are still
// open, so that only those are closed at the end; the up and down shifts are reset in any case,
// even for an empty text.
void writeRtfMarkupText(std::ostream& out, std::string_view text, int fontNumber) {
    if (!text.empty()) rtf::word(out, "\\f", fontNumber), out << ' ';
    bool bold = false, italic = false, underline = false, symbol = false, script = false;
    bool blankDue = false;  // after the digits of \up and \dn
    Reader reader(text, Reading::rtf);
    Token t;
    while (reader.next(t)) {
        if (blankDue) out << ' ', blankDue = false;
        auto toggle = [&](bool& state, std::string_view word) {
            state = !t.off;
            out << word << (t.off ? "0 " : " ");
        };
        switch (t.kind) {
        case Kind::text: rtf::text(out, t.text); break;
        case Kind::bold: toggle(bold, "\\b"); break;
        case Kind::italic: toggle(italic, "\\i"); break;
        case Kind::underline: toggle(underline, "\\ul"); break;
        case Kind::symbol:
            symbol = !t.off;
            // The literal 2 has to agree with kSymbolFontIndex.
            if (symbol) out << "\\f2 ";
            else rtf::word(out, "\\f", fontNumber), out << ' ';
            break;
        case Kind::superscript: out << "\\super ", script = true; break;
        case Kind::subscript: out << "\\sub ", script = true; break;
        case Kind::baseline:
        case Kind::normalSize: out << "\\nosupersub ", script = false; break;
        case Kind::up:
        case Kind::down:
            out << (t.kind == Kind::up ? "\\up" : "\\dn") << t.digits;
            blankDue = true;
            break;
        case Kind::newLine: out << "\\line "; break;
        case Kind::other: out << ' '; break;
        }
    }
    if (symbol) rtf::word(out, "\\f", fontNumber), out << ' ';
    if (bold) out << "\\b0 ";
    if (italic) out << "\\i0 ";
    if (underline) out << "\\ul0 ";
    if (script) out << "\\nosupersub ";
    out << "\\up0 \\dn0 ";
}

}  // namespace label
