/*
 * Turns drawing calls into metafile records written through writer_, while the base display keeps
 * the current tools and modes and the reference display does the measuring. Stacks of tools run
 * beside the base's own: a tool is a slot in the metafile's object table plus a serial number, and
 * slotOwner_ tells which serial has a slot now. A pen or brush change goes to the base first,
 * because the object is made from what the base calls current. The new object is selected before
 * the old one is deleted, and an object lives on while a saved state refers to it.
 */
#include "kit/metafile/metafile_display.h"

#include <QRegion>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "kit/draw/dib.h"
#include "kit/fonts/font.h"
#include "kit/qt/draw/bitmaps.h"
#include "kit/qt/draw/region.h"

namespace kit {

namespace {

// Brush styles of the metafile's LOGBRUSH.
constexpr int kBrushSolid = 0, kBrushNull = 1, kBrushHatched = 2;

WmfRect wmfRect(int left, int top, int right, int bottom) { return WmfRect{left, top, right, bottom}; }

// x + w held in the int range (the far edge of a rectangle given by its size).
int farEdge(int a, int b) {
    // Added in 64 bits and then clamped: 2147483000 + 1000 gives 2147483647 instead of
    // overflowing.
    return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

// Compares the whole name without regard to case: "SYMBOL" matches, "Symbol2" already fails on its
// length.
bool isSymbolFace(const std::string& face) {
    static const char kSymbol[] = "symbol";
    if (face.size() != sizeof kSymbol - 1) return false;
    for (std::size_t i = 0; i < face.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(face[i])) != kSymbol[i]) return false;
    return true;
}

// The result serves both as the record to write and as the key by which fontBeforeText sees that
// the font has changed.
WmfFont logFont(const Font& font) {
    const FontRequest& r = font.request();
    WmfFont f;
    f.height = r.height;
    f.escapement = r.escapement;
    // The request has one angle, so the characters turn with their baseline.
    f.orientation = r.escapement;
    f.weight = r.weight;
    f.italic = r.italic ? 1 : 0;
    f.underline = r.underline ? 1 : 0;
    // The Symbol face gets the symbol character set whatever the request asked for.
    f.charSet = static_cast<std::uint8_t>(isSymbolFace(r.face) ? charset::symbol : r.charSet);
    f.pitchAndFamily = static_cast<std::uint8_t>(r.pitchAndFamily);
    f.face = r.face;
    return f;
}

}  // namespace

// Measuring on the reference display, in the current font.
template <class F>
auto MetafileDisplay::measured(F&& f) const {
    // Fonts are compared by address, and the push is skipped when the reference display already
    // has this one. `f` has to return a value, since its result is held while the font is popped
    // again.
    const Font* font = currentFont();
    if (reference_->currentFont() == font) return f(*reference_);
    reference_->pushFont(font);
    auto result = f(*reference_);
    reference_->popFont();
    return result;
}

MetafileDisplay::MetafileDisplay(Display& reference)
    : Display(displaykind::metafile, reference.dpiX(), reference.dpiY()), reference_(&reference) {
    // Each stack starts with an entry for the default tool. Slot -1 means that the metafile has no
    // object for it yet; selectTop makes one when the default is first needed.
    for (auto& tools : recorded_.tools) tools.push_back(Tool{nextSerial_++, -1});
}

void MetafileDisplay::setFrame(const Rect& hundredthsOfMm) { frame_ = hundredthsOfMm; }

// The frame appears in no record: its width and height go out here as the extents, in hundredths
// of a millimetre.
Metafile MetafileDisplay::close() const {
    Metafile m;
    m.bytes = writer_.bytes();
    m.mappingMode = Metafile::kAnisotropic;
    m.xExt = frame_.width();
    m.yExt = frame_.height();
    return m;
}

Extent MetafileDisplay::size() const {
    // Window extents come before the frame; they may be negative when an axis is turned round,
    // hence the absolute values.
    if (recorded_.windowExtSet)
        return Extent{std::abs(recorded_.windowExt.cx), std::abs(recorded_.windowExt.cy)};
    // An inch has 2540 hundredths of a millimetre: a frame 5080 wide at 96 dpi gives 5080 * 96 /
    // 2540 = 192. The product is taken in 64 bits so that a large frame cannot overflow it.
    if (!frame_.isEmpty())
        return Extent{static_cast<int>(static_cast<std::int64_t>(frame_.width()) * dpiX() / 2540),
                      static_cast<int>(static_cast<std::int64_t>(frame_.height()) * dpiY() / 2540)};
    return reference_->size();
}

std::string MetafileDisplay::logName() const { return "metafile"; }

// --- objects ----------------------------------------------------------------------

MetafileDisplay::Tool MetafileDisplay::create(Kind kind, std::size_t index) {
    Tool tool{nextSerial_++, -1};
    switch (kind) {
    case Kind::pen: {
        const Pen& pen = currentPen();
        tool.slot = writer_.createPen(pen.isNull() ? penstyle::null : penstyle::solid, pen.width, pen.color);
        break;
    }
    case Kind::brush: {
        const Brush& brush = currentBrush();
        // A hatch outside 0 to 5 is recorded as a solid brush of the same colour.
        const bool hatched = brush.style == brushstyle::hatched && brush.hatch >= 0 && brush.hatch <= 5;
        tool.slot = writer_.createBrush(brush.isNull() ? kBrushNull : hatched ? kBrushHatched : kBrushSolid,
                                        brush.color, hatched ? brush.hatch : 0);
        break;
    }
    }
    own(tool.slot, tool.serial);
    stack(kind)[index] = tool;
    return tool;
}

// The slot number alone does not identify an object: after a release the slot's owner is 0, and a
// later object may be entered under the same number. An old copy of a tool then has a serial that
// no longer matches.
bool MetafileDisplay::alive(const Tool& tool) const {
    return tool.slot >= 0 && static_cast<std::size_t>(tool.slot) < slotOwner_.size() &&
           slotOwner_[static_cast<std::size_t>(tool.slot)] == tool.serial;
}

// The table grows to reach the slot; the gaps get 0, the mark of a slot without an owner.
void MetafileDisplay::own(int slot, std::uint64_t serial) {
    if (static_cast<std::size_t>(slot) >= slotOwner_.size()) slotOwner_.resize(static_cast<std::size_t>(slot) + 1, 0);
    slotOwner_[static_cast<std::size_t>(slot)] = serial;
}

void MetafileDisplay::selectTop(Kind kind) {
    std::vector<Tool>& tools = stack(kind);
    Tool top = tools.back();
    // After the first push and pop, for example, the default's entry still has slot -1, so its
    // object is made now, from the tool the base has gone back to.
    if (!alive(top)) top = create(kind, tools.size() - 1);
    writer_.selectObject(top.slot);
}

template <class F>
void MetafileDisplay::forEachTool(const Recorded& state, F&& f) {
    for (const auto& tools : state.tools)
        for (const Tool& t : tools) f(t);
    f(state.font);
}

// Searches the current state as well as the saved ones, so a tool must be taken out of recorded_
// before release() is called, or it counts as held.
bool MetafileDisplay::heldElsewhere(std::uint64_t serial) const {
    bool held = false;
    auto check = [&](const Tool& t) { held = held || t.serial == serial; };
    for (const Recorded& state : saved_) forEachTool(state, check);
    forEachTool(recorded_, check);
    return held;
}

void MetafileDisplay::release(const Tool& tool) {
    if (tool.slot < 0 || static_cast<std::size_t>(tool.slot) >= slotOwner_.size()) return;
    // A saved state may still hold the object, and the restoreDC record would select it again. It
    // then stays until restoreState drops the last state that refers to it.
    if (slotOwner_[static_cast<std::size_t>(tool.slot)] != tool.serial || heldElsewhere(tool.serial)) return;
    writer_.deleteObject(tool.slot);
    // Clearing the owner makes alive() false for copies left over and turns a second release of
    // the same tool into nothing.
    slotOwner_[static_cast<std::size_t>(tool.slot)] = 0;
}

void MetafileDisplay::pushed(Kind kind) {
    std::vector<Tool>& tools = stack(kind);
    // An empty entry first, so that create() has an index to fill; the base display already holds
    // the new tool.
    tools.push_back(Tool{});
    create(kind, tools.size() - 1);
    writer_.selectObject(tools.back().slot);
}

// fillSelected may have left the null pen selected in the metafile. Outlines put the display's pen
// back here, so that a run of fills between them changes pens just once.
void MetafileDisplay::penBeforeDrawing() {
    if (recorded_.penSelected) return;
    selectTop(Kind::pen);
    recorded_.penSelected = true;
}

void MetafileDisplay::fontBeforeText() {
    const WmfFont wanted = logFont(*currentFont());
    const Tool old = recorded_.font;
    // Text in an unchanged font adds no font records. A font change is first recorded when text is
    // drawn with it.
    if (alive(old) && recorded_.fontRecord == wanted) return;
    const Tool made{nextSerial_++, writer_.createFont(wanted)};
    own(made.slot, made.serial);
    writer_.selectObject(made.slot);
    recorded_.font = made;
    recorded_.fontRecord = wanted;
    // Comes last: the new font is selected by now, and recorded_ no longer holds the old one, so
    // only a saved state can keep it.
    release(old);
}

// Selecting before releasing keeps the metafile from deleting an object that is still selected.
void MetafileDisplay::popped(Kind kind, const Tool& removed) {
    selectTop(kind);
    release(removed);
}

// The top of a stack gone (`tool` the display's answer: empty when only
// the default was left): the one below is selected, the popped one deleted.
template <class T>
T MetafileDisplay::poppedTool(Kind kind, T tool) {
    // The base has already popped when this runs, its answer being the argument. An empty answer
    // leaves this stack alone too, which keeps both at the same depth.
    if (tool) {
        const Tool removed = stack(kind).back();
        stack(kind).pop_back();
        popped(kind, removed);
    }
    return tool;
}

// The top of a stack replaced: the new one made and selected, the old one
// deleted.
template <class T>
T MetafileDisplay::replacedTool(Kind kind, T old) {
    // Copied before create() overwrites the entry; popped() then finds the new tool alive, selects
    // it and releases this one.
    const Tool removed = stack(kind).back();
    create(kind, stack(kind).size() - 1);
    popped(kind, removed);
    return old;
}

void MetafileDisplay::pushPen(const Pen& pen) {
    Display::pushPen(pen);
    pushed(Kind::pen);
    recorded_.penSelected = true;
}

std::optional<Pen> MetafileDisplay::popPen() {
    std::optional<Pen> popped = poppedTool(Kind::pen, Display::popPen());
    if (popped) recorded_.penSelected = true;
    return popped;
}

Pen MetafileDisplay::replacePen(const Pen& pen) {
    recorded_.penSelected = true;
    return replacedTool(Kind::pen, Display::replacePen(pen));
}

void MetafileDisplay::pushBrush(const Brush& brush) {
    Display::pushBrush(brush);
    pushed(Kind::brush);
}

std::optional<Brush> MetafileDisplay::popBrush() { return poppedTool(Kind::brush, Display::popBrush()); }
Brush MetafileDisplay::replaceBrush(const Brush& brush) { return replacedTool(Kind::brush, Display::replaceBrush(brush)); }

// --- state -------------------------------------------------------------------------

int MetafileDisplay::saveState() {
    writer_.saveDC();
    saved_.push_back(recorded_);
    return Display::saveState();
}

bool MetafileDisplay::restoreState(int level) {
    const std::int64_t count = static_cast<std::int64_t>(saved_.size());
    // Positive levels count from the oldest save, negative ones back from the newest. With three
    // saved, level 1 gives index 0 and level -1 gives index 2, written to the metafile as -3 and
    // -1. Level 0 or one out of range writes nothing.
    const std::int64_t index = level < 0 ? count + level : static_cast<std::int64_t>(level) - 1;
    if (level == 0 || index < 0 || index >= count) return false;
    // Relative in the metafile: its player saves a state of its own first.
    writer_.restoreDC(static_cast<int>(index - count));
    // The current state and the newer saves are moved out before anything is released, so that
    // heldElsewhere searches just the states that remain.
    Recorded dropped = std::move(recorded_);
    std::vector<Recorded> droppedSaves(std::make_move_iterator(saved_.begin() + index + 1),
                                       std::make_move_iterator(saved_.end()));
    recorded_ = std::move(saved_[static_cast<std::size_t>(index)]);
    saved_.resize(static_cast<std::size_t>(index));
    Display::restoreState(level);
    // The objects only the states given up held go with them.
    auto drop = [this](const Tool& t) { release(t); };
    // The same tool may stand in several dropped states; the first release clears its slot's owner
    // and the later ones do nothing.
    forEachTool(dropped, drop);
    for (const Recorded& state : droppedSaves) forEachTool(state, drop);
    return true;
}

Color MetafileDisplay::setTextColor(Color color) {
    // The record takes the low 24 bits; the base gets the colour as given.
    writer_.setTextColor(color & 0xFFFFFF);
    return Display::setTextColor(color);
}

Color MetafileDisplay::setBackgroundColor(Color color) {
    writer_.setBkColor(color & 0xFFFFFF);
    return Display::setBackgroundColor(color);
}

int MetafileDisplay::setBackgroundMode(int mode) {
    // The base comes first because its answer decides: on 0 no record is written. The three mode
    // setters below work the same way.
    const int old = Display::setBackgroundMode(mode);
    if (old) writer_.setBkMode(mode);
    return old;
}

int MetafileDisplay::setRop2(int mode) {
    const int old = Display::setRop2(mode);
    if (old) writer_.setROP2(mode);
    return old;
}

int MetafileDisplay::setPolyFillMode(int mode) {
    const int old = Display::setPolyFillMode(mode);
    if (old) writer_.setPolyFillMode(mode);
    return old;
}

int MetafileDisplay::setStretchMode(int mode) {
    const int old = Display::setStretchMode(mode);
    if (old) writer_.setStretchBltMode(mode);
    return old;
}

int MetafileDisplay::intersectClipRect(int left, int top, int right, int bottom) {
    writer_.intersectClipRect(wmfRect(left, top, right, bottom));
    return Display::intersectClipRect(left, top, right, bottom);
}

int MetafileDisplay::selectClipRegion(const Region* region) {
    // No clip: a region over every coordinate a metafile holds.
    std::vector<WmfRect> bands;
    if (region) {
        // QRect's right() and bottom() are the last pixels inside, while WmfRect takes the edges
        // beyond them: a band from 0 of width 10 has right() 9 and is written as 10.
        for (const QRect& r : qt::qregionOf(*region))
            bands.push_back(WmfRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    } else {
        bands.push_back(WmfRect{-32768, -32768, 32767, 32767});
    }
    int slot = -1;
    // A region that cannot be recorded returns 0 before either the metafile's clip or the base's
    // has changed.
    if (!writer_.createRegion(bands, &slot)) return 0;
    writer_.selectClipRegion(slot);
    // Selecting a clip region takes a copy, so the object can go at once. It never enters
    // slotOwner_, as no tool refers to it.
    writer_.deleteObject(slot);
    return Display::selectClipRegion(region);
}

// --- mapping ----------------------------------------------------------------------------

int MetafileDisplay::setMapMode(int mode) {
    // The mapping setters write a record and keep the value in recorded_, where it is saved and
    // restored with the tools. The base display is not told, so drawing calls are recorded in the
    // caller's coordinates.
    if (mode < mapmode::text || mode > mapmode::anisotropic) return 0;
    writer_.setMapMode(mode);
    return std::exchange(recorded_.mapMode, mode);
}

Point MetafileDisplay::setWindowOrg(int x, int y) {
    writer_.setWindowOrg(x, y);
    return std::exchange(recorded_.windowOrg, Point{x, y});
}

Extent MetafileDisplay::setWindowExt(int cx, int cy) {
    // An extent of zero would leave the mapping without a scale: nothing is written, and the
    // answer is the extent in force.
    if (cx == 0 || cy == 0) return recorded_.windowExt;
    writer_.setWindowExt(cx, cy);
    recorded_.windowExtSet = true;
    return std::exchange(recorded_.windowExt, Extent{cx, cy});
}

Point MetafileDisplay::setViewportOrg(int x, int y) {
    writer_.setViewportOrg(x, y);
    return std::exchange(recorded_.viewportOrg, Point{x, y});
}

Extent MetafileDisplay::setViewportExt(int cx, int cy) {
    if (cx == 0 || cy == 0) return recorded_.viewportExt;
    writer_.setViewportExt(cx, cy);
    return std::exchange(recorded_.viewportExt, Extent{cx, cy});
}

// --- drawing ------------------------------------------------------------------------------

Point MetafileDisplay::moveTo(int x, int y) {
    writer_.moveTo(x, y);
    return Display::moveTo(x, y);
}

bool MetafileDisplay::lineTo(int x, int y) {
    penBeforeDrawing();
    writer_.lineTo(x, y);
    // The base's moveTo, not this class's: the line record already moves the position for the
    // player, so no second record is needed.
    Display::moveTo(x, y);
    return true;
}

bool MetafileDisplay::rectangle(int left, int top, int right, int bottom) {
    penBeforeDrawing();
    writer_.rectangle(wmfRect(left, top, right, bottom));
    return true;
}

bool MetafileDisplay::ellipse(int left, int top, int right, int bottom) {
    penBeforeDrawing();
    writer_.ellipse(wmfRect(left, top, right, bottom));
    return true;
}

bool MetafileDisplay::polygon(const Point* points, int count) {
    if (!points || count < 2) return false;
    penBeforeDrawing();
    std::vector<WmfPoint> wmf(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) wmf[static_cast<std::size_t>(i)] = WmfPoint{points[i].x, points[i].y};
    return writer_.polygon(wmf.data(), wmf.size());
}

// A polygon fills the pixels whose centres lie inside it, which for the
// rectangle's corners are those FillRect fills, on any mapping.
void MetafileDisplay::fillSelected(const Rect& rect) {
    // A polygon record is outlined with the selected pen, which would widen the fill. When the
    // display's pen is null already, no change is needed.
    if (recorded_.penSelected && !currentPen().isNull()) {
        // Made once and reused. No tool carries its serial, so release() never deletes it.
        if (nullPen_ < 0) {
            nullPen_ = writer_.createPen(penstyle::null, 0, 0);
            own(nullPen_, nextSerial_++);
        }
        writer_.selectObject(nullPen_);
        recorded_.penSelected = false;
    }
    const WmfPoint corners[4] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom},
                                 {rect.left, rect.bottom}};
    writer_.polygon(corners, 4);
}

