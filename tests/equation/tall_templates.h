// The tall constructions of equations whose ink the tests hold against the
// boxes the engine measures, in the builder's notation: fences of every
// kind from one to six rows tall, bra-kets, integrals, sums and products,
// roots, lines over and under, arrows and fractions; and what a test finds
// past a box.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace eqtest {

// Ink found outside a box [left, right) x [top, bottom): how far it reaches
// past each side (0 when it does not).
struct Spill {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any() const { return left || top || right || bottom; }
    // Takes in the inked pixel (x, y).
    void take(int x, int y, int boxLeft, int boxTop, int boxRight, int boxBottom) {
        left = std::max(left, boxLeft - x);
        top = std::max(top, boxTop - y);
        right = std::max(right, x + 1 - boxRight);
        bottom = std::max(bottom, y + 1 - boxBottom);
    }
};

inline std::string describe(const Spill& s) {
    std::ostringstream o;
    o << "ink past the box: left " << s.left << ", top " << s.top << ", right " << s.right << ", bottom "
      << s.bottom;
    return o.str();
}

// A stack of n rows of upright text without descenders (the letters' own
// ink is not what these tests look at).
inline std::string rows(int n) {
    std::string s = "{\\T1:0 ";
    for (int i = 0; i < n; ++i) s += "{Hx}";
    return s + "}";
}

// The constructions, each at level 0.
inline std::vector<std::string> tallTemplates() {
    std::vector<std::string> out;
    // Fences: the six delimiter kinds on both sides, and two mixed pairs.
    for (int kind = 1; kind <= 6; ++kind)
        for (int n = 1; n <= 6; ++n)
            out.push_back("{\\T2:" + std::to_string(kind * 16 + kind) + " {" + rows(n) + "}}");
    for (int n : {1, 3, 6}) {
        out.push_back("{\\T2:35 {" + rows(n) + "}}");  // bracket, brace
        out.push_back("{\\T2:97 {" + rows(n) + "}}");  // bar, parenthesis
    }
    // Bra-kets, round and angled.
    for (int variant : {0, 1})
        for (int n : {1, 2, 4, 6})
            out.push_back("{\\T3:" + std::to_string(variant) + " {" + rows(n) + "}{x}}");
    // Integrals, with one to three signs, limits and rings.
    for (const char* t : {"{\\T18:1 {x}}", "{\\T18:3 {x}}", "{\\T19:1 {x}{0}}", "{\\T20:2 {x}{0}}",
                          "{\\T21:1 {1}{x}{0}}", "{\\T22:2 {1}{x}{0}}", "{\\T23:1 {x}}", "{\\T23:2 {x}}",
                          "{\\T24:1 {x}{S}}", "{\\T25:3 {x}{S}}"})
        out.push_back(t);
    out.push_back("{\\T18:1 {" + rows(4) + "}}");
    // Sums, products and the integral as a big operator.
    for (const char* t : {"{\\T13:229 {x}}", "{\\T14:229 {x}{i}}", "{\\T15:229 {x}{i}}", "{\\T16:229 {n}{x}{i}}",
                          "{\\T17:229 {n}{x}{i}}", "{\\T13:213 {x}}", "{\\T16:213 {n}{x}{i}}", "{\\T13:242 {x}}",
                          "{\\T16:242 {n}{x}{i}}"})
        out.push_back(t);
    out.push_back("{\\T13:229 {" + rows(4) + "}}");
    // Roots with an index, narrow and wide, and without one.
    for (const std::string& radicand : {std::string("{x}"), "{" + rows(3) + "}"})
        for (const char* index : {"{3}", "{123}"}) out.push_back("{\\T6:0 " + std::string(index) + radicand + "}");
    out.push_back("{\\T7:0 {x}}");
    out.push_back("{\\T7:0 {" + rows(5) + "}}");
    // Lines over and under: single, double, and one of each.
    for (int v : {0x10, 0x01, 0x11, 0x22, 0x21, 0x12}) out.push_back("{\\T28:" + std::to_string(v) + " {Hx}}");
    // Arrows over and under a label, heads left, right and both.
    for (int code : {26, 27})
        for (int heads : {172, 174, 0})
            out.push_back("{\\T" + std::to_string(code) + ":" + std::to_string(heads) + " {abc}}");
    // Fractions: stacked, slanted and in line.
    for (int v : {1, 2, 3}) out.push_back("{\\T4:" + std::to_string(v) + " {" + rows(2) + "}{x}}");
    return out;
}

// The construction with its text upright (an italic letter's foot may reach
// left of its cell), at a size level: 1 in a superscript, 2 in a
// superscript of a superscript.
inline std::string atLevel(const std::string& c, int level) {
    if (level == 0) return "{<st=0>" + c.substr(1);
    if (level == 1) return "{<st=0>x{\\T8:1 " + c + "}}";
    return "{<st=0>x{\\T8:1 {x{\\T8:1 " + c + "}}}}";
}

}  // namespace eqtest
