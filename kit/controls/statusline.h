// The status line: a strip along the bottom of the frame's client area with
// text items. Fixed items are as wide as a sample text (plus a small
// margin) and stand at the right end in the order of their indexes; the
// message item takes the width the others leave, at the left.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kit/draw/display_types.h"
#include "kit/window/window.h"

namespace kit {

class StatusLine : public Window {
public:
    explicit StatusLine(Window& parent);
    ~StatusLine() override;

    // Items by the caller's index (0 and up); adding an index again replaces
    // the item.
    void addTextItem(int index, std::string_view sample);
    void addMessageItem(int index);

    // Single-byte Windows-1252 text; an index without an item is ignored.
    void setItemText(int index, std::string_view text);
    std::string itemText(int index) const;
    Rect itemRect(int index) const;
    int lineHeight() const;
    // The line's background and text colour (0xRRGGBB).
    void setColors(Color background, Color text);

    struct Line;

private:
    std::unique_ptr<Line> line_;
};

}  // namespace kit
