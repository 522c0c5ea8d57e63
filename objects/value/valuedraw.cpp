// The variable text's value text (formatted like a table cell, fitted by
// measured width in the run's font), its extents, drawing, plain text and
// RTF field. The field's size depends only on its width and the run's
// font, never on the value.
#include <algorithm>
#include <ostream>

#include "core/streams/stream.h"
#include "document/format/rtfwords.h"
#include "kit/draw/display.h"
#include "objects/label/labelfont.h"
#include "objects/label/number.h"
#include "objects/table/cellformat.h"
#include "objects/value/valuetext.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

namespace {

bool isWindow(kit::Display* d) { return d && d->kind() == kit::displaykind::window; }
bool starText(const qString& t) { return !t.empty() && t[0] == '*'; }

}  // namespace

// Starts from the zeros of the template, which remain as a placeholder when there is no valid
// scalar or its type has no text form here.
void qText::buildValueText() {
    valueText = widthTemplate;
    imagText.clear();
    sign = 0;
    if (!validScalar()) return;
    const int type = variable->type;
    const qData& v = *variable->value;
    // Strings and booleans return before the fitting below, so they do not turn into stars; draw()
    // clips them to the box, except on a metafile.
    if (type == kTypeString) {
        valueText = v.getString();
        return;
    }
    if (type == kTypeBool || type == kTypeBoolVector) {
        valueText = v.getBool() ? "True" : "False";
        return;
    }
    if (!isNumericType(type)) return;
    cellformat::NumberText t;
    cellformat::formatValue(v.getReal(), v.getImag(), width, format, digits, t);
    valueText = t.real;
    imagText = t.imag;
    sign = t.sign;
    // Without an owner there is no font or display to measure with, so the formatted number stays
    // as it is, however wide.
    if (!owner) return;
    const qObjectFontSpec font = runFont();
    kit::Display* out = owner->target();
    int room = out ? getWidthPx(out) : 0;
    // The stored width is 0 until computeExtent() has measured the field. The template is then
    // measured directly, so that a number is not starred for want of a layout.
    if (room == 0) room = label::measureTextExtent(*owner, font, widthTemplate).cx;
    // Adds up all the parts as they will be drawn, with " + " standing for either sign. Real part
    // 25, sign 12, "i" 3 and imaginary part 22 need 62 pixels; in a room of 60 the number becomes
    // stars.
    long long need = label::measureNumber(*owner, font, valueText);
    if (!imagText.empty())
        need += label::measureTextExtent(*owner, font, " + ").cx + label::measureTextExtent(*owner, font, "i").cx +
                label::measureNumber(*owner, font, imagText);
    if (room < need) {
        // Stars replace the whole number: the imaginary part and sign are emptied too, or they
        // would be drawn beside the stars. A width of 6 gives "******".
        valueText.assign(static_cast<std::size_t>(fieldWidth()), '*');
        imagText.clear();
        sign = 0;
    }
}

// Only a window uses the out sizes. A printer, a metafile and a null display all get the ref
// sizes, measured on the owner's printer.
int qText::getWidthPx(kit::Display* d) { return isWindow(d) ? outWidthPx : refWidthPx; }
int qText::getHeightPx(kit::Display* d) { return isWindow(d) ? outHeightPx : refHeightPx; }
int qText::getBaselinePx(kit::Display* d) { return isWindow(d) ? outAscentPx : refAscentPx; }

// Measures the template, not the value, so a changing value does not move the surrounding line. No
// font is selected here: the sizes are in the font the displays hold at the call. A missing
// display leaves its sizes at 0.
void qText::computeExtent(int* w, int* ascent, int* descent, int* screenWidth, int* screenDescent) {
    refWidthPx = refHeightPx = refAscentPx = outWidthPx = outHeightPx = outAscentPx = 0;
    if (owner) {
        if (kit::Display* p = owner->printer()) {
            refWidthPx = label::extentOf(*p, widthTemplate).cx;
            if (widthTemplate.empty()) refWidthPx = 0;
            const kit::TextMetrics m = p->textMetrics();
            refHeightPx = m.height;
            refAscentPx = m.ascent;
        }
        if (kit::Display* o = owner->target()) {
            outWidthPx = widthTemplate.empty() ? 0 : label::extentOf(*o, widthTemplate).cx;
            const kit::TextMetrics m = o->textMetrics();
            outHeightPx = m.height;
            outAscentPx = m.ascent;
        }
        const double sx = owner->pxPerMmX, sy = owner->pxPerMmY;
        // The size in millimetres comes from the output display: 48 pixels at 4 per millimetre
        // give 12. The tests on the scale keep a zero from being divided by.
        setWidth(outWidthPx > 0 && sx > 0 ? outWidthPx / sx : 0);
        setHeight(outHeightPx > 0 && sy > 0 ? owner->snapToDevice(outHeightPx / sy) : 0);
    }
    // Each result may be left out by passing null. Descent is what the height leaves below the
    // ascent, such as 20 - 16 = 4.
    if (w) *w = refWidthPx;
    if (ascent) *ascent = refAscentPx;
    if (descent) *descent = refHeightPx - refAscentPx;
    if (screenWidth) *screenWidth = outWidthPx;
    if (screenDescent) *screenDescent = outHeightPx - outAscentPx;
}