bool MetafileDisplay::fillRect(const Rect& rect, const Brush& brush) {
    // An empty rectangle or a null brush counts as done, with no record.
    if (rect.right <= rect.left || rect.bottom <= rect.top || brush.isNull()) return true;
    if (brush == currentBrush()) {
        // A living top brush is already selected, since push, pop and replace each select it; only
        // a default brush not yet made needs this.
        if (!alive(stack(Kind::brush).back())) selectTop(Kind::brush);
        fillSelected(rect);
        return true;
    }
    // A brush for this call, selected over the current one and given up.
    Display::pushBrush(brush);
    pushed(Kind::brush);
    fillSelected(rect);
    poppedTool(Kind::brush, Display::popBrush());
    return true;
}

bool MetafileDisplay::patBlt(int x, int y, int width, int height, std::uint32_t operation) {
    if (operation == rop::patCopy) {
        // A negative size reaches back from the start: x 100 and width -20 give a far edge of 80,
        // and the rectangle is put in order as 80 to 100.
        const int right = farEdge(x, width), bottom = farEdge(y, height);
        return fillRect(Rect{std::min(x, right), std::min(y, bottom), std::max(x, right), std::max(y, bottom)},
                        currentBrush());
    }
    // Apart from the pattern copy above, inverting is the one operation recorded; others return
    // false and leave the metafile as it was.
    if (operation != rop::dstInvert) return false;
    writer_.patBlt(wmfRect(x, y, farEdge(x, width), farEdge(y, height)), operation);
    return true;
}

