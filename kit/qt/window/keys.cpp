/*
 * Translates between Qt key events and virtual-key codes, key data words, modifier bits and
 * Windows-1252 characters. Virtual keys and key data are looked up in two tables: the keypad table
 * goes first when the event carries Qt's keypad flag, and the table of named keys serves the rest.
 * postedKeyOf goes the other way, searching the named keys by virtual key and taking typed
 * characters from a third table. Letters, digits and function keys are worked out by arithmetic
 * instead, as their codes run without gaps on both sides. The functions share only constant
 * tables, so they can be called in any order.
 */
#include "kit/qt/window/keys.h"

#include "kit/fonts/text_codec.h"
#include "kit/window/input.h"

namespace kit::qt {

namespace {

struct KeyPair {
    int qtKey;
    int virtualKey;
    bool extended;  // an enhanced-keyboard key when it does not come from the keypad
};

// Several Qt keys may share one virtual key, and postedKeyOf takes the first row when it looks up
// a key without a character. So Tab must stand before Backtab, and Alt before AltGr.
constexpr KeyPair namedKeys[] = {
    {Qt::Key_Backspace, vk::back, false},    {Qt::Key_Tab, vk::tab, false},
    {Qt::Key_Backtab, vk::tab, false},       {Qt::Key_Return, vk::enter, false},
    {Qt::Key_Shift, vk::shift, false},       {Qt::Key_Control, vk::control, false},
    {Qt::Key_Alt, vk::alt, false},           {Qt::Key_AltGr, vk::alt, true},
    {Qt::Key_Pause, vk::pause, false},       {Qt::Key_CapsLock, vk::capital, false},
    {Qt::Key_Escape, vk::escape, false},     {Qt::Key_Space, vk::space, false},
    {Qt::Key_PageUp, vk::pageUp, true},      {Qt::Key_PageDown, vk::pageDown, true},
    {Qt::Key_End, vk::end, true},            {Qt::Key_Home, vk::home, true},
    {Qt::Key_Left, vk::left, true},          {Qt::Key_Up, vk::up, true},
    {Qt::Key_Right, vk::right, true},        {Qt::Key_Down, vk::down, true},
    {Qt::Key_Print, 0x2C, true},             {Qt::Key_Insert, vk::insert, true},
    {Qt::Key_Delete, vk::del, true},         {Qt::Key_NumLock, vk::numLock, true},
    {Qt::Key_ScrollLock, vk::scrollLock, false},
    // Punctuation keys of a US keyboard, with their shifted characters.
    {Qt::Key_Semicolon, vk::oem1, false},    {Qt::Key_Colon, vk::oem1, false},
    {Qt::Key_Equal, vk::oemPlus, false},     {Qt::Key_Plus, vk::oemPlus, false},
    {Qt::Key_Comma, vk::oemComma, false},    {Qt::Key_Less, vk::oemComma, false},
    {Qt::Key_Minus, vk::oemMinus, false},    {Qt::Key_Underscore, vk::oemMinus, false},
    {Qt::Key_Period, vk::oemPeriod, false},  {Qt::Key_Greater, vk::oemPeriod, false},
    {Qt::Key_Slash, vk::oem2, false},        {Qt::Key_Question, vk::oem2, false},
    {Qt::Key_QuoteLeft, vk::oem3, false},    {Qt::Key_AsciiTilde, vk::oem3, false},
    {Qt::Key_BracketLeft, vk::oem4, false},  {Qt::Key_BraceLeft, vk::oem4, false},
    {Qt::Key_Backslash, vk::oem5, false},    {Qt::Key_Bar, vk::oem5, false},
    {Qt::Key_BracketRight, vk::oem6, false}, {Qt::Key_BraceRight, vk::oem6, false},
    {Qt::Key_Apostrophe, vk::oem7, false},   {Qt::Key_QuoteDbl, vk::oem7, false},
    {Qt::Key_Exclam, '1', false},            {Qt::Key_At, '2', false},
    {Qt::Key_NumberSign, '3', false},        {Qt::Key_Dollar, '4', false},
    {Qt::Key_Percent, '5', false},           {Qt::Key_AsciiCircum, '6', false},
    {Qt::Key_Ampersand, '7', false},         {Qt::Key_Asterisk, '8', false},
    {Qt::Key_ParenLeft, '9', false},         {Qt::Key_ParenRight, '0', false},
};

// Keys of the numeric keypad that have their own codes.
constexpr KeyPair keypadKeys[] = {
    {Qt::Key_Asterisk, vk::multiply, false}, {Qt::Key_Plus, vk::add, false},
    {Qt::Key_Minus, vk::subtract, false},    {Qt::Key_Period, vk::decimal, false},
    {Qt::Key_Comma, vk::decimal, false},     {Qt::Key_Slash, vk::divide, true},
    {Qt::Key_Enter, vk::enter, true},
};

// The characters a US keyboard types with Shift on the punctuation keys.
struct Shifted {
    int virtualKey;
    char plain;
    char shifted;
};

// The digits are listed so that postedKeyOf finds '!' for Shift+1; letters are not, as it handles
// them before it reaches this table.
constexpr Shifted usCharacters[] = {
    {vk::oem1, ';', ':'},  {vk::oemPlus, '=', '+'},   {vk::oemComma, ',', '<'}, {vk::oemMinus, '-', '_'},
    {vk::oemPeriod, '.', '>'}, {vk::oem2, '/', '?'},  {vk::oem3, '`', '~'},     {vk::oem4, '[', '{'},
    {vk::oem5, '\\', '|'}, {vk::oem6, ']', '}'},      {vk::oem7, '\'', '"'},    {'1', '1', '!'},
    {'2', '2', '@'},       {'3', '3', '#'},           {'4', '4', '$'},          {'5', '5', '%'},
    {'6', '6', '^'},       {'7', '7', '&'},           {'8', '8', '*'},          {'9', '9', '('},
    {'0', '0', ')'},
};

const KeyPair* find(const KeyPair* begin, const KeyPair* end, int qtKey) {
    for (const KeyPair* p = begin; p != end; ++p)
        if (p->qtKey == qtKey) return p;
    return nullptr;
}

}  // namespace

int virtualKeyOf(const QKeyEvent& e) {
    const int key = e.key();
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    // Tested first, because the keypad's 5 has the same Qt code as the 5 of the main row and only
    // the flag tells them apart. A keypad key found in neither test, such as Home with NumLock
    // off, goes on to the named keys.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return vk::numpad0 + (key - Qt::Key_0);
        if (const KeyPair* p = find(std::begin(keypadKeys), std::end(keypadKeys), key)) return p->virtualKey;
    }
    // Qt's codes for letters and digits are the ASCII capitals and digits, as are the virtual-key
    // codes, so they pass unchanged whether or not Shift is held.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vk::f1 + (key - Qt::Key_F1);
    // Enter without the keypad flag has no row among the named keys, which list only Return.
    if (key == Qt::Key_Enter) return vk::enter;
    if (const KeyPair* p = find(std::begin(namedKeys), std::end(namedKeys), key)) return p->virtualKey;
    return 0;
}