void qText::draw(int x, int baseline, int w, int h, int shift, qDrawInfo& info, int) {
    if (w <= 0 || h <= 0 || !owner) return;
    if (info.changedOnly && !isChanged()) return;
    // The text is rebuilt only when marked changed, so a plain repaint reuses it. Code that alters
    // the value or the format must mark the object, or the old text is drawn.
    if (isChanged()) {
        buildValueText();
        clearChanged();
    }
    kit::Display* d = owner->target();
    if (!d) return;
    const bool window = isWindow(d);
    const bool metafile = d->kind() == kit::displaykind::metafile;
    // The box hangs from the baseline: with baseline 100, ascent 16 and shift 3 its top is 81.
    const int top = baseline - (window ? outAscentPx : refAscentPx) - shift;
    const kit::Rect box{x, top, x + w, top + h};
    int level = 0;
    if (!metafile) {
        level = d->saveState();
        d->intersectClipRect(box.left, box.top, box.right, box.bottom);
        // A window is repainted in place, so the old value has to be wiped before a new one,
        // perhaps narrower, is drawn over it.
        if (window) d->fillRect(box, d->backgroundBrush());
    }
    {
        // A metafile gets the run's font made at its own scale. It measures
        // that font as its reference display does, so the text stands on
        // the baseline there as on every other display: a fixed share of
        // the box would put it lower, past the picture's frame where the
        // font's cell at that scale is taller than the box the screen's
        // whole pixels measured.
        label::LabelFont font(*owner, 0, metafile ? d : nullptr);
        if (metafile) font.select(runFont());
        const int textTop = baseline - d->textMetrics().ascent - shift;
        const int oldMode = d->setBackgroundMode(kit::bkmode::transparent);
        const qObjectFontSpec spec = runFont();
        // Strings and booleans start at the left edge of the field; numbers and the placeholder
        // zeros are set against its right edge below.
        if (validScalar() && !isNumericType(variable->type)) {
            d->textOut(x, textTop, valueText.data(), static_cast<int>(valueText.size()));
        } else if (validScalar() && variable->type == kTypeBoolVector) {
            d->textOut(x, textTop, valueText.data(), static_cast<int>(valueText.size()));
        } else {
            // A number is laid out from right to left, each part moving this edge. With the edge
            // at 70, an "i" of 3, an imaginary part of 10 and a sign of 15 leave the real part
            // ending at 42.
            int right = x + w;
            auto drawPart = [&](const qString& text) {
                // Stars and the placeholder zeros are plain characters, so they skip the number
                // drawing and are placed by their measured width.
                if (starText(text) || !validScalar()) {
                    const int tw = label::extentOf(*d, text).cx;
                    d->textOut(right - tw, textTop, text.data(), static_cast<int>(text.size()));
                    right -= tw;
                } else {
                    right -= label::drawNumber(*owner, *d, spec, right, textTop, 1, text);
                }
            };
            if (!imagText.empty()) {
                if (starText(imagText)) {
                    drawPart(imagText);
                } else {
                    const int iw = label::extentOf(*d, "i").cx;
                    d->textOut(right - iw, textTop, "i", 1);
                    right -= iw;
                    drawPart(imagText);
                }
            }
            if (sign) {
                // This array has no terminating zero, so both calls below pass its length of 3.
                const char s[3] = {' ', sign, ' '};
                const int sw = d->textExtent(s, 3).cx;
                d->textOut(right - sw, textTop, s, 3);
                right -= sw;
            }
            if (!valueText.empty()) drawPart(valueText);
        }
        d->setBackgroundMode(oldMode);
    }
    if (!metafile) d->restoreState(level);
    // Drawn after the state is restored, so the clipping to the box no longer applies to the
    // frame.
    if (window) drawFrame(d, box.left, box.right, box.top, box.bottom, w, h);
}

// Writes the text as last built, without rebuilding it: parts "3", '+' and "4" come out as "3 +
// 4i". For stars the sign and imaginary part are empty, so only the stars are written.
void qText::writePlainText(qTape& tape) {
    qString text;
    if (validScalar() && isNumericType(variable->type) && variable->type != kTypeBoolVector) {
        text = valueText;
        if (sign) {
            text += ' ';
            text += sign;
            text += ' ';
        }
        if (!imagText.empty()) {
            text += imagText;
            text += 'i';
        }
    } else {
        text = valueText;
    }
    if (!text.empty()) tape.writeBytes(text.data(), static_cast<std::uint32_t>(text.size()));
}

int qText::writeRtf(std::ostream& out) {
    if (validScalar() && isNumericType(variable->type) && variable->type != kTypeBoolVector) {
        int p = fieldWidth();
        // The real part gets what the other parts leave of the field: with width 12, an imaginary
        // part of 4 characters and a sign, 12 - 4 - 3 - 1 = 4.
        if (!valueText.empty() && !imagText.empty())
            p = fieldWidth() - static_cast<int>(imagText.size()) - (sign ? 3 : 0) - 1;
        if (!valueText.empty()) {
            if (starText(valueText))
                out << valueText;
            else
                label::writeRtfNumber(out, valueText, p);
            // The field width is used up by the real part, so the imaginary part after it gets 0.
            p = 0;
        }
        if (sign) out << ' ' << sign << ' ';
        if (!imagText.empty()) {
            // Reached with a width left only when there is no real part; one character is kept for
            // the "i", so a field of 12 passes 11.
            if (p > 0) --p;
            if (starText(imagText))
                out << imagText;
            else
                label::writeRtfNumber(out, imagText, p);
            out << 'i';
        }
    } else {
        rtf::text(out, valueText);
    }
    return out.good() ? 1 : 0;
}
