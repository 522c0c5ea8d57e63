// The caret: the blinking mark of the insertion point in a pane. A pane has
// at most one; making a caret for a pane that has one replaces it (the old
// object stays, inert). The caret is seen only while its pane has the
// keyboard focus, shown and in the on phase of its blinking; it is drawn
// when the pane's picture is put on the screen, by inverting the pixels
// under its shape, and never enters the pane's own image: moving, showing
// and hiding it leave the picture alone.
#pragma once

#include <memory>

#include "kit/draw/geometry.h"

namespace kit {

class Bitmap;
class Pane;

// The time the caret stays on, and then off, in milliseconds of the kit
// clock; 0 when it does not blink.
int caretBlinkTime();

class Caret {
public:
    // A solid caret of `width` x `height` pixels (a width or height below 1
    // is 1): every pixel under it inverted. A grey caret inverts every other
    // pixel, in a check pattern anchored at the pane's origin: the pixels
    // whose x + y is even.
    Caret(Pane& pane, int width, int height, bool grey = false);
    // A caret of a bitmap's shape and size: each pixel under it is XORed
    // with the bitmap's colour there, so white inverts and black leaves the
    // pixel as it is (a slanted or dotted line drawn white on black).
    Caret(Pane& pane, const Bitmap& shape);
    // Destroys the caret (it disappears from its pane).
    ~Caret();
    Caret(const Caret&) = delete;
    Caret& operator=(const Caret&) = delete;

    // The top-left corner in the pane's client coordinates; (0, 0) at first.
    // Moving restarts the blinking in the on phase.
    void moveTo(int x, int y);
    Point position() const;
    Size size() const;

    // A new caret is hidden. Showing starts the blinking in the on phase.
    // Neither counts: one hide undoes any number of shows.
    void show();
    void hide();
    bool isShown() const;

    // Whether the caret is on the screen now: it belongs to its pane, is
    // shown, the pane has the focus and the blinking is in its on phase.
    bool isSeen() const;

    struct State;
    State& state() const { return *d_; }

private:
    std::unique_ptr<State> d_;
};

}  // namespace kit
