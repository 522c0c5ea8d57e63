// libFuzzer target: any bytes as one paragraph with its formats, broken into
// lines, hit-tested and drawn on recording displays (the reference printer
// at 600 dpi, the screen at 96 as a window). The paragraph lies in a buffer
// of exactly its length, so the sanitizers see any access outside it; every
// line must advance, and every position found must lie on its line.
//
// Input: byte 0 the alignment (bits 0-1), the special-characters view (bit
// 2), underlined text (bit 3) and whether the stray bytes are cleared first,
// as the paragraph layout does (bit 4; without, a code may come to fit
// across a line's end after the line was broken); byte 1 the room (x 20 reference dots, less
// 100); byte 2 the style's size (6 to 21 points); byte 3 the number of tab stops
// (up to 8), then two bytes per stop (kind, position in half millimetres);
// the rest is the paragraph.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "document/embed/object.h"
#include "document/embed/objectlist.h"
#include "document/format/facelookup.h"
#include "document/format/styletable.h"
#include "document/info/docinfo.h"
#include "document/layout/drawline.h"
#include "document/layout/layoutstate.h"
#include "document/layout/linebreak.h"
#include "document/layout/linewalk.h"
#include "document/layout/pieces.h"
#include "document/layout/positions.h"
#include "document/para/linequeries.h"
#include "document/para/paraspec.h"
#include "kit/draw/recording_display.h"
#include "kit/fonts/facelist.h"
#include "kit/system/application.h"

namespace {

class Box : public qObject {
public:
    explicit Box(int w) : w_(w) {}
    char getTypeId() override { return 'G'; }
    int testFlagBit3() override { return w_ > 100 ? 1 : 0; }
    void computeExtent(int* width, int* ascent, int* descent, int* screenWidth, int* screenDescent) override {
        *width = 6 * w_;
        *ascent = 3 * w_;
        *descent = w_ / 4;
        *screenWidth = w_;
        *screenDescent = w_ / 20;
    }
    int getWidthPx(kit::Display*) override { return w_; }
    int getHeightPx(kit::Display*) override { return w_ / 2; }
    void getTypeName(qString& text) override { text = "Box"; }
    int editProperties(void*) override { return 0; }
    void draw(int x, int y, int width, int height, int, qDrawInfo& info, int) override {
        info.owner->screen()->rectangle(x, y - height, x + width, y);
    }
    void applyState(const std::uint8_t*, int) override {}
    int writeRtf(std::ostream&) override { return 1; }

private:
    int w_;
};

struct World {
    World() {
        setAppFaceList(&faces);
        doc.screenFonts.setDisplay(&faces);
        doc.printerFonts.setDisplay(&faces);
        initDefaultFonts(doc.fontTable);
        doc.setScreenDpi(96, 96);
        doc.setPrinterDpi(600, 600);
        doc.screenDisplay = &screen;
        doc.printerDisplay = doc.secondDisplay = &printer;
        doc.paperWidth = 210;
        doc.paperHeight = 297;
        const double margins[4] = {31.75, 25.4, 31.75, 25.4};
        for (int i = 0; i < 4; ++i) doc.margins[i] = margins[i];
        doc.colorTable.setEntry(0, 0, 0, 0);
        objects.setOwner(&doc);
        for (int w : {0, 20, 300}) objects.add(new Box(w));
        doc.objectList = &objects;
    }
    kit::FaceList faces{{"Times New Roman", "Arial", "Symbol", "Courier New"}};
    kit::RecordingDisplay screen{kit::displaykind::window, 96, 1000, 1000};
    kit::RecordingDisplay printer{kit::displaykind::printer, 600, 4961, 7016};
    qDocInfo doc;
    qObjectList objects;
};

World* world = nullptr;

#define CHECK(condition)                                                      \
    do {                                                                      \
        if (!(condition)) {                                                   \
            std::fprintf(stderr, "layout_fuzz: %s does not hold\n", #condition); \
            std::abort();                                                     \
        }                                                                     \
    } while (0)

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static kit::Application app(*argc, *argv);
    world = new World;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || size > 4096) return 0;
    qDocInfo& doc = world->doc;
    world->screen.clearLog();
    world->printer.clearLog();
    const int alignment = data[0] & 3;
    doc.showSpecialChars = (data[0] & 4) ? 1 : 0;
    const int maxWidth = data[1] * 20 - 100;
    qStyleAttr style;
    style.para.base = {0, static_cast<std::uint8_t>(alignment), 0, 0, 0, 0.0f, 0.0f, 0.0f};
    style.chars = {0, static_cast<std::uint8_t>(data[2] % 16 + 6), 0, 0,
                   static_cast<std::uint8_t>((data[0] & 8) ? 0x29 : 0x2A)};
    std::size_t at = 3;
    const int stops = data[at++] % 9;
    for (int i = 0; i < stops && at + 1 < size; ++i, at += 2)
        style.para.tabs.addTab(data[at] % 3, data[at + 1] * 0.5f, 0.1f);
    const std::int32_t len = static_cast<std::int32_t>(size - at);
    // Exactly the paragraph's bytes: one past them is outside the buffer.
    std::unique_ptr<char[]> text(new char[len > 0 ? len : 1]);
    for (std::int32_t i = 0; i < len; ++i) text[i] = static_cast<char>(data[at + i]);
    // Sizes come from eight (fonts are made by the platform, slowly, and it
    // keeps what it made): the parameter of a size code is mapped onto them,
    // a 0 kept as it is.
    static const std::uint8_t kSizes[8] = {4, 8, 10, 12, 14, 20, 36, 223};
    for (std::int32_t i = 0; i + 1 < len; ++i)
        if (text[i] == 2 && text[i + 1] != 0) text[i + 1] = static_cast<char>(32 + kSizes[text[i + 1] & 7] % 224);
    if (data[0] & 16) doclayout::clearStrayBytes(reinterpret_cast<std::uint8_t*>(text.get()), len);

