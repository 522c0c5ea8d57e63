/*
 * Keeps the drawing state that displays share and converts between logical units and device
 * pixels; the drawing itself is left to derived classes. Everything saveState() copies lives in
 * one State value, so restoring is a single assignment, while the paint clip, update rectangle and
 * lock count stay outside it. Changes to either clip must be followed by clipChanged(), which
 * combines the two into the region that drawing may reach. Coordinates pass through toDevice() and
 * toLogical(), which use wide integers, round to the nearest and clamp the result. The tool stacks
 * get their bottom entry in resetDevice() and are never emptied, so reading the current tool needs
 * no check.
 */
#include "display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "kit/fonts/font.h"
#include "raster_display.h"

namespace kit {

namespace {

using Wide = __int128;

// n / d rounded to the nearest, halves away from zero (d != 0).
Wide roundDiv(Wide n, Wide d) {
    // The sign moves to the numerator, so the remainder test below can compare against a positive
    // divisor.
    if (d < 0) n = -n, d = -d;
    Wide q = n / d;
    const Wide r = n % d;
    // The direction comes from n, because q may already be 0: -1 / 2 gives q = 0 and r = -1, and
    // the result must be -1. Likewise -7 / 2 goes from -3 to -4.
    if (2 * (r < 0 ? -r : r) >= d) q += n < 0 ? -1 : 1;
    return q;
}

Wide magnitude(Wide v) { return v < 0 ? -v : v; }

int clampInt(Wide v) { return static_cast<int>(std::clamp<Wide>(v, INT32_MIN, INT32_MAX)); }

// Device coordinates stay within +-(2^30 - 1), so the arithmetic of the
// shapes built from them (widths and spans included) cannot overflow.
constexpr Wide kDeviceLimit = (Wide{1} << 30) - 1;
int clampDevice(Wide v) { return static_cast<int>(std::clamp<Wide>(v, -kDeviceLimit, kDeviceLimit)); }
// The text mode only adds origins: three ints sum exactly in 64 bits, which
// is cheaper than the wide arithmetic for the one mapping that every
// screen fill takes.
int clampDevice64(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, -static_cast<std::int64_t>(kDeviceLimit),
                                                       static_cast<std::int64_t>(kDeviceLimit)));
}

// Logical units per inch of the fixed mapping modes.
int fixedUnitsPerInch(int mode) {
    switch (mode) {
    case mapmode::loMetric: return 254;
    case mapmode::hiMetric: return 2540;
    case mapmode::loEnglish: return 100;
    case mapmode::hiEnglish: return 1000;
    case mapmode::twips: return 1440;
    // 0 covers the text, isotropic and anisotropic modes; setMapMode() takes it to mean that there
    // is no fixed scale.
    default: return 0;
    }
}

}  // namespace

const Font* stockFont(int id, int dpi) {
    // Both arguments are normalised before the lookup, so an unknown id or a dpi of 0 shares the
    // entry of the default font or of 96 dpi instead of adding another one.
    if (id != stock::systemFixedFont) id = stock::deviceDefaultFont;
    if (dpi <= 0) dpi = 96;
    // Kept for the whole run on purpose: displays hold them until the end.
    static auto* fonts = new std::map<std::pair<int, int>, std::unique_ptr<Font>>;
    auto& slot = (*fonts)[{id, dpi}];
    // A slot is filled on first use; one that is still null is tried again on the next call.
    if (!slot) {
        FontRequest request;
        if (id == stock::systemFixedFont) {
            request.face = "Courier New";
            // At 144 dpi, 13 x 144 / 96 = 19.5 rounds to 20, so the height asked for is -20.
            request.height = -static_cast<int>(roundDiv(13 * static_cast<Wide>(dpi), 96));
            request.pitchAndFamily = pitch::fixed | family::modern;
        } else {
            request.face = "MS Sans Serif";
            request.height = static_cast<int>(roundDiv(16 * static_cast<Wide>(dpi), 96));
            request.pitchAndFamily = pitch::variable | family::swiss;
        }
        slot = Font::create(request);
    }
    return slot.get();
}

Display::Display(int kind, int dpiX, int dpiY) : kind_(kind) { resetDevice(dpiX, dpiY); }

