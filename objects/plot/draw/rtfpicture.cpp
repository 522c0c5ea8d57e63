// Object pictures of an RTF export; see rtfpicture.h.
#include "objects/plot/draw/rtfpicture.h"

#include <cmath>
#include <memory>
#include <new>
#include <ostream>

#include "core/runtime/saturate.h"
#include "document/embed/object.h"
#include "document/format/rtfwords.h"
#include "kit/metafile/metafile_display.h"

namespace plotrtf {

namespace {

// Draws an object into a metafile and writes that picture to an RTF stream. The owner is lent the
// metafile as its display, with twips as its scale, while the object draws; OwnerSwap gives the
// old values back before the picture is written. A picture that cannot be made or written is
// replaced by the failure word, and the result reports only the state of the stream.
constexpr double kTwipsPerMm = 56.69291338582678;
// Matches the four extra twips of the window extent: 4 / 56.69 mm is about 0.07 mm.
constexpr int kMargin = 7;  // hundredths of a millimetre

// The owner's display and scales, as they were.
class OwnerSwap {
public:
    explicit OwnerSwap(qDocInfo& owner)
        : owner_(owner), display_(owner.drawDisplay), x_(owner.pxPerMmX), y_(owner.pxPerMmY) {}
    ~OwnerSwap() {
        owner_.drawDisplay = display_;
        owner_.pxPerMmX = x_;
        owner_.pxPerMmY = y_;
    }
    // A copy would put the old values back a second time, possibly in the middle of a later
    // drawing.
    OwnerSwap(const OwnerSwap&) = delete;
    OwnerSwap& operator=(const OwnerSwap&) = delete;

private:
    qDocInfo& owner_;
    kit::Display* display_;
    double x_, y_;
};

int whole(double v) { return truncateSaturated<int>(std::floor(v + 0.5)); }

}  // namespace

int writeObjectPicture(qObject& object, qDocInfo* owner, std::ostream& out, const char* failure, bool exporting) {
    kit::Display* screen = owner ? owner->screen() : nullptr;
    std::unique_ptr<kit::MetafileDisplay> meta(screen ? new (std::nothrow) kit::MetafileDisplay(*screen) : nullptr);
    // Also taken when there is no owner or no screen, so the owner can be dereferenced below.
    if (!meta) {
        rtf::word(out, failure);
        return out.good() ? 1 : 0;
    }
    // The same size in two units: 100 mm is 5669 twips for the window and 10000 hundredths for the
    // frame.
    const int wT = whole(object.width * kTwipsPerMm), hT = whole(object.height * kTwipsPerMm);
    const int wH = whole(object.width * 100), hH = whole(object.height * 100);
    kit::Metafile picture;
    {
        // Declared after meta, so the owner lets go of the metafile display before that is
        // destroyed, even if the drawing throws.
        OwnerSwap swap(*owner);
        owner->drawDisplay = meta.get();
        owner->pxPerMmX = owner->pxPerMmY = kTwipsPerMm;
        meta->setFrame({0, 0, wH + kMargin, hH + kMargin});
        meta->setMapMode(kit::mapmode::anisotropic);
        meta->setWindowExt(wT + 4, hT + 4);
        qDrawInfo info;
        info.owner = owner;
        info.update = {0, 0, wT + 4, hT + 4};
        info.exporting = exporting ? 1 : 0;
        object.draw(2, hT + 2, wT, hT, 0, info, 0);
        picture = meta->close();
    }
    if (!object.writeRtfPicture(out, picture, wT + 4, hT + 4, 100, 100)) rtf::word(out, failure);
    return out.good() ? 1 : 0;
}

}  // namespace plotrtf
