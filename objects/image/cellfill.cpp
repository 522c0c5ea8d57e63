// Cell filling of the raster drawing; see cellfill.h.
#include "objects/image/cellfill.h"

#include <algorithm>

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
    if (!direct_ && palette_.count >= 1 && palette_.count <= 256) {
        for (std::uint32_t i = 0; i < palette_.count; ++i) cache_[i] = palette_.entry(i);
        cached_ = true;
    }
    const auto minimum = static_cast<double>(minimum_), maximum = static_cast<double>(maximum_);
    const long double scale = palette_.count / range_;
    quick_ = !direct_ && palette_.count >= 1 && minimum == minimum_ && maximum == maximum_ && range_ >= 1e-300L &&
             range_ <= 1e300L && scale <= 1e300L;
    quickMinimum_ = minimum, quickMaximum_ = maximum;
    quickScale_ = static_cast<double>(scale);
    quickCount_ = palette_.count;
}

qImageCellFill::~qImageCellFill() {
    flush();
    display_.popBrush();
}

kit::Color qImageCellFill::colourOf(double value) const {
    if (direct_) return imagecolour::rgbOf(imagecolour::packedOf(value));
    if (quick_ && value > quickMinimum_ && value < quickMaximum_) {
        // q in doubles is within a few units of 1e-16 of q in long double,
        // relative to q: its floor is the same unless q lies within 1e-14 q
        // of a whole number, which the long double path then decides.
        const double q = (value - quickMinimum_) * quickScale_;
        if (q < quickCount_) {
            const auto i = static_cast<std::uint32_t>(q);
            const double fraction = q - i, tolerance = q * 1e-14;
            if (fraction > tolerance && fraction < 1 - tolerance) return cached_ ? cache_[i] : palette_.entry(i);
        }
    }
    const std::uint32_t i = imagecolour::indexOf(value, minimum_, maximum_, range_, palette_.count);
    return cached_ ? cache_[i] : palette_.entry(i);
}

void qImageCellFill::fillCell(double value, std::int64_t left, std::int64_t top, std::int64_t right,
                              std::int64_t bottom) {
    if (left < INT32_MIN || top < INT32_MIN || right > INT32_MAX || bottom > INT32_MAX) return;
    const kit::Color c = colourOf(value);
    if (pending_ && c == last_) {
        const bool across = top == top_ && bottom == bottom_ && (left == right_ || right == left_);
        const bool down = left == left_ && right == right_ && (top == bottom_ || bottom == top_);
        if (across || down) {
            left_ = std::min(left_, left), top_ = std::min(top_, top);
            right_ = std::max(right_, right), bottom_ = std::max(bottom_, bottom);
            return;
        }
    }
    flush();
    if (c != last_) {
        brush_ = kit::Brush::solid(c);
        display_.replaceBrush(brush_);
        last_ = c;
    }
    pending_ = true;
    left_ = left, top_ = top, right_ = right, bottom_ = bottom;
}

void qImageCellFill::flush() {
    if (!pending_) return;
    pending_ = false;
    display_.fillRect({static_cast<int>(left_), static_cast<int>(top_), static_cast<int>(right_),
                       static_cast<int>(bottom_)},
                      brush_);
}
