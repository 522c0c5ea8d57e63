// Test support of the layout tests: a document's rendering information on
// two recording displays, the screen at 96 dpi (a window) and the reference
// printer at 600 dpi, with the four default faces and a Normal style of 12
// points, so every width and height is a number of the recording display's
// fixed metrics:
//
//   12 pt on the printer: em 100 dots, every byte 50, the blank 30, ascent
//   95, descent 25, external leading 10; line height 130 dots, 5.55625 mm
//   once snapped to the screen's pixels (21 px).
//   12 pt on the screen: em 16 px, every byte 8, the blank 4, descent 4.
//   7 pt (60% of 12) on the printer: em 58, bytes 29; on the screen em 9,
//   bytes 4.
//
// Paragraphs are made as lines of the store with a paragraph spec; a test
// object class reports the sizes it is given and records how it is drawn.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text/qstring.h"
#include "document/embed/object.h"
#include "document/embed/objectlist.h"
#include "document/encoding/numbers.h"
#include "document/format/facelookup.h"
#include "document/format/styletable.h"
#include "document/info/docinfo.h"
#include "document/layout/layoutstate.h"
#include "document/layout/paralayout.h"
#include "document/para/paraspec.h"
#include "kit/draw/display.h"
#include "kit/draw/recording_display.h"
#include "kit/fonts/facelist.h"
#include "text/store/editstr.h"

namespace layouttest {

inline constexpr double kLineMm = 21 * 25.4 / 96;  // a 12 pt line, snapped to the screen
inline constexpr std::uint8_t kPlain = qCharAttr::kBoldOff | qCharAttr::kItalicOff | qCharAttr::kUnderlineOff;

// Bytes of paragraph text, codes spelled out.
inline std::string tabCode(int display = 0, int reference = 0) {
    const doctext::NumberBytes d = doctext::encodeNumber(display);
    const doctext::NumberBytes r = doctext::encodeNumber(reference);
    return std::string{'\x09', static_cast<char>(d.low), static_cast<char>(d.high), static_cast<char>(r.low),
                       static_cast<char>(r.high), '\0'};
}
inline std::string attrCode(int code, int parameter) {
    return std::string{static_cast<char>(code), static_cast<char>(parameter), '\0'};
}
inline std::string styleCode(std::uint8_t bits) { return attrCode(3, bits); }
inline std::string offsetCode(int points) { return attrCode(4, doctext::encodeOffset(points)); }
inline std::string numberCode(int code, int n) {
    const doctext::NumberBytes b = doctext::encodeNumber(n);
    return std::string{static_cast<char>(code), static_cast<char>(b.low), static_cast<char>(b.high), '\0'};
}
inline std::string objectCode(int index) { return numberCode(21, index); }
inline std::string markerCode(int code, const std::string& text) {
    return std::string(1, static_cast<char>(code)) + text + std::string(1, '\0');
}

// An object that takes the sizes a test gives it.
class TestObject : public qObject {
public:
    TestObject(int referenceWidth, int screenWidth, int ascent, int heightPx)
        : refWidth(referenceWidth), devWidth(screenWidth), refAscent(ascent), pxHeight(heightPx) {}
    char getTypeId() override { return 'G'; }
    int testFlagBit3() override { return fullWidth ? 1 : 0; }
    void setWidth(double mm) override { widthSet = mm; }
    void computeExtent(int* width, int* ascent, int* descent, int* screenWidth, int* screenDescent) override {
        *width = refWidth;
        *ascent = refAscent;
        *descent = 0;
        *screenWidth = devWidth;
        *screenDescent = 0;
    }
    int getWidthPx(kit::Display*) override { return devWidth; }
    int getHeightPx(kit::Display*) override { return pxHeight; }
    void getTypeName(qString& text) override { text = "Test"; }
    int editProperties(void*) override { return 0; }
    void draw(int x, int y, int width, int height, int rise, qDrawInfo& info, int number) override {
        ++draws;
        kit::Display* d = info.owner->screen();
        d->pushBrush(kit::Brush::solid(0x0000FF));
        d->pushPen(kit::Pen::null());
        d->rectangle(x, y - height, x + width + 1, y + 1);
        d->popPen();
        d->popBrush();
        lastNumber = number;
    }
    void applyState(const std::uint8_t*, int) override {}
    int writeRtf(std::ostream&) override { return 1; }

