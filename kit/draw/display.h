// Displays: what the system's code draws on. A display is a window's pane, a
// bitmap, a printer page or a metafile (its kind), with the state that
// drawing reads: stacks of pens, brushes and fonts, text and background
// colours and modes, the clip, the mapping of logical units to device
// pixels and the current position. The calls keep the Windows raster rules
// the system's drawing arithmetic relies on:
//
// - coordinates are logical units; in the default mapping one unit is one
//   device pixel, y growing downward;
// - Rectangle, Ellipse, FillRect and clip rectangles leave out their right
//   and bottom edges; a Rectangle or Ellipse drawn with the null pen fills
//   one pixel less each way;
// - LineTo leaves out its end pixel, so a polyline draws every pixel once;
// - pens of width 0 or 1 draw one pixel wide; a pen of width w covers the
//   pixel of its path, w / 2 pixels before it and w - 1 - w / 2 after it
//   (up and left come first), with round ends;
// - polygons fill the pixels whose centres lie inside, by the fill mode;
// - PatBlt with DSTINVERT stays inside the clip, and inverting twice
//   restores the pixels;
// - hatched brushes repeat every 8 pixels from the device's origin; the gaps
//   take the background colour in opaque mode only;
// - text is placed by the top-left corner of its cell; in opaque mode the
//   whole cell (extent x height) is filled with the background colour; a
//   text's extent is the sum of whole-pixel advances of its bytes, and its
//   glyphs are drawn at those advances, so text drawn in pieces equals the
//   text drawn whole;
// - text is single-byte Windows-1252; in a face named "Symbol" each byte is
//   the face's own character code.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap.h"
#include "display_types.h"
#include "region.h"

namespace kit {

class Font;

// The stock fonts, sized for a device of `dpi` pixels per inch: the device
// default font (stock::deviceDefaultFont, "MS Sans Serif" with a cell of
// 16 pixels at 96 dpi, the font every display starts with) and the fixed
// system font (stock::systemFixedFont, "Courier New" of 13 pixels at 96 dpi).
// Any other number gives the device default font. They live as long as the
// program.
const Font* stockFont(int id, int dpi = 96);

class Display {
public:
    virtual ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // --- the device ---------------------------------------------------------
    // displaykind::window, bitmap, printer or metafile.
    int kind() const { return kind_; }
    // Device pixels per inch.
    int dpiX() const { return dpiX_; }
    int dpiY() const { return dpiY_; }
    // The device's size in pixels.
    virtual Extent size() const = 0;

    // Locking brackets a stretch of drawing; locks nest.
    virtual void lock();
    virtual void unlock();
    bool isLocked() const { return locks_ > 0; }

    // The area being painted, in device pixels: set by the window for each
    // paint and by the print job for each band; the whole device until
    // then.
    Rect updateRect() const;
    void setUpdateRect(const Rect& rect);
    // Back to the whole device.
    void resetUpdateRect();
    // Kit-internal: the part of the device that a window's paint may reach
    // (the area being painted), or null for all of it. It is no part of the
    // saved state: the clip the drawing code selects or narrows works
    // inside it, clipBox() reports what both leave, and removing the clip
    // does not lift it.
    void setPaintClip(const Region* region);

    // --- saved state ----------------------------------------------------------
    // Saves all state (tools and their stacks, colours, modes, clip, mapping,
    // position, background brush) and returns its level, counted from 1.
    virtual int saveState();
    // Returns to a saved state and drops it and those saved after it: a
    // level from saveState(), or -n for the n-th most recent. False (nothing
    // changes) when there is no such state.
    virtual bool restoreState(int level = -1);

    // --- tools ----------------------------------------------------------------
    // Each stack starts with the display's default (the black pen, the white
    // brush, the device default font), which pop leaves in place. Push makes
    // a tool current; pop removes the top and hands it back (nothing when
    // only the default is left); replace exchanges the top, handing back the
    // one it replaced.
    virtual void pushPen(const Pen& pen);
    virtual std::optional<Pen> popPen();
    virtual Pen replacePen(const Pen& pen);
    const Pen& currentPen() const;

    virtual void pushBrush(const Brush& brush);
    virtual std::optional<Brush> popBrush();
    virtual Brush replaceBrush(const Brush& brush);
    const Brush& currentBrush() const;

