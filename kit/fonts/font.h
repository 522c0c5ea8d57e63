// Fonts of the window system, requested as the system's code describes them:
// a face name, a height in logical units (negative: the character height,
// positive: the cell height, 0: the default), a weight, italic, underline, an
// escapement and a character set. Finding the installed face that serves a
// requested name (the metric twins of the usual faces) is left to the
// platform's font matching; matchedFace() tells which face it chose.
#pragma once

#include <memory>
#include <string>

namespace kit {

namespace charset {
constexpr int ansi = 0;
constexpr int symbol = 2;
}  // namespace charset

// Pitch and family byte: the pitch in the low two bits, the family in the
// high nibble.
namespace pitch {
constexpr int defaultPitch = 0;
constexpr int fixed = 1;
constexpr int variable = 2;
}  // namespace pitch
namespace family {
constexpr int dontCare = 0x00;
constexpr int roman = 0x10;
constexpr int swiss = 0x20;
constexpr int modern = 0x30;
}  // namespace family

// The tallest font made, in pixels (its character height, or its cell for
// a positive request height): a taller request is made at this height, as
// the font engines compute no metrics past it.
inline constexpr int kMaxFontPixels = 16384;

struct FontRequest {
    std::string face;  // single-byte Windows-1252 text
    int height = 0;
    int weight = 400;  // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    int escapement = 0;  // tenths of a degree, counter-clockwise; the display turns the text
    int charSet = charset::ansi;
    int pitchAndFamily = pitch::defaultPitch | family::dontCare;
    friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

class Font {
public:
    // The font for the request; null when it cannot be made.
    static std::unique_ptr<Font> create(const FontRequest& request);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontRequest& request() const { return request_; }
    // The family of the installed face that the platform matched.
    std::string matchedFace() const;
    // The character height in pixels that the font was made with.
    int pixelSize() const;
    bool fixedPitch() const;

    struct State;
    const State& state() const { return *d_; }

private:
    Font(const FontRequest& request, std::unique_ptr<State> state);
    FontRequest request_;
    std::unique_ptr<State> d_;
};

// What the installed-font list tells about a face, as the font cache asks
// before it makes a font: whether the face is known, its pitch, family and
// character set. An unknown face answers found = false and the defaults.
struct FaceDescription {
    bool found = false;
    int pitch = pitch::defaultPitch;
    int family = family::dontCare;
    int charSet = charset::ansi;
};
FaceDescription describeFace(const std::string& face);

// Tests make font creation fail, as an exhausted system would, to check that
// callers keep their state.
void failFontCreationForTesting(bool fail);

}  // namespace kit
