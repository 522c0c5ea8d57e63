// The application's list of font faces, by which documents identify their
// fonts (a font table item keeps the position of its face in this list) and
// to which the document font caches are bound. Until the application shell
// owns it, the list is made from the installed faces on first use (empty
// while no application runs); tests and the shell may set another.
#pragma once

#include "core/text/qstring.h"

namespace kit {
class FaceList;
}

kit::FaceList* appFaceList();
// Sets the list (not owned; null returns to the installed faces).
void setAppFaceList(kit::FaceList* list);
// The position of a face in the list, by whole name ignoring case; -1.
int findFace(const qString& face);
