// An image in an RTF export: its metafile picture (objects/plot/draw/rtfpicture.h),
// drawn with the resampling passes at twips.
#include "objects/image/image.h"
#include "objects/plot/draw/rtfpicture.h"

int qImage::writeRtf(std::ostream& out) { return plotrtf::writeObjectPicture(*this, owner, out, "CANNOT DRAW IMAGE", true); }
