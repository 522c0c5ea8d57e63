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
// Finished runs are handed to the display in batches, each run with its
// colour; the display changes the brush when the colour does, so what a
// recording display records is the same as fills made one by one.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/draw/display.h"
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
    // Inline with colourOf's common path: it runs once per cell.
    void fillCell(double value, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
        if (left < INT32_MIN || top < INT32_MIN || right > INT32_MAX || bottom > INT32_MAX) return;
        const kit::Color c = colourOf(value);
        if (pending_ && c == colour_) {
            const bool across = top == top_ && bottom == bottom_ && (left == right_ || right == left_);
            const bool down = left == left_ && right == right_ && (top == bottom_ || bottom == top_);
            if (across || down) {
                left_ = left < left_ ? left : left_, top_ = top < top_ ? top : top_;
                right_ = right > right_ ? right : right_, bottom_ = bottom > bottom_ ? bottom : bottom_;
                return;
            }
        }
        if (pending_) endRun();
        pending_ = true;
        colour_ = c;
        left_ = left, top_ = top, right_ = right, bottom_ = bottom;
    }
    kit::Color colourOf(double value) const {
        if (quick_ && value > quickMinimum_ && value < quickMaximum_) {
            // q in doubles is within a few units of 1e-16 of q in long
            // double, relative to q: its floor is the same unless q lies
            // within 1e-14 q of a whole number, which the long double path
            // then decides.
            const double q = (value - quickMinimum_) * quickScale_;
            if (q < quickCount_) {
                const auto i = static_cast<std::uint32_t>(q);
                const double fraction = q - i, tolerance = q * 1e-14;
                if (fraction > tolerance && fraction < 1 - tolerance) return cached_ ? cache_[i] : palette_.entry(i);
            }
        }
        return exactColourOf(value);
    }
    // Ends the pending run and hands every finished run to the display.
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
    // The colour through the long double index (or the direct colour).
    kit::Color exactColourOf(double value) const;
    // Moves the pending run to the batch, handing a full batch over.
    void endRun() {
        if (!pending_) return;
        pending_ = false;
        rects_.push_back({static_cast<int>(left_), static_cast<int>(top_), static_cast<int>(right_),
                          static_cast<int>(bottom_)});
        colours_.push_back(colour_);
        if (rects_.size() >= batch) flush();
    }
    // Runs handed to the display at once.
    static constexpr std::size_t batch = 4096;
    bool pending_ = false;
    kit::Color colour_ = kit::rgb(0, 0, 0);
    std::int64_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    std::vector<kit::Rect> rects_;
    std::vector<kit::Color> colours_;
};
