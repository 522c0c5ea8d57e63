// An image as the shared plot drawing routines see it
// (objects/plot/draw/plotview.h): its display, owner, rectangles, scales,
// redraw level, records, orientation and mirror flags; no legend.
#pragma once

#include "objects/image/image.h"
#include "objects/plot/draw/plotview.h"

qPlotView plotViewOf(qImage& image);
