// The bytes of the blocks the heap hands out while a CountedBytes lives,
// less those freed meanwhile, and the most they were at once: a test bounds
// what a piece of work took by them. A block counts what the C library
// gives for it (its usable size), so that it counts what it takes of the
// heap, not its resident pages. Blocks placed before counting began count
// only when they are freed, which takes the count down.
#pragma once

#include <malloc.h>

#include <algorithm>
#include <cstdint>

#include "core/runtime/heap.h"

namespace testsupport {

class CountedBytes final : private heap::BlockWatch {
public:
    CountedBytes() { heap::watchBlocks(this); }
    ~CountedBytes() { heap::watchBlocks(nullptr); }
    CountedBytes(const CountedBytes&) = delete;
    CountedBytes& operator=(const CountedBytes&) = delete;
    std::int64_t now() const { return now_; }
    std::int64_t peak() const { return peak_; }

private:
    void placed(void* block) override {
        now_ += bytes(block);
        peak_ = std::max(peak_, now_);
    }
    void freeing(void* block) override { now_ -= bytes(block); }
    static std::int64_t bytes(void* block) { return static_cast<std::int64_t>(malloc_usable_size(block)); }

    std::int64_t now_ = 0, peak_ = 0;
};

}  // namespace testsupport
