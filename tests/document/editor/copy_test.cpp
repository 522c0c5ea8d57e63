// The Copy command on an editor with an in-memory clipboard: the own format
// read back by a reader written here from the format's field table, the
// plain text, the picture of an object (placeable WMF) and its bitmap, and
// the refusals.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/heap.h"
#include "document/embed/object.h"
#include "document/info/date.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/font.h"
#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf_player.h"
#include "kit/window/clipboard.h"
#include "tests/document/docedit_fixture.h"
#include "tests/document/layout_fixture.h"
#include "tests/kit/metafile/reader_records.h"

namespace {

using layouttest::attrCode;
using layouttest::markerCode;
using layouttest::numberCode;
using layouttest::objectCode;
using layouttest::tabCode;

// --- the own format, read by its field table ------------------------------------------------------

struct TapeParagraph {
    int count = 0;
    int style = 0;
    std::string paraAttr;  // 17 bytes, the tab count and the stops
    std::string chars;     // 5 bytes
    std::string text;      // `count` bytes
};

struct OwnFormat {
    std::vector<int> objects;
    std::vector<std::pair<int, std::string>> fonts;
    std::vector<std::string> colors;
    std::string startAttr, endAttr;
    std::vector<TapeParagraph> paragraphs;
};

class Reader {
public:
    explicit Reader(const std::string& bytes) : b_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == b_.size(); }
    int i16() {
        const std::string s = take(2);
        return ok_ ? static_cast<std::int16_t>(static_cast<std::uint8_t>(s[0]) | static_cast<std::uint8_t>(s[1]) << 8)
                   : 0;
    }
    std::string take(std::size_t n) {
        if (!ok_ || n > b_.size() - at_) {
            ok_ = false;
            return std::string(n, '\0');
        }
        std::string s = b_.substr(at_, n);
        at_ += n;
        return s;
    }

private:
    const std::string& b_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// Fields 1 to 8 in order; false when anything is missing or left over.
bool readOwnFormat(const std::string& bytes, OwnFormat& f) {
    Reader r(bytes);
    for (int n = static_cast<std::uint16_t>(r.i16()); r.ok() && n > 0; --n) f.objects.push_back(r.i16());
    // (objects would follow here; the copy lists none)
    for (int n = r.i16(); r.ok() && n > 0; --n) {
        const int face = r.i16();
        const int length = static_cast<std::uint16_t>(r.i16());
        std::string name = r.take(static_cast<std::size_t>(length));
        if (r.take(1) != std::string(1, '\0')) return false;
        f.fonts.emplace_back(face, name);
    }
    for (int n = r.i16(); r.ok() && n > 0; --n) f.colors.push_back(r.take(5));
    f.startAttr = r.take(5);
    f.endAttr = r.take(5);
    for (;;) {
        TapeParagraph p;
        p.count = r.i16();
        if (!r.ok() || p.count == -1) break;
        p.style = static_cast<std::uint8_t>(r.take(1)[0]);
        p.paraAttr = r.take(17);
        const std::string tabs = r.take(2);
        const int tabCount = static_cast<std::uint8_t>(tabs[0]) | static_cast<std::uint8_t>(tabs[1]) << 8;
        p.paraAttr += tabs + r.take(static_cast<std::size_t>(5 * tabCount));
        p.chars = r.take(5);
        p.text = r.take(static_cast<std::size_t>(std::max(p.count, 0)));
        f.paragraphs.push_back(p);
    }
    return r.ok() && r.atEnd();
}

const std::string kInheritChars("\xDF\xDF\xDF\x70\xFF", 5);

// --- objects --------------------------------------------------------------------------------------------

// An object that records how it was drawn into the copy's picture.
class CopyObject final : public qObject {
public:
    CopyObject(char type, double w, double h) : type_(type) {
        width = w;
        height = h;
    }
    char getTypeId() override { return type_; }
    void getTypeName(qString& text) override { text += "Copied"; }
    int editProperties(void*) override { return 0; }
    int getWidthPx(kit::Display*) override { return 40; }
    int getHeightPx(kit::Display*) override { return 30; }
    void draw(int x, int y, int w, int h, int, qDrawInfo& info, int) override {
        kit::Display* target = info.owner->target();
        drawnKind = target->kind();
        drawnScale = info.owner->pxPerMmX;
        drawnBox = {x, y - h, x + w, y};
        ++drawings;
        target->rectangle(x, y - h, x + w, y);
        target->fillRect({x, y - h, x + w / 2, y}, kit::Brush::solid(0xFF0000));
        target->pushFont(font.get());
        target->textOut(x, y - h, "ab");
        target->popFont();
        target->pushFont(font.get());
        target->textOut(x, y - h / 2, "cd");
        target->popFont();
    }
    void applyState(const std::uint8_t*, int) override {}
    int writeRtf(std::ostream&) override { return 1; }
    std::uint32_t getSavedSize() override { return savedSize; }
    kit::Bitmap* clipboardBitmap() override { return bitmap.width() > 0 ? &bitmap : nullptr; }
    void afterMetafileCopy() override { ++afterCopies; }

