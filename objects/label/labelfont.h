// The fonts of labels, titles and numbers: the owning document's kept font
// for an object's font specification, selected on the display drawn on and
// on the display that measures (the owner's output display), for as long
// as one routine works. A font that cannot be made is simply not
// selected: the text is then measured and drawn in the font selected
// before, and nothing fails.
#pragma once

#include <memory>
#include <string_view>

#include "document/info/docinfo.h"
#include "kit/draw/display.h"
#include "kit/fonts/font.h"

namespace label {

// The display labels are measured on: the owner's output display (the
// display drawn on now, else the screen). A metafile display answers its
// reference display's metrics itself, so it serves as its own measure.
kit::Display* measuringDisplay(qDocInfo& owner);

// One font selected on up to two displays (the second only when it is a
// different one). select() makes the font of a specification and puts it in
// place of the one selected before; the destructor takes it off both.
class LabelFont {
public:
    LabelFont(qDocInfo& owner, int escapement, kit::Display* first, kit::Display* second = nullptr);
    ~LabelFont();
    LabelFont(const LabelFont&) = delete;
    LabelFont& operator=(const LabelFont&) = delete;

    // False (and the previous font left selected) when the font cannot be
    // made.
    bool select(const qObjectFontSpec& spec);
    // Whether any font of this object is selected.
    bool selected() const { return font_ != nullptr; }

private:
    qDocInfo& owner_;
    int escapement_;
    kit::Display* first_;
    kit::Display* second_;
    std::shared_ptr<const kit::Font> font_;
};

// The width and height of `text` in the font of `spec` on the measuring
// display.
kit::Extent measureTextExtent(qDocInfo& owner, const qObjectFontSpec& spec, std::string_view text);

// The extent of `text` on a display in its selected font; an empty text
// measures 0 wide and the font's height.
kit::Extent extentOf(const kit::Display& display, std::string_view text);

}  // namespace label
