// Keyboard and mouse input as the system's code reads it: keys by Windows
// virtual-key code with the key data word, typed characters as
// Windows-1252 bytes, mouse events with signed client coordinates, the key
// state of the modifiers, and the accelerator table.
#pragma once

#include <cstdint>

namespace kit {

// Virtual-key codes. Letters and digits are their upper-case ASCII codes
// ('A'..'Z', '0'..'9').
namespace vk {
constexpr int back = 0x08;
constexpr int tab = 0x09;
constexpr int enter = 0x0D;
constexpr int shift = 0x10;
constexpr int control = 0x11;
constexpr int alt = 0x12;  // VK_MENU
constexpr int pause = 0x13;
constexpr int capital = 0x14;
constexpr int escape = 0x1B;
constexpr int space = 0x20;
constexpr int pageUp = 0x21;
constexpr int pageDown = 0x22;
constexpr int end = 0x23;
constexpr int home = 0x24;
constexpr int left = 0x25;
constexpr int up = 0x26;
constexpr int right = 0x27;
constexpr int down = 0x28;
constexpr int insert = 0x2D;
constexpr int del = 0x2E;
constexpr int numpad0 = 0x60;  // .. numpad9 = 0x69
constexpr int multiply = 0x6A;
constexpr int add = 0x6B;
constexpr int subtract = 0x6D;
constexpr int decimal = 0x6E;
constexpr int divide = 0x6F;
constexpr int f1 = 0x70;  // .. f24 = 0x87
constexpr int numLock = 0x90;
constexpr int scrollLock = 0x91;
constexpr int oem1 = 0xBA;  // ';'
constexpr int oemPlus = 0xBB;
constexpr int oemComma = 0xBC;
constexpr int oemMinus = 0xBD;
constexpr int oemPeriod = 0xBE;
constexpr int oem2 = 0xBF;  // '/'
constexpr int oem3 = 0xC0;  // '`'
constexpr int oem4 = 0xDB;  // '['
constexpr int oem5 = 0xDC;  // '\'
constexpr int oem6 = 0xDD;  // ']'
constexpr int oem7 = 0xDE;  // '\''
}  // namespace vk

// Bits of the key data word: the repeat count is its low word (1 here),
// then the flags below.
namespace keydata {
constexpr std::uint32_t extended = 1u << 24;    // a key of the enhanced keyboard
constexpr std::uint32_t alt = 1u << 29;         // the context code: Alt held
constexpr std::uint32_t previous = 1u << 30;    // the key was down before (auto-repeat)
constexpr std::uint32_t transition = 1u << 31;  // set for a release
}  // namespace keydata

// Modifier bits of accelerators and posted test input.
namespace mod {
constexpr int shift = 1;
constexpr int ctrl = 2;
constexpr int alt = 4;
}  // namespace mod

// Mouse key-state bits, as the mouse events carry them.
namespace mk {
constexpr int leftButton = 0x01;
constexpr int rightButton = 0x02;
constexpr int shift = 0x04;
constexpr int control = 0x08;
constexpr int middleButton = 0x10;
}  // namespace mk

struct KeyEvent {
    int virtualKey = 0;
    std::uint32_t keyData = 1;
    bool extended() const { return (keyData & keydata::extended) != 0; }
    bool alt() const { return (keyData & keydata::alt) != 0; }
};

// A typed character: the Windows-1252 byte (a control code for Ctrl with a
// letter: Ctrl+C is 3) and the key data of the key that typed it.
struct CharEvent {
    unsigned char code = 0;
    std::uint32_t keyData = 1;
    bool alt() const { return (keyData & keydata::alt) != 0; }
};

// Buttons: 1 left, 2 right, 3 middle; 0 for a move.
struct MouseEvent {
    int x = 0;
    int y = 0;
    int button = 0;
    int keys = 0;  // mk bits
    bool shift() const { return (keys & mk::shift) != 0; }
    bool ctrl() const { return (keys & mk::control) != 0; }
};

// One accelerator: a key with exactly these modifiers gives the command.
struct Accelerator {
    int virtualKey = 0;
    int modifiers = 0;
    int command = 0;
};

// Whether a key is down as of the input event being handled: vk::shift,
// vk::control, vk::alt and vk::escape are tracked.
bool isKeyDown(int virtualKey);

// Tests fix the answer for a key; clearing returns every key to the events.
void setKeyStateForTesting(int virtualKey, bool down);
void clearKeyStatesForTesting();

}  // namespace kit