    // The lines, as the paragraph layout chains them.
    qLayoutState state;
    state.doc = &doc;
    state.attr = style.chars;
    std::vector<std::unique_ptr<qDocLine>> lines;
    std::int32_t start = 0;
    do {
        auto line = std::make_unique<qDocLine>();
        line->start = start;
        qCharAttr relative = state.attr;
        relative.makeRelative(style.chars);
        line->startAttr = relative;
        state.lineStart = start;
        const std::int32_t next = doclayout::breakLine(line.get(), text.get(), len, &state, 0.0, maxWidth, &style,
                                                       &style.para.tabs);
        CHECK(next > start || (start == len && next == len));
        CHECK(next <= len);
        if (!lines.empty()) lines.back()->next = line.get();
        lines.push_back(std::move(line));
        start = next;
    } while (start < len);

    qParaAttr attr;
    attr = style.para;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const qDocLine* line = lines[k].get();
        const std::int32_t limit = line->next ? line->next->start : len;
        qParaPosInfo info;
        info.paraAttr = attr;
        const double startX = doctext::lineStartX(attr.base, doc, line->displayWidth, static_cast<int>(k));
        for (double x : {startX - 20.0, startX + 15.3, startX + 400.0}) {
            info.x = startX;
            doclayout::offsetFromX(text.get(), len, line, &style, &info, &doc, x);
            CHECK(info.offset >= line->start && info.offset <= limit);
        }
        for (std::int32_t o = line->start; o <= limit && o - line->start < 64; ++o) {
            info.x = startX;
            doclayout::xFromOffset(text.get(), len, line, &style, &info, &doc, o);
            CHECK(info.x == info.x);
        }
        qLineDrawInfo draw;
        draw.owner = &doc;
        draw.update = {0, 0, 1000, 1000};
        draw.attr = attr;
        draw.style = &style;
        draw.lineStartX = doctext::lineStartPx(attr.base, doc, line->displayWidth, static_cast<int>(k));
        draw.lineBottomY = 21 * static_cast<int>(k + 1);
        draw.lineClip = {0, 21 * static_cast<int>(k), 1000, 21 * static_cast<int>(k + 1)};
        draw.selStart = 1;
        draw.selEnd = len + 1;
        doclayout::drawLine(line, text.get(), len, &draw);
    }
    return 0;
}
