// A graph or image in an RTF export: drawn into a metafile picture at one
// twip per device unit, with a two-twip margin on every side. For the
// drawing the metafile is the owner's display and twips its scale; both are
// given back on every way out, so an export that fails never leaves the
// document drawing on a display that is gone.
#pragma once

#include <iosfwd>

class qDocInfo;
class qObject;

namespace plotrtf {

// Writes the object's picture, or `failure` ("CANNOT DRAW GRAPH", ...)
// when no metafile can be made or written; 1 when the stream is good.
// `exporting` is handed to the drawing in its qDrawInfo.
int writeObjectPicture(qObject& object, qDocInfo* owner, std::ostream& out, const char* failure, bool exporting);

}  // namespace plotrtf