void Display::resetDevice(int dpiX, int dpiY) {
    // The resolution is set first, because the default font below is chosen by dpiY_.
    dpiX_ = dpiX > 0 ? dpiX : 96;
    dpiY_ = dpiY > 0 ? dpiY : 96;
    state_ = State{};
    // A fresh State has empty stacks. Each needs one entry here, since the current and replace
    // calls use back() without a check and popTop() keeps the last entry.
    state_.pens.push_back(Pen::stock(stock::blackPen));
    state_.brushes.push_back(Brush::stock(stock::whiteBrush));
    state_.fonts.push_back(stockFont(stock::deviceDefaultFont, dpiY_));
    saved_.clear();
    // Clearing it makes updateRect() ask size() when needed. size() itself must not be called
    // here: it is pure virtual, and the constructor runs through this method.
    updateRect_.reset();
    clipChanged();
}

Display::~Display() = default;

void Display::setInitialColors(Color text, Color background, const Brush& backgroundBrush) {
    // These go straight into state_, past the virtual setters. resetDevice() puts the defaults
    // back, so a device with other starting colours has to call this again after it.
    state_.textColor = text & 0xFFFFFF;
    state_.backgroundColor = background & 0xFFFFFF;
    state_.backgroundBrush = backgroundBrush;
}

void Display::lock() { ++locks_; }
void Display::unlock() {
    // An unlock without a matching lock is ignored, so the count cannot go below 0.
    if (locks_ > 0) --locks_;
}

Rect Display::updateRect() const {
    if (updateRect_) return *updateRect_;
    const Extent s = size();
    return Rect{0, 0, s.cx, s.cy};
}

void Display::setUpdateRect(const Rect& rect) { updateRect_ = rect; }
void Display::resetUpdateRect() { updateRect_.reset(); }

void Display::setPaintClip(const Region* region) {
    if (region) paintClip_ = *region;
    else paintClip_.reset();
    clipChanged();
}

void Display::clipChanged() {
    // Runs after each change of state_.clip or paintClip_, because drawingClip_ is a stored
    // result. An absent region means no limit, whereas a present but empty one lets nothing be
    // drawn.
    ++clipSerial_;
    if (paintClip_ && state_.clip) drawingClip_ = state_.clip->intersected(*paintClip_);
    else if (paintClip_) drawingClip_ = paintClip_;
    else drawingClip_ = state_.clip;
}

// --- saved state --------------------------------------------------------------

int Display::saveState() {
    // The copy includes whole tool stacks, but fonts are held as pointers, so a font must also
    // stay alive while a saved state refers to it.
    saved_.push_back(state_);
    return static_cast<int>(saved_.size());
}

bool Display::restoreState(int level) {
    const std::int64_t count = static_cast<std::int64_t>(saved_.size());
    // With three saved states, level 1 gives index 0, -1 gives 2 and -3 gives 0, while 4 and -4
    // fall outside and are refused. The 64-bit sum keeps extreme levels from overflowing.
    const std::int64_t index = level < 0 ? count + level : static_cast<std::int64_t>(level) - 1;
    if (level == 0 || index < 0 || index >= count) return false;
    state_ = std::move(saved_[static_cast<std::size_t>(index)]);
    // Drops the entry just moved from together with those saved after it.
    saved_.resize(static_cast<std::size_t>(index));
    clipChanged();
    return true;
}

// --- tools ----------------------------------------------------------------------

namespace {

// The top of a tool stack, which keeps its bottom (the default).
template <class Tool>
std::optional<Tool> popTop(std::vector<Tool>& stack) {
    if (stack.size() <= 1) return std::nullopt;
    Tool top = stack.back();
    stack.pop_back();
    return top;
}

}  // namespace

void Display::pushPen(const Pen& pen) { state_.pens.push_back(pen); }
std::optional<Pen> Display::popPen() { return popTop(state_.pens); }

// When only the bottom entry is left, the replacement becomes the default that popPen() then
// keeps.
Pen Display::replacePen(const Pen& pen) { return std::exchange(state_.pens.back(), pen); }
const Pen& Display::currentPen() const { return state_.pens.back(); }

void Display::pushBrush(const Brush& brush) { state_.brushes.push_back(brush); }

std::optional<Brush> Display::popBrush() { return popTop(state_.brushes); }

