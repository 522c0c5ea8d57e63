// The system's string type: a growable byte string. Text is single bytes
// (Windows-1252) everywhere inside the system; conversion to Unicode happens
// only at the platform layer's boundary.
#pragma once

#include <string>

using qString = std::string;
