// The common part of a graph's or image's record over either stream: in a
// file with its tag (a failed read reports false), on a tape the 17 bytes
// without it. A reader that cannot read the common part marks the stream
// and reads nothing more.
#pragma once

#include "core/stream.h"
#include "document/embed/object.h"

namespace plotio {

inline bool readCommon(qObject& o, qFileStream& in) { return o.qObject::readFromFile(in) != 0; }
inline bool readCommon(qObject& o, qTape& tape) {
    o.qObject::readFromTape(tape);
    return tape.error() == 0;
}
inline void writeCommon(qObject& o, qFileStream& out) { o.qObject::writeToFile(out); }
inline void writeCommon(qObject& o, qTape& tape) { o.qObject::writeToTape(tape); }

}  // namespace plotio
