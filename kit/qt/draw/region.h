// Kit-internal: the Qt region behind a kit region, in device pixels.
#pragma once

#include <QRegion>

#include "kit/draw/region.h"

namespace kit {

struct Region::State {
    QRegion region;
};

namespace qt {

inline const QRegion& qregionOf(const Region& region) { return region.state().region; }

inline Region regionOf(QRegion q) {
    Region r;
    const_cast<Region::State&>(r.state()).region = std::move(q);
    return r;
}

}  // namespace qt

}  // namespace kit