bool MetafileDisplay::textOut(int x, int y, const char* text, int count) {
    if (!text) return false;
    if (count <= 0) return true;
    fontBeforeText();
    // Each byte's advance on the reference display: the text's extent is
    // their sum.
    std::vector<std::int32_t> advances(static_cast<std::size_t>(count));
    measured([&](Display& d) {
        // Measured one byte at a time and stored in the record, so that the player spaces the text
        // as the reference display does.
        for (int i = 0; i < count; ++i) advances[static_cast<std::size_t>(i)] = d.textExtent(text + i, 1).cx;
        return 0;
    });
    return writer_.extTextOut(x, y, 0, nullptr, std::string(text, static_cast<std::size_t>(count)), advances.data());
}

bool MetafileDisplay::copyBitmap(int x, int y, int width, int height, const Display& source, int sourceX,
                                 int sourceY, int sourceWidth, int sourceHeight) {
    // The source must have pixels of its own to copy; without them nothing is recorded.
    const std::shared_ptr<Bitmap::State> store = source.pixelStore();
    if (!store || store->image.isNull()) return false;
    const Bitmap pixels(store);
    DibParts dib;
    if (pixels.isMonochrome()) {
        // The colours a monochrome source takes on a colour device.
        if (!writeDib(pixels.monochromeBits(), &dib, nullptr)) return false;
        const Color colours[2] = {textColor(), backgroundColor()};
        for (int i = 0; i < 2; ++i) {
            // The colour table follows the 40-byte header with four bytes per entry, blue first:
            // entry 0, the text colour, is at byte 40 and entry 1, the background, at byte 44.
            std::uint8_t* entry = dib.info.data() + 40 + 4 * i;
            entry[0] = static_cast<std::uint8_t>(blueOf(colours[i]));
            entry[1] = static_cast<std::uint8_t>(greenOf(colours[i]));
            entry[2] = static_cast<std::uint8_t>(redOf(colours[i]));
        }
    } else if (!writeDib(pixels, 24, &dib, nullptr)) {
        return false;
    }
    // The DIB is addressed in pixels, so the source rectangle goes through the source's mapping.
    // Either axis may run backwards there, hence the smaller and larger of the two corners.
    const Point a = source.toDevice({sourceX, sourceY});
    const Point b = source.toDevice({farEdge(sourceX, sourceWidth), farEdge(sourceY, sourceHeight)});
    const WmfRect from{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return writer_.dibStretchBlt(wmfRect(x, y, farEdge(x, width), farEdge(y, height)), from, rop::srcCopy,
                                 packDib(dib));
}

bool MetafileDisplay::bitBlt(int x, int y, int width, int height, const Display& source, int sourceX, int sourceY,
                             std::uint32_t operation) {
    // Plain copies of sizes that are not negative; the same-size copy is the stretch with equal
    // sizes on both sides.
    if (operation != rop::srcCopy || width < 0 || height < 0) return false;
    return copyBitmap(x, y, width, height, source, sourceX, sourceY, width, height);
}

bool MetafileDisplay::stretchBlt(int x, int y, int width, int height, const Display& source, int sourceX,
                                 int sourceY, int sourceWidth, int sourceHeight, std::uint32_t operation) {
    if (operation != rop::srcCopy || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) return false;
    return copyBitmap(x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight);
}

// A metafile has no pixels to read; the colour is left untouched.
bool MetafileDisplay::pixel(int, int, Color*) const { return false; }

// --- measuring on the reference display ----------------------------------------------------

Extent MetafileDisplay::textExtent(const char* text, int count) const {
    return measured([&](Display& d) { return d.textExtent(text, count); });
}

TextMetrics MetafileDisplay::textMetrics() const {
    return measured([](Display& d) { return d.textMetrics(); });
}

}  // namespace kit
