// The destructors of the displays that draw on a device surface, outside the
// window-system part of the kit, so that the classes' virtual tables and
// type information live with the part a program without windows links.
#include "kit/draw/surface.h"
#include "raster_display.h"
#include "surface_display.h"

namespace kit {

SurfaceDisplay::~SurfaceDisplay() = default;

RasterDisplay::~RasterDisplay() = default;

}  // namespace kit