    std::uint32_t savedSize = 17;
    std::unique_ptr<kit::Font> font = kit::Font::create({"Times New Roman", -12});
    kit::Bitmap bitmap;
    int drawnKind = 0;
    double drawnScale = 0;
    std::array<int, 4> drawnBox{};
    int drawings = 0;
    int afterCopies = 0;

private:
    char type_;
};

class Copy : public doctest::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        clipboard.setText("earlier");
    }

    void loadAndLayOut(const std::vector<std::string>& paragraphs, std::vector<CopyObject*> objects = {}) {
        makeEditor();
        for (CopyObject* o : objects) ASSERT_GE(editor->objects.add(o), 0);
        load(paragraphs);
        layOutAll();
    }
    // Selects from (paragraph, offset) to (paragraph, offset) of the main
    // text, as a Shift move would leave it.
    void select(int p0, int o0, int p1, int o1) {
        editor->collapseSelection();
        editor->selAnchor = editor->selActive = qDocSelEnd{};
        editor->selAnchor.paragraph = para(p0);
        editor->selAnchor.offset = o0;
        editor->selActive.paragraph = para(p1);
        editor->selActive.offset = o1;
        editor->selStart = &editor->selAnchor;
        editor->selEnd = &editor->selActive;
        editor->caret.paragraph = para(p1);
        editor->caret.offset = o1;
    }
    // The object at (paragraph, offset) selected, the selection empty there.
    void selectObject(int paragraph, int offset, CopyObject* o) {
        select(paragraph, offset, paragraph, offset);
        editor->caret.selectedObject = o;
        o->select();
    }
    std::string own() {
        std::string bytes;
        clipboard.data("Pelmor-Document", bytes);
        return bytes;
    }
    std::string text() {
        std::string t;
        clipboard.text(t);
        return t;
    }
    // The placeable picture on the clipboard, read back.
    bool picture(kit::Metafile& metafile, kit::PlaceableHeader& header) {
        std::string bytes;
        if (!clipboard.metafile(bytes)) return false;
        std::string why;
        return kit::readPlaceable(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &metafile, &why,
                                  &header);
    }

    kit::MemoryClipboard clipboard;
    kit::ScopedClipboard scoped{clipboard};
};

