/*
 * Function-local statics build the buffer once; later calls only clear it.
 */
#include "values/formatscratch.h"

numformat::BoundedText& formatScratch() {
    static char buffer[kFormatScratchCapacity];
    static numformat::BoundedText text(buffer, sizeof buffer);
    text.clear();
    return text;
}
