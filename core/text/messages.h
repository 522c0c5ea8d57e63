// Message boxes: every failure, refusal and question reaches the user through
// one of these classes. Each constructor shows its box modally and returns
// after the user has answered; the object keeps the answer (the code of the
// button pressed, kit::answer) for the caller to test.
//
// Callers caption a box with the program name ("Pelmor") or the name of the
// operation. A null parent places the box over the main frame.
#pragma once

#include <cstdint>

#include "kit/dialogs/message.h"
#include "qstring.h"

class qMessage {
public:
    qMessage(const char* text, const char* caption, int style, kit::Window* parent = nullptr);

    int answer() const { return answer_; }

private:
    int answer_;
};

// OK, information icon.
class qIMessage : public qMessage {
public:
    static constexpr int style = kit::mb::ok | kit::mb::iconInformation;
    qIMessage(const char* text, const char* caption, kit::Window* parent = nullptr);
};

// OK, exclamation icon: most errors and refusals.
class qEMessage : public qMessage {
public:
    static constexpr int style = kit::mb::ok | kit::mb::iconExclamation;
    qEMessage(const char* text, const char* caption, kit::Window* parent = nullptr);
    // The out-of-range message of a numeric field (see qOutRangeString).
    qEMessage(const char* name, const char* caption, std::int32_t lo, std::int32_t hi,
              kit::Window* parent = nullptr);
    qEMessage(const char* name, const char* caption, double lo, double hi,
              kit::Window* parent = nullptr);
};

// OK, stop icon.
class qHMessage : public qMessage {
public:
    static constexpr int style = kit::mb::ok | kit::mb::iconHand;
    qHMessage(const char* text, const char* caption, kit::Window* parent = nullptr);
};

// Yes and No, question icon.
class qYNMessage : public qMessage {
public:
    static constexpr int style = kit::mb::yesNo | kit::mb::iconQuestion;
    qYNMessage(const char* text, const char* caption, kit::Window* parent = nullptr);
};

// Yes, No and Cancel, question icon.
class qYNCMessage : public qMessage {
public:
    static constexpr int style = kit::mb::yesNoCancel | kit::mb::iconQuestion;
    qYNCMessage(const char* text, const char* caption, kit::Window* parent = nullptr);
};

// OK and Cancel, question icon.
class qOKCMessage : public qMessage {
public:
    static constexpr int style = kit::mb::okCancel | kit::mb::iconQuestion;
    qOKCMessage(const char* text, const char* caption, kit::Window* parent = nullptr);
};

// Retry and Cancel, stop icon: a document or input file could not be saved.
class qRCMessage : public qMessage {
public:
    static constexpr int style = kit::mb::retryCancel | kit::mb::iconHand;
    qRCMessage(const char* text, const char* caption, kit::Window* parent = nullptr);
};

// The text of a numeric field's out-of-range message:
//   <name> is out of range!
//   Should be inside [lo..hi]
// with "Value" for a null or empty name. Whole limits are written as integers
// (32-bit, as the dialogs' long fields were), real ones with two decimals.
class qOutRangeString : public qString {
public:
    qOutRangeString(const char* name, std::int32_t lo, std::int32_t hi);
    qOutRangeString(const char* name, double lo, double hi);
};