std::uint32_t keyDataOf(const QKeyEvent& e) {
    // The repeat count stays 1 for auto-repeat too; a held key shows only in the previous bit.
    std::uint32_t data = 1;
    const int key = e.key();
    const bool keypad = e.modifiers() & Qt::KeypadModifier;
    bool extended = false;
    // A keypad key outside the keypad table stays unextended: Home on the keypad lacks the bit
    // that the separate Home key gets from the named keys.
    if (keypad) {
        if (const KeyPair* p = find(std::begin(keypadKeys), std::end(keypadKeys), key)) extended = p->extended;
    } else if (key == Qt::Key_Enter) {
        extended = true;
    } else if (const KeyPair* p = find(std::begin(namedKeys), std::end(namedKeys), key)) {
        extended = p->extended;
    }
    if (extended) data |= keydata::extended;
    if (e.modifiers() & Qt::AltModifier) data |= keydata::alt;
    if (e.isAutoRepeat()) data |= keydata::previous;
    if (e.type() == QEvent::KeyRelease) data |= keydata::previous | keydata::transition;
    return data;
}

// Ctrl+C gives 3, that is 0x43 - 0x41 + 1. With Alt held as well the event's text decides, so that
// characters typed with Ctrl+Alt come through.
int characterOf(const QKeyEvent& e) {
    const Qt::KeyboardModifiers m = e.modifiers();
    const int key = e.key();
    // Ctrl with a letter types its control code, whatever the text says.
    if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    // The Delete key types nothing (its text may be DEL).
    if (key == Qt::Key_Delete) return -1;
    const QString text = e.text();
    if (text.isEmpty()) return -1;
    const char16_t c = text.at(0).unicode();
    // Half of a surrogate pair stands for a character beyond the 16-bit range, which Windows-1252
    // cannot hold.
    if (c >= 0xD800 && c <= 0xDFFF) return -1;
    const unsigned char b = byteOf1252(c);
    // A '?' for any other character is read as "not in the code page"; a typed question mark still
    // passes.
    if (b == '?' && c != u'?') return -1;
    return b;
}

