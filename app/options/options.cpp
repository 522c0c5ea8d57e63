#include "options.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <vector>

#include "core/runtime/settings.h"
#include "document/format/docoptions.h"
#include "document/format/palette.h"
#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/screen.h"
#include "kit/draw/syscolors.h"
#include "kit/fonts/font.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlue = 0x0000FF, kRed = 0xFF0000, kDarkGreen = 0x008000, kGreen = 0x00FF00;
constexpr std::uint32_t kGrey = 0x808080, kLightGrey = 0xC0C0C0;
constexpr int kMaxFaceName = 79;
constexpr int kMinSize = 4, kMaxSize = 127;
// The stock fixed-pitch font of the screen, the editors' "Default".
constexpr int kStockFixedFont = 16;
constexpr const char* kDefaultFace = "Default";

// A value line read number by number as stream extraction reads it: blanks
// skipped, an optional sign, decimal digits. The first value that is
// missing, not a number or outside the 32-bit range fails the line: it and
// every later read leave their targets as they were.
class ValueLine {
public:
    explicit ValueLine(const qString& text) : text_(text) {}

    bool ok() const { return ok_; }

    bool read(std::int32_t& target) {
        if (!ok_) return false;
        skipBlanks();
        std::size_t p = pos_;
        bool negative = false;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
        const std::size_t digits = p;
        std::int64_t value = 0;
        for (; p < text_.size() && text_[p] >= '0' && text_[p] <= '9'; ++p) {
            value = value * 10 + (text_[p] - '0');
            if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return fail();
        }
        if (p == digits) return fail();
        if (negative) value = -value;
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            return fail();
        target = static_cast<std::int32_t>(value);
        pos_ = p;
        return true;
    }

    // A colour as three numbers R G B (each kept to its low byte).
    bool readColor(std::uint32_t& target) {
        std::int32_t r = 0, g = 0, b = 0;
        if (!read(r) || !read(g) || !read(b)) return false;
        target = (static_cast<std::uint32_t>(r & 0xFF) << 16) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
                 static_cast<std::uint32_t>(b & 0xFF);
        return true;
    }

    // Up to `max` characters before the next `stop`, which stays unread;
    // nothing taken fails the line.
    bool readUpTo(char stop, std::size_t max, qString& target) {
        if (!ok_) return false;
        std::size_t p = pos_;
        while (p < text_.size() && p - pos_ < max && text_[p] != stop) ++p;
        if (p == pos_) return fail();
        target = text_.substr(pos_, p - pos_);
        pos_ = p;
        return true;
    }

    // The next character that is no blank.
    bool readChar(char& target) {
        if (!ok_) return false;
        skipBlanks();
        if (pos_ >= text_.size()) return fail();
        target = text_[pos_++];
        return true;
    }

private:
    bool fail() {
        ok_ = false;
        return false;
    }
    void skipBlanks() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\v' || text_[pos_] == '\f'))
            ++pos_;
    }

    const qString& text_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

void appendNumber(qString& line, std::int64_t value, bool blank = true) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, blank ? " %lld" : "%lld", static_cast<long long>(value));
    line += buffer;
}

void appendColor(qString& line, std::uint32_t color) {
    appendNumber(line, (color >> 16) & 0xFF);
    appendNumber(line, (color >> 8) & 0xFF);
    appendNumber(line, color & 0xFF);
}

qRgb rgbOf(std::uint32_t c) {
    return qRgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
}

std::uint32_t rgb(kit::Color c) { return c & 0xFFFFFF; }

// The screen's information display, in the colours a window of the
// application starts in: the system's window text on its window colour.
std::unique_ptr<kit::Display> screenDisplay() {
    std::unique_ptr<kit::Display> screen = kit::RasterDisplay::screenInfo();
    if (screen) {
        screen->setTextColor(kit::sysColor(kit::syscolor::windowText));
        screen->setBackgroundColor(kit::sysColor(kit::syscolor::window));
    }
    return screen;
}

}  // namespace

// --- desktop ---------------------------------------------------------------

