// A display for tests: it draws nothing and writes every call that draws or
// changes the display's state as one line of its log, and it measures text
// with fixed metrics, so layout and drawing can be checked against numbers
// that do not depend on the installed fonts. It can stand for any kind of
// display at any resolution; bitmap displays made from it record into the
// same log.
//
// Metrics. A font's character height E (em) in logical units comes from its
// request: -h for a negative height h, h - h / 6 for a positive (cell)
// height, 20 for a height of 0. Then, with divisions truncating:
//   internal leading  E / 5           (20: 4)
//   descent           E / 4           (20: 5)
//   ascent            E + E/5 - E/4   (20: 19)
//   height (cell)     ascent + descent = E + E / 5 (20: 24)
//   external leading  E / 10          (20: 2)
//   every byte        E / 2 wide      (20: 10), the average width too
//   the blank (32)    3 * E / 10 wide (20: 6)
//   overhang          0
// The display's default font (the device default font) is a cell of 16 at
// 96 pixels per inch: E = 14.
//
// The log. Numbers are decimal, colours six hexadecimal digits (rrggbb),
// text between double quotes with '"' and '\' escaped by a backslash and
// bytes outside 32-126 written \xNN. Lines, by call:
//   moveto x y | lineto x y | rect l t r b | ellipse l t r b
//   polygon n x0 y0 x1 y1 ... | fillrect l t r b BRUSH | patblt x y w h invert|pattern
//   text x y "bytes" | blt x y w h SOURCE sx sy | stretch x y w h SOURCE sx sy sw sh
//   pen push|replace PEN | pen pop | brush push|replace BRUSH | brush pop
//   font push|replace FONT | font pop
//   textcolor c | bkcolor c | bkmode m | rop2 m | polyfill m | stretchmode m | bkbrush BRUSH
//   save | restore level | cliprect l t r b | clipregion l t r b (its bounds) | clipregion none
//   mapmode m | windoworg x y | windowext cx cy | viewportorg x y | viewportext cx cy
//   lock | unlock
// with PEN "solid w c" or "null", BRUSH "solid c", "hatch n c" or "null",
// FONT "\"face\" height weight" followed by " italic", " underline" and
// " esc n" where they apply. A bitmap display made from a recording display
// writes its lines with the prefix "bmpN: " (N counting from 1 per log) and
// starts with "bmpN: open w h"; copies from it name it "bmpN", copies from
// other displays name them by their logName(). Queries (extents, metrics,
// pixels, the clip box) write nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display.h"
#include "kit/fonts/font.h"

namespace kit {

class RecordingDisplay : public Display {
public:
    // A display of `kind` and `dpi` (both ways) with a device of width x
    // height pixels.
    explicit RecordingDisplay(int kind = displaykind::window, int dpi = 96, int width = 1000, int height = 1000);
    ~RecordingDisplay() override;

    // The lines written so far, shared with the bitmap displays made from
    // this one.
    const std::vector<std::string>& log() const { return log_->lines; }
    // The log as one text, each line ended by a line feed.
    std::string logText() const;
    void clearLog() { log_->lines.clear(); }

    // The fixed metrics of a font request, as documented above.
    static TextMetrics metricsFor(const FontRequest& request);
    static int advanceOf(const FontRequest& request, unsigned char byte);

    Extent size() const override { return size_; }
    void lock() override;
    void unlock() override;
    int saveState() override;
    bool restoreState(int level = -1) override;
    void pushPen(const Pen& pen) override;
    std::optional<Pen> popPen() override;
    Pen replacePen(const Pen& pen) override;
    void pushBrush(const Brush& brush) override;
    std::optional<Brush> popBrush() override;
    Brush replaceBrush(const Brush& brush) override;
    void pushFont(const Font* font) override;
    const Font* popFont() override;
    const Font* replaceFont(const Font* font) override;
    Color setTextColor(Color color) override;
    Color setBackgroundColor(Color color) override;
    int setBackgroundMode(int mode) override;
    int setRop2(int mode) override;
    int setPolyFillMode(int mode) override;
    int setStretchMode(int mode) override;
    Brush setBackgroundBrush(const Brush& brush) override;
    int intersectClipRect(int left, int top, int right, int bottom) override;
    int selectClipRegion(const Region* region) override;
    int setMapMode(int mode) override;
    Point setWindowOrg(int x, int y) override;
    Extent setWindowExt(int cx, int cy) override;
    Point setViewportOrg(int x, int y) override;
    Extent setViewportExt(int cx, int cy) override;
    Point moveTo(int x, int y) override;

    bool lineTo(int x, int y) override;
    bool rectangle(int left, int top, int right, int bottom) override;
    bool ellipse(int left, int top, int right, int bottom) override;
    bool polygon(const Point* points, int count) override;
    using Display::polygon;
    bool fillRect(const Rect& rect, const Brush& brush) override;
    bool patBlt(int x, int y, int width, int height, std::uint32_t operation) override;
    bool textOut(int x, int y, const char* text, int count) override;
    using Display::textOut;
    bool bitBlt(int x, int y, int width, int height, const Display& source, int sourceX, int sourceY,
                std::uint32_t operation = rop::srcCopy) override;
    bool stretchBlt(int x, int y, int width, int height, const Display& source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, std::uint32_t operation = rop::srcCopy) override;
    bool pixel(int x, int y, Color* color) const override;
    Extent textExtent(const char* text, int count = 0) const override;
    using Display::textExtent;
    TextMetrics textMetrics() const override;

    std::unique_ptr<Display> createBitmapDisplay(Bitmap& bitmap) override;
    std::string logName() const override;

private:
    struct Log {
        std::vector<std::string> lines;
        int bitmaps = 0;
    };
    RecordingDisplay(std::shared_ptr<Log> log, std::string prefix, int dpi, int width, int height);
    void write(const std::string& line);

    std::shared_ptr<Log> log_;
    std::string prefix_;
    std::string name_;
    Extent size_;
};

}  // namespace kit
