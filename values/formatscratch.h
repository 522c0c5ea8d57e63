// The one text buffer into which every value class formats numbers before
// their text joins a string value. It holds 32000 characters; a text that
// does not fit is cut there, and the writer stops at a full buffer.
#pragma once

#include <cstddef>

#include "core/text/numformat.h"

inline constexpr std::size_t kFormatScratchCapacity = 32000;

// The shared buffer, emptied on every hand-out. Its text is valid until the
// next call; single-threaded, as all value computation is.
numformat::BoundedText& formatScratch();
