// Document bodies built from a description, for the tests, the benchmark,
// the fuzz seeds and the assembler's listings: from plain paragraphs up to
// the long form, which holds every record and code the format has. The
// object records here are the fixtures of the object classes: a class that
// is built later must read exactly the bytes these records hold.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bytewriter.h"

namespace tools {

struct TabImage {
    std::uint8_t kind = 0;
    float position = 0;
};

// A paragraph attribute with its tabs and a character attribute: the
// formats of a style or a paragraph (all inherit by default).
struct FormatImage {
    std::array<std::uint8_t, 5> bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};  // keep, alignment, spacing
    std::array<float, 3> indents{-1e38f, -1e38f, -1e38f};              // left, right, first line
    std::vector<TabImage> tabs;
    std::array<std::uint8_t, 5> chars{0xDF, 0xDF, 0xDF, 0x70, 0xFF};
};

struct ParagraphImage {
    std::uint8_t style = 0;
    FormatImage format;
    Bytes text;
};

struct BodyImage {
    std::uint16_t flags = 0;
    std::int16_t superscript = 2;
    std::int16_t subscript = 2;
    double defaultDistance = 12.7;
    double paperWidth = 210;
    double paperHeight = 297;
    std::array<double, 4> margins{31.75, 25.4, 31.75, 25.4};
    double headerDistance = 12.7;
    double footerDistance = 12.7;
    std::vector<FormatImage> styles;
    std::vector<std::string> fonts;
    std::vector<std::array<std::uint8_t, 3>> colors;
    // Entries of the object list: empty for the byte 0, else the type
    // letter and the object's file record.
    std::vector<Bytes> objects;
    // The seven paragraph lists in store order: headers normal, first page,
    // left page, footers normal, first page, left page, main text.
    std::array<std::vector<ParagraphImage>, 7> lists;
};

Bytes bodyBytes(const BodyImage& body);

// The eight built-in styles of a new document (Normal, MainTitle,
// SubTitle, Caption, four more Normal ones).
std::vector<FormatImage> builtInStyles();
// A document as a new one saves it (built-in styles, the four faces, the
// three reserved colours, one empty paragraph in every header and footer)
// with the given main-text paragraphs (at least one, empty when none).
BodyImage plainBody(const std::vector<std::string>& paragraphs);
// The main-text paragraphs of a plain body; false when the body is no
// plain body (any byte differs from what plainBody makes of them).
bool plainParagraphs(const Bytes& body, std::vector<std::string>& paragraphs);
// The main text of a 1,000-page document for the benchmarks: 7,500
// paragraphs of about 420 bytes (six lines of 70 characters, about 7.5
// paragraphs a page), each with attribute codes, a tab and a page-number
// field.
std::vector<std::string> thousandPageParagraphs();
// A paragraph's characters without its codes (for laying the same text out
// with other engines).
std::string textOnly(const std::string& paragraph);
// Styles with tabs, a face that is not installed, more than three colours,
// all seven lists with every in-text code, and objects of all six letters
// anchored by codes 21 and 22.
BodyImage longFormBody();

// In-text codes.
namespace code {
Bytes attribute(int code, int parameter);  // codes 1-5; the parameter byte as given
Bytes tab(int displayWidth, int referenceWidth);
Bytes marker(int code, const std::string& text);
Bytes object(int index);
Bytes equation(int number, int index);
Bytes number(int code, int n);  // 23 figure, 24 table, 25 equation number
Bytes pageNumber();
Bytes date(int format);
}  // namespace code

// Object records in their file form (type letter, common record with tag
// 12, the class's fields).
namespace record {
Bytes common(double width, double height, std::uint8_t flags);
// flags 0x08 (full width) is a displayed equation's; an inline expression
// takes 0.
Bytes equation(double width, double height, std::uint8_t kind, const Bytes& data, std::uint8_t flags = 0x08);
Bytes variableText(double width, double height, bool withValue);
Bytes table(double width, double height);
Bytes graph(double width, double height, int traces, bool withData);
Bytes image(double width, double height, bool withData);
Bytes bitmapPicture(double width, double height);
Bytes linkedPicture(double width, double height, const std::string& path);
Bytes metafilePicture(double width, double height);
}  // namespace record

}  // namespace tools
