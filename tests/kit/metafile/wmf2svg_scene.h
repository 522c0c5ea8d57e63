// What libwmf's wmf2svg makes of the kit's metafiles: the scene the metafile
// tests draw (through the record writer and through the metafile display)
// read back as SVG, every shape and text where the scene put it relative to
// the others (the picture may be moved and scaled as a whole). The scene, in
// logical units of a 400 x 300 window: a rectangle (20, 20)-(120, 80) with a
// green hatch, a red ellipse (200, 20)-(300, 80), a triangle (20, 200),
// (120, 200), (70, 120), a line (150, 150)-(380, 150), the texts "Pelmor" at
// (200, 200) and "scene" at (200, 240) in a 24-pixel face, and a bitmap
// stretched to (150, 250)-(190, 290).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>

#include "kit/byte_files.h"
#include "kit/metafile/wmf.h"

namespace wmf2svg {

inline double attribute(const std::string& element, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(element, m, std::regex("[ \\t\\n]" + name + "=\"([-0-9.]+)"))) return -1e9;
    return std::stod(m[1]);
}

// The first element of a kind in an SVG text (its start tag up to the end of
// its attributes), empty when there is none.
inline std::string element(const std::string& svg, const std::string& tag) {
    const std::size_t at = svg.find("<" + tag + " ");
    if (at == std::string::npos) return {};
    return svg.substr(at, svg.find('>', at) - at);
}

// The metafile of the first RTF picture in a text (\pict\wmetafileN with
// its \picw and \pich, the bytes in hexadecimal); empty when there is none.
inline kit::Metafile rtfPicture(const std::string& rtf) {
    kit::Metafile m;
    std::smatch found;
    if (!std::regex_search(rtf, found, std::regex("\\\\wmetafile(\\d+)\\\\picw(\\d+)\\\\pich(\\d+)[^\\n]*\\n([0-9a-f\\n]+)\\}")))
        return m;
    m.mappingMode = std::stoi(found[1]);
    m.xExt = std::stoi(found[2]);
    m.yExt = std::stoi(found[3]);
    std::string hex;
    for (char c : std::string(found[4]))
        if (c != '\n') hex += c;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        m.bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return m;
}

}  // namespace wmf2svg

inline void expectSceneThroughWmf2svg(const kit::Metafile& m) {
    using namespace testbytes;
    using wmf2svg::attribute;
    using wmf2svg::element;
    const char* wmf2svg = "/usr/bin/wmf2svg";
    if (!haveTool(wmf2svg)) GTEST_SKIP() << wmf2svg << " is missing (Debian package libwmf-bin)";
    Bytes placeable;
    std::string why;
    ASSERT_TRUE(kit::writePlaceable(m, &placeable, &why)) << why;
    for (bool withHeader : {true, false}) {
        const std::string what = withHeader ? "placeable" : "plain";
        const std::string path = tempPath("scene-" + what + ".wmf");
        writeFile(path, withHeader ? placeable : m.bytes);
        const std::string svgPath = path + ".svg";
        const std::string out = run(std::string(wmf2svg) + " --inline -o " + svgPath + " " + path + " 2>&1");
        EXPECT_EQ(out.find("(failed)"), std::string::npos) << out;
        std::ifstream in(svgPath);
        const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(path.c_str());
        std::remove(svgPath.c_str());

        // The rectangle (20, 20)-(120, 80) fixes the map from the scene to the picture.
        const std::string rect = element(svg, "rect");
        ASSERT_FALSE(rect.empty()) << what << svg;
        EXPECT_NE(rect.find("fill:green"), std::string::npos) << what << rect;
        const double sx = attribute(rect, "width") / 100, sy = attribute(rect, "height") / 60;
        const double x0 = attribute(rect, "x") - 20 * sx, y0 = attribute(rect, "y") - 20 * sy;
        auto expectAt = [&](double x, double y, double lx, double ly, const std::string& shape) {
            EXPECT_NEAR((x - x0) / sx, lx, 1.5) << what << " " << shape << "\n" << svg;
            EXPECT_NEAR((y - y0) / sy, ly, 1.5) << what << " " << shape << "\n" << svg;
        };
        const std::string ellipse = element(svg, "ellipse");
        expectAt(attribute(ellipse, "cx"), attribute(ellipse, "cy"), 250, 50, "ellipse");
        EXPECT_NEAR(attribute(ellipse, "rx") / sx, 50, 1.5) << what;
        EXPECT_NE(ellipse.find("fill:red"), std::string::npos) << what << ellipse;
        std::smatch pts;
        const std::string polygon = element(svg, "polygon");
        ASSERT_TRUE(std::regex_search(polygon, pts, std::regex("points=\"([-0-9.]+),([-0-9.]+)\\s+([-0-9.]+),([-0-9.]+)\\s+([-0-9.]+),([-0-9.]+)")))
            << what << polygon;
        expectAt(std::stod(pts[1]), std::stod(pts[2]), 20, 200, "polygon");
        expectAt(std::stod(pts[5]), std::stod(pts[6]), 70, 120, "polygon apex");
        const std::string line = element(svg, "line");
        expectAt(attribute(line, "x1"), attribute(line, "y1"), 150, 150, "line start");
        expectAt(attribute(line, "x2"), attribute(line, "y2"), 380, 150, "line end");
        const std::string image = element(svg, "image");
        expectAt(attribute(image, "x"), attribute(image, "y"), 150, 250, "bitmap");
        // Texts: drawn at the given left edge, their baselines below the given
        // top (whole, or glyph by glyph where the metafile gives advances).
        for (const auto& [text, top] : {std::pair<std::string, double>{"Pelmor", 200}, {"scene", 240}}) {
            std::smatch t;
            const std::string shown = "(?:" + text + "|" + text.substr(0, 1) + ")";
            ASSERT_TRUE(std::regex_search(svg, t, std::regex("matrix\\([-0-9. ]+ ([-0-9.]+) ([-0-9.]+)\\)\"\\s*>" + shown + "<")))
                << what << " " << text << "\n" << svg;
            EXPECT_NEAR((std::stod(t[1]) - x0) / sx, 200, 1.5) << what << " " << text;
            const double baseline = (std::stod(t[2]) - y0) / sy;
            EXPECT_GT(baseline, top + 10) << what << " " << text;
            EXPECT_LT(baseline, top + 30) << what << " " << text;
        }
    }
}

