// Shared by the object output tests: a metafile read back by wmf2svg.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "kit/byte_files.h"
#include "kit/metafile/wmf.h"

namespace rtfpicture {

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

// The texts of an SVG's text elements, run together in order: a text that
// a metafile places glyph by glyph reads whole.
inline std::string shownText(const std::string& svg) {
    std::string out;
    const std::regex text(">([^<]*)</text>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it)
        out += (*it)[1].str();
    return out;
}

}  // namespace rtfpicture
