// The filling of an image's cells during one raster drawing: the palette of
// the drawing, the colour scale in force, the brush selected on the display
// and the colour it has. A brush is made only when a cell's colour differs
// from the previous cell's; the drawing starts from a black brush pushed on
// the display and ends by popping it.
#pragma once

#include <cstdint>

#include "kit/display.h"
#include "objects/image/colour.h"

class qImage;

class qImageCellFill {
public:
    explicit qImageCellFill(qImage& image);
    ~qImageCellFill();
    qImageCellFill(const qImageCellFill&) = delete;
    qImageCellFill& operator=(const qImageCellFill&) = delete;

    bool direct() const { return direct_; }
    // Fills left..right x top..bottom (right and bottom excluded) with the
    // colour of a value; a cell beyond the 32-bit coordinates is left out.
    void fillCell(double value, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
    kit::Color colourOf(double value) const;

private:
    kit::Display& display_;
    qImagePalette palette_;
    bool direct_;
    long double minimum_, maximum_, range_;
    kit::Color last_ = kit::rgb(0, 0, 0);
    kit::Brush brush_;
};
