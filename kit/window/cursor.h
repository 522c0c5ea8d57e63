// Mouse pointers, by the ids the system's code uses: the three standard
// pointers and the program's own pointers by resource id. A window shows
// its pointer while the mouse is over it (Window::setCursor); the scoped wait
// cursor shows the wait pointer over the whole application.
#pragma once

#include "kit/draw/bitmap.h"

namespace kit {

namespace cursor {
constexpr int arrow = 32512;
constexpr int ibeam = 32513;
constexpr int wait = 32514;
}  // namespace cursor

// Registers (or replaces) the picture and hot spot of a program pointer.
// The kit has pictures of its own for the program's pointers 5103 (the
// read-only pointer: an arrow with a small bar) and 5201 (the margin
// pointer: an arrow pointing right); an unknown id shows the arrow.
void registerCursorResource(int id, const Bitmap& picture, int hotX, int hotY);
bool hasCursorResource(int id);

// While at least one exists, the application shows the wait pointer
// everywhere; they nest.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Whether the application shows the wait pointer now.
bool waitCursorShown();

}  // namespace kit
