// Sizes: design values (percent of the equation's size in points) turned
// into device units of the output display, with the size levels of scripts
// (100, 58 and 42 percent; deeper levels count as the third). The size,
// zoom, percents and nudges all come from stored data, so the products are
// formed in doubles and 64-bit integers and held to the i32 range instead of
// wrapping.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/runtime/saturate.h"
#include "equation/store/writer.h"

namespace {

constexpr std::int64_t kHeld = std::int64_t{1} << 62;

std::int32_t toI32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// floor(x + 0.5), held well inside the 64-bit range.
std::int64_t roundHalfUp(double x) { return std::clamp<std::int64_t>(truncateSaturated<std::int64_t>(std::floor(x + 0.5)), -kHeld, kHeld); }

}  // namespace

int qEqWriter::levelPercent(int level) {
    if (level <= 0) return 100;
    return level == 1 ? 58 : 42;
}

std::int32_t qEqWriter::scaled(int level, std::int32_t v) const {
    const double x = static_cast<double>(levelPercent(level)) * v * size * zoom * 25.4 / 72 * unitsPerMmY;
    return toI32((roundHalfUp(x) + 5000) / 10000);
}

std::int32_t qEqWriter::scaledFull(std::int32_t v) const {
    const double x = static_cast<double>(v) * size * zoom * 25.4 / 72 * unitsPerMmY;
    return toI32((roundHalfUp(x) + 50) / 100);
}

std::int32_t qEqWriter::levelPercentOfSize(int level, std::int32_t v) const {
    return toI32((std::int64_t{levelPercent(level)} * v * size + 5000) / 10000);
}

std::int32_t qEqWriter::applyLevel(int level, std::int32_t v) {
    if (level <= 0) return v;
    return toI32((std::int64_t{v} * levelPercent(level) + 50) / 100);
}

std::int32_t qEqWriter::arrowGap(int level) const {
    return scaled(level, level > 0 ? layout.wideGap / 2 : layout.wideGap);
}

std::int32_t qEqWriter::axisAt(int level) const { return sizeTables.axis[std::clamp(level, 0, 2)]; }

std::int32_t qEqWriter::nudgeToDevice(std::int16_t v) const { return std::int32_t{v} * zoom / 4; }
