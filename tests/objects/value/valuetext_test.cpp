// Variable texts: the document style converter, value texts fitted by the
// recording display's fixed metrics (stars, the imaginary part, a negative
// width), plain text and RTF fields, and the records with and without a
// snapshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "objects/draw_fixture.h"
#include "objects/object_bytes.h"
#include "objects/value/valuetext.h"
#include "values/var/var_support.h"

namespace {

using vartest::VarPtr;

TEST(ValueText, DocumentStyleBecomesFontStyle) {
    const struct {
        std::uint8_t style, bits;
    } cases[] = {{0x00, 7}, {0x2A, 0}, {0x20, 6}, {0x08, 5}, {0x02, 3}, {0x15, 7}, {0xFF, 0}};
    for (const auto& c : cases) EXPECT_EQ(fontStyleOfDocumentStyle(c.style), c.bits) << int(c.style);
}

struct Field {
    DrawOwner owner;
    std::unique_ptr<qText> text{new qText(&owner.doc, true)};
    Field() {
        owner.doc.currentFont = 0;
        owner.doc.currentSize = 10;
        owner.doc.currentStyle = 0x2A;
    }
    void show(qVar* v, int width = 6, int format = 0, int digits = 2) {
        text->width = static_cast<std::int8_t>(width);
        text->format = static_cast<std::uint8_t>(format);
        text->digits = static_cast<std::int8_t>(digits);
        text->widthTemplate.assign(static_cast<std::size_t>(width > 0 ? width : 0), '0');
        text->variable = v;
        text->buildValueText();
    }
    std::string plain() {
        qTape tape(64);
        text->writePlainText(tape);
        return std::string(reinterpret_cast<const char*>(tape.buffer()), tape.position());
    }
    std::string rtf() {
        std::ostringstream out;
        EXPECT_EQ(text->writeRtf(out), 1);
        return out.str();
    }
};

TEST(ValueText, TextsFitTheField) {
    VarPtr pi = vartest::real(3.14159), wide = vartest::real(12345.678), zero = vartest::real(0);
    VarPtr whole = vartest::real(1234.7), sci = vartest::real(1234);
    VarPtr c12 = vartest::complexScalar(1, 2), c02 = vartest::complexScalar(0, 2), cm3 = vartest::complexScalar(-3, 0);
    VarPtr cwide = vartest::complexScalar(1.5, 2.5);
    const struct {
        qVar* v;
        int width, format, digits;
        const char* real;
        char sign;
        const char* imag;
    } cases[] = {
        {pi.get(), 6, 0, 2, "3.14", 0, ""},
        {zero.get(), 6, 0, 2, "0", 0, ""},
        {wide.get(), 6, 0, 2, "******", 0, ""},
        {whole.get(), 6, 0, 0, "1235", 0, ""},
        {sci.get(), 12, 2, 2, "1.23E+03", 0, ""},
        {c12.get(), 6, 0, 2, "1", '+', "2"},
        {c02.get(), 6, 0, 2, "", 0, "2"},
        {cm3.get(), 6, 0, 2, "-3", 0, ""},
        // 1.5 + 2.5i is 4.6 em wide against the template's 3 em.
        {cwide.get(), 6, 0, 2, "******", 0, ""},
        {cwide.get(), 10, 0, 2, "1.5", '+', "2.5"},
        // A negative width is an empty field: no stars, nothing shown.
        {wide.get(), -3, 0, 2, "", 0, ""},
        {nullptr, 6, 0, 2, "000000", 0, ""},
    };
    for (const auto& c : cases) {
        Field f;
        f.show(c.v, c.width, c.format, c.digits);
        SCOPED_TRACE(testing::Message() << c.real << " width " << c.width);
        EXPECT_EQ(f.text->valueText, c.real);
        EXPECT_EQ(f.text->sign, c.sign);
        EXPECT_EQ(f.text->imagText, c.imag);
        f.text->variable = nullptr;
    }
}

TEST(ValueText, PlainTextAndRtf) {
    VarPtr s = vartest::make(kTypeString, {});
    vartest::setStr(*s, {}, "a{b}");
    VarPtr b = vartest::make(kTypeBool, {});
    vartest::setBool(*b, {}, 1);
    VarPtr c = vartest::complexScalar(1, -2), big = vartest::real(12345.678), sci = vartest::real(2.5e-7);
    const struct {
        qVar* v;
        int width, format;
        const char* plain;
        const char* rtf;
    } cases[] = {
        {s.get(), 6, 0, "a{b}", "a\\{b\\}"},
        {b.get(), 6, 0, "True", "True"},
        {c.get(), 6, 0, "1 - 2i", "1 - 2i"},
        {big.get(), 6, 0, "******", "******"},
        {sci.get(), 12, 2, "2.50E-07", "    2.50{\\f2 \xb4}10{\\super -7}"},
        {nullptr, 6, 0, "000000", "000000"},
        {big.get(), -3, 0, "", ""},
    };
    for (const auto& k : cases) {
        Field f;
        f.show(k.v, k.width, k.format);
        SCOPED_TRACE(k.plain);
        EXPECT_EQ(f.plain(), k.plain);
        EXPECT_EQ(f.rtf(), k.rtf);
        f.text->variable = nullptr;
    }
}

// On a metafile as on a window the text stands on the baseline: its top is
// the ascent of the font it is written in above the baseline, less the
// shift (on a metafile the run's font, made for it; on a window the one the
// line selected). A window's box is cleared first.
TEST(ValueText, TextTopOnMetafileAndWindow) {
    for (int kind : {kit::displaykind::metafile, kit::displaykind::window}) {
        SCOPED_TRACE(kind);
        DrawOwner owner(kind);
        owner.doc.currentSize = 10;
        qText t(&owner.doc, true);
        t.computeExtent(nullptr, nullptr, nullptr, nullptr, nullptr);
        qDrawInfo info;
        info.owner = &owner.doc;
        t.draw(10, 100, 60, 20, 3, info, 0);
        const std::vector<std::string> lines = linesOf(owner.display, {"text "});
        ASSERT_EQ(lines.size(), 1u);
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "text %d %d", &x, &y), 2);
        const int ascent = kind == kit::displaykind::metafile
                               ? kit::RecordingDisplay::metricsFor(owner.doc.createFont(t.runFont(), 0, false)->request()).ascent
                               : owner.display.textMetrics().ascent;
        EXPECT_EQ(y, 100 - ascent - 3);
        EXPECT_NE(lines[0].find("\"000000\""), std::string::npos) << lines[0];
        // Right-aligned: the template ends at the box's right edge
        // (on the window, whose font stays selected, measurable afterwards)
        if (kind == kit::displaykind::window) { EXPECT_EQ(x + owner.display.textExtent("000000", 6).cx, 70); }
        EXPECT_EQ(linesOf(owner.display, {"fillrect"}).size(), kind == kit::displaykind::window ? 1u : 0u);
        EXPECT_FALSE(t.isChanged());
    }
}

