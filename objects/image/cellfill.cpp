// Cell filling of the raster drawing; see cellfill.h.
#include "objects/image/cellfill.h"

#include <algorithm>

#include "objects/image/image.h"


// The display is dereferenced here, so the image must have one before a fill object is made, and
// it must stay valid until the destructor has run.
qImageCellFill::qImageCellFill(qImage& image)
    : display_(*image.display),
      palette_(image.trace.current[qImageTrace::ColorMap], image.imageFlags & qImage::directColor),
      direct_(image.imageFlags & qImage::directColor),
      minimum_(image.colourScale.minimum),
      maximum_(image.colourScale.maximum),
      range_(image.colourScale.maximum - image.colourScale.minimum) {
    rects_.reserve(batch), colours_.reserve(batch);
    display_.pushBrush(kit::Brush::solid(kit::rgb(0, 0, 0)));
    // The cache holds 256 colours; a larger palette is asked for each colour instead.
    if (!direct_ && palette_.count >= 1 && palette_.count <= 256) {
        for (std::uint32_t i = 0; i < palette_.count; ++i) cache_[i] = palette_.entry(i);
        cached_ = true;
    }
    const auto minimum = static_cast<double>(minimum_), maximum = static_cast<double>(maximum_);
    const long double scale = palette_.count / range_;
    // The quick path needs both ends to survive conversion to double. A NaN range fails these
    // comparisons too. With a scale of 0 to 10 and 256 entries the factor is 25.6, so 5.1 gives
    // 130.56 and entry 130.
    quick_ = !direct_ && palette_.count >= 1 && minimum == minimum_ && maximum == maximum_ && range_ >= 1e-300L &&
             range_ <= 1e300L && scale <= 1e300L;
    quickMinimum_ = minimum, quickMaximum_ = maximum;
    quickScale_ = static_cast<double>(scale);
    quickCount_ = palette_.count;
}

qImageCellFill::~qImageCellFill() {
    // The last runs must be filled before the brush under them is popped.
    flush();
    display_.popBrush();
}

kit::Color qImageCellFill::exactColourOf(double value) const {
    if (direct_) return imagecolour::rgbOf(imagecolour::packedOf(value));
    const std::uint32_t i = imagecolour::indexOf(value, minimum_, maximum_, range_, palette_.count);
    return cached_ ? cache_[i] : palette_.entry(i);
}

void qImageCellFill::flush() {
    // Ending the run may fill the batch and call this method again. That inner call finds no
    // pending run and empties the lists, so the outer one returns at the next test.
    endRun();
    if (rects_.empty()) return;
    display_.fillSolidRects(rects_.data(), colours_.data(), static_cast<int>(rects_.size()));
    rects_.clear(), colours_.clear();
}
