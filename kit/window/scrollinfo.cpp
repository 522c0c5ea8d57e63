/*
 * Derives a bar's reach and visibility from its range and page, in 64 bits because the differences
 * can overflow an int.
 */
#include "scrollinfo.h"

#include <algorithm>

namespace kit {

int maxScrollPosition(const ScrollInfo& info) {
    // Range 0 to 99 with page 10 gives 90.
    const long long last = static_cast<long long>(info.maximum) - std::max(info.page - 1, 0);
    return static_cast<int>(std::max<long long>(last, info.minimum));
}

bool scrollBarShown(const ScrollInfo& info) {
    const long long last = static_cast<long long>(info.maximum) - std::max(info.page - 1, 0);
    return last > info.minimum;
}

ScrollInfo normalisedScrollInfo(ScrollInfo info) {
    if (info.maximum < info.minimum) info.maximum = info.minimum;
    const long long span = static_cast<long long>(info.maximum) - info.minimum + 1;
    if (info.page < 0) info.page = 0;
    if (info.page > span) info.page = static_cast<int>(std::min<long long>(span, 0x7FFFFFFF));
    // Comes last: the clamp's upper bound depends on the corrected maximum and page.
    info.position = std::clamp(info.position, info.minimum, maxScrollPosition(info));
    return info;
}

}  // namespace kit
