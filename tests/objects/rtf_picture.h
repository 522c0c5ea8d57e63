// The picture of an object's RTF group, as a metafile: the extents of
// \picw and \pich and the hexadecimal bytes up to the group's end.
#pragma once

#include <regex>
#include <string>

#include "kit/wmf.h"

namespace rtfpicture {

inline kit::Metafile pictureOf(const std::string& rtf) {
    kit::Metafile m;
    std::smatch found;
    if (!std::regex_search(rtf, found, std::regex("\\\\picw(\\d+)\\\\pich(\\d+)[^\\n]*\\n([0-9a-f\\n]+)\\}"))) return m;
    m.xExt = std::stoi(found[1]);
    m.yExt = std::stoi(found[2]);
    std::string hex;
    for (char c : std::string(found[3]))
        if (c != '\n') hex += c;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        m.bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return m;
}

}  // namespace rtfpicture
