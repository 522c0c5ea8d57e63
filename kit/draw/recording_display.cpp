/*
 * Turns calls on a display into lines of text, in a log that a display and the bitmap displays
 * made from it hold in common. State changes write their line first and then pass to the base
 * class, which keeps the real state; drawing calls write a line and touch no pixels. The helpers
 * at the top fix the wording of colours, numbers, strings, pens, brushes and fonts, so equal
 * arguments give equal lines. Measuring depends on the current font's request alone, and writes
 * nothing.
 */
#include "recording_display.h"

#include <cstdio>
#include <cstring>

#include "kit/fonts/font.h"

namespace kit {

namespace {

// The mask drops anything above the 24 colour bits, so the result is exactly six digits and fits
// the buffer with its closing zero.
std::string hex(Color c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%06x", static_cast<unsigned>(c & 0xFFFFFFu));
    return buffer;
}

// The separator goes in only once something has been written, so there is no blank at either end
// and callers add their own around the result: {3, -4} gives "3 -4".
std::string numbers(std::initializer_list<long long> values) {
    std::string out;
    for (long long v : values) {
        if (!out.empty()) out += ' ';
        out += std::to_string(v);
    }
    return out;
}

// Takes exactly `count` bytes, zero bytes included, and doesn't look for a terminator. A line feed
// in the text becomes \x0A, so it can't split a log line.
std::string quoted(const char* text, int count) {
    std::string out = "\"";
    for (int i = 0; i < count; ++i) {
        // Unsigned, so that byte 0xE9 is compared as 233 and printed as \xE9; a negative char
        // would be widened and print more digits.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 32 && c <= 126) {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        }
    }
    return out + "\"";
}

// Styles other than null are all written as solid, which is how such pens draw, so two pens
// differing only in such a style log the same text.
std::string penText(const Pen& pen) {
    if (pen.isNull()) return "null";
    return "solid " + std::to_string(pen.width) + " " + hex(pen.color);
}

std::string brushText(const Brush& brush) {
    if (brush.isNull()) return "null";
    if (brush.style == brushstyle::hatched) return "hatch " + std::to_string(brush.hatch) + " " + hex(brush.color);
    return "solid " + hex(brush.color);
}

// A null font is written as "none". The height is the requested one with its sign, not the E
// worked out from it.
std::string fontText(const Font* font) {
    if (!font) return "none";
    const FontRequest& r = font->request();
    std::string out = quoted(r.face.data(), static_cast<int>(r.face.size())) + " " + std::to_string(r.height) + " " +
                      std::to_string(r.weight);
    if (r.italic) out += " italic";
    if (r.underline) out += " underline";
    if (r.escapement != 0) out += " esc " + std::to_string(r.escapement);
    return out;
}

// A cell height of 16 gives 16 - 2 = 14, and a height of -12 gives 12. Cell heights below 6 lose
// nothing, as h / 6 is then 0.
int emOf(const FontRequest& request) {
    if (request.height < 0) return -request.height;
    if (request.height > 0) return request.height - request.height / 6;
    return 20;
}

}  // namespace

RecordingDisplay::RecordingDisplay(int kind, int dpi, int width, int height)
    : Display(kind, dpi, dpi), log_(std::make_shared<Log>()), name_("recording"), size_{width, height} {}

// Shares the maker's log instead of starting one, so lines of both displays stay in the order of
// the calls. The name is kept without the colon because copies from this display log it as their
// source.
RecordingDisplay::RecordingDisplay(std::shared_ptr<Log> log, std::string prefix, int dpi, int width, int height)
    : Display(displaykind::bitmap, dpi, dpi), log_(std::move(log)), size_{width, height} {
    name_ = prefix;
    prefix_ = prefix + ": ";
}

RecordingDisplay::~RecordingDisplay() = default;

std::string RecordingDisplay::logText() const {
    std::string out;
    for (const std::string& line : log_->lines) out += line + "\n";
    return out;
}

// Every line passes through here, which is what puts the prefix on a bitmap display's lines; the
// display made by the public constructor has an empty prefix.
void RecordingDisplay::write(const std::string& line) { log_->lines.push_back(prefix_ + line); }

// The descent cancels out of the height, leaving E + E / 5. For a cell of 16, E is 14: leading 2,
// descent 3, ascent 13, height 16. Truncation can make the height differ from the cell asked for:
// 11 gives E = 10 and a height of 12.
TextMetrics RecordingDisplay::metricsFor(const FontRequest& request) {
    const int e = emOf(request);
    TextMetrics m;
    m.internalLeading = e / 5;
    m.descent = e / 4;
    m.ascent = e + e / 5 - e / 4;
    m.height = m.ascent + m.descent;
    m.externalLeading = e / 10;
    m.averageWidth = e / 2;
    m.overhang = 0;
    return m;
}

int RecordingDisplay::advanceOf(const FontRequest& request, unsigned char byte) {
    const int e = emOf(request);
    // Multiplying before dividing keeps precision: with E = 14 a blank is 42 / 10 = 4 wide, and
    // other bytes are 7.
    return byte == ' ' ? 3 * e / 10 : e / 2;
}

// --- state --------------------------------------------------------------------------

void RecordingDisplay::lock() {
    write("lock");
    Display::lock();
}

void RecordingDisplay::unlock() {
    write("unlock");
    Display::unlock();
}

int RecordingDisplay::saveState() {
    write("save");
    return Display::saveState();
}

bool RecordingDisplay::restoreState(int level) {
    // Written before the base class decides, so a restore that returns false is in the log as
    // well.
    write("restore " + std::to_string(level));
    return Display::restoreState(level);
}

void RecordingDisplay::pushPen(const Pen& pen) {
    write("pen push " + penText(pen));
    Display::pushPen(pen);
}

std::optional<Pen> RecordingDisplay::popPen() {
    // The line doesn't say which pen came off, or whether there was one; the return value tells
    // that.
    write("pen pop");
    return Display::popPen();
}

Pen RecordingDisplay::replacePen(const Pen& pen) {
    write("pen replace " + penText(pen));
    return Display::replacePen(pen);
}

void RecordingDisplay::pushBrush(const Brush& brush) {
    write("brush push " + brushText(brush));
    Display::pushBrush(brush);
}

std::optional<Brush> RecordingDisplay::popBrush() {
    write("brush pop");
    return Display::popBrush();
}

Brush RecordingDisplay::replaceBrush(const Brush& brush) {
    write("brush replace " + brushText(brush));
    return Display::replaceBrush(brush);
}

void RecordingDisplay::pushFont(const Font* font) {
    write("font push " + fontText(font));
    Display::pushFont(font);
}

const Font* RecordingDisplay::popFont() {
    write("font pop");
    return Display::popFont();
}

const Font* RecordingDisplay::replaceFont(const Font* font) {
    write("font replace " + fontText(font));
    return Display::replaceFont(font);
}

Color RecordingDisplay::setTextColor(Color color) {
    write("textcolor " + hex(color));
    return Display::setTextColor(color);
}

Color RecordingDisplay::setBackgroundColor(Color color) {
    write("bkcolor " + hex(color));
    return Display::setBackgroundColor(color);
}

int RecordingDisplay::setBackgroundMode(int mode) {
    write("bkmode " + std::to_string(mode));
    return Display::setBackgroundMode(mode);
}

int RecordingDisplay::setRop2(int mode) {
    write("rop2 " + std::to_string(mode));
    return Display::setRop2(mode);
}

int RecordingDisplay::setPolyFillMode(int mode) {
    write("polyfill " + std::to_string(mode));
    return Display::setPolyFillMode(mode);
}

int RecordingDisplay::setStretchMode(int mode) {
    write("stretchmode " + std::to_string(mode));
    return Display::setStretchMode(mode);
}

Brush RecordingDisplay::setBackgroundBrush(const Brush& brush) {
    write("bkbrush " + brushText(brush));
    return Display::setBackgroundBrush(brush);
}

int RecordingDisplay::intersectClipRect(int left, int top, int right, int bottom) {
    write("cliprect " + numbers({left, top, right, bottom}));
    return Display::intersectClipRect(left, top, right, bottom);
}

int RecordingDisplay::selectClipRegion(const Region* region) {
    if (region) {
        // Only the bounds are logged, so regions of different shape with the same bounds can't be
        // told apart in the log.
        const Rect b = region->bounds();
        write("clipregion " + numbers({b.left, b.top, b.right, b.bottom}));
    } else {
        write("clipregion none");
    }
    return Display::selectClipRegion(region);
}

int RecordingDisplay::setMapMode(int mode) {
    write("mapmode " + std::to_string(mode));
    return Display::setMapMode(mode);
}

Point RecordingDisplay::setWindowOrg(int x, int y) {
    write("windoworg " + numbers({x, y}));
    return Display::setWindowOrg(x, y);
}

Extent RecordingDisplay::setWindowExt(int cx, int cy) {
    write("windowext " + numbers({cx, cy}));
    return Display::setWindowExt(cx, cy);
}

Point RecordingDisplay::setViewportOrg(int x, int y) {
    write("viewportorg " + numbers({x, y}));
    return Display::setViewportOrg(x, y);
}

Extent RecordingDisplay::setViewportExt(int cx, int cy) {
    write("viewportext " + numbers({cx, cy}));
    return Display::setViewportExt(cx, cy);
}

Point RecordingDisplay::moveTo(int x, int y) {
    write("moveto " + numbers({x, y}));
    return Display::moveTo(x, y);
}

// --- drawing ----------------------------------------------------------------------------

bool RecordingDisplay::lineTo(int x, int y) {
    write("lineto " + numbers({x, y}));
    // Calls the base class directly to move the current position to the line's end; this class's
    // own moveTo would add a "moveto" line to the log.
    Display::moveTo(x, y);
    return true;
}

bool RecordingDisplay::rectangle(int left, int top, int right, int bottom) {
    // Coordinates are logged as given, in logical units, with no mapping, clipping or swapping of
    // edges. The same holds for the other drawing calls.
    write("rect " + numbers({left, top, right, bottom}));
    return true;
}

bool RecordingDisplay::ellipse(int left, int top, int right, int bottom) {
    write("ellipse " + numbers({left, top, right, bottom}));
    return true;
}

bool RecordingDisplay::polygon(const Point* points, int count) {
    // A refused call returns false and leaves no line. The tests of the operation codes in the
    // block transfers work the same way.
    if (!points || count < 2) return false;
    std::string line = "polygon " + std::to_string(count);
    for (int i = 0; i < count; ++i) {
        line += ' ';
        line += numbers({points[i].x, points[i].y});
    }
    write(line);
    return true;
}

bool RecordingDisplay::fillRect(const Rect& rect, const Brush& brush) {
    write("fillrect " + numbers({rect.left, rect.top, rect.right, rect.bottom}) + " " + brushText(brush));
    return true;
}

bool RecordingDisplay::patBlt(int x, int y, int width, int height, std::uint32_t operation) {
    if (operation != rop::dstInvert && operation != rop::patCopy) return false;
    write("patblt " + numbers({x, y, width, height}) + (operation == rop::dstInvert ? " invert" : " pattern"));
    return true;
}

bool RecordingDisplay::textOut(int x, int y, const char* text, int count) {
    if (!text) return false;
    // A count of 0 or less logs an empty string, "text 5 7 \"\"" for instance, whereas textExtent
    // takes such a count to mean the whole string.
    if (count < 0) count = 0;
    write("text " + numbers({x, y}) + " " + quoted(text, count));
    return true;
}

bool RecordingDisplay::bitBlt(int x, int y, int width, int height, const Display& source, int sourceX, int sourceY,
                              std::uint32_t operation) {
    if (operation != rop::srcCopy) return false;
    // The source is asked for its name through the virtual call, so any kind of display can be
    // copied from.
    write("blt " + numbers({x, y, width, height}) + " " + source.logName() + " " + numbers({sourceX, sourceY}));
    return true;
}

bool RecordingDisplay::stretchBlt(int x, int y, int width, int height, const Display& source, int sourceX,
                                  int sourceY, int sourceWidth, int sourceHeight, std::uint32_t operation) {
    // Negative sizes, which would mirror the picture, are refused here, though bitBlt logs them.
    // Zero sizes pass.
    if (operation != rop::srcCopy || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) return false;
    write("stretch " + numbers({x, y, width, height}) + " " + source.logName() + " " +
          numbers({sourceX, sourceY, sourceWidth, sourceHeight}));
    return true;
}

// There are no pixels to read, so the answer is always false and the caller's colour is left as it
// was.
bool RecordingDisplay::pixel(int, int, Color*) const { return false; }

Extent RecordingDisplay::textExtent(const char* text, int count) const {
    const FontRequest& request = currentFont()->request();
    int width = 0;
    if (text) {
        // Without a positive count the text must end in a zero byte. With E = 14, "a b" measures 7
        // + 4 + 7 = 18 wide and 16 high; null text has no width but still the font's height.
        if (count <= 0) count = static_cast<int>(std::strlen(text));
        for (int i = 0; i < count; ++i) width += advanceOf(request, static_cast<unsigned char>(text[i]));
    }
    return Extent{width, metricsFor(request).height};
}

TextMetrics RecordingDisplay::textMetrics() const { return metricsFor(currentFont()->request()); }

std::unique_ptr<Display> RecordingDisplay::createBitmapDisplay(Bitmap& bitmap) {
    // Tested before the counter moves, so an empty bitmap uses up no number.
    if (bitmap.isEmpty()) return nullptr;
    // The counter lives in the shared log, so names stay unique even when a bitmap display makes
    // another one. clearLog() doesn't reset it: after bmp1, the next is bmp2.
    const std::string name = "bmp" + std::to_string(++log_->bitmaps);
    // Plain new, because the constructor is private and std::make_unique couldn't reach it. The
    // new display takes the bitmap's size as it is now and keeps no reference to the bitmap.
    std::unique_ptr<RecordingDisplay> display(
        new RecordingDisplay(log_, name, dpiY(), bitmap.width(), bitmap.height()));
    // Written through the new display to get its prefix: "bmp1: open 40 30" for a first bitmap of
    // 40 by 30.
    display->write("open " + numbers({bitmap.width(), bitmap.height()}));
    return display;
}

std::string RecordingDisplay::logName() const { return name_; }

}  // namespace kit