TEST_F(Copy, WholeParagraphsAndPartOfOne) {
    loadAndLayOut({"ab", "cd", "ef"});
    select(0, 0, 2, 0);
    editor->copyToClipboard();
    OwnFormat f;
    ASSERT_TRUE(readOwnFormat(own(), f));
    EXPECT_TRUE(f.objects.empty());
    // The document's four faces and its three reserved colours.
    ASSERT_EQ(f.fonts.size(), 4u);
    EXPECT_EQ(f.fonts[0].second, "Times New Roman");
    EXPECT_EQ(f.fonts[3].second, "Courier New");
    EXPECT_EQ(f.colors.size(), static_cast<std::size_t>(editor->docInfo.colorTable.count()));
    EXPECT_EQ(f.startAttr, kInheritChars);
    EXPECT_EQ(f.endAttr, kInheritChars);
    ASSERT_EQ(f.paragraphs.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(f.paragraphs[i].count, 3);
        EXPECT_EQ(f.paragraphs[i].style, 0);
        EXPECT_EQ(f.paragraphs[i].chars, kInheritChars);
    }
    EXPECT_EQ(f.paragraphs[0].text, "ab\n");
    EXPECT_EQ(f.paragraphs[1].text, "cd\n");
    EXPECT_EQ(text(), "ab\r\ncd\r\n");
    EXPECT_FALSE(clipboard.hasMetafile());

    loadAndLayOut({"abcdef"});
    select(0, 1, 0, 4);
    editor->copyToClipboard();
    OwnFormat part;
    ASSERT_TRUE(readOwnFormat(own(), part));
    ASSERT_EQ(part.paragraphs.size(), 1u);
    EXPECT_EQ(part.paragraphs[0].count, 3);
    EXPECT_EQ(part.paragraphs[0].text, "bcd");
    EXPECT_EQ(text(), "bcd");
}

TEST_F(Copy, TheDesktopReadsLinesEndingInLfAndUtf8WhileTheSystemGetsCrLfBack) {
    loadAndLayOut({"a", "b", "c\xE9"});
    select(0, 0, 2, 2);
    editor->copyToClipboard();
    std::string plain;
    ASSERT_TRUE(clipboard.get("text/plain", plain));
    EXPECT_EQ(plain, "a\nb\nc\xC3\xA9");
    EXPECT_EQ(text(), "a\r\nb\r\nc\xE9");
    // The own format keeps its bytes: its line ends are the document's.
    OwnFormat f;
    ASSERT_TRUE(readOwnFormat(own(), f));
    EXPECT_EQ(f.paragraphs[0].text, "a\n");
}

TEST_F(Copy, ThePlainTextOfEveryCode) {
    qDate::setClock([] { return qCalendarDay{13, 11, 126}; });
    const std::string codes = "a" + attrCode(2, 52) + "b" + tabCode(1, 2) + "c\x0B" "d\x0C" "e\x0D" "f" +
                              markerCode(15, "-") + markerCode(16, "_") + markerCode(17, "mark") + numberCode(23, 4) +
                              " " + numberCode(24, 5) + " " + numberCode(25, 6) + " \x1A" + std::string(1, '\0') +
                              " \x1B\x23" + std::string(1, '\0') + objectCode(0) + "\x80\x93\x94";
    loadAndLayOut({codes, "next"}, {new CopyObject('T', 20, 10)});
    select(0, 0, 1, 4);
    editor->copyToClipboard();
    qDate::setClock(nullptr);
    // The object's plain text is "#" alone, so the text goes on past it.
    EXPECT_EQ(text(), "ab\tc def?_markFigure 4 Table 5 6 # 13-Dec-26#\x80\x93\x94\r\nnext");
}

TEST_F(Copy, ASelectedImageGoesAsItsCodeAndItsPictureWithoutText) {
    auto* image = new CopyObject('I', 30, 20);
    loadAndLayOut({"x" + objectCode(0) + "y"}, {image});
    const double scale = editor->docInfo.pxPerMmX;
    selectObject(0, 1, image);
    editor->copyToClipboard();
    OwnFormat f;
    ASSERT_TRUE(readOwnFormat(own(), f));
    ASSERT_EQ(f.paragraphs.size(), 1u);
    EXPECT_EQ(f.paragraphs[0].text, objectCode(0));
    EXPECT_FALSE(clipboard.hasText());
    // An image draws at the screen's scale in its pixels, 1 unit in; its
    // picture is framed at its size in hundredths of a millimetre plus the
    // margin, and it lays itself out again afterwards.
    EXPECT_EQ(image->drawnKind, kit::displaykind::metafile);
    EXPECT_EQ(image->drawnScale, scale);
    EXPECT_EQ(image->drawnBox, (std::array<int, 4>{1, 1, 41, 31}));
    EXPECT_EQ(image->afterCopies, 1);
    kit::Metafile m;
    kit::PlaceableHeader h;
    ASSERT_TRUE(picture(m, h));
    EXPECT_EQ(h.right - h.left, 42);
    EXPECT_EQ(h.bottom - h.top, 32);
    // Everything swapped for the drawing is back; the selection is the
    // caret again, and the wait cursor goes at the next idle pass.
    EXPECT_EQ(editor->docInfo.drawDisplay, nullptr);
    EXPECT_EQ(editor->docInfo.pxPerMmX, scale);
    EXPECT_TRUE(editor->selectionEmpty());
    EXPECT_EQ(editor->busyCursor, 1);
    idleUntilDone();
    EXPECT_EQ(editor->busyCursor, 0);
}

