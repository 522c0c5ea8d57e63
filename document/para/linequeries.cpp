/*
 * Answers questions about a paragraph by walking its chain of line records, and computes where a
 * line starts from the page width, margins, indents and alignment. The start is given in mm or in
 * view pixels, the latter with scrolling and the view's left edge applied. Nothing here changes
 * the paragraph.
 */
#include "document/para/linequeries.h"

#include <cmath>

#include "core/runtime/saturate.h"
#include "document/info/docinfo.h"
#include "document/para/paraspec.h"
#include "text/store/editstr.h"

namespace doctext {

int lineCount(const qEditLine& para) {
    const qParaSpec* spec = paraSpecOf(&para);
    int n = 0;
    for (const qDocLine* l = spec ? spec->lines : nullptr; l; l = l->next) ++n;
    return n;
}

int lineOfOffset(const qEditLine& para, std::int32_t offset, bool atEnd) {
    const qParaSpec* spec = paraSpecOf(&para);
    if (!spec || offset <= 0 || !spec->lines) return 0;
    if (atEnd) --offset;
    int line = 0;
    for (const qDocLine* l = spec->lines->next; l && l->start <= offset; l = l->next) ++line;
    return line;
}

double lineHeightAt(const qEditLine& para, int k, const qDocInfo& info) {
    const qParaSpec* spec = paraSpecOf(&para);
    if (!spec) return 0.0;
    const double spacing = info.snapToDevice(spec->lineSpacing * 25.4 / 72.0);
    const qDocLine* l = spec->lines;
    for (int i = 0; l && i < k; ++i) l = l->next;
    if (!l || k < 0) return spacing;
    return l->height > spacing ? l->height : spacing;
}

int isKeepWithNext(const qEditLine& para, const qStyleTable& styles) {
    const qParaSpec* spec = paraSpecOf(&para);
    if (!spec) return 0;
    int field = spec->attr.base.keepWithNext();
    // 3 defers to the style; after that only the value 1 counts as yes.
    if (field == 3) field = styles.style(spec->style).para.base.keepWithNext();
    return field == 1 ? 1 : 0;
}

namespace {

double contentWidthMm(std::int32_t widthPx, const qDocInfo& info) {
    // The negated test also catches a NaN scale, so the division only happens with a positive one.
    return widthPx <= 0 || !(info.pxPerMmX > 0) ? 0.0 : widthPx / info.pxPerMmX;
}

}  // namespace

double lineStartX(const qParaAttrBase& a, const qDocInfo& info, std::int32_t widthPx, int line) {
    const double W = info.paperWidth;
    const double L = info.margins[0];
    const double R = info.margins[2];
    const double w = contentWidthMm(widthPx, info);
    switch (a.alignment) {
        // Centred between the margins and indents: W 210, L 20, R 30, w 100 and no indents give
        // (110 - 10) * 0.5 = 50, the middle of 20 to 180 less half the width.
        case 1: return ((W - w) + (L - R) + (a.leftIndent - a.rightIndent)) * 0.5;
        case 2: return (W - w) - (a.rightIndent + R);
        default: return L + a.leftIndent + (line == 0 ? a.firstIndent : 0.0);
    }
}

std::int32_t lineStartPx(const qParaAttrBase& a, const qDocInfo& info, std::int32_t widthPx, int line) {
    const double W = info.paperWidth;
    const double L = info.margins[0];
    const double R = info.margins[2];
    // Lengths from files may be anything: the pixel is held within i32.
    auto toPx = [&](double x) -> long double {
        return std::floor((x - info.scrollOffsetX) * info.pxPerMmX) + static_cast<long double>(info.viewLeft);
    };
    switch (a.alignment) {
        // The centre is floored to a pixel first and half the width is taken off in whole pixels,
        // so the result can differ slightly from lineStartX() converted.
        case 1: return truncateSaturated<std::int32_t>(toPx(((a.leftIndent - R) + (W - a.rightIndent) + L) * 0.5) - widthPx / 2);
        case 2: return truncateSaturated<std::int32_t>(toPx(W - a.rightIndent - R) - widthPx);
        default: return truncateSaturated<std::int32_t>(toPx(L + a.leftIndent + (line == 0 ? a.firstIndent : 0.0)));
    }
}

}  // namespace doctext
