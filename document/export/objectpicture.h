// The pictures of one embedded object that leave the document with a Copy:
// a placeable metafile, which word processors on the window system of the
// design read, and a bitmap of the same drawing, which every desktop
// program reads (as PNG). The object draws itself with its own drawing code
// on a metafile display standing in for the owner's, the owner's drawing
// display and scales swapped for the drawing and put back on every way
// out; the bitmap plays that drawing at its own resolution.
#pragma once

#include "kit/draw/bitmap.h"
#include "kit/metafile/wmf.h"

class qDocInfo;
class qObject;

namespace objectpicture {

// The bitmap is drawn at this many times the screen's resolution: pasted
// at the object's size it stays sharp where the receiving program zooms,
// prints or shows on a dense screen, at four times the pixels of the
// window's drawing, and it carries that resolution for the programs that
// place a picture by its physical size.
constexpr int kBitmapScale = 2;
// A bitmap past this many pixels is drawn at a lower resolution, down to
// the screen's; one that would pass it even there is not made.
constexpr long long kMostPixels = 16LL * 1024 * 1024;

// The object's picture for the clipboard: a stored metafile as it is; a
// bitmap picture's pixels stretched into it; any other object drawn at 100
// units per millimetre (an image at the screen's scale in its pixels),
// standing on its baseline where the window puts it, inside a margin of a
// tenth of a millimetre. Framed at the object's size (and that margin) in
// hundredths of a millimetre. An object too large for the metafile's
// 16-bit coordinates at 100 units per millimetre (some 327 mm) is drawn
// whole in coarser units, whose number per inch its placeable header
// states. An empty metafile when the object draws nothing.
kit::Metafile metafile(qDocInfo& doc, qObject& o);

// The object's picture `drawing` (what metafile() made of it) played on a
// bitmap of the document's background colour at kBitmapScale times the
// screen's resolution: the picture's whole frame at that resolution, with
// a blank pixel all round, so that the object's edges show as the window
// shows them; its resolution set to match. Empty when the object has no
// size or no owner's screen to draw for.
kit::Bitmap bitmap(qDocInfo& doc, qObject& o, const kit::Metafile& drawing);

}  // namespace objectpicture