TEST_F(Copy, AGraphIsDrawnAtAHundredUnitsAMillimetre) {
    auto* graph = new CopyObject('G', 30.004, 19.996);
    loadAndLayOut({objectCode(0)}, {graph});
    const double scale = editor->docInfo.pxPerMmX;
    selectObject(0, 0, graph);
    editor->copyToClipboard();
    EXPECT_EQ(graph->drawnScale, 100);
    EXPECT_EQ(graph->drawnBox, (std::array<int, 4>{10, 10, 3010, 2010}));
    EXPECT_EQ(graph->afterCopies, 0);
    EXPECT_EQ(editor->docInfo.pxPerMmX, scale);
    kit::Metafile m;
    kit::PlaceableHeader h;
    ASSERT_TRUE(picture(m, h));
    EXPECT_EQ(h.right - h.left, 3020);
    EXPECT_EQ(h.bottom - h.top, 2020);
    // 3020 units span 30.20 mm.
    EXPECT_EQ(h.unitsPerInch, 2540);
}

// The copied object's picture holds the records the exported pictures hold:
// its fill a polygon, its texts with their advances, the font made once for
// two texts in it.
TEST_F(Copy, TheCopiedPictureHoldsRecordsEveryReaderDraws) {
    auto* graph = new CopyObject('G', 30, 20);
    loadAndLayOut({objectCode(0)}, {graph});
    selectObject(0, 0, graph);
    editor->copyToClipboard();
    kit::Metafile m;
    kit::PlaceableHeader h;
    ASSERT_TRUE(picture(m, h));
    const readerrecords::Counts c = readerrecords::count(m);
    EXPECT_EQ(c.patBlts, 0);
    EXPECT_EQ(c.textOuts, 0);
    EXPECT_EQ(c.texts, 2);
    EXPECT_EQ(c.textsWithoutAdvances, 0);
    EXPECT_EQ(c.fonts, 1);
}

TEST_F(Copy, ASelectedObjectIsFoundByItsCodeWhereverTheCaretStands) {
    auto* graph = new CopyObject('G', 20, 10);
    auto* other = new CopyObject('G', 20, 10);
    loadAndLayOut({"ab" + objectCode(1) + "c" + objectCode(0) + "d"}, {graph, other});
    // The caret after the code, as a click beside the object leaves it.
    selectObject(0, 8, graph);
    editor->copyToClipboard();
    OwnFormat f;
    ASSERT_TRUE(readOwnFormat(own(), f));
    ASSERT_EQ(f.paragraphs.size(), 1u);
    EXPECT_EQ(f.paragraphs[0].text, objectCode(0));
    EXPECT_EQ(graph->drawnScale, 100);
    EXPECT_EQ(other->drawnScale, 0);
}

TEST_F(Copy, ALargePictureGoesAsAPictureAlone) {
    auto* large = new CopyObject('P', 20, 10);
    large->savedSize = 300;
    loadAndLayOut({"a" + objectCode(0)}, {large});
    selectObject(0, 1, large);
    editor->copyToClipboard();
    EXPECT_TRUE(clipboard.hasMetafile());
    EXPECT_FALSE(clipboard.hasText());
    EXPECT_FALSE(clipboard.hasData("Pelmor-Document"));
}

