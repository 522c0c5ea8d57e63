// Cell filling of the raster drawing; see cellfill.h.
#include "objects/image/cellfill.h"

#include "objects/image/image.h"

qImageCellFill::qImageCellFill(qImage& image)
    : display_(*image.display),
      palette_(image.trace.current[qImageTrace::ColorMap], image.imageFlags & qImage::directColor),
      direct_(image.imageFlags & qImage::directColor),
      minimum_(image.colourScale.minimum),
      maximum_(image.colourScale.maximum),
      range_(image.colourScale.maximum - image.colourScale.minimum),
      brush_(kit::Brush::solid(kit::rgb(0, 0, 0))) {
    display_.pushBrush(brush_);
}

qImageCellFill::~qImageCellFill() { display_.popBrush(); }

kit::Color qImageCellFill::colourOf(double value) const {
    if (direct_) return imagecolour::rgbOf(imagecolour::packedOf(value));
    return palette_.entry(imagecolour::indexOf(value, minimum_, maximum_, range_, palette_.count));
}

void qImageCellFill::fillCell(double value, std::int64_t left, std::int64_t top, std::int64_t right,
                              std::int64_t bottom) {
    if (left < INT32_MIN || top < INT32_MIN || right > INT32_MAX || bottom > INT32_MAX) return;
    const kit::Color c = colourOf(value);
    if (c != last_) {
        brush_ = kit::Brush::solid(c);
        display_.replaceBrush(brush_);
        last_ = c;
    }
    display_.fillRect({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                       static_cast<int>(bottom)},
                      brush_);
}
