// The equation object: its records against the kept record it replaces,
// its extents on the 96-dpi screen and the 600-dpi printer, the kept screen
// picture, and its RTF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "core/runtime/heap.h"
#include "document/embed/factories.h"
#include "document/embed/keptobject.h"
#include "equation/object/equation.h"
#include "equation/object/register.h"
#include "tests/equation/fixture.h"
#include "tests/tools/asm_support.h"
#include "tools/listing/bodybuilder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using eqtest::tapeOf;

// The file form spelled out: letter, tag 12, f64 width, f64 height, u8
// flags, u8 kind, u32 length, the bytes.
Bytes fileRecord(double w, double h, std::uint8_t flags, std::uint8_t kind, const Bytes& data) {
    Bytes b = {'E', 12};
    auto put = [&](const void* p, std::size_t n) {
        const auto* c = static_cast<const std::uint8_t*>(p);
        b.insert(b.end(), c, c + n);
    };
    put(&w, 8);
    put(&h, 8);
    b.push_back(flags);
    b.push_back(kind);
    const std::uint32_t len = static_cast<std::uint32_t>(data.size());
    put(&len, 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes readFileBytes(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    Bytes out;
    if (!f) return out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    return out;
}

class EquationObject : public eqtest::EquationTest {
protected:
    void SetUp() override {
        EquationTest::SetUp();
        theEqEditor = engine.get();
        doc->colorTable.setEntry(0, 0, 0, 0);
        doc->colorTable.setEntry(1, 255, 255, 255);
    }
    void TearDown() override {
        theEqEditor = nullptr;
        EquationTest::TearDown();
    }
    // An object read from its file record (without the letter).
    std::unique_ptr<qEquation> fromFile(const Bytes& record, int* ok = nullptr) {
        const std::string path = asmtest::tempPath("eq.bin");
        asmtest::writeFile(path, Bytes(record.begin() + 1, record.end()));
        auto e = std::make_unique<qEquation>(doc.get());
        qFileStream in(path.c_str(), 'r');
        const int r = e->readFromFile(in);
        if (ok) *ok = r;
        return e;
    }
};

TEST_F(EquationObject, RecordsReadAndWriteByteExact) {
    const Bytes data = tools::equationBytes("{a<c=x>+<c=z>{\\T4:1 {b}{c}}}");
    for (std::uint8_t kind : {0, 1, 7}) {
        const Bytes record = fileRecord(42.5, 9.25, 0x08, kind, data);
        EXPECT_EQ(record, tools::record::equation(42.5, 9.25, kind, data)) << "the builder writes the same";
        int ok = 0;
        auto e = fromFile(record, &ok);
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(e->kind, kind);
        EXPECT_EQ(eqtest::bytesOf(e->data), data);
        // The file form written back.
        const std::string out = asmtest::tempPath("eq-out.bin");
        {
            qFileStream o(out.c_str(), 'w');
            ASSERT_EQ(e->writeToFile(o), 1);
            o.close();
        }
        EXPECT_EQ(readFileBytes(out), Bytes(record.begin() + 1, record.end()));
        // The tape form: the same without the tag, sized by getSavedSize.
        EXPECT_EQ(e->getSavedSize(), 22u + data.size());
        qTape tape(e->getSavedSize());
        e->writeToTape(tape);
        EXPECT_EQ(tape.position(), e->getSavedSize());
        EXPECT_EQ(eqtest::bytesOf(tape), Bytes(record.begin() + 2, record.end()));
        qTape back(tape.buffer(), tape.position());
        qEquation again(doc.get());
        again.readFromTape(back);
        ASSERT_EQ(back.error(), 0);
        EXPECT_EQ(again.kind, kind);
        EXPECT_EQ(eqtest::bytesOf(again.data), data);
        EXPECT_EQ(again.followsTextSize, 1);
        EXPECT_EQ(again.baseSize, 0);
    }
    qString name;
    fromFile(fileRecord(1, 1, 0, 0, data))->getTypeName(name);
    EXPECT_EQ(name, "Expression");
    name.clear();
    fromFile(fileRecord(1, 1, 0, 3, data))->getTypeName(name);
    EXPECT_EQ(name, "Equation");
}

// What the kept record took and refused, the object takes and refuses, and
// it stops where the kept record stopped.
TEST_F(EquationObject, ReadsExactlyWhatTheKeptRecordRead) {
    const Bytes common = tools::record::common(1, 1, 0);
    const Bytes eq = tools::equationBytes("{x}");
    Bytes good = {1, static_cast<std::uint8_t>(eq.size()), 0, 0, 0};
    good.insert(good.end(), eq.begin(), eq.end());
    const struct {
        Bytes tail;
        bool reads;
    } cases[] = {
        {good, true},
        {{0, 0, 0, 0, 0, 0xAA, 0xBB}, true},        // no data; the next bytes are not taken
        {{1, 0xFF, 0xFF, 0xFF, 0x7F}, false},        // data past the end
        {{1, 9, 0, 0, 0, 1, 2, 3}, false},           // three of nine bytes
        {{1, 0, 0}, false},                          // a short length
        {{}, false},                                 // no kind
    };
    for (const auto& c : cases) {
        Bytes bytes = common;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        const std::string path = asmtest::tempPath("both.bin");
        asmtest::writeFile(path, bytes);
        qKeptObject kept('E', doc.get());
        qFileStream a(path.c_str(), 'r');
        const int keptRead = kept.readFromFile(a);
        qEquation object(doc.get());
        qFileStream b(path.c_str(), 'r');
        EXPECT_EQ(object.readFromFile(b), keptRead) << bytes.size();
        EXPECT_EQ(keptRead == 1, c.reads) << bytes.size();
        if (keptRead) {
            EXPECT_EQ(a.tell(), b.tell()) << bytes.size();
        }
        // On a tape too.
        qTape ta(bytes.data() + 1, static_cast<std::uint32_t>(bytes.size() - 1));
        qTape tb(bytes.data() + 1, static_cast<std::uint32_t>(bytes.size() - 1));
        qKeptObject keptTape('E', doc.get());
        keptTape.readFromTape(ta);
        qEquation objectTape(doc.get());
        objectTape.readFromTape(tb);
        EXPECT_EQ(ta.error() != 0, tb.error() != 0) << bytes.size();
        if (!ta.error()) {
            EXPECT_EQ(ta.position(), tb.position()) << bytes.size();
        }
    }
    // A length that cannot be had fails the read; nothing is taken.
    Bytes bytes = common;
    bytes.insert(bytes.end(), good.begin(), good.end());
    const std::string path = asmtest::tempPath("nomem.bin");
    asmtest::writeFile(path, bytes);
    qEquation object(doc.get());
    qFileStream in(path.c_str(), 'r');
    {
        heap::FailureGuard fail(0);
        EXPECT_EQ(object.readFromFile(in), 0);
    }
    EXPECT_EQ(object.data.position(), 0u);
}

TEST_F(EquationObject, TheMakerReplacesTheKeptRecord) {
    registerEquationObject();
    qObject* o = objectMaker('E')(doc.get());
    EXPECT_NE(dynamic_cast<qEquation*>(o), nullptr);
    delete o;
    setObjectMaker('E', nullptr);
    o = objectMaker('E')(doc.get());
    EXPECT_NE(dynamic_cast<qKeptObject*>(o), nullptr);
    delete o;
}

// "{x}" at 12 points: the engine gives 8 x 16 (baseline 12) on the screen
// and 52 x 102 (baseline 76) on the printer.
TEST_F(EquationObject, ExtentsAt96And600Dpi) {
    auto e = fromFile(fileRecord(1, 1, 0, 0, tools::equationBytes("{x}")));
    int width = 0, ascent = 0, descent = 0, sw = 0, sd = 0;
    e->computeExtent(&width, &ascent, &descent, &sw, &sd);
    const int leading = doc->printer()->textMetrics().internalLeading;
    EXPECT_EQ(width, 52);
    EXPECT_EQ(ascent, 76);
    EXPECT_EQ(descent, 102 + leading - 76);
    EXPECT_EQ(sw, 8);
    EXPECT_EQ(sd, 4);
    EXPECT_DOUBLE_EQ(e->width, 8 / doc->pxPerMmX);
    EXPECT_NEAR(e->height, 16 / doc->pxPerMmY, 1e-9);
    EXPECT_EQ(e->baseSize, 12);
    // The same key: no new layout (a planted value survives); another text
    // size: laid out again.
    e->eqScreenWidth = 99;
    e->computeExtent(&width, &ascent, &descent, &sw, &sd);
    EXPECT_EQ(e->eqScreenWidth, 99);
    doc->currentTextSize = 24;
    e->computeExtent(&width, &ascent, &descent, &sw, &sd);
    EXPECT_EQ(e->eqScreenWidth, 16);
    // A displayed equation keeps the width it is offered and takes 2 mm
    // more than its height.
    auto d = fromFile(fileRecord(1, 1, qObject::kFullWidth, 1, tools::equationBytes("{x}")));
    doc->currentTextSize = 12;
    d->width = 150;
    width = 3543;
    d->computeExtent(&width, &ascent, &descent, &sw, &sd);
    EXPECT_EQ(width, 3543);
    EXPECT_EQ(d->printerWidth, 3543);
    EXPECT_EQ(descent, 0);
    EXPECT_EQ(sd, 0);
    EXPECT_EQ(sw, 567);  // ceil(0.9999 x 96 / 25.4 x 150)
    EXPECT_EQ(ascent, d->printerHeight);
    const kit::TextMetrics pm = doc->printer()->textMetrics();
    const double m = doc->snapToDevice((102.0 + pm.externalLeading + pm.height) / doc->printerYScale) + 2.0;
    EXPECT_EQ(d->printerHeight, static_cast<int>(std::ceil(0.9999 * doc->printerYScale * m)));
}

TEST_F(EquationObject, TheScreenPictureIsKeptAndRemadeWhenStale) {
    auto e = fromFile(fileRecord(1, 1, 0, 0, tools::equationBytes("{x}")));
    int width = 0, ascent = 0, descent = 0, sw = 0, sd = 0;
    e->computeExtent(&width, &ascent, &descent, &sw, &sd);
    qDrawInfo info;
    info.owner = doc.get();
    auto paint = [&](int w, int h) {
        screen.clearLog();
        e->draw(10, 40, w, h, 4, info, 0);
        return screen.logText();
    };
    // Drawn into a new picture, then copied.
    const std::string first = paint(8, 16);
    EXPECT_NE(first.find("\"x\""), std::string::npos) << first;
    EXPECT_NE(first.find("blt 10 24 8 16"), std::string::npos) << first;
    const kit::Bitmap* kept = e->cacheBitmap;
    ASSERT_NE(kept, nullptr);
    // Copied again, not drawn.
    const std::string second = paint(8, 16);
    EXPECT_EQ(second.find("\"x\""), std::string::npos) << second;
    EXPECT_NE(second.find("blt 10 24 8 16"), std::string::npos) << second;
    // Remade for a new box, after an options change, and for a new size of
    // the equation in the same box.
    EXPECT_NE(paint(9, 16).find("\"x\""), std::string::npos);
    e->onOptionsChanged();
    EXPECT_EQ(e->cacheBitmap, nullptr);
    EXPECT_NE(paint(9, 16).find("\"x\""), std::string::npos);
    e->eqScreenWidth = 7;
    EXPECT_NE(paint(9, 16).find("\"x\""), std::string::npos);
    // Nothing for an empty box; the picture stays.
    EXPECT_EQ(paint(0, 16), "");
    EXPECT_NE(e->cacheBitmap, nullptr);
    // The printer draws directly.
    doc->drawDisplay = &printer;
    printer.clearLog();
    e->draw(10, 400, 52, 102, 26, info, 0);
    EXPECT_NE(printer.logText().find("\"x\""), std::string::npos);
    doc->drawDisplay = &screen;
}

TEST_F(EquationObject, DisplayedEquationsPlaceTheirNumber) {
    auto e = fromFile(fileRecord(1, 1, qObject::kFullWidth, 1, tools::equationBytes("{x}")));
    e->eqScreenWidth = 8;
    e->eqScreenHeight = 16;
    e->screenAscent = 12;
    qDrawInfo info;
    info.owner = doc.get();
    // Room beside the number: both centred in the box (100 x 40, bottom
    // 200): " (3)" is 4 bytes of the screen's font.
    screen.clearLog();
    e->draw(0, 200, 100, 40, 0, info, 3);
    const int tw = screen.textExtent(" (3)", 4).cx, th = screen.textExtent(" (3)", 4).cy;
    std::ostringstream number;
    number << "text " << 100 - tw << " " << 200 - (40 + th) / 2 << " \" (3)\"";
    EXPECT_NE(screen.logText().find(number.str()), std::string::npos) << screen.logText();
    EXPECT_NE(screen.logText().find("blt 46 172 8 16"), std::string::npos) << screen.logText();
    // A box too narrow: the number at the bottom, the equation 2 mm (8
    // pixels) below the top.
    screen.clearLog();
    e->draw(0, 200, tw + 4, 40, 0, info, 3);
    std::ostringstream bottom;
    bottom << "text 4 " << 200 - th << " \" (3)\"";
    EXPECT_NE(screen.logText().find(bottom.str()), std::string::npos) << screen.logText();
    EXPECT_NE(screen.logText().find("blt " + std::to_string((tw + 4 - 8) / 2) + " 168 8 16"), std::string::npos)
        << screen.logText();
}

TEST_F(EquationObject, RtfPictures) {
    auto inl = fromFile(fileRecord(1, 1, 0, 0, tools::equationBytes("{x}")));
    std::ostringstream a;
    EXPECT_EQ(inl->writeRtf(a), 1);
    EXPECT_EQ(a.str().rfind("{\\dn", 0), 0u) << a.str();
    EXPECT_NE(a.str().find("{\\pict\\wmetafile8"), std::string::npos) << a.str();
    EXPECT_EQ(a.str().back(), '}');
    // A displayed equation written alone carries the number 0; its picture
    // holds the text " (0)".
    auto d = fromFile(fileRecord(80, 10, qObject::kFullWidth, 1, tools::equationBytes("{x}")));
    std::ostringstream b;
    EXPECT_EQ(d->writeRtf(b), 1);
    std::string hex = b.str();
    hex.erase(std::remove(hex.begin(), hex.end(), '\n'), hex.end());
    EXPECT_NE(hex.find("20283029"), std::string::npos);
    EXPECT_EQ(hex.find("\\dn"), std::string::npos);
    // Damaged data: no picture.
    auto bad = fromFile(fileRecord(1, 1, 0, 0, {1, 2, 3}));
    std::ostringstream c;
    EXPECT_EQ(bad->writeRtf(c), 1);
    EXPECT_EQ(c.str(), "CANNOT DRAW EQUATION");
    // The owner's display and scale are back.
    EXPECT_EQ(doc->drawDisplay, &screen);
    EXPECT_DOUBLE_EQ(doc->pxPerMmX, 96 / 25.4);
}

}  // namespace
