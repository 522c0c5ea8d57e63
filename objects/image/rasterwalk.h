// How an image's matrix lies on its raster: the counts along the two
// directions, the slots an axis with a fixed range leaves visible (and the
// empty cell positions before them), and the order in which rows and
// columns run for the orientation and the mirror flags. The raster passes
// walk it as lines (outer) of cells (inner): in orientations 0 and 2 rows
// of cells from the top down, in 1 and 3 columns of cells from the left;
// either way a line is one matrix row, read once, and an inner position is
// an index into it.
//
// Slots and skips are 64-bit and saturated: an axis fixed at 1e300 gives
// huge skips, not overflowed ones.
#pragma once

#include <cstdint>

#include "objects/image/matrix.h"

class qImage;

struct qRasterWalk {
    qImageMatrix m;
    bool columnsAcross = true;  // orientations 0 and 2
    std::int64_t nH = 0, nV = 0;
    std::int64_t hLo = 0, hHi = 0, vLo = 0, vHi = 0, skipH = 0, skipV = 0;
    bool hAscending = true;  // indices grow to the right
    bool vUpwards = true;    // indices grow upwards

    // False when there is nothing to draw (no cells, no raster).
    bool setUp(qImage& image, const qImageMatrix& matrix);

    std::int64_t outerCount() const { return columnsAcross ? vHi - vLo : hHi - hLo; }
    std::int64_t innerCount() const { return columnsAcross ? hHi - hLo : vHi - vLo; }
    // Whether the indices grow in the walking direction (down or right).
    bool outerAscending() const { return columnsAcross ? !vUpwards : hAscending; }
    bool innerAscending() const { return columnsAcross ? hAscending : !vUpwards; }
    std::int64_t outerFirst() const { return columnsAcross ? vLo : hLo; }
    std::int64_t outerEnd() const { return columnsAcross ? vHi : hHi; }
    std::int64_t innerFirst() const { return columnsAcross ? hLo : vLo; }
    std::int64_t innerEnd() const { return columnsAcross ? hHi : vHi; }
    // The matrix's own counts along the two directions: a line is a row
    // whichever way it lies.
    std::int64_t outerMatrixCount() const { return m.rows; }
    std::int64_t innerMatrixCount() const { return m.columns; }

    // The index shown at walk position i (from the first visible slot; may
    // lie outside the matrix when i passes the visible end).
    std::int64_t outerIndex(std::int64_t i) const {
        return outerAscending() ? outerFirst() + i : outerEnd() - 1 - i;
    }
    std::int64_t innerIndex(std::int64_t j) const {
        return innerAscending() ? innerFirst() + j : innerEnd() - 1 - j;
    }
    // The matrix row of outer index k (a line's doubles), null outside the
    // matrix.
    const double* line(std::int64_t k) const {
        if (k < 0 || k >= outerMatrixCount()) return nullptr;
        return m.row(static_cast<std::uint32_t>(k));
    }
};
