// Small questions asked of a paragraph's laid-out lines, and where a line
// starts. A line without specification (a separator) answers 0.
#pragma once

#include <cstdint>

class qDocInfo;
class qEditLine;
class qStyleTable;
struct qParaAttrBase;

namespace doctext {

int lineCount(const qEditLine& para);
// The index of the line that holds the offset (0 for offset 0 or less);
// with atEnd the offset counts as the end of the line before it.
int lineOfOffset(const qEditLine& para, std::int32_t offset, bool atEnd);
// The height of line k in mm: the resolved line spacing snapped to device
// units, or the line's own height when larger; the spacing alone past the
// last line.
double lineHeightAt(const qEditLine& para, int k, const qDocInfo& info);
// The keep-with-next field, taking the style's when it is 3.
int isKeepWithNext(const qEditLine& para, const qStyleTable& styles);

// Where a line of content width `widthPx` (pixels of the document info's
// device) starts, in mm and in pixels; `attr` is resolved.
double lineStartX(const qParaAttrBase& attr, const qDocInfo& info, std::int32_t widthPx, int line);
std::int32_t lineStartPx(const qParaAttrBase& attr, const qDocInfo& info, std::int32_t widthPx, int line);

}  // namespace doctext