Brush Display::replaceBrush(const Brush& brush) { return std::exchange(state_.brushes.back(), brush); }

void Display::fillSolidRects(const Rect* rects, const Color* colours, int count) {
    for (int i = 0; i < count; ++i) {
        const Brush brush = Brush::solid(colours[i]);
        // Equal neighbours replace the brush once: colours A, A, B over some other brush make two
        // replacements and three fills. The last colour stays the current brush afterwards.
        if (currentBrush() != brush) replaceBrush(brush);
        fillRect(rects[i], brush);
    }
}
const Brush& Display::currentBrush() const { return state_.brushes.back(); }

void Display::pushFont(const Font* font) {
    if (font) state_.fonts.push_back(font);
}

// pushFont() and replaceFont() let no null onto the stack, so a null answer means that only the
// default was left.
const Font* Display::popFont() { return popTop(state_.fonts).value_or(nullptr); }

const Font* Display::replaceFont(const Font* font) {
    if (!font) return nullptr;
    return std::exchange(state_.fonts.back(), font);
}

const Font* Display::currentFont() const { return state_.fonts.back(); }

// --- colours and modes --------------------------------------------------------------

Color Display::setTextColor(Color color) { return std::exchange(state_.textColor, color & 0xFFFFFF); }
Color Display::textColor() const { return state_.textColor; }
Color Display::setBackgroundColor(Color color) { return std::exchange(state_.backgroundColor, color & 0xFFFFFF); }
Color Display::backgroundColor() const { return state_.backgroundColor; }

int Display::setBackgroundMode(int mode) {
    if (mode != bkmode::transparent && mode != bkmode::opaque) return 0;
    return std::exchange(state_.backgroundMode, mode);
}
int Display::backgroundMode() const { return state_.backgroundMode; }

int Display::setRop2(int mode) {
    // Only copyPen is accepted and it is also the starting value, so a successful call always
    // answers copyPen.
    if (mode != rop2::copyPen) return 0;
    return std::exchange(state_.rop2, mode);
}
int Display::rop2() const { return state_.rop2; }

int Display::setPolyFillMode(int mode) {
    if (mode != polyfill::alternate && mode != polyfill::winding) return 0;
    return std::exchange(state_.polyFillMode, mode);
}
int Display::polyFillMode() const { return state_.polyFillMode; }

int Display::setStretchMode(int mode) {
    if (mode < 1 || mode > 4) return 0;
    return std::exchange(state_.stretchMode, mode);
}
int Display::stretchMode() const { return state_.stretchMode; }

Brush Display::setBackgroundBrush(const Brush& brush) { return std::exchange(state_.backgroundBrush, brush); }
const Brush& Display::backgroundBrush() const { return state_.backgroundBrush; }

// --- clipping --------------------------------------------------------------------------

int Display::clipComplexity() const {
    // Having no clip counts as one rectangle, the whole device. The paint clip is included, so the
    // answer can be 1 or 3 even when the selected clip is a plain rectangle.
    if (!drawingClip_) return 2;
    const int n = drawingClip_->rectCount();
    return n == 0 ? 1 : n == 1 ? 2 : 3;
}

