// Kit-internal: Qt strings from and to the system's single-byte text.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "kit/fonts/text_codec.h"

namespace kit::qt {

inline QString toQString(std::string_view text1252) {
    std::u16string u = toUtf16(text1252);
    return QString(reinterpret_cast<const QChar*>(u.data()), static_cast<qsizetype>(u.size()));
}

inline std::string fromQString(const QString& text) {
    return fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                         static_cast<std::size_t>(text.size())));
}

}  // namespace kit::qt
