/*
 * Holds the process-wide document options and derives colours that stay distinct from the
 * background they are drawn on.
 */
#include "document/format/docoptions.h"

namespace {

qDocOptions current;

}  // namespace

qOptionColors qOptionColors::forScreen(qRgb text, qRgb background) {
    qOptionColors c;
    c.text = text;
    c.background = background;
    c.field = background == qRgb{128, 128, 128} ? qRgb{192, 192, 192} : qRgb{128, 128, 128};
    c.marker = background == qRgb{255, 0, 0} ? qRgb{0, 255, 0} : qRgb{255, 0, 0};
    return c;
}

// The reference is to the one shared value, so a later setDocumentOptions shows through it.
const qDocOptions& documentOptions() { return current; }
void setDocumentOptions(const qDocOptions& options) { current = options; }

qReservedColors reservedColors(const qOptionColors& colors, bool invertEqual) {
    qReservedColors r;
    r.text = colors.text;
    r.background = colors.background;
    if (invertEqual && r.background == r.text)
        r.background = {static_cast<std::uint8_t>(255 - r.text.red), static_cast<std::uint8_t>(255 - r.text.green),
                        static_cast<std::uint8_t>(255 - r.text.blue)};
    // Tested after the inversion: text and background both at 63 give a background of 192, hence
    // grey 128.
    r.grey = r.background == qRgb{192, 192, 192} ? qRgb{128, 128, 128} : qRgb{192, 192, 192};
    return r;
}
