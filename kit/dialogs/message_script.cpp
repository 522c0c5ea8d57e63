// The scripted side of message boxes: the answerer and the refusal of boxes
// nobody answers. No window is involved, so a headless program that only
// sets them up does not need the window system.
#include "message.h"

#include <utility>

namespace kit {

namespace {

bool refuseUnscripted = false;

}  // namespace

ScriptedAnswerer::ScriptedAnswerer(std::vector<int> answers, int defaultAnswer)
    : answers_(std::move(answers)), default_(defaultAnswer) {}

ScriptedAnswerer::ScriptedAnswerer(std::function<int(const ShownMessage&)> choose)
    : default_(answer::ok), choose_(std::move(choose)) {}

void ScriptedAnswerer::push(int answer) { answers_.push_back(answer); }

int ScriptedAnswerer::answerFor(const char* text, const char* caption, int style) {
    shown_.push_back(ShownMessage{text ? text : "", caption ? caption : "", style});
    if (choose_) return choose_(shown_.back());
    if (next_ < answers_.size()) return answers_[next_++];
    return default_;
}

void refuseUnscriptedMessages(bool refuse) { refuseUnscripted = refuse; }

bool unscriptedMessagesRefused() { return refuseUnscripted; }

}  // namespace kit
