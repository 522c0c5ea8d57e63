// The kept record on a display: its stored size and a framed box with its
// type name. Drawing waits for the kit's displays.
#include "document/embed/keptobject.h"

int qKeptObject::getWidthPx(kit::Display*) { return screenWidthPx; }
int qKeptObject::getHeightPx(kit::Display*) { return screenHeightPx; }
void qKeptObject::draw(int, int, int, int, int, qDrawInfo&, int) {}
