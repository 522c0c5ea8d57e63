// Kit-internal: Qt key events in the terms of the system's input (virtual-key
// codes, key data words, Windows-1252 characters), and back for the input
// that tests post.
#pragma once

#include <QKeyEvent>
#include <QString>

#include <cstdint>

namespace kit::qt {

// The virtual-key code of a key; 0 for a key that has none.
int virtualKeyOf(const QKeyEvent& e);

// The key data word (repeat count 1, extended, Alt, previous and transition
// bits).
std::uint32_t keyDataOf(const QKeyEvent& e);

// The character a key press types as a Windows-1252 byte, -1 for none
// (function keys, characters outside the code page).
int characterOf(const QKeyEvent& e);

// The kit modifier bits (mod::shift, ctrl, alt) of an event.
int modifiersOf(Qt::KeyboardModifiers m);
Qt::KeyboardModifiers qtModifiersOf(int modifiers);

// A key event as a US keyboard gives it for the virtual key with these
// modifiers; `text` (UTF-16), when not empty, replaces the text the key
// types (a key of another layout).
struct PostedKey {
    int key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    QString text;
};
PostedKey postedKeyOf(int virtualKey, int modifiers, const QString& text);

}  // namespace kit::qt