TEST(ValueText, RecordsWithAndWithoutSnapshot) {
    VarPtr v = vartest::real(2.5);
    v->flags = 0x01;
    Field f;
    f.text->name = "main:x";
    f.text->width = -3;
    f.text->variable = v.get();
    f.text->clearChanged();  // what a read clears
    const objtest::Bytes plain = objtest::fileRecord(*f.text), withData = objtest::fileRecord(*f.text, true);
    const objtest::Bytes tape = objtest::tapeRecord(*f.text);
    EXPECT_GE(f.text->getSavedSize(), tape.size());
    qText a(&f.owner.doc, false), b(&f.owner.doc, false), c(&f.owner.doc, false);
    ASSERT_TRUE(objtest::readFile(a, plain).ok);
    EXPECT_TRUE(a.isChanged());
    a.clearChanged();
    EXPECT_EQ(a.name, "main:x");
    EXPECT_EQ(a.width, -3);
    EXPECT_EQ(a.widthTemplate, "");
    EXPECT_EQ(a.variable, nullptr);
    EXPECT_EQ(objtest::fileRecord(a), plain);
    ASSERT_TRUE(objtest::readFile(b, withData).ok);
    ASSERT_NE(b.variable, nullptr);
    EXPECT_TRUE(b.valueFlags & qText::keepData);
    EXPECT_EQ(vartest::re(*b.variable), 2.5);
    // Kept: the snapshot is written with keep 2 and read back the same.
    b.clearChanged();
    const objtest::Bytes kept = objtest::tapeRecord(b);
    EXPECT_GE(b.getSavedSize(), kept.size());
    ASSERT_TRUE(objtest::readTape(c, kept).ok);
    c.clearChanged();
    EXPECT_EQ(objtest::tapeRecord(c), kept);
    v->flags |= 0x04;
    c.markDataChanged();
    c.clearChanged();
    c.markDataChanged();
    EXPECT_FALSE(c.isChanged());
    for (std::size_t n = 0; n < kept.size(); ++n) {
        qText r(&f.owner.doc, false);
        EXPECT_FALSE(objtest::readTape(r, objtest::Bytes(kept.begin(), kept.begin() + n)).ok) << n;
    }
    f.text->variable = nullptr;
}

}  // namespace
