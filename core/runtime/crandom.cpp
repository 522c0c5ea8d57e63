#include "crandom.h"

namespace crandom {

namespace {
std::uint32_t state = initialSeed;
}

void seed(std::uint32_t s) { state = s; }

int next() {
    // Unsigned 32-bit arithmetic wraps modulo 2^32, which is the recurrence.
    state = state * 22695477u + 1u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

}  // namespace crandom
