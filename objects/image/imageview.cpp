// The plot view of an image; see imageview.h.
#include "objects/image/imageview.h"

qPlotView plotViewOf(qImage& image) {
    qPlotView view = commonPlotView(image);
    view.image = true;
    view.orientation = image.orientationIndex();
    view.imageFlags = image.imageFlags;
    return view;
}
