// The metafile display (kind 4): drawing recorded as a Windows metafile, for
// the pictures of the clipboard and of RTF exports. Every call that draws or
// changes the display's state becomes WMF records (kit/metafile/wmf_writer.h), in
// the logical units the caller draws in:
//
// - pens and brushes become objects of the metafile: pushing or replacing
//   one creates and selects it, popping selects the one below and deletes
//   the popped one (an object that a saved state still holds lives until
//   that state is gone);
// - a font becomes an object when text is written in it and the font the
//   metafile has selected is another: one font record per change of font,
//   however often the caller pushes and pops it; fonts as LOGFONTs with
//   their face's bytes, their height in logical units and their
//   escapement, the face "Symbol" with the symbol character set (2);
// - text is an ExtTextOut carrying the advance of every byte as measured
//   on the reference display, so a reader with other metrics still puts
//   each glyph where this system did;
// - FillRect (and PATCOPY) is a polygon on the rectangle's corners drawn
//   with a null pen, which covers the pixels FillRect covers and which
//   every reader draws: in the current brush when the fill's brush is that
//   one, else in a brush made for the call and deleted after it; the null
//   pen is made once and kept, and the current pen is selected again
//   before the next record that draws with a pen;
// - bitmaps copied in go as DIBSTRETCHBLT records holding the
//   source's pixels as a DIB (a monochrome source with the display's text
//   and background colours as its two colours, as a copy onto a colour
//   device would give them);
// - the mapping calls (mapping mode, window and viewport origin and
//   extent) are recorded as they are made; the picture's frame, in
//   hundredths of a millimetre, gives the metafile's extents.
//
// The display's own units are the metafile's logical units: the clip and
// the update rectangle are kept in them, and the device size is the
// window's extent once one is recorded (before that the frame at the
// reference display's resolution, or the reference display's size).
// Coordinates outside -32768 to 32767 do not fit a metafile: they are
// clamped, and clampedValues() tells how many were.
//
// Text is measured on the reference display (a screen or a printer), with
// the same font: the metafile display answers its resolution and its
// metrics, so text laid out for the metafile is laid out as on that
// display.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/draw/display.h"
#include "wmf.h"
#include "wmf_writer.h"

namespace kit {

class MetafileDisplay : public Display {
public:
    // Records for `reference`, which must outlive the display.
    explicit MetafileDisplay(Display& reference);
    ~MetafileDisplay() override;

    Display& reference() const { return *reference_; }

    // The picture's frame in hundredths of a millimetre; its width and
    // height are the metafile's extents. Empty until set.
    void setFrame(const Rect& hundredthsOfMm);
    const Rect& frame() const { return frame_; }

    // The metafile recorded so far, as GetMetaFileBitsEx hands it out, with
    // mapping mode 8 (anisotropic) and the frame's width and height as its
    // extents. Recording may go on afterwards.
    Metafile close() const;
    // How many coordinates were clamped to 16 bits so far.
    std::size_t clampedValues() const { return writer_.clampedValues(); }

    Extent size() const override;
    int saveState() override;
    bool restoreState(int level = -1) override;
    void pushPen(const Pen& pen) override;
    std::optional<Pen> popPen() override;
    Pen replacePen(const Pen& pen) override;
    void pushBrush(const Brush& brush) override;
    std::optional<Brush> popBrush() override;
    Brush replaceBrush(const Brush& brush) override;
    Color setTextColor(Color color) override;
    Color setBackgroundColor(Color color) override;
    int setBackgroundMode(int mode) override;
    int setRop2(int mode) override;
    int setPolyFillMode(int mode) override;
    int setStretchMode(int mode) override;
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

    std::string logName() const override;

private:
    // The metafile object behind a tool on a stack: `serial` names the
    // object, `slot` is where it lives in the object table (-1: never made,
    // as the defaults at the bottom of the stacks until they are needed).
    struct Tool {
        std::uint64_t serial = 0;
        int slot = -1;
    };
    enum class Kind { pen, brush };
    // What the recorded calls set, with the tools' objects: saved and
    // restored with the display's state.
    struct Recorded {
        std::vector<Tool> tools[2];
        // The font text was last written in, and its object.
        Tool font;
        WmfFont fontRecord;
        // False while the null pen of the fills stands in for the current pen.
        bool penSelected = true;
        int mapMode = mapmode::text;
        Point windowOrg;
        Extent windowExt{1, 1};
        Point viewportOrg;
        Extent viewportExt{1, 1};
        bool windowExtSet = false;
    };

    std::vector<Tool>& stack(Kind kind) { return recorded_.tools[static_cast<int>(kind)]; }
    // Creates the object of the tool at `index` of a stack in the metafile.
    Tool create(Kind kind, std::size_t index);
    // Whether the tool's object is in the metafile's object table.
    bool alive(const Tool& tool) const;
    // Notes the object that a slot holds.
    void own(int slot, std::uint64_t serial);
    // Selects the top of a stack, creating its object when it has none.
    void selectTop(Kind kind);
    void pushed(Kind kind);
    // The current pen selected again after the fills' null pen.
    void penBeforeDrawing();
    // The current font made (when it is not the metafile's) and selected.
    void fontBeforeText();
    // Fills the rectangle with the selected brush, as a polygon with the
    // null pen.
    void fillSelected(const Rect& rect);
    void popped(Kind kind, const Tool& removed);
    template <class T>
    T poppedTool(Kind kind, T tool);
    template <class T>
    T replacedTool(Kind kind, T old);
    // Deletes the object of a tool unless a state still holds it.
    void release(const Tool& tool);
    bool heldElsewhere(std::uint64_t serial) const;
    template <class F>
    static void forEachTool(const Recorded& state, F&& f);
    bool copyBitmap(int x, int y, int width, int height, const Display& source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight);
    template <class F>
    auto measured(F&& f) const;

    Display* reference_;
    WmfWriter writer_;
    Rect frame_;
    Recorded recorded_;
    std::vector<Recorded> saved_;
    std::vector<std::uint64_t> slotOwner_;  // the serial of the object in each slot, 0 for none
    std::uint64_t nextSerial_ = 1;
    int nullPen_ = -1;  // the fills' null pen, once made
};

}  // namespace kit
