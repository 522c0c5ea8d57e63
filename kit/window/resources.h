// The program's bitmap resources, by resource id. The parts of the program
// that own a bitmap (button faces, the ruler's markers) register the bytes of
// its picture file at start-up; loading makes a new bitmap from them.
#pragma once

#include <cstddef>
#include <memory>

#include "kit/draw/bitmap.h"

namespace kit {

// Registers (or replaces) the picture bytes of a resource; they are copied.
void registerBitmapResource(int id, const unsigned char* bytes, std::size_t count);
void unregisterBitmapResource(int id);
bool hasBitmapResource(int id);

// A new bitmap made from the resource; null when the id is unknown, its bytes
// are no picture or the memory cannot be had.
std::unique_ptr<Bitmap> loadBitmapResource(int id);

}  // namespace kit