int Display::intersectClipRect(int left, int top, int right, int bottom) {
    const Point a = toDevice({left, top}), b = toDevice({right, bottom});
    // The corners are sorted because y may grow upward: in loEnglish at 96 dpi, (0, 100, 100, 0)
    // maps to (0, -96) and (96, 0), which has top and bottom in order only by luck of the caller's
    // choice.
    const Region rect(Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    state_.clip = state_.clip ? state_.clip->intersected(rect) : rect;
    clipChanged();
    return clipComplexity();
}

int Display::selectClipRegion(const Region* region) {
    if (region) state_.clip = *region;
    else state_.clip.reset();
    clipChanged();
    return clipComplexity();
}

Rect Display::clipBox() const {
    const Extent s = size();
    Rect device{0, 0, s.cx, s.cy};
    if (drawingClip_) {
        const Rect c = drawingClip_->bounds();
        device = Rect{std::max(c.left, device.left), std::max(c.top, device.top), std::min(c.right, device.right),
                      std::min(c.bottom, device.bottom)};
        // This must return before the corners are sorted below: an inverted rectangle, say left 10
        // and right 5, would otherwise come out as a real one from 5 to 10.
        if (device.isEmpty()) return Rect{};
    }
    const Point a = toLogical({device.left, device.top}), b = toLogical({device.right, device.bottom});
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The pointer refers into the current state, so it should not be kept across a change of clip or a
// restore.
const Region* Display::clipRegion() const { return state_.clip ? &*state_.clip : nullptr; }

// --- mapping -------------------------------------------------------------------------------

int Display::setMapMode(int mode) {
    // The range test relies on text being the lowest mode number and anisotropic the highest.
    if (mode < mapmode::text || mode > mapmode::anisotropic) return 0;
    Mapping& m = state_.mapping;
    const int old = m.mode;
    m.mode = mode;
    if (mode == mapmode::text) {
        m.windowExt = m.viewportExt = Extent{1, 1};
    } else if (const int units = fixedUnitsPerInch(mode)) {
        m.windowExt = Extent{units, units};
        // One inch of logical units spans one inch of pixels, and the minus sign turns y upward.
        // The isotropic and anisotropic modes take neither branch and start with the extents of
        // the mode before; origins are kept in every mode.
        m.viewportExt = Extent{dpiX_, -dpiY_};
    }
    return old;
}

int Display::mapMode() const { return state_.mapping.mode; }

Point Display::setWindowOrg(int x, int y) { return std::exchange(state_.mapping.windowOrg, Point{x, y}); }
Point Display::setViewportOrg(int x, int y) { return std::exchange(state_.mapping.viewportOrg, Point{x, y}); }

Extent Display::setWindowExt(int cx, int cy) {
    Mapping& m = state_.mapping;
    const Extent old = m.windowExt;
    // Refusing 0 here keeps the divisions in the mapping valid. The old extent is returned either
    // way, so the result does not show a refusal.
    if ((m.mode == mapmode::isotropic || m.mode == mapmode::anisotropic) && cx != 0 && cy != 0)
        m.windowExt = Extent{cx, cy};
    return old;
}

Extent Display::setViewportExt(int cx, int cy) {
    Mapping& m = state_.mapping;
    const Extent old = m.viewportExt;
    if ((m.mode == mapmode::isotropic || m.mode == mapmode::anisotropic) && cx != 0 && cy != 0)
        m.viewportExt = Extent{cx, cy};
    return old;
}

Point Display::windowOrg() const { return state_.mapping.windowOrg; }
Extent Display::windowExt() const { return state_.mapping.windowExt; }
Point Display::viewportOrg() const { return state_.mapping.viewportOrg; }
Extent Display::viewportExt() const { return state_.mapping.viewportExt; }

Extent Display::effectiveScaleWindow() const { return state_.mapping.windowExt; }

// The isotropic mode shrinks the viewport extent along the axis with the
// larger scale, so one logical unit is as long on both axes.
Extent Display::effectiveScaleViewport() const {
    const Mapping& m = state_.mapping;
    if (m.mode != mapmode::isotropic) return m.viewportExt;
    // For a window of 100 x 100 and a viewport of 200 x 50 the scales are 2 and 0.5, so cx shrinks
    // to 0.5 x 100 = 50 and the result is 50 x 50. copysign keeps the direction of each axis.
    const double sx = std::fabs(static_cast<double>(m.viewportExt.cx) / m.windowExt.cx);
    const double sy = std::fabs(static_cast<double>(m.viewportExt.cy) / m.windowExt.cy);
    Extent v = m.viewportExt;
    if (sx < sy)
        v.cy = static_cast<int>(std::lround(std::copysign(sx * std::fabs(static_cast<double>(m.windowExt.cy)), m.viewportExt.cy)));
    else if (sy < sx)
        v.cx = static_cast<int>(std::lround(std::copysign(sy * std::fabs(static_cast<double>(m.windowExt.cx)), m.viewportExt.cx)));
    // Shrinking can round to 0, as with a window of 1 x 1000 and a viewport of 1 x 100, where cx
    // becomes 0.1. toLogical() divides by this extent, so it is held at 1 or -1.
    if (v.cx == 0) v.cx = m.viewportExt.cx < 0 ? -1 : 1;
    if (v.cy == 0) v.cy = m.viewportExt.cy < 0 ? -1 : 1;
    return v;
}

Point Display::toDevice(Point p) const {
    const Mapping& m = state_.mapping;
    if (m.mode == mapmode::text)
        return Point{clampDevice64(static_cast<std::int64_t>(p.x) - m.windowOrg.x + m.viewportOrg.x),
                     clampDevice64(static_cast<std::int64_t>(p.y) - m.windowOrg.y + m.viewportOrg.y)};
    const Extent w = effectiveScaleWindow(), v = effectiveScaleViewport();
    // The product can pass 64 bits, hence the wide type. In loMetric at 96 dpi, x = 2 gives 192 /
    // 254, which rounds to 1, and y = 254 gives -96. The viewport origin is added after rounding,
    // so moving it shifts pixels without changing how they round.
    return Point{clampDevice(roundDiv((static_cast<Wide>(p.x) - m.windowOrg.x) * v.cx, w.cx) + m.viewportOrg.x),
                 clampDevice(roundDiv((static_cast<Wide>(p.y) - m.windowOrg.y) * v.cy, w.cy) + m.viewportOrg.y)};
}

Point Display::toLogical(Point p) const {
    const Mapping& m = state_.mapping;
    if (m.mode == mapmode::text)
        return Point{clampInt(static_cast<Wide>(p.x) - m.viewportOrg.x + m.windowOrg.x),
                     clampInt(static_cast<Wide>(p.y) - m.viewportOrg.y + m.windowOrg.y)};
    const Extent w = effectiveScaleWindow(), v = effectiveScaleViewport();
    // The inverse of toDevice() only up to rounding: in loMetric at 96 dpi, logical 1 maps to
    // pixel 0 and returns as 0, while pixel 1 gives 3 and maps back to 1.
    return Point{clampInt(roundDiv((static_cast<Wide>(p.x) - m.viewportOrg.x) * w.cx, v.cx) + m.windowOrg.x),
                 clampInt(roundDiv((static_cast<Wide>(p.y) - m.viewportOrg.y) * w.cy, v.cy) + m.windowOrg.y)};
}

int Display::widthToDevice(int logical) const {
    if (state_.mapping.mode == mapmode::text) return clampDevice(logical);
    const Extent w = effectiveScaleWindow(), v = effectiveScaleViewport();
    // Lengths ignore the origins and use extents without their signs, so a positive length stays
    // positive where an axis is flipped. A short one can round to 0.
    return clampDevice(roundDiv(static_cast<Wide>(logical) * magnitude(v.cx), magnitude(w.cx)));
}

int Display::heightToDevice(int logical) const {
    if (state_.mapping.mode == mapmode::text) return clampDevice(logical);
    const Extent w = effectiveScaleWindow(), v = effectiveScaleViewport();
    // In loEnglish at 96 dpi, 50 units give 48 pixels, although the viewport extent is -96.
    return clampDevice(roundDiv(static_cast<Wide>(logical) * magnitude(v.cy), magnitude(w.cy)));
}

int Display::widthToLogical(int device) const {
    if (state_.mapping.mode == mapmode::text) return device;
    const Extent w = effectiveScaleWindow(), v = effectiveScaleViewport();
    return clampInt(roundDiv(static_cast<Wide>(device) * magnitude(w.cx), magnitude(v.cx)));
}

int Display::heightToLogical(int device) const {
    if (state_.mapping.mode == mapmode::text) return device;
    const Extent w = effectiveScaleWindow(), v = effectiveScaleViewport();
    return clampInt(roundDiv(static_cast<Wide>(device) * magnitude(w.cy), magnitude(v.cy)));
}

// --- drawing ---------------------------------------------------------------------------------

Point Display::moveTo(int x, int y) { return std::exchange(state_.position, Point{x, y}); }
Point Display::position() const { return state_.position; }

std::unique_ptr<Display> Display::createBitmapDisplay(Bitmap& bitmap) {
    if (bitmap.isEmpty()) return nullptr;
    return std::make_unique<RasterDisplay>(bitmap);
}

std::shared_ptr<Bitmap::State> Display::pixelStore() const { return nullptr; }

std::string Display::logName() const {
    const Extent s = size();
    // A display of kind 2 and 640 x 480 pixels is named "display2 640x480".
    return "display" + std::to_string(kind_) + " " + std::to_string(s.cx) + "x" + std::to_string(s.cy);
}

}  // namespace kit