namespace {

// The frame's rectangle has its contents' place and size; the title bar is
// the strip above them, as wide as the frame with its borders (a frame
// without decorations is taken by its first row). Wide arithmetic
// throughout: a damaged settings file may hold edges at the ends of the
// 32-bit range.
struct WideRect {
    std::int64_t left, top, right, bottom;
};

WideRect titleBarOf(const kit::Rect& r, const kit::Margins& d) {
    const std::int64_t top = std::int64_t{r.top} - std::max(d.top, 1);
    return WideRect{std::int64_t{r.left} - d.left, top, std::int64_t{r.right} + d.right, top + std::max(d.top, 1)};
}

std::int64_t areaOf(const WideRect& r) {
    return std::max(r.right - r.left, std::int64_t{0}) * std::max(r.bottom - r.top, std::int64_t{0});
}

// More than half of the title bar lies on the work areas, however many
// monitors share it: the frame can be taken there by its title.
bool titleOnTheMonitors(const kit::Rect& r, const kit::Margins& d) {
    const WideRect title = titleBarOf(r, d);
    const auto held = [](std::int64_t v) {
        constexpr std::int64_t least = std::numeric_limits<int>::min(), most = std::numeric_limits<int>::max();
        return static_cast<int>(std::clamp(v, least, most));
    };
    const kit::Rect bar{held(title.left), held(title.top), held(title.right), held(title.bottom)};
    return 2 * kit::coveredArea(bar, kit::workAreas()) > areaOf(title);
}

// The smallest rectangle that holds every work area: the desktop.
kit::Rect desktop() {
    const std::vector<kit::Rect> areas = kit::workAreas();
    kit::Rect all = areas.front();
    for (const kit::Rect& a : areas)
        all = kit::Rect{std::min(all.left, a.left), std::min(all.top, a.top), std::max(all.right, a.right),
                        std::max(all.bottom, a.bottom)};
    return all;
}

// The edges `from`, `to` of a rectangle cut to the room from `first` to
// `last` when it is longer than that room, so that it lies inside it
// where it lay; at least 1 long.
void cutToRoom(int& from, int& to, std::int64_t first, std::int64_t last) {
    if (std::int64_t{to} - from <= last - first) return;
    const std::int64_t f = std::max<std::int64_t>(from, first);
    const std::int64_t t = std::max<std::int64_t>(std::min<std::int64_t>(to, last), f + 1);
    from = static_cast<int>(f);
    to = static_cast<int>(t);
}

// The contents' rectangle at (left, top) if it can stay there, kept inside
// `area` with room for the decorations round it, and no larger than that
// room.
kit::Rect placedInside(std::int64_t left, std::int64_t top, const kit::Rect& r, const kit::Margins& d,
                       const kit::Rect& area) {
    const std::int64_t roomLeft = std::int64_t{area.left} + d.left, roomTop = std::int64_t{area.top} + d.top;
    const std::int64_t roomRight = std::int64_t{area.right} - d.right;
    const std::int64_t roomBottom = std::int64_t{area.bottom} - d.bottom;
    const std::int64_t width = std::max(std::min(std::int64_t{r.right} - r.left, roomRight - roomLeft), std::int64_t{1});
    const std::int64_t height = std::max(std::min(std::int64_t{r.bottom} - r.top, roomBottom - roomTop), std::int64_t{1});
    const std::int64_t x = std::max(std::min(left, roomRight - width), roomLeft);
    const std::int64_t y = std::max(std::min(top, roomBottom - height), roomTop);
    return kit::Rect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + width),
                     static_cast<int>(y + height)};
}

// The contents' rectangle moved, or cut, so that the monitors show it
// whole with the decorations round it (kit::shownWhole); at least 1 x 1.
kit::Rect shownWholeWith(const kit::Rect& r, const kit::Margins& d) {
    const kit::Rect framed{r.left - d.left, r.top - d.top, r.right + d.right, r.bottom + d.bottom};
    const kit::Rect placed = kit::shownWhole(framed, kit::workAreas());
    const int left = placed.left + d.left, top = placed.top + d.top;
    return kit::Rect{left, top, std::max(placed.right - d.right, left + 1),
                     std::max(placed.bottom - d.bottom, top + 1)};
}

}  // namespace

