// The free-memory check that guards the commands that allocate much: below
// 256 KB of available memory they refuse with a message box instead of
// running into failed allocations halfway.
#pragma once

#include <cstdint>

#include "kit/dialogs/message.h"

// Bytes available for new allocations, as the system reports them.
std::uint64_t availableMemory();

// Below this many available bytes memory counts as very low.
constexpr std::uint64_t veryLowMemoryLimit = 0x40000;  // 256 KB

// The refusals. The document window and the text editor use the short text,
// every other command the one with three trailing blanks.
inline constexpr const char* memoryVeryLowText = "Memory is very low.  \nOperation aborted.   ";
inline constexpr const char* memoryVeryLowEditorText = "Memory is very low.  \nOperation aborted.";

// Compared as unsigned 64-bit: a machine with more than 4 GB free is never
// mistaken for one with little.
bool isMemoryVeryLow();

// When memory is very low, shows `text` in a box of `style` (exclamation by
// default) with `caption` over `parent` and returns true: the caller then
// abandons the operation. Otherwise shows nothing and returns false.
bool refuseWhenMemoryVeryLow(const char* text = memoryVeryLowText, const char* caption = "Pelmor",
                             int style = kit::mb::ok | kit::mb::iconExclamation,
                             kit::Window* parent = nullptr);
