// Every byte value through every writer of text into RTF: a paragraph of a
// document, a face name of the font table, a table cell, a variable text and
// a label. Whatever the byte, the output keeps its groups balanced and holds
// no raw control byte (a line end between words is no text to a reader),
// and the byte stands in the known form: "\\", "\{" and "\}", "\'hh" for a
// control byte, itself otherwise. A paragraph's bytes below 32 are the
// document's codes, not characters: they only have to leave the output
// sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "document/embed/objectlist.h"
#include "document/export/paragraphs.h"
#include "document/format/fonttable.h"
#include "document/format/styletable.h"
#include "document/para/paraspec.h"
#include "objects/draw_fixture.h"
#include "objects/label/markup.h"
#include "objects/table/table.h"
#include "objects/value/valuetext.h"
#include "text/store/editstr.h"
#include "values/var/var_support.h"

namespace {

using vartest::VarPtr;

std::string paragraphRtf(const std::string& text) {
    qEditLine line;
    line.insertChars(0, text.data(), static_cast<std::int32_t>(text.size()), false);
    auto* spec = new qParaSpec;
    spec->lines = qDocLine::create();
    line.attach(spec);
    qObjectList objects;
    qStyleTable styles;
    qRtfState state;
    std::ostringstream out;
    EXPECT_EQ(writeRtfParagraph(line, out, objects, styles, state), 1);
    return out.str();
}

std::string faceRtf(const std::string& text) {
    qFontTable fonts;
    fonts.addFont(text, 7);
    std::ostringstream out;
    EXPECT_TRUE(fonts.writeRtf(out));
    return out.str();
}

std::string cellRtf(const std::string& text) {
    VarPtr cells = vartest::make(kTypeString, {1});
    cells->flags = 0x01;  // a program variable, not a temporary
    vartest::setStr(*cells, {0}, text);
    qVar* data[1] = {cells.get()};
    qTable table(nullptr, true);
    table.setColumns(data, nullptr, 1);
    table.charWidth = 2;
    std::ostringstream out;
    EXPECT_EQ(table.writeRtf(out), 1);
    return out.str();
}

std::string variableRtf(const std::string& text) {
    DrawOwner owner;
    VarPtr value = vartest::make(kTypeString, {});
    vartest::setStr(*value, {}, text);
    qText field(&owner.doc, true);
    field.width = 6;
    field.widthTemplate = "000000";
    field.variable = value.get();
    field.buildValueText();
    std::ostringstream out;
    EXPECT_EQ(field.writeRtf(out), 1);
    field.variable = nullptr;
    return out.str();
}

std::string labelRtf(const std::string& text) {
    // A backslash starts a command of the markup; "\\" is its backslash.
    std::string markup;
    for (char c : text) markup += c == '\\' ? std::string("\\\\") : std::string(1, c);
    std::ostringstream out;
    label::writeRtfMarkupText(out, markup, 1);
    return out.str();
}

// A fault of the output's structure: an unbalanced group or a raw control
// byte other than a line end; empty when there is none.
std::string structureFault(const std::string& rtf) {
    int depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        const auto b = static_cast<unsigned char>(rtf[i]);
        if ((b < 32 && b != '\n') || b == 127) return "raw control byte at " + std::to_string(i);
        if (b == '\\') {
            ++i;  // the character escaped or the control word's first
            if (i < rtf.size() && (static_cast<unsigned char>(rtf[i]) < 32 || rtf[i] == 127))
                return "raw control byte at " + std::to_string(i);
        } else if (b == '{') {
            ++depth;
        } else if (b == '}' && --depth < 0) {
            return "a group closed that was not opened, at " + std::to_string(i);
        }
    }
    return depth == 0 ? "" : "groups left open";
}

// The known RTF form of a byte of text.
std::string formOf(unsigned char b) {
    if (b == '\\' || b == '{' || b == '}') return std::string{'\\', static_cast<char>(b)};
    if (b < 32 || b == 127) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\'%02x", b);
        return hex;
    }
    return std::string(1, static_cast<char>(b));
}

TEST(RtfText, EveryByteThroughEveryWriter) {
    const struct {
        const char* name;
        std::string (*rtfOf)(const std::string&);
        bool codesBelow32;  // bytes below 32 are the writer's codes, not text
    } writers[] = {
        {"paragraph", paragraphRtf, true},  {"face name", faceRtf, false}, {"table cell", cellRtf, false},
        {"variable text", variableRtf, false}, {"label", labelRtf, false},
    };
    for (const auto& w : writers) {
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(testing::Message() << w.name << ", byte " << b);
            const std::string rtf = w.rtfOf(std::string{'a', static_cast<char>(b), 'b'});
            EXPECT_EQ(structureFault(rtf), "") << rtf;
            if (w.codesBelow32 && b < 32) continue;
            EXPECT_NE(rtf.find("a" + formOf(static_cast<unsigned char>(b)) + "b"), std::string::npos) << rtf;
        }
    }
}

}  // namespace