void qDesktopOptions::setFrame(bool maximised, const kit::Rect& rect, const kit::Margins& decorations) {
    frameMaximised = maximised ? 1 : 0;
    kit::Rect normal = rect;
    if (maximised) {
        if (rect.isEmpty()) return;
        // One never set, or lying off its screen, is the one the frame
        // opened in then.
        normal = openingRect(decorations);
        const kit::Rect from = kit::screenOf(normal), to = kit::screenOf(rect);
        if (from == to) return;
        normal = placedInside(std::int64_t{normal.left} - from.left + to.left,
                              std::int64_t{normal.top} - from.top + to.top, normal, decorations, kit::workAreaOf(rect));
    }
    frameLeft = normal.left;
    frameTop = normal.top;
    frameRight = normal.right;
    frameBottom = normal.bottom;
}

kit::Rect qDesktopOptions::openingRect(const kit::Margins& decorations, bool* onScreen) const {
    kit::Rect r{frameLeft, frameTop, frameRight, frameBottom};
    // The screen that holds the rectangle's centre, else the one nearest;
    // a rectangle of no size is on none.
    const kit::Rect screen = kit::screenOf(r);
    const bool on = !r.isEmpty() && !(screen.bottom <= r.top || screen.right <= r.left || r.right <= screen.left ||
                                      r.bottom <= screen.top);
    if (onScreen) *onScreen = on;
    if (!on) r = kit::Rect{0, 0, 640, 480};
    // One larger than the whole desktop (a damaged line: no window manager
    // lets a frame grow so) is cut to the desktop where it lies, with room
    // for the decorations: the window's picture alone would take more
    // memory than a machine has.
    const kit::Rect all = desktop();
    cutToRoom(r.left, r.right, std::int64_t{all.left} + decorations.left, std::int64_t{all.right} - decorations.right);
    cutToRoom(r.top, r.bottom, std::int64_t{all.top} + decorations.top, std::int64_t{all.bottom} - decorations.bottom);
    // A frame whose title bar lies off the monitors (above the top, or on a
    // monitor no longer there, with a strip of it left at the edge of
    // another) could not be taken by its title: it goes into the work area
    // of the monitor nearest to it.
    if (!titleOnTheMonitors(r, decorations)) return placedInside(r.left, r.top, r, decorations, kit::workAreaOf(r));
    // A frame in its place whose lower part the monitors do not show (left
    // on a monitor since turned or made smaller, its status bar and sizing
    // corner beyond the edge) goes where they show all of it with its
    // decorations, as a dialog does; one they show whole stays. A
    // maximised frame stays on the monitor its rectangle lies on.
    if (on && frameMaximised == 0) return shownWholeWith(r, decorations);
    return r;
}

void qDesktopOptions::load(const qPelInfo& settings) {
    qString line;
    if (settings.readValue("desktop", line) && !line.empty()) readLine(line);
}

void qDesktopOptions::readLine(const qString& line) {
    ValueLine in(line);
    // Width and height stand in the line; missing, they keep the size the
    // rectangle has.
    std::int32_t left = frameLeft, top = frameTop;
    std::int32_t width = static_cast<std::int32_t>(std::int64_t{frameRight} - frameLeft);
    std::int32_t height = static_cast<std::int32_t>(std::int64_t{frameBottom} - frameTop);
    in.read(programBarShown);
    in.read(reservedA);
    in.read(statusBarShown);
    in.read(headerOption);
    in.read(frameMaximised);
    in.read(left);
    in.read(top);
    in.read(width);
    in.read(height);
    in.read(reservedF);
    // The decorations after the designed values: all four, or none.
    std::int32_t d[4] = {};
    for (std::int32_t& v : d) in.read(v);
    if (in.ok()) {
        frameDecorations.reset();
        if (std::all_of(std::begin(d), std::end(d), [](std::int32_t v) { return v >= 0 && v <= maxDecoration; }))
            frameDecorations = kit::Margins{d[0], d[1], d[2], d[3]};
    }
    // A damaged file may hold edges past the 32-bit range: such a rectangle
    // lies off any screen, and the frame opens 640 x 480 and maximised.
    const std::int64_t right = std::int64_t{left} + width, bottom = std::int64_t{top} + height;
    if (right < std::numeric_limits<std::int32_t>::min() || right > std::numeric_limits<std::int32_t>::max() ||
        bottom < std::numeric_limits<std::int32_t>::min() || bottom > std::numeric_limits<std::int32_t>::max()) {
        frameLeft = frameTop = 0;
        frameRight = 640;
        frameBottom = 480;
        frameMaximised = 1;
    } else {
        frameLeft = left;
        frameTop = top;
        frameRight = static_cast<std::int32_t>(right);
        frameBottom = static_cast<std::int32_t>(bottom);
    }
    reservedB = 1;
    reservedC = 0;
    reservedE = 1;
    headerOption = 0;
}

