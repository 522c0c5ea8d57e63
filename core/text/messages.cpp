/*
 * Each derived constructor passes its own class's static style constant to qMessage, whose
 * constructor shows the box and stores the answer. The range overloads of qEMessage first build
 * their text as a temporary qOutRangeString. The boxes keep no state beyond that answer.
 */
#include "messages.h"

#include "numtext.h"

// A null text or caption is shown as an empty one.
qMessage::qMessage(const char* text, const char* caption, int style, kit::Window* parent)
    : answer_(kit::showMessage(text ? text : "", caption ? caption : "", style, parent)) {}

qIMessage::qIMessage(const char* text, const char* caption, kit::Window* parent)
    : qMessage(text, caption, style, parent) {}

qEMessage::qEMessage(const char* text, const char* caption, kit::Window* parent)
    : qMessage(text, caption, style, parent) {}

// The temporary string lives until the base constructor returns, which is after the user's answer,
// so the pointer from c_str() stays valid while the box is up.
qEMessage::qEMessage(const char* name, const char* caption, std::int32_t lo, std::int32_t hi,
                     kit::Window* parent)
    : qMessage(qOutRangeString(name, lo, hi).c_str(), caption, style, parent) {}

qEMessage::qEMessage(const char* name, const char* caption, double lo, double hi,
                     kit::Window* parent)
    : qMessage(qOutRangeString(name, lo, hi).c_str(), caption, style, parent) {}

qHMessage::qHMessage(const char* text, const char* caption, kit::Window* parent)
    : qMessage(text, caption, style, parent) {}

qYNMessage::qYNMessage(const char* text, const char* caption, kit::Window* parent)
    : qMessage(text, caption, style, parent) {}

qYNCMessage::qYNCMessage(const char* text, const char* caption, kit::Window* parent)
    : qMessage(text, caption, style, parent) {}

qOKCMessage::qOKCMessage(const char* text, const char* caption, kit::Window* parent)
    : qMessage(text, caption, style, parent) {}

qRCMessage::qRCMessage(const char* text, const char* caption, kit::Window* parent)
    : qMessage(text, caption, style, parent) {}

namespace {

// The limits come in already formatted, so both overloads share one wording: real limits 0.5 and
// 10 give "[0.50..10.00]".
qString outOfRangeText(const char* name, const qString& lo, const qString& hi) {
    qString text = name && *name ? name : "Value";
    text += " is out of range!\nShould be inside [";
    text += lo;
    text += "..";
    text += hi;
    text += "]";
    return text;
}

}  // namespace

// Radix 10 keeps the minus sign, so -5 and 5 read "[-5..5]".
qOutRangeString::qOutRangeString(const char* name, std::int32_t lo, std::int32_t hi)
    : qString(outOfRangeText(name, longToString(lo, 10), longToString(hi, 10))) {}

// "%.2f" of each limit.
qOutRangeString::qOutRangeString(const char* name, double lo, double hi)
    : qString(outOfRangeText(name, doubleToFixedString(lo, 0, 2), doubleToFixedString(hi, 0, 2))) {}