TEST_F(Copy, ARangeEndingAfterABitmapPictureOffersFourTypes) {
    auto* bitmapPicture = new CopyObject('P', 30, 20);
    bitmapPicture->bitmap = kit::Bitmap(300, 200, 0x336699);
    loadAndLayOut({"a" + objectCode(0) + "b"}, {bitmapPicture});
    select(0, 0, 0, 5);
    editor->copyToClipboard();
    OwnFormat f;
    ASSERT_TRUE(readOwnFormat(own(), f));
    ASSERT_EQ(f.paragraphs.size(), 1u);
    EXPECT_EQ(f.paragraphs[0].text, "a" + objectCode(0));
    EXPECT_EQ(text(), "a#");
    kit::Metafile m;
    kit::PlaceableHeader h;
    ASSERT_TRUE(picture(m, h));
    // The bitmap stretched into a window of the object's 30 x 20 mm in
    // hundredths, so the box keeps the object's aspect whatever the
    // bitmap's.
    EXPECT_EQ(h.right - h.left, 3000);
    EXPECT_EQ(h.bottom - h.top, 2000);
    EXPECT_EQ(h.unitsPerInch, 2540);
    EXPECT_EQ(m.xExt, 3000);
    EXPECT_EQ(m.yExt, 2000);
    // The bitmap as PNG, which another reader measures.
    std::string png;
    ASSERT_TRUE(clipboard.get("image/png", png));
    const std::string file = ::testing::TempDir() + "/copied.png";
    std::ofstream(file, std::ios::binary) << png;
    std::string size;
    if (FILE* pipe = popen(("identify -format '%wx%h' '" + file + "'").c_str(), "r")) {
        char buffer[64] = {};
        if (std::fgets(buffer, sizeof buffer, pipe)) size = buffer;
        pclose(pipe);
    }
    EXPECT_EQ(size, "300x200");
    // The object was the selected one only for the copy.
    EXPECT_EQ(editor->caret.selectedObject, nullptr);
}