    // Fonts are not owned: the caller keeps each font alive while it is on
    // the stack. A null font is not pushed (replace leaves the top and
    // answers null).
    virtual void pushFont(const Font* font);
    virtual const Font* popFont();
    virtual const Font* replaceFont(const Font* font);
    const Font* currentFont() const;

    // --- colours and modes (each set hands back the old value) ---------------
    virtual Color setTextColor(Color color);
    Color textColor() const;
    virtual Color setBackgroundColor(Color color);
    Color backgroundColor() const;
    // bkmode::transparent or bkmode::opaque; other values are refused (the
    // mode stays, 0 is answered).
    virtual int setBackgroundMode(int mode);
    int backgroundMode() const;
    // Only rop2::copyPen is drawn; other values are refused (0 is answered).
    virtual int setRop2(int mode);
    int rop2() const;
    // polyfill::alternate or polyfill::winding; others are refused.
    virtual int setPolyFillMode(int mode);
    int polyFillMode() const;
    // Stretched copies always take the nearest pixel (stretchmode::
    // colorOnColor); the mode is kept for those who ask.
    virtual int setStretchMode(int mode);
    int stretchMode() const;
    // The brush the display's own background is filled with.
    virtual Brush setBackgroundBrush(const Brush& brush);
    const Brush& backgroundBrush() const;

    // --- clipping -------------------------------------------------------------
    // The results tell the clip that remains: 1 empty, 2 one rectangle, 3
    // more complex; 0 on failure.
    // Narrows the clip to a rectangle in logical units.
    virtual int intersectClipRect(int left, int top, int right, int bottom);
    // Makes a copy of `region` (device pixels) the clip; null removes the
    // clip.
    virtual int selectClipRegion(const Region* region);
    // The smallest rectangle around the part of the device drawing can
    // reach, in logical units.
    Rect clipBox() const;
    // The clip that the drawing code selected, in device pixels; null when
    // it selected none.
    const Region* clipRegion() const;

    // --- mapping from logical units to device pixels --------------------------
    // mapmode::text (the default) maps one to one; the fixed modes map
    // tenths and hundredths of millimetres and inches and twips with y
    // growing upward; isotropic and anisotropic map the window (origin and
    // extent) onto the viewport. Each set hands back the old value; window
    // and viewport extents are kept only in the isotropic and anisotropic
    // modes, and an extent of 0 is refused.
    virtual int setMapMode(int mode);
    int mapMode() const;
    virtual Point setWindowOrg(int x, int y);
    virtual Extent setWindowExt(int cx, int cy);
    virtual Point setViewportOrg(int x, int y);
    virtual Extent setViewportExt(int cx, int cy);
    Point windowOrg() const;
    Extent windowExt() const;
    Point viewportOrg() const;
    Extent viewportExt() const;
    // A point in device pixels and back (rounded to the nearest). Device
    // coordinates are kept within +-(2^30 - 1): a point further out is
    // moved to that limit.
    Point toDevice(Point logical) const;
    Point toLogical(Point device) const;
    // Lengths along x and y from logical units to device pixels and back.
    int widthToDevice(int logical) const;
    int heightToDevice(int logical) const;
    int widthToLogical(int device) const;
    int heightToLogical(int device) const;

