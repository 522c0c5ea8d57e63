// Constants shared by the special functions. Sign tests on arguments use the
// high-word rules of values/signword.h.
#pragma once

namespace special_bits {

constexpr long double kPi = 3.14159265358979323846264338327950288L;

}  // namespace special_bits