qString qDesktopOptions::formatLine() const {
    qString line;
    appendNumber(line, programBarShown, false);
    appendNumber(line, reservedA);
    appendNumber(line, statusBarShown);
    appendNumber(line, headerOption);
    appendNumber(line, frameMaximised);
    appendNumber(line, frameLeft);
    appendNumber(line, frameTop);
    appendNumber(line, std::int64_t{frameRight} - frameLeft);
    appendNumber(line, std::int64_t{frameBottom} - frameTop);
    appendNumber(line, reservedF);
    if (frameDecorations) {
        appendNumber(line, frameDecorations->left);
        appendNumber(line, frameDecorations->top);
        appendNumber(line, frameDecorations->right);
        appendNumber(line, frameDecorations->bottom);
    }
    return line;
}

void qDesktopOptions::save(qPelInfo& settings) const { settings.writeValue("desktop", formatLine().c_str()); }

// --- editor ----------------------------------------------------------------

qEditorOptions::qEditorOptions() {
    std::unique_ptr<kit::Display> screen = screenDisplay();
    if (!screen) return;
    setDefaultFont(*screen);
    if (!regularFont) return;
    const std::uint32_t textColor = rgb(screen->textColor());
    const std::uint32_t backColor = rgb(screen->backgroundColor());
    qColorPalette palette;
    colors[text] = textColor;
    colors[color2] = backColor == kBlue ? kRed : kBlue;
    colors[color3] = backColor == kDarkGreen ? kRed : kDarkGreen;
    colors[background] = backColor;
    colorIndex[text] = 0;
    colorIndex[color2] = palette.indexOf(colors[color2]);
    colorIndex[color3] = palette.indexOf(colors[color3]);
    colorIndex[background] = 0;
    valid = 1;
}

qEditorOptions::~qEditorOptions() = default;

void qEditorOptions::setDefaultFont(kit::Display& display) {
    const kit::Font* stock = kit::stockFont(kStockFixedFont, display.dpiY());
    if (!stock) return;
    ownBold_.reset();
    ownRegular_.reset();
    regularFont = boldFont = stock;
    measure(display);
    faceName = kDefaultFace;
    size = 10;
    bold = 0;
}

void qEditorOptions::measure(kit::Display& display) {
    display.pushFont(regularFont);
    const kit::TextMetrics metrics = display.textMetrics();
    display.popFont();
    averageCharWidth = metrics.averageWidth;
    charHeight = metrics.height;
}

bool qEditorOptions::setFont(kit::Display& display, const qString& face, int newSize, int newBold) {
    if (face == kDefaultFace && newSize == 10 && newBold == 0) {
        setDefaultFont(display);
        return regularFont != nullptr;
    }
    const int pixels = static_cast<int>(display.dpiY() * static_cast<double>(newSize) / 72.0 + 0.5);
    kit::FontRequest request;
    // "Default" at another size or weight is the stock face made anew.
    const kit::Font* stock = kit::stockFont(kStockFixedFont, display.dpiY());
    request.face = face == kDefaultFace && stock ? stock->request().face : face;
    request.height = -pixels;
    request.weight = 400;
    std::unique_ptr<kit::Font> regular = kit::Font::create(request);
    std::unique_ptr<kit::Font> second;
    if (newBold) {
        request.weight = 700;
        second = kit::Font::create(request);
    }
    if (!regular) return false;

    ownRegular_ = std::move(regular);
    ownBold_ = std::move(second);
    regularFont = ownRegular_.get();
    boldFont = regularFont;
    measure(display);
    if (ownBold_) {
        display.pushFont(ownBold_.get());
        const kit::TextMetrics metrics = display.textMetrics();
        display.popFont();
        // The editors draw both fonts in one grid of cells.
        if (metrics.averageWidth == averageCharWidth && metrics.height == charHeight) boldFont = ownBold_.get();
        else ownBold_.reset();
    }
    faceName = face;
    size = newSize;
    bold = newBold;
    return true;
}