    // --- drawing ----------------------------------------------------------------
    // Sets the current position and hands back the old one.
    virtual Point moveTo(int x, int y);
    Point position() const;
    // A line in the current pen from the current position, which moves to
    // (x, y).
    virtual bool lineTo(int x, int y) = 0;
    // Outlined in the current pen, filled with the current brush.
    virtual bool rectangle(int left, int top, int right, int bottom) = 0;
    virtual bool ellipse(int left, int top, int right, int bottom) = 0;
    // A closed polygon of at least two points.
    virtual bool polygon(const Point* points, int count) = 0;
    bool polygon(const std::vector<Point>& points) {
        return polygon(points.data(), static_cast<int>(points.size()));
    }
    // Fills the rectangle with `brush`; a rectangle with right <= left or
    // bottom <= top fills nothing.
    virtual bool fillRect(const Rect& rect, const Brush& brush) = 0;
    // Solid fills of many rectangles, each with a colour of its own, in
    // order: before rectangle i the current brush is replaced by a solid
    // brush of colours[i] if it is not that brush already, then the
    // rectangle is filled with it as fillRect does. Displays that record
    // calls record exactly those; a display that writes pixels may map a
    // batch at once (a raster of small cells is one call per row).
    virtual void fillSolidRects(const Rect* rects, const Color* colours, int count);
    // rop::dstInvert inverts the pixels of the rectangle, rop::patCopy fills
    // it with the current brush; other operations are refused.
    virtual bool patBlt(int x, int y, int width, int height, std::uint32_t operation) = 0;
    // Writes `count` bytes with the top-left corner of their cell at (x, y),
    // in the current font and text colour.
    virtual bool textOut(int x, int y, const char* text, int count) = 0;
    bool textOut(int x, int y, std::string_view text) {
        return textOut(x, y, text.data(), static_cast<int>(text.size()));
    }
    // Copies pixels of `source` (a display with pixels: a bitmap or window
    // display) with rop::srcCopy; the parts that lie outside the source's
    // pixels or the destination's clip are left out.
    virtual bool bitBlt(int x, int y, int width, int height, const Display& source, int sourceX, int sourceY,
                        std::uint32_t operation = rop::srcCopy) = 0;
    // The same, stretched or shrunk to the destination size by taking the
    // nearest source pixel (whole factors repeat each pixel exactly).
    // Negative sizes are refused.
    virtual bool stretchBlt(int x, int y, int width, int height, const Display& source, int sourceX, int sourceY,
                            int sourceWidth, int sourceHeight, std::uint32_t operation = rop::srcCopy) = 0;
    // The colour at a point; false outside the device or the clip, or on a
    // display without pixels.
    virtual bool pixel(int x, int y, Color* color) const = 0;

    // --- text measures (in logical units, of the current font) -----------------
    // The width of `count` bytes and the font's height; a count of 0 (or
    // less) measures up to the text's terminating NUL.
    virtual Extent textExtent(const char* text, int count = 0) const = 0;
    Extent textExtent(std::string_view text) const {
        return text.empty() ? textExtent("", 0) : textExtent(text.data(), static_cast<int>(text.size()));
    }
    virtual TextMetrics textMetrics() const = 0;

    // --- bitmaps ------------------------------------------------------------------
    // A bitmap display (kind 2) drawing into `bitmap`, which must outlive
    // it; null when it cannot be made.
    virtual std::unique_ptr<Display> createBitmapDisplay(Bitmap& bitmap);
    // Kit-internal: the pixels of this display for block transfers; none
    // for displays without pixels.
    virtual std::shared_ptr<Bitmap::State> pixelStore() const;
    // How this display is named in the log of a recording display that
    // receives a copy from it.
    virtual std::string logName() const;

protected:
    Display(int kind, int dpiX, int dpiY);
    // The colours a device starts in (not a change of state: nothing is
    // recorded).
    void setInitialColors(Color text, Color background, const Brush& backgroundBrush);
    // The display is on another device (another printer): its resolution,
    // and all state as a new device's (the default tools for that
    // resolution, the default colours and modes, no clip, the default
    // mapping, no saved states, the whole device to paint).
    void resetDevice(int dpiX, int dpiY);
    // Counts the changes of the clip (restoring a state included), so a
    // device can tell when its own clip is out of date.
    std::uint64_t clipSerial() const { return clipSerial_; }
    // What drawing may reach in device pixels: the selected clip inside the
    // paint clip; null when neither limits it.
    const Region* drawingClip() const { return drawingClip_ ? &*drawingClip_ : nullptr; }

private:
    struct Mapping {
        int mode = 1;
        Point windowOrg;
        Extent windowExt{1, 1};
        Point viewportOrg;
        Extent viewportExt{1, 1};
    };
    struct State {
        std::vector<Pen> pens;
        std::vector<Brush> brushes;
        std::vector<const Font*> fonts;
        Color textColor = 0x000000;
        Color backgroundColor = 0xFFFFFF;
        int backgroundMode = bkmode::opaque;
        int rop2 = rop2::copyPen;
        int polyFillMode = polyfill::alternate;
        int stretchMode = 1;
        Brush backgroundBrush = Brush::solid(0xFFFFFF);
        std::optional<Region> clip;
        Mapping mapping;
        Point position;
    };
    Extent effectiveScaleWindow() const;
    Extent effectiveScaleViewport() const;
    int clipComplexity() const;
    void clipChanged();

    int kind_;
    int dpiX_ = 96;
    int dpiY_ = 96;
    int locks_ = 0;
    std::optional<Rect> updateRect_;
    State state_;
    std::vector<State> saved_;
    std::optional<Region> paintClip_;
    std::optional<Region> drawingClip_;
    std::uint64_t clipSerial_ = 0;
};

}  // namespace kit
