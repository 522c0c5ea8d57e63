// Queries of the running system.
#pragma once

#include <cstdint>
#include <string>

namespace kit {

// Bytes of memory available for new allocations (MemAvailable of
// /proc/meminfo); a large value when it cannot be read.
std::uint64_t availableMemory();

// Tests may fix the figure availableMemory() reports; a negative value
// returns to the real figure.
void setAvailableMemoryForTesting(std::int64_t bytes);

// Bytes of memory this process can hold at most: the machine's physical
// memory, or less when the process's address space or its control groups
// (kit/system/controlgroups.h) are limited to less. The groups' limit is
// read at the first call and kept for the process's life (a process does
// not change groups, and the reading costs more than a short run): later
// calls read no file.
std::uint64_t memoryForProcess();

// The folder of the running executable, without a trailing slash (the
// current folder when the executable cannot be found). Folder names are
// Windows-1252, as every file name inside the system (kit/system/filenames.h).
std::string programFolder();

// The user's configuration folder for this program
// ($XDG_CONFIG_HOME/pelmor, default ~/.config/pelmor), created when missing.
// A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask.
std::string configFolder();

// The processors this process may run on (its affinity mask, so that a
// program started under taskset or in a limited container counts only
// those), at least 1.
unsigned processorCount();

}  // namespace kit