// Other Qt flags, such as the keypad's, are dropped, so qtModifiersOf cannot bring them back.
int modifiersOf(Qt::KeyboardModifiers m) {
    int bits = 0;
    if (m & Qt::ShiftModifier) bits |= mod::shift;
    if (m & Qt::ControlModifier) bits |= mod::ctrl;
    if (m & Qt::AltModifier) bits |= mod::alt;
    return bits;
}

Qt::KeyboardModifiers qtModifiersOf(int modifiers) {
    Qt::KeyboardModifiers m;
    if (modifiers & mod::shift) m |= Qt::ShiftModifier;
    if (modifiers & mod::ctrl) m |= Qt::ControlModifier;
    if (modifiers & mod::alt) m |= Qt::AltModifier;
    return m;
}

PostedKey postedKeyOf(int virtualKey, int modifiers, const QString& text) {
    PostedKey k;
    k.modifiers = qtModifiersOf(modifiers);
    const bool shift = modifiers & mod::shift;
    // Ctrl together with Alt makes no control code, the same rule as in characterOf.
    const bool ctrl = (modifiers & mod::ctrl) && !(modifiers & mod::alt);
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        k.key = virtualKey;
        k.text = ctrl ? QString(QChar(virtualKey - 'A' + 1))
                      : QString(QChar(shift ? virtualKey : virtualKey - 'A' + 'a'));
    } else if (virtualKey >= vk::numpad0 && virtualKey <= vk::numpad0 + 9) {
        k.key = Qt::Key_0 + (virtualKey - vk::numpad0);
        // Without this flag virtualKeyOf would read the event as the digit of the main row.
        k.modifiers |= Qt::KeypadModifier;
        k.text = QString(QChar('0' + (virtualKey - vk::numpad0)));
    } else if (virtualKey >= vk::f1 && virtualKey <= vk::f1 + 23) {
        k.key = Qt::Key_F1 + (virtualKey - vk::f1);
    } else {
        for (const Shifted& s : usCharacters) {
            if (s.virtualKey != virtualKey) continue;
            const char c = shift ? s.shifted : s.plain;
            k.text = QString(QChar(c));
            // The key a US layout reports for that character.
            for (const KeyPair& p : namedKeys)
                if (p.virtualKey == virtualKey && p.qtKey == c) k.key = p.qtKey;
            // A digit key keeps its digit code under Shift: Shift+1 has the text '!' but the key
            // '1', replacing the Key_Exclam found just above.
            if (virtualKey >= '0' && virtualKey <= '9') k.key = virtualKey;
            if (k.key == Qt::Key_unknown) k.key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        }
        // Still unknown means that the key has no row in the character table. One without a named
        // row either stays Key_unknown.
        if (k.key == Qt::Key_unknown) {
            for (const KeyPair& p : namedKeys) {
                if (p.virtualKey == virtualKey) {
                    k.key = p.qtKey;
                    break;
                }
            }
            // Delete is left without text, in line with characterOf, which returns -1 for it.
            switch (virtualKey) {
                case vk::back: k.text = QStringLiteral("\b"); break;
                case vk::tab: k.text = QStringLiteral("\t"); break;
                case vk::enter: k.text = QStringLiteral("\r"); break;
                case vk::escape: k.text = QStringLiteral("\x1b"); break;
                case vk::space: k.text = QStringLiteral(" "); break;
                default: break;
            }
        }
    }
    if (!text.isEmpty()) {
        k.text = text;
        // With no virtual key given, the key comes from the text's first character in upper case:
        // 'é' (0xE9) gives 0xC9, Qt's code for that letter, while '€' (0x20AC) lies above 0xFF and
        // leaves the key unknown.
        if (virtualKey == 0) {
            const char16_t c = text.at(0).toUpper().unicode();
            k.key = c <= 0xFF ? static_cast<int>(c) : static_cast<int>(Qt::Key_unknown);
        }
    }
    return k;
}

}  // namespace kit::qt