void qEditorOptions::setColors(const std::int32_t indexes[colorCount], const std::uint32_t newColors[colorCount]) {
    for (int i = 0; i < colorCount; ++i) {
        colorIndex[i] = indexes[i];
        colors[i] = newColors[i] & 0xFFFFFF;
    }
}

void qEditorOptions::applyAutoColors(kit::Display* display) {
    const std::uint32_t textColor = display ? rgb(display->textColor()) : kBlack;
    const std::uint32_t backColor = display ? rgb(display->backgroundColor()) : kWhite;
    for (int i = 0; i < colorCount; ++i)
        if (colorIndex[i] == 0) colors[i] = i == background ? backColor : textColor;
}

void qEditorOptions::load(const qPelInfo& settings) {
    qString line;
    if (!settings.readValue("editor", line) || line.empty()) return;
    std::unique_ptr<kit::Display> screen = screenDisplay();
    if (screen) readLine(line, *screen);
}

void qEditorOptions::readLine(const qString& line, kit::Display& display) {
    ValueLine in(line);
    qString face;
    char comma = 0;
    std::int32_t newSize = 0, newBold = bold;
    in.readUpTo(',', kMaxFaceName, face);
    in.readChar(comma);
    in.read(newSize);
    in.read(newBold);
    if (comma != ',' || newSize < kMinSize || newSize > kMaxSize) return;
    if (face != faceName || newSize != size || newBold != bold) setFont(display, face, newSize, newBold);

    std::int32_t indexes[colorCount];
    std::uint32_t newColors[colorCount];
    for (int i = 0; i < colorCount; ++i) {
        indexes[i] = colorIndex[i];
        newColors[i] = colors[i];
    }
    std::int32_t read[colorCount] = {};
    int count = 0;
    while (count < colorCount && in.read(read[count])) ++count;
    // In slot order; the first index missing, or a custom colour without
    // its three numbers, leaves that slot and the later ones as they were.
    qColorPalette palette;
    for (int i = 0; i < count; ++i) {
        const std::int32_t index = read[i];
        if (index == qColorPalette::customIndex) {
            if (!in.readColor(newColors[i])) break;
            indexes[i] = index;
        } else if (index >= 1 && index <= qColorPalette::paletteSize) {
            indexes[i] = index;
            newColors[i] = qColorPalette::paletteColor(index);
        } else if (index > qColorPalette::customIndex) {
            indexes[i] = i == text || i == background ? 0 : palette.indexOf(newColors[i]);
        } else {
            indexes[i] = 0;
        }
    }
    setColors(indexes, newColors);
    applyAutoColors(&display);
    in.read(reserved);
}

qString qEditorOptions::formatLine() const {
    qString line = faceName + ",";
    appendNumber(line, size, false);
    appendNumber(line, bold);
    for (std::int32_t index : colorIndex) appendNumber(line, index);
    for (int i = 0; i < colorCount; ++i)
        if (colorIndex[i] == qColorPalette::customIndex) appendColor(line, colors[i]);
    appendNumber(line, reserved);
    return line;
}

void qEditorOptions::save(qPelInfo& settings) const { settings.writeValue("editor", formatLine().c_str()); }

// --- document --------------------------------------------------------------