    int refWidth, devWidth, refAscent, pxHeight;
    bool fullWidth = false;
    double widthSet = -1;
    int draws = 0;
    int lastNumber = -1;
};

class LayoutFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setAppFaceList(&faces);
        doc = std::make_unique<qDocInfo>();
        doc->screenFonts.setDisplay(&faces);
        doc->printerFonts.setDisplay(&faces);
        initDefaultFonts(doc->fontTable);
        doc->setScreenDpi(96, 96);
        doc->setPrinterDpi(600, 600);
        doc->screenDisplay = &screen;
        doc->printerDisplay = doc->secondDisplay = &printer;
        doc->paperWidth = 210;
        doc->paperHeight = 297;
        const double margins[4] = {31.75, 25.4, 31.75, 25.4};
        for (int i = 0; i < 4; ++i) doc->margins[i] = margins[i];
        qStyleAttr normal;
        normal.para.base = {0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f};
        normal.chars = {0, 12, 0, 0, kPlain};
        doc->styleTable.defaultEntry() = normal;
        for (int i = 0; i < doc->styleTable.count(); ++i) doc->styleTable.style(i) = normal;
        doc->colorTable.setEntry(0, 0, 0, 0);
        doc->colorTable.setEntry(1, 255, 255, 255);
        doc->colorTable.setEntry(2, 0, 128, 0);
        objects.setOwner(doc.get());
        doc->objectList = &objects;
        state.doc = doc.get();
    }
    void TearDown() override {
        paragraphs.clear();
        doc.reset();
        setAppFaceList(nullptr);
    }

    // A paragraph of the given bytes with a new (all-inherit) spec.
    qEditLine* paragraph(const std::string& bytes, std::uint8_t style = 0) {
        auto line = std::make_unique<qEditLine>();
        if (!bytes.empty()) line->insertChars(0, bytes.data(), static_cast<std::int32_t>(bytes.size()), false);
        auto* spec = new qParaSpec;
        spec->style = style;
        line->attach(spec);
        paragraphs.push_back(std::move(line));
        return paragraphs.back().get();
    }
    static qParaSpec& spec(qEditLine* p) { return *paraSpecOf(p); }
    // Lays the paragraph out alone, not paginated, every line broken.
    void layOut(qEditLine* p) {
        state = qLayoutState{};
        state.doc = doc.get();
        state.phase = 9;
        doclayout::layoutParagraph(p, &state);
        ASSERT_TRUE(state.paragraphDone);
    }
    static std::string bytesOf(const qEditLine* p) { return std::string(p->text ? p->text : "", p->length); }
    // The line starts of a laid-out paragraph.
    static std::vector<int> starts(qEditLine* p) {
        std::vector<int> out;
        for (const qDocLine* l = spec(p).lines; l; l = l->next) out.push_back(l->start);
        return out;
    }
    TestObject* addObject(int refWidth, int devWidth, int ascent, int heightPx, int* index) {
        auto* o = new TestObject(refWidth, devWidth, ascent, heightPx);
        *index = objects.add(o);
        return o;
    }

    kit::FaceList faces{{"Times New Roman", "Arial", "Symbol", "Courier New"}};
    kit::RecordingDisplay screen{kit::displaykind::window, 96, 1000, 1000};
    kit::RecordingDisplay printer{kit::displaykind::printer, 600, 4961, 7016};
    std::unique_ptr<qDocInfo> doc;
    qObjectList objects;
    qLayoutState state;
    std::vector<std::unique_ptr<qEditLine>> paragraphs;
};

}  // namespace layouttest
