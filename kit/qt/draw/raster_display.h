// Kit-internal: the display of a window pane, drawing into the pane's
// backing image. The window keeps the pixels and may put a new image into
// them (when the pane is resized); the display draws on whatever image they
// hold at each call. Window displays start in the system's window-text and
// window colours (text colour, background colour and background brush).
#pragma once

#include <memory>

#include "kit/draw/raster_display.h"
#include "kit/qt/draw/bitmaps.h"

namespace kit::qt {

std::unique_ptr<RasterDisplay> makeWindowDisplay(std::shared_ptr<Bitmap::State> pixels);

}  // namespace kit::qt
