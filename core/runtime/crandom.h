// The C runtime's random generator, as programs have always seen it: a
// 15-bit linear congruential generator with a fixed recurrence, so that a
// seeded program draws the same numbers on every machine.
//
//   state = state * 22695477 + 1   (mod 2^32)
//   value = (state >> 16) & 0x7FFF
//
// One generator for the whole process (the interpreter's randomize statement
// seeds it, the values' random operations draw from it); single-threaded.
#pragma once

#include <cstdint>

namespace crandom {

// The largest value next() returns.
inline constexpr int randMax = 0x7FFF;

// The state the generator starts from; seeding with it restarts the
// sequence a program sees when it never seeds.
inline constexpr std::uint32_t initialSeed = 1;

// Sets the state; the next value is derived from it.
void seed(std::uint32_t s);

// Advances the state and returns a value in 0 to randMax.
int next();

}  // namespace crandom
