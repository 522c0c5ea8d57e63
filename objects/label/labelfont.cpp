// Fonts of labels on the displays that draw and measure them; see
// labelfont.h. Replacing the selected font in place keeps the display's
// font stack exactly as deep as the caller left it.
#include "objects/label/labelfont.h"

namespace label {

kit::Display* measuringDisplay(qDocInfo& owner) { return owner.target(); }

LabelFont::LabelFont(qDocInfo& owner, int escapement, kit::Display* first, kit::Display* second)
    : owner_(owner), escapement_(escapement), first_(first), second_(second == first ? nullptr : second) {}

LabelFont::~LabelFont() {
    if (!font_) return;
    if (first_) first_->popFont();
    if (second_) second_->popFont();
}

bool LabelFont::select(const qObjectFontSpec& spec) {
    std::shared_ptr<const kit::Font> font = owner_.createFont(spec, escapement_, false);
    if (!font) return false;
    for (kit::Display* d : {first_, second_}) {
        if (!d) continue;
        if (font_) d->replaceFont(font.get());
        else d->pushFont(font.get());
    }
    font_ = std::move(font);
    return true;
}

kit::Extent extentOf(const kit::Display& display, std::string_view text) {
    if (text.empty()) return {0, display.textMetrics().height};
    return display.textExtent(text.data(), static_cast<int>(text.size()));
}

kit::Extent measureTextExtent(qDocInfo& owner, const qObjectFontSpec& spec, std::string_view text) {
    kit::Display* measure = measuringDisplay(owner);
    if (!measure) return {};
    measure->lock();
    kit::Extent extent;
    {
        LabelFont font(owner, 0, measure);
        font.select(spec);
        extent = extentOf(*measure, text);
    }
    measure->unlock();
    return extent;
}

}  // namespace label
