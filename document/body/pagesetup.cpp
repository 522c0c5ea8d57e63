/*
 * Reads and writes the page-setup record field by field, with no padding between fields; the two
 * methods must keep the same order.
 */
#include "document/body/pagesetup.h"

#include <cmath>

#include "core/streams/stream.h"
#include "document/format/streamio.h"

int qPageSetup::readFromFile(qFileStream& in) {
    if (docio::u8(in) != kTag || in.error()) return 0;
    in.readRaw(flags).readRaw(superscriptOffset).readRaw(subscriptOffset);
    // Same sequence as the list in writeToFile; swapping two entries would exchange their values
    // without any error.
    double* lengths[] = {&defaultDistance, &paperWidth, &paperHeight, &margins[0], &margins[1],
                         &margins[2],      &margins[3], &headerDistance, &footerDistance};
    for (double* l : lengths) {
        in.readRaw(*l);
        // Fields before the refused length have already been overwritten.
        if (in.error() || !std::isfinite(*l)) return 0;
    }
    return in.error() ? 0 : 1;
}

int qPageSetup::writeToFile(qFileStream& out) const {
    out.writeByte(kTag).writeRaw(flags).writeRaw(superscriptOffset).writeRaw(subscriptOffset);
    for (double l : {defaultDistance, paperWidth, paperHeight, margins[0], margins[1], margins[2], margins[3],
                     headerDistance, footerDistance})
        out.writeRaw(l);
    return out.error() ? 0 : 1;
}
