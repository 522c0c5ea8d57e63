// The tiling figures of the linear-algebra routines (linalg_tuning.h), kept
// in range: the tile loops pair rows and columns, so task sizes are even.
#include "values/numlib/linalg_tuning.h"

#include <algorithm>

#include "values/numlib/linalg_work.h"

namespace {

LinalgTiling inRange(LinalgTiling t) {
    t.panel = std::clamp<std::uint32_t>(t.panel, 2, kMaxLinalgPanel);
    t.innerPanel = std::max<std::uint32_t>(t.innerPanel, 1);
    t.taskRows = std::max<std::uint32_t>(t.taskRows & ~1u, 2);
    t.taskColumns = std::max<std::uint32_t>(t.taskColumns & ~1u, 2);
    return t;
}

LinalgTiling tiling;

}  // namespace

LinalgTiling linalgTiling() { return tiling; }

void setLinalgTiling(const LinalgTiling& t) { tiling = inRange(t); }

LinalgTiling linalg_detail::currentTiling() { return tiling; }
