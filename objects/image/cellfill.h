// The filling of an image's cells during one raster drawing: the palette of
// the drawing, the colour scale in force, the brush selected on the display
// and the colour it has. A brush is made only when a cell's colour differs
// from the previous cell's; the drawing starts from a black brush pushed on
// the display and ends by popping it. A palette of up to 256 entries is
// turned into colours once per drawing rather than once per cell.
//
// Cells of one colour that adjoin along a line are filled as one rectangle
// (the pixels are the same): a raster of small cells costs a fill per run
// of equal colours rather than one per cell. The pending run is filled
// when the colour changes, when a cell does not adjoin it, and at the end.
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
    // Fills the pending run now.
    void flush();

private:
    kit::Display& display_;
    qImagePalette palette_;
    bool direct_;
    long double minimum_, maximum_, range_;
    // The palette index in double arithmetic, for ends that doubles hold:
    // taken only where it cannot differ from the long double index (see
    // colourOf).
    bool quick_ = false;
    double quickMinimum_ = 0, quickMaximum_ = 0, quickScale_ = 0, quickCount_ = 0;
    bool cached_ = false;
    kit::Color cache_[256];
    kit::Color last_ = kit::rgb(0, 0, 0);
    kit::Brush brush_;
    bool pending_ = false;
    std::int64_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};
