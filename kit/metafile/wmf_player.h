// Playing Windows metafiles onto displays: the records the kit's metafile
// display writes and those that metafiles made by other programs commonly
// carry (the table of kit/metafile/wmf_records.h tells which are carried out; the
// others are skipped by their size, and those that create an object still
// take their slot of the object table, so later indexes stay right).
//
// Every metafile is checked first (checkMetafile); a damaged one is refused
// and draws nothing. Within a played metafile:
//
// - pens, brushes and fonts replace the display's current ones while they
//   are selected; the state of the display is saved before the first record
//   and restored after the last, so the caller's tools, colours, mapping and
//   clip come back whatever the metafile did; a RestoreDC never reaches
//   past the states the metafile saved itself;
// - a clip region the metafile selects stays inside the clip the display had
//   when playing started;
// - text alignment (SetTextAlign) places the text's cell from its reference
//   point; ExtTextOut's advances place each byte along the text's baseline
//   (a text whose advances are the display's own is drawn whole), its
//   rectangle fills (ETO_OPAQUE) and clips (ETO_CLIPPED);
// - arcs, chords, pies and rounded rectangles are drawn as polygons along
//   their curves, PolyPolygon fills its polygons as one region;
// - bitmaps (DIBBITBLT, DIBSTRETCHBLT, STRETCHDIB, SETDIBTODEV) are copied
//   with SRCCOPY; their other raster operations are not drawn; a DIB that
//   does not read skips its record.
#pragma once

#include <string>

#include "kit/draw/display.h"
#include "wmf.h"

namespace kit {

// Plays the metafile's records onto the display under the display's
// current mapping, as PlayMetaFile does. False, with the reason, when the
// metafile is refused.
bool playMetafile(Display& display, const Metafile& metafile, std::string* why = nullptr);

// Draws a metafile picture into `place` (logical units of the display): the
// place is filled with the display's background brush, then the metafile
// is played with the mapping anisotropic and the viewport on the place. A
// metafile of a fixed mapping mode with the y axis pointing up (2 to 6)
// gets the viewport's origin at the place's bottom left and a negative
// height, and a window of its extents in the units of its mode (a window
// the metafile sets itself replaces it); any other gets the origin at the
// top left. The display's state is restored afterwards. False, with the
// reason, when the metafile is refused (nothing is drawn).
bool drawMetafile(Display& display, const Metafile& metafile, const Rect& place, std::string* why = nullptr);

}  // namespace kit
