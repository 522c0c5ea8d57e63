// The colour selection form: the window system's dialog in which the user
// picks any colour, starting from a given one. It runs modally over its
// owner, and the idle passes go on under it as under the other dialogs.
// Colours are 0xRRGGBB.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "nesting.h"

namespace kit {

class Window;

struct ColorChoice {
    bool chosen = false;  // false: the user cancelled
    std::uint32_t color = 0;
};

// Runs the form over `owner` (null: the main frame) from `initial`.
ColorChoice chooseColor(Window* owner, std::uint32_t initial);

// While one lives, the form shows nothing: each run records the colour it
// started from and answers the next scripted choice (a cancel when the
// script is used up), or what the answering function returns. The function
// is called while the form counts as open, so it may do what a user could
// do meanwhile (click again on the button that opened it). They nest; the
// innermost is used. Without one, a test program's form is an error
// (UnscriptedQuestion), as its message boxes are.
class ScriptedColorForm : public Nested<ScriptedColorForm> {
public:
    using Answer = std::function<ColorChoice(std::uint32_t initial)>;

    explicit ScriptedColorForm(std::vector<ColorChoice> choices = {}) : choices_(std::move(choices)) {}
    explicit ScriptedColorForm(Answer answer) : answer_(std::move(answer)) {}

    void push(ColorChoice choice) { choices_.push_back(choice); }
    // The colour each run started from, in order.
    const std::vector<std::uint32_t>& shown() const { return shown_; }
    ColorChoice answer(std::uint32_t initial);

private:
    std::vector<ColorChoice> choices_;
    std::size_t next_ = 0;
    Answer answer_;
    std::vector<std::uint32_t> shown_;
};

}  // namespace kit
