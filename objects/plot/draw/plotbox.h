// The box of a graph or an image and its titles. With the box style the
// object's area is filled, framed by border bars and given a drop shadow to
// the lower right; after the contents up to four titles are written beside
// the data area, centred along it, the side titles optionally turned by a
// quarter turn.
#pragma once

#include "objects/plot/draw/plotview.h"

namespace plotdraw {

// Fills the outer rectangle with the current pen and brush (the caller
// selected the background), then draws the border bars in the document's
// text colour and the shadow (grey; black when the document's text or
// background colour is that grey, light grey when moreover its background
// is black). Into the object's kept bitmap only, the two corners beside
// the shadow are painted with the background. The pen and brush last set
// stay current on the caller's stacks.
void drawPlotBox(qPlotView& view);

// Writes the shown, non-empty titles in the order left, right, bottom, top
// in the layout's title font and colour, transparently.
void drawTitles(qPlotView& view);

}  // namespace plotdraw