qDocumentOptions::qDocumentOptions() {
    std::unique_ptr<kit::Display> screen = screenDisplay();
    if (!screen) return;
    // The field and fourth colours are decided once, from the background
    // measured now.
    const std::uint32_t backColor = rgb(screen->backgroundColor());
    autoField_ = fieldColor = backColor == kGrey ? kLightGrey : kGrey;
    fourthColor = backColor == kRed ? kGreen : kRed;
    qColorPalette palette;
    fieldIndex = palette.indexOf(fieldColor);
    valid = 1;
    apply(screen.get());
}

void qDocumentOptions::apply(kit::Display* display) {
    std::unique_ptr<kit::Display> screen;
    if (!display) {
        screen = screenDisplay();
        display = screen.get();
    }
    autoText_ = textColor = display ? rgb(display->textColor()) : kBlack;
    autoBackground_ = backgroundColor = display ? rgb(display->backgroundColor()) : kWhite;
    textIndex = backgroundIndex = 0;
    publish();
}

void qDocumentOptions::load(const qPelInfo& settings) {
    qString line;
    if (settings.readValue("document", line) && !line.empty()) readLine(line);
}

void qDocumentOptions::readLine(const qString& line) {
    ValueLine in(line);
    for (std::int32_t* flag : {&rulerShown, &marginsView, &wholePageView, &specialCharsShown, &pageFlag5, &pageFlag6,
                               &pageFlag12, &paperFromPrinter, &units})
        in.read(*flag);
    if (units != 0 && units != 1) units = 0;

    std::int32_t* indexes[3] = {&textIndex, &backgroundIndex, &fieldIndex};
    std::uint32_t* targets[3] = {&textColor, &backgroundColor, &fieldColor};
    const std::uint32_t automatic[3] = {autoText_, autoBackground_, autoField_};
    std::int32_t read[3] = {};
    int count = 0;
    while (count < 3 && in.read(read[count])) ++count;
    qColorPalette palette;
    for (int i = 0; i < count; ++i) {
        const std::int32_t index = read[i];
        if (index == qColorPalette::customIndex) {
            if (!in.readColor(*targets[i])) break;
            *indexes[i] = index;
        } else if (index >= 1 && index <= qColorPalette::paletteSize) {
            *indexes[i] = index;
            *targets[i] = qColorPalette::paletteColor(index);
        } else if (index > qColorPalette::customIndex && i == 2) {
            *indexes[i] = palette.indexOf(*targets[i]);
        } else {
            // Automatic: the colour as computed from the system.
            *indexes[i] = 0;
            *targets[i] = automatic[i];
        }
    }
    in.read(reserved);
    publish();
}

qString qDocumentOptions::formatLine() const {
    qString line;
    appendNumber(line, rulerShown, false);
    for (std::int32_t flag :
         {marginsView, wholePageView, specialCharsShown, pageFlag5, pageFlag6, pageFlag12, paperFromPrinter, units})
        appendNumber(line, flag);
    appendNumber(line, textIndex);
    appendNumber(line, backgroundIndex);
    appendNumber(line, fieldIndex);
    if (textIndex == qColorPalette::customIndex) appendColor(line, textColor);
    if (backgroundIndex == qColorPalette::customIndex) appendColor(line, backgroundColor);
    if (fieldIndex == qColorPalette::customIndex) appendColor(line, fieldColor);
    appendNumber(line, reserved);
    return line;
}

void qDocumentOptions::save(qPelInfo& settings) const { settings.writeValue("document", formatLine().c_str()); }

void qDocumentOptions::publish() const {
    qDocOptions model;
    model.rulerShown = rulerShown != 0;
    model.marginsView = marginsView != 0;
    model.wholePageView = wholePageView != 0;
    model.specialChars = specialCharsShown != 0;
    model.widowControl = pageFlag5 != 0;
    model.orphanControl = pageFlag6 != 0;
    model.optionFlag = pageFlag12 != 0;
    model.paperFromPrinter = paperFromPrinter != 0;
    model.unitsInch = units == 0;
    model.colors.text = rgbOf(textColor);
    model.colors.background = rgbOf(backgroundColor);
    model.colors.field = rgbOf(fieldColor);
    model.colors.marker = rgbOf(fourthColor);
    setDocumentOptions(model);
}
