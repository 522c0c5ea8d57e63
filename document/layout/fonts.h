// The fonts layout and drawing measure with, and the displays they measure
// on. Lines are broken on the reference display (the printer, or the 600 dpi
// reference printer when none is installed), so the screen and the paper
// break alike; the screen's widths are recorded beside the reference's.
#pragma once

#include <cstdint>

#include "document/format/charattr.h"

class qDocInfo;
namespace kit {
class Display;
}

namespace doclayout {

// The display the document's reference fonts are selected on (where
// qDocInfo::selectFont puts them): the printer, the 600 dpi reference
// printer, or the screen when the printer is the screen.
kit::Display* referenceDisplay(qDocInfo& doc);
// Reference units (printer dots) and screen pixels per millimetre.
double referenceUnitsPerMmX(qDocInfo& doc);
double referenceUnitsPerMmY(qDocInfo& doc);
double displayPixelsPerMmX(qDocInfo& doc);

// The style bits a font is chosen by: each field on or off (an inheriting
// field that stayed unresolved reads as off), bits 6-7 dropped.
std::uint8_t fontStyleBits(std::uint8_t style);
// Raised or lowered text (a vertical offset other than 0) is measured and
// drawn at 60% of its size, rounded.
bool isOffset(const qCharAttr& resolved);
int smallSize(int size);

}  // namespace doclayout
