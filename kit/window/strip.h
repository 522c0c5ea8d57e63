// A margin strip: a plain window along the top or the bottom edge of its
// parent's client area (the frame's), as tall as its owner makes it. Bars
// live inside one: the strip keeps its place among the frame's strips while
// the bar in it is built, destroyed, shown or hidden, and a strip of height
// 0 takes no room, so the MDI client gets those pixels back.
#pragma once

#include "kit/draw/display_types.h"
#include "window.h"

namespace kit {

class MarginStrip : public Window {
public:
    enum class Edge { top, bottom };

    // A strip of height 0, shown; its background is `background`.
    MarginStrip(Window& parent, Edge edge, Color background);
    ~MarginStrip() override;

    void setStripHeight(int height);
    int stripHeight() const { return height_; }
    void setBackground(Color background);

private:
    Edge edge_;
    int height_ = 0;
};

}  // namespace kit
