// Kit-internal: the Qt pointer of a kit cursor id.
#pragma once

#include <QCursor>

namespace kit::qt {

QCursor cursorOf(int cursorId);

}  // namespace kit::qt
