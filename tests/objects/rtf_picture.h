// Shared by the object output tests: the metafile of the first RTF picture
// group in a text (its \picw and \pich as the extents, its hex digits as
// the bytes); empty when there is none.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "kit/byte_files.h"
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

inline constexpr const char* kWmf2svg = "/usr/bin/wmf2svg";

// The SVG that wmf2svg makes of a metafile written as a placeable file
// named `name` in the temporary folder (removed after); the test fails when
// the file cannot be written or wmf2svg reports a failure.
inline std::string svgOf(const kit::Metafile& m, const std::string& name) {
    testbytes::Bytes placeable;
    std::string why;
    EXPECT_TRUE(kit::writePlaceable(m, &placeable, &why)) << why;
    const std::string wmf = testbytes::tempPath(name), svgPath = wmf + ".svg";
    testbytes::writeFile(wmf, placeable);
    const std::string out = testbytes::run(std::string(kWmf2svg) + " --inline -o " + svgPath + " " + wmf + " 2>&1");
    EXPECT_EQ(out.find("(failed)"), std::string::npos) << out;
    std::ifstream in(svgPath);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(wmf.c_str());
    std::remove(svgPath.c_str());
    return svg;
}

}  // namespace rtfpicture