// Every kind of object but a bitmap picture goes beside its metafile as a
// PNG of the same drawing: at twice the screen's resolution, which the PNG
// carries, the metafile's whole frame (the object's box and the margin
// around it) with a blank pixel all round, so that the box's outline the
// object draws on its edges shows and lies on none of the PNG's edges.
// Whether selected or the last object of a range of text. An object wider
// or taller than a metafile holds at 100 units a millimetre (a table of
// twelve columns, a 400 mm graph) goes whole, its PNG as large as the
// object, which fills it at its proportions.
TEST_F(Copy, EveryObjectGoesAsAPngDrawnAtTwiceTheScreensResolution) {
    struct Case {
        char type;
        double width, height;
        bool selected;
        int frameX, frameY;  // hundredths of a millimetre
    } cases[] = {
        {'G', 30, 20, true, 3020, 2020},      {'I', 30, 20, true, 3020, 2020},   {'T', 45.5, 12.2, true, 4570, 1240},
        {'X', 12, 5, true, 1220, 520},        {'E', 25, 10, true, 2520, 1020},   {'P', 30, 20, true, 3020, 2020},
        {'G', 30, 20, false, 3020, 2020},     {'E', 25, 10, false, 2520, 1020},  {'G', 400, 20, true, 40020, 2020},
        {'T', 12, 400, true, 1220, 40020},    {'T', 347.2, 60, true, 34740, 6020}, {'G', 400, 150, true, 40020, 15020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + (c.selected ? " selected " : " in a range ") + std::to_string(c.width) +
                     " x " + std::to_string(c.height));
        auto* o = new CopyObject(c.type, c.width, c.height);
        loadAndLayOut({"a" + objectCode(0) + "b"}, {o});
        const double screenScale = editor->docInfo.pxPerMmX;
        const int dpi = editor->docInfo.screen()->dpiX();
        if (c.selected) selectObject(0, 1, o);
        else select(0, 0, 0, 7);
        clipboard.clear();
        editor->copyToClipboard();
        EXPECT_TRUE(clipboard.hasMetafile());
        std::string png;
        ASSERT_TRUE(clipboard.get("image/png", png));
        kit::Bitmap b;
        ASSERT_TRUE(b.loadFromBytes(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
        // The frame in whole pixels (a unit's rounding in a coarser
        // picture's frame may give or take one), a blank pixel each side.
        const double w = c.frameX * 2.0 * dpi / 2540 + 2, h = c.frameY * 2.0 * dpi / 2540 + 2;
        EXPECT_NEAR(b.width(), w, 1.01);
        EXPECT_NEAR(b.height(), h, 1.01);
        EXPECT_EQ(b.dotsPerInch(), 2 * dpi);
        // Drawn once, into the metafile, which the PNG shows.
        EXPECT_EQ(o->drawings, 1);
        // Nothing on the PNG's edges; the outline of the box inside them.
        auto at = [&](int x, int y) {
            std::uint32_t c = 0;
            b.pixel(x, y, &c);
            return c & 0xFFFFFF;
        };
        int inked = 0;
        for (int x = 0; x < b.width(); ++x) inked += (at(x, 0) != 0xFFFFFFu) + (at(x, b.height() - 1) != 0xFFFFFFu);
        for (int y = 0; y < b.height(); ++y) inked += (at(0, y) != 0xFFFFFFu) + (at(b.width() - 1, y) != 0xFFFFFFu);
        EXPECT_EQ(inked, 0);
        // The red left half, the white right half (the image draws in its
        // 40 x 30 pixels, where its texts cover most of both), from edge to
        // edge of the frame: the red begins within the margin's pixels at
        // the left, the top and the bottom and ends in the middle.
        if (c.type == 'I') continue;
        auto redSpan = [&](int x0, int y0, int dx, int dy, int n) {
            std::pair<int, int> span{-1, -1};
            for (int i = 0; i < n; ++i)
                if (at(x0 + i * dx, y0 + i * dy) == 0xFF0000u) {
                    if (span.first < 0) span.first = i;
                    span.second = i;
                }
            return span;
        };
        const auto across = redSpan(0, b.height() * 3 / 4, 1, 0, b.width());
        EXPECT_LE(across.first, 3);
        EXPECT_NEAR(across.second, b.width() / 2, 2);
        const auto down = redSpan(b.width() / 4, 0, 0, 1, b.height());
        EXPECT_LE(down.first, 3);
        EXPECT_GE(down.second, b.height() - 4);
        EXPECT_EQ(at(b.width() * 3 / 4, b.height() * 3 / 4), 0xFFFFFFu);
        // The window's scales are back.
        EXPECT_EQ(editor->docInfo.pxPerMmX, screenScale);
        EXPECT_EQ(editor->docInfo.drawDisplay, nullptr);
    }
}

// A metafile's coordinates are 16 bits: an object and its margin larger
// than 32767 units at 100 a millimetre (some 327 mm) are drawn in the
// finest whole number of units per inch with which they fit, which the
// placeable header states, so that a reader places the whole object at its
// size and proportions. The units per inch are the largest n with
// round(side x n / 25.4) + margin <= 32767, the margin two tenths of a
// millimetre in units (2 x round(n / 254), at least 2).
TEST_F(Copy, AnObjectPastAHundredUnitsAMillimetreIsDrawnWholeInCoarserUnits) {
    struct Case {
        char type;
        double width, height;
        int unitsPerInch;
        int boxX, boxY;  // the placeable box: the window, object and margin
    } cases[] = {
        // The largest that fits at 100 units a millimetre, and the next.
        {'G', 327.47, 20, 2540, 32767, 2020},
        {'G', 327.48, 20, 2539, 32755, 2019},
        // Twelve table columns of the default width; the issue's graph.
        {'T', 347.2, 60, 2395, 32756, 5675},
        {'G', 400, 150, 2079, 32756, 12294},
        {'G', 20, 400, 2079, 1653, 32756},
        {'T', 5000, 10, 166, 32679, 67},
        // A damaged size, past what one unit an inch holds: the largest
        // frame, which the object fills.
        {'G', 1e12, 1e12, 1, 32767, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " " + std::to_string(c.width) + " x " + std::to_string(c.height));
        auto* o = new CopyObject(c.type, c.width, c.height);
        loadAndLayOut({objectCode(0)}, {o});
        const double screenScale = editor->docInfo.pxPerMmX;
        selectObject(0, 0, o);
        clipboard.clear();
        editor->copyToClipboard();
        kit::Metafile m;
        kit::PlaceableHeader header;
        ASSERT_TRUE(picture(m, header));
        EXPECT_EQ(header.unitsPerInch, c.unitsPerInch);
        EXPECT_EQ(header.right - header.left, c.boxX);
        EXPECT_EQ(header.bottom - header.top, c.boxY);
        // Drawn in those units, half the margin in, filling the box.
        const int margin = c.unitsPerInch >= 254 ? 2 * static_cast<int>(std::lround(c.unitsPerInch / 254.0)) : 2;
        EXPECT_DOUBLE_EQ(o->drawnScale, c.unitsPerInch / 25.4);
        EXPECT_EQ(o->drawnBox, (std::array<int, 4>{margin / 2, margin / 2, c.boxX - margin / 2, c.boxY - margin / 2}));
        EXPECT_EQ(editor->docInfo.pxPerMmX, screenScale);
        if (c.width > 1e6) continue;
        // A reader's size: the object and its margin, within the half unit
        // of the side's rounding and the unit of the margin's (a whole
        // number of units each side).
        const double unitMm = 25.4 / c.unitsPerInch;
        EXPECT_NEAR(c.boxX * unitMm, c.width + 0.2, 1.5 * unitMm);
        EXPECT_NEAR(c.boxY * unitMm, c.height + 0.2, 1.5 * unitMm);
        EXPECT_NEAR(m.xExt, (c.width + 0.2) * 100, 150 * unitMm + 0.5);
        EXPECT_NEAR(m.yExt, (c.height + 0.2) * 100, 150 * unitMm + 0.5);

        // The bytes read back and played by the system's own player onto a
        // bitmap of the picture's proportions: the red left half reaches
        // the middle, the outline stands at the right edge, the right half
        // between is blank.
        const double perPixel = std::max(c.boxX, c.boxY) / 1600.0;
        kit::Bitmap played(static_cast<int>(std::lround(c.boxX / perPixel)) + 2,
                           static_cast<int>(std::lround(c.boxY / perPixel)) + 2, 0xFFFFFF);
        {
            kit::RasterDisplay display(played);
            std::string why;
            ASSERT_TRUE(kit::drawMetafile(display, m, {1, 1, played.width() - 1, played.height() - 1}, &why)) << why;
        }
        auto at = [&](int x, int y) {
            std::uint32_t colour = 0;
            played.pixel(x, y, &colour);
            return colour & 0xFFFFFF;
        };
        const int row = played.height() / 2;
        int redEnd = -1, lastInk = -1;
        for (int x = 0; x < played.width(); ++x) {
            if (at(x, row) == 0xFF0000u) redEnd = x;
            if (at(x, row) != 0xFFFFFFu) lastInk = x;
        }
        EXPECT_NEAR(redEnd, played.width() / 2, 2);
        EXPECT_GE(lastInk, played.width() - 4);
        EXPECT_EQ(at(played.width() * 3 / 4, row), 0xFFFFFFu);
    }
}

TEST_F(Copy, BusyOrNotReadyBeepsAndLeavesTheClipboard) {
    loadAndLayOut({"abc"});
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
    } cases[] = {
        {"laying out", [&] { editor->relayoutAll(false); editor->registerIdle(true); }, [&] { layOutAll(); }},
        {"mouse selection", [&] { editor->mouseSelecting = 1; }, [&] { editor->mouseSelecting = 0; }},
        {"wait cursor", [&] { editor->beginBusyCursor(); }, [&] { editor->endBusyCursor(); }},
    };
    for (const Case& c : cases) {
        select(0, 0, 0, 2);
        c.make();
        const int before = beeps();
        editor->copyToClipboard();
        EXPECT_EQ(beeps(), before + 1) << c.name;
        EXPECT_EQ(text(), "earlier") << c.name;
        EXPECT_FALSE(clipboard.hasData("Pelmor-Document")) << c.name;
        c.undo();
    }
    // An empty selection without an object does nothing at all.
    select(0, 1, 0, 1);
    const int before = beeps();
    editor->copyToClipboard();
    EXPECT_EQ(beeps(), before);
    EXPECT_EQ(text(), "earlier");
}

TEST_F(Copy, WithoutMemoryTheMessageAndThePictureAlone) {
    auto* graph = new CopyObject('G', 20, 10);
    loadAndLayOut({"a" + objectCode(0)}, {graph});
    const double scale = editor->docInfo.pxPerMmX;
    selectObject(0, 1, graph);
    kit::ScriptedAnswerer boxes;
    {
        heap::FailureGuard noMemory(0);
        editor->copyToClipboard();
    }
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Insufficient memory to complete Copy operation");
    EXPECT_EQ(boxes.shown()[0].caption, "Pelmor");
    EXPECT_EQ(boxes.shown()[0].style & kit::mb::iconMask, kit::mb::iconExclamation);
    // The earlier copy is gone: the picture is alone.
    EXPECT_TRUE(clipboard.hasMetafile());
    EXPECT_FALSE(clipboard.hasText());
    EXPECT_FALSE(clipboard.hasData("Pelmor-Document"));
    EXPECT_EQ(editor->docInfo.pxPerMmX, scale);
    EXPECT_EQ(editor->docInfo.drawDisplay, nullptr);
}

// Another program reads what a copy put on the window system's clipboard.
// The test runs itself again under a virtual X display, where the copy goes
// to the real clipboard and xclip, a process of its own, asks for the text
// and the own format while this one serves them.
class SystemCopy : public doctest::EditorFixture {};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

extern "C" char** environ;

TEST_F(SystemCopy, AnotherProgramReadsTheTextAndTheOwnFormat) {
    const char* inChild = std::getenv("PELMOR_COPY_UNDER_X");
    if (!inChild) {
        ASSERT_EQ(std::system("command -v xvfb-run >/dev/null && command -v xclip >/dev/null"), 0)
            << "xvfb-run or xclip is missing";
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string log = ::testing::TempDir() + "/copy_under_x.log";
        // (The window system's own libraries keep memory the leak checker
        // would report at the child's exit.)
        const std::string command = "xvfb-run -a env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX QT_QPA_PLATFORM=xcb "
                                    "PELMOR_COPY_UNDER_X=1 "
                                    "ASAN_OPTIONS=detect_leaks=0 '" + self +
                                    "' --gtest_filter=SystemCopy.AnotherProgramReadsTheTextAndTheOwnFormat > '" +
                                    log + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << readAll(log);
        EXPECT_NE(readAll(log).find("[  PASSED  ] 1 test"), std::string::npos) << readAll(log);
        return;
    }
    load({"caf\xE9 \x80\x93\x94", "second"});
    layOutAll();
    editor->selAnchor = editor->selActive = qDocSelEnd{};
    editor->selAnchor.paragraph = para(0);
    editor->selActive.paragraph = para(1);
    editor->selActive.offset = 6;
    editor->caret.paragraph = para(1);
    editor->caret.offset = 6;
    editor->copyToClipboard();
    std::string own;
    ASSERT_TRUE(kit::clipboard().data("Pelmor-Document", own));

    // xclip's answer for a type, while this process serves the clipboard.
    auto other = [&](const std::string& type) {
        const std::string out = ::testing::TempDir() + "/xclip.out";
        const std::string line = "xclip -o -selection clipboard -t '" + type + "' > '" + out + "'";
        const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return std::string();
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
            app().pumpEvents();
        return readAll(out);
    };
    for (const char* type : {"UTF8_STRING", "text/plain;charset=utf-8"})
        EXPECT_EQ(other(type), "caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D\nsecond") << type;
    const std::string read = other("application/x-pelmor-document");
    EXPECT_EQ(read.size(), own.size());
    EXPECT_TRUE(read == own);
}

}  // namespace
