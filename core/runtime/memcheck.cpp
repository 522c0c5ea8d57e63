/*
 * Compares the system's free-memory figure with a fixed limit and turns a shortfall into a refusal
 * message.
 */
#include "memcheck.h"

#include "core/text/messages.h"
#include "kit/system/system.h"

std::uint64_t availableMemory() { return kit::availableMemory(); }

// The limit itself passes: 262144 available bytes give false, 262143 give true.
bool isMemoryVeryLow() { return availableMemory() < veryLowMemoryLimit; }

bool refuseWhenMemoryVeryLow(const char* text, const char* caption, int style, kit::Window* parent) {
    if (!isMemoryVeryLow()) return false;
    qMessage refusal(text, caption, style, parent);
    return true;
}
