// The raster of an image on a device other than the screen at its own
// scale (a printer, the metafiles of copy and RTF export): cells of a
// fractional size c in device units. From c = 1 up every cell gets its
// whole units and the unit two cells share blends them by their shares;
// below 1 every unit is the mean of the cells on it, each weighted by the
// share of it that lies on the unit.
#pragma once

class qImage;
class qImageCellFill;
struct qRasterWalk;

namespace imageresample {

void resample(qImage& image, const qRasterWalk& walk, qImageCellFill& fill, double cellSize);

}  // namespace imageresample
