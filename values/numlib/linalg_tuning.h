// How the linear-algebra routines cut their work into blocks and tasks.
// The results do not depend on these figures (every element receives the
// same operations in the same order however the work is cut); they only
// change the speed. Tests and benchmarks set them to show exactly that.
#pragma once

#include <cstdint>

// The widest panel the routines take.
constexpr std::uint32_t kMaxLinalgPanel = 256;

struct LinalgTiling {
    // Columns factored together before the rest of the matrix is updated;
    // 2 to kMaxLinalgPanel.
    std::uint32_t panel = 48;
    // Columns factored together inside a panel, before the rest of the
    // panel is updated; at least 1.
    std::uint32_t innerPanel = 8;
    // Rows and columns of the trailing matrix that one task updates, and
    // the right-hand sides one task substitutes at a time; even, at least 2.
    std::uint32_t taskRows = 96;
    std::uint32_t taskColumns = 96;
    // Orders below this use the unblocked loops on the calling thread.
    std::uint32_t blockedFrom = 96;
    // Multiply-add pairs below which a list of tasks stays on the calling
    // thread: waking the workers costs microseconds.
    std::uint32_t threadedFrom = 1 << 17;
};

LinalgTiling linalgTiling();
// Figures out of range are brought into range; a default-made LinalgTiling
// restores the defaults.
void setLinalgTiling(const LinalgTiling& tiling);
