/*
 * Builds the bytes of document bodies, and of the objects inside them, from images held in memory.
 * plainBody() and longFormBody() fill a BodyImage, and bodyBytes() writes it as tagged records in
 * a fixed order. The functions in code make the control codes that stand inside a paragraph's
 * text, those in record make whole object records, and an object code finds its record by its
 * index in BodyImage::objects. plainParagraphs() goes the other way, for bodies of the form
 * plainBody() makes.
 */
#include "bodybuilder.h"

#include <cstring>
#include <random>

#include "document/encoding/codes.h"
#include "document/encoding/numbers.h"
#include "document/layout/pieces.h"
#include "progimage.h"

namespace tools {

namespace {

// Without tabs this takes 27 bytes: 1 + 5 + 12 for the paragraph bytes and indents, 1 + 2 for the
// tab count, 1 + 5 for the characters. Each tab adds 5. plainParagraphs() steps over a format by
// that tabless size, so a change here has to be made there too.
void writeFormatRecords(ByteWriter& w, const FormatImage& f) {
    w.u8(6);
    w.raw(f.bytes.data(), 5);
    for (float v : f.indents) w.f32(v);
    w.u8(8);
    w.i16(static_cast<std::int16_t>(f.tabs.size()));
    for (const TabImage& t : f.tabs) {
        w.u8(t.kind);
        w.f32(t.position);
    }
    w.u8(7);
    w.raw(f.chars.data(), 5);
}

FormatImage style(std::array<std::uint8_t, 5> bytes, std::array<std::uint8_t, 5> chars) {
    FormatImage f;
    f.bytes = bytes;
    f.indents = {0, 0, 0};
    f.chars = chars;
    return f;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The left side is taken by value, so a chain of + moves one growing buffer along instead of
// copying it at each step.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A variable record with its value: a real scalar, vector or matrix.
Bytes realVariable(const std::string& name, std::vector<std::uint32_t> dims) {
    VarImage v;
    v.hasName = !name.empty();
    v.name = name;
    v.flags = 0x13;
    v.kind = 2;
    v.type = 5;
    v.dimCount = static_cast<std::int8_t>(dims.size());
    // Starting from 1 gives a scalar, which has no dimensions, its one value; {2, 3} gives six,
    // 0.5 to 5.5 in steps of 1.
    std::size_t elements = 1;
    for (std::uint32_t d : dims) elements *= d;
    v.dims = std::move(dims);
    for (std::size_t i = 0; i < elements; ++i) {
        const double value = 0.5 + static_cast<double>(i);
        std::uint8_t b[8];
        std::memcpy(b, &value, 8);
        v.data.insert(v.data.end(), b, b + 8);
    }
    return variableBytes(v);
}

// The settings records of graphs and images at their defaults.
const Bytes kLayout = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00,
                       0x08, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3E, 0xCD, 0xCC, 0xCC, 0x3D, 0xCD, 0xCC,
                       0xCC, 0x3D, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x80,
                       0x3F, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00};
const Bytes kLegend = {0x07, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x00};

void scaleRecord(ByteWriter& w, const std::string& minimum, const std::string& maximum) {
    w.u8(1);
    w.string(minimum);
    w.string(maximum);
    w.string("");
    w.u8(2);
}

// The two sides differ in one byte, 1 for the first and 0 for the second; the minimum and maximum
// go into the scale record ahead of them.
void axesRecord(ByteWriter& w, const std::string& minimum, const std::string& maximum) {
    w.u8(0);
    scaleRecord(w, minimum, maximum);
    for (int side = 0; side < 2; ++side) {
        w.u8(1);
        w.string("0.0");
        w.u8(5);
        w.u8(side == 0 ? 1 : 0);
        w.u8(0);
        w.u8(2);
        w.string("1");
    }
}

void titlesRecord(ByteWriter& w) {
    w.u8(0x0F);
    for (const char* t : {"Left", "Bottom", "", "Top"}) w.string(t);
}

}  // namespace

// The counts and text lengths are cast to signed 16 bits, so a list of records or a paragraph's
// text must stay within 32767.
Bytes bodyBytes(const BodyImage& b) {
    ByteWriter w;
    w.u8(11);
    w.u16(b.flags);
    w.i16(b.superscript);
    w.i16(b.subscript);
    for (double v : {b.defaultDistance, b.paperWidth, b.paperHeight, b.margins[0], b.margins[1], b.margins[2],
                     b.margins[3], b.headerDistance, b.footerDistance})
        w.f64(v);
    w.u8(1);
    w.i16(static_cast<std::int16_t>(b.styles.size()));
    for (const FormatImage& s : b.styles) {
        w.u8(4);
        writeFormatRecords(w, s);
    }
    w.u8(2);
    w.i16(static_cast<std::int16_t>(b.fonts.size()));
    for (const std::string& f : b.fonts) w.string(f);
    w.u8(3);
    w.i16(static_cast<std::int16_t>(b.colors.size()));
    for (const auto& c : b.colors) w.raw(c.data(), 3);
    // With this flag set the body ends after the colours, and whatever objects and lists the image
    // holds are not written.
    if (b.flags & 0x2000) return w.bytes;
    w.u8(10);
    w.i16(static_cast<std::int16_t>(b.objects.size()));
    for (const Bytes& o : b.objects) {
        // An empty entry still takes a 0 byte, so the objects after it keep their indices;
        // longFormBody() has such a gap at index 6.
        if (o.empty())
            w.u8(0);
        else
            w.append(o);
    }
    for (const auto& list : b.lists) {
        for (const ParagraphImage& p : list) {
            w.u8(5);
            w.i16(static_cast<std::int16_t>(p.text.size()));
            w.u8(p.style);
            writeFormatRecords(w, p.format);
            w.append(p.text);
        }
        // A length of -1 closes the list. It is written for an empty list too, so that the next
        // list's paragraphs are not taken for this one's.
        w.u8(5);
        w.i16(-1);
    }
    return w.bytes;
}

// Eight styles, of which 1 to 3 have formats of their own; 0 and 4 to 7 are the same normal one.
// None has tabs.
std::vector<FormatImage> builtInStyles() {
    const FormatImage normal = style({0, 0, 0, 0, 0}, {0, 12, 0, 0, 0x2A});
    std::vector<FormatImage> styles(8, normal);
    styles[1] = style({0x05, 0, 10, 2, 0}, {1, 12, 0, 0, 0x1A});
    styles[2] = style({0x05, 0, 4, 0, 0}, {1, 10, 0, 0, 0x1A});
    styles[3] = style({0x01, 0, 0, 0, 0}, {1, 10, 0, 0, 0x2A});
    return styles;
}

// The seed is fixed, so the same 7500 paragraphs come out on each call. Words are added until a
// paragraph has at least 400 bytes, which with the longest word and its space ends at 406 or less;
// the closing codes and text add 23 more.
std::vector<std::string> thousandPageParagraphs() {
    std::vector<std::string> out;
    std::mt19937 rng(1);
    const char* words[] = {"alpha", "beta", "gamma", "delta", "x", "0.125", "1e-3", "value", "result", "of"};
    for (int p = 0; p < 7500; ++p) {
        std::string text;
        // The lengths are given because the codes end in a 0 byte, at which a string made from the
        // bare literal would stop.
        text += std::string("\x01\x21\0", 3);
        while (text.size() < 400) text += std::string(words[rng() % 10]) + ' ';
        text += std::string("\x03\x19\0", 3) + "bold" + std::string("\x03\xFF\0", 3);
        text += std::string("\x09\x60\x20\x20\x21\0", 6) + "page " + std::string("\x1A\0", 2);
        out.push_back(std::move(text));
    }
    return out;
}

// Keeps the byte ranges the scanner reports as text and drops the other pieces, so the control
// codes and their parameters do not appear in the result.
std::string textOnly(const std::string& paragraph) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(paragraph.data());
    const auto len = static_cast<std::int32_t>(paragraph.size());
    std::string chars;
    doclayout::PieceScanner scanner(bytes, len, 0, len, true);
    for (doclayout::Piece p = scanner.next(); p.kind != doclayout::PieceKind::end; p = scanner.next())
        if (p.kind == doclayout::PieceKind::text) chars.append(paragraph, p.start, p.end - p.start);
    return chars;
}

BodyImage plainBody(const std::vector<std::string>& paragraphs) {
    BodyImage b;
    b.flags = 0x1071;  // ruler, units inch, widow and orphan control, the option flag
    b.styles = builtInStyles();
    b.fonts = {"Times New Roman", "Arial", "Symbol", "Courier New"};
    b.colors = {{0, 0, 0}, {255, 255, 255}, {192, 192, 192}};
    // Lists 0 to 5, the headers and footers, get one empty paragraph each, and so does the main
    // list, 6, when no paragraphs are given.
    for (int i = 0; i < 6; ++i) b.lists[i].push_back(ParagraphImage{});
    for (const std::string& p : paragraphs) b.lists[6].push_back(ParagraphImage{0, {}, text(p)});
    if (paragraphs.empty()) b.lists[6].push_back(ParagraphImage{});
    return b;
}

// Reads the paragraphs' texts back out of a body, codes included. It accepts a body only when
// plainBody() would give exactly the same bytes, and leaves `paragraphs` untouched when it answers
// false.
bool plainParagraphs(const Bytes& body, std::vector<std::string>& paragraphs) {
    BodyImage empty = plainBody({});
    // With the main list emptied, the bytes end in that list's end record, a tag and a 16-bit -1.
    // Cutting those three bytes leaves what must stand before the first main paragraph.
    empty.lists[6].clear();
    Bytes prefix = bodyBytes(empty);
    prefix.erase(prefix.end() - 3, prefix.end());  // the main list's end record
    if (body.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), body.begin())) return false;
    // Each record of a new paragraph: tag, length, style, 21 bytes of the
    // paragraph attribute, 6 of the character attribute, then the text.
    std::vector<std::string> found;
    std::size_t at = prefix.size();
    for (;;) {
        if (at + 3 > body.size() || body[at] != 5) return false;
        std::int16_t length = 0;
        std::memcpy(&length, body.data() + at + 1, 2);
        if (length == -1) {
            at += 3;
            break;
        }
        // The text starts 31 bytes into the record, which holds only for a format without tabs. A
        // paragraph with tabs is read at the wrong place here and is turned down by the comparison
        // at the end.
        const std::size_t start = at + 3 + 1 + 21 + 6;
        if (length < 0 || start + static_cast<std::size_t>(length) > body.size()) return false;
        found.emplace_back(reinterpret_cast<const char*>(body.data() + start), static_cast<std::size_t>(length));
        at = start + static_cast<std::size_t>(length);
    }
    // Rebuilding the body checks the style and format bytes the loop stepped over. It also refuses
    // a main list with no paragraph at all, since plainBody() would put an empty one there.
    if (at != body.size() || bodyBytes(plainBody(found)) != body) return false;
    paragraphs = std::move(found);
    return true;
}

namespace code {

namespace {

// A code byte, the two-byte numbers and the closing 0.
Bytes withNumbers(int c, std::initializer_list<int> numbers) {
    Bytes b{static_cast<std::uint8_t>(c)};
    for (int n : numbers) {
        const doctext::NumberBytes nb = doctext::encodeNumber(n);
        b.push_back(nb.low);
        b.push_back(nb.high);
    }
    b.push_back(0);
    return b;
}

}  // namespace

// The parameter goes in as given, cut to one byte. Callers add the offset themselves, as in 4 + 32
// for the font at index 4, whereas date() adds its 32 on its own.
Bytes attribute(int c, int parameter) {
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(parameter), 0};
}

Bytes tab(int displayWidth, int referenceWidth) { return withNumbers(doctext::codeTab, {displayWidth, referenceWidth}); }

// The text runs up to the closing 0, so it must not hold a 0 byte itself; an empty text gives just
// the code and the 0.
Bytes marker(int c, const std::string& t) {
    Bytes b{static_cast<std::uint8_t>(c)};
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
    return b;
}

Bytes object(int index) { return withNumbers(doctext::codeObject, {index}); }

// The second number is the index of the equation's record among the body's objects: longFormBody()
// writes equation 1 with index 5, where its 'E' record stands.
Bytes equation(int number, int index) { return withNumbers(doctext::codeEquation, {number, index}); }

Bytes number(int c, int n) { return withNumbers(c, {n}); }

Bytes pageNumber() { return withNumbers(doctext::codePageNumber, {}); }

Bytes date(int format) { return {doctext::codeDate, static_cast<std::uint8_t>(format + 32), 0}; }

}  // namespace code

namespace record {

// These 18 bytes, a tag, two doubles and the flags, follow the type letter in each kind of object
// record made here.
Bytes common(double width, double height, std::uint8_t flags) {
    ByteWriter w;
    w.u8(12);
    w.f64(width);
    w.f64(height);
    w.u8(flags);
    return w.bytes;
}

namespace {

// The type letter and the common record.
ByteWriter start(char letter, double width, double height, std::uint8_t flags) {
    ByteWriter w;
    w.u8(static_cast<std::uint8_t>(letter));
    w.append(common(width, height, flags));
    return w;
}

// A picture's letter, common record, kind and path.
ByteWriter pictureStart(double width, double height, std::int8_t kind, const std::string& path) {
    ByteWriter w = start('P', width, height, 0x00);
    w.i8(kind);
    w.string(path);
    return w;
}

}  // namespace

Bytes equation(double width, double height, std::uint8_t kind, const Bytes& data, std::uint8_t flags) {
    ByteWriter w = start('E', width, height, flags);
    w.u8(kind);
    w.u32(static_cast<std::uint32_t>(data.size()));
    w.append(data);
    return w.bytes;
}

// The byte after the common record and the block at the end go together: 2 announces the value,
// here the scalar 0.5, and 0 says that nothing follows.
Bytes variableText(double width, double height, bool withValue) {
    ByteWriter w = start('X', width, height, 0xC0);
    w.u8(withValue ? 2 : 0);
    w.string("main:speed");
    w.u8(1);
    w.i8(8);
    w.i8(3);
    if (withValue) {
        w.u8(1);
        w.append(realVariable("speed", {}));
    }
    return w.bytes;
}

Bytes table(double width, double height) {
    ByteWriter w = start('T', width, height, 0xC0);
    // The number of columns, which has to agree with the entries of the array below.
    w.i16(2);
    struct Column {
        const char* reference;
        const char* header;
        std::int8_t width, margin;
        std::uint8_t format;
        std::int8_t digits;
    } columns[] = {{"m:col.2", "Values {v}", 12, 2, 1, 3}, {"y", "Y", 10, 1, 0, 2}};
    for (const Column& c : columns) {
        w.string(c.reference);
        w.string(c.header);
        w.i8(c.width);
        w.i8(c.margin);
        w.u8(c.format);
        w.i8(c.digits);
    }
    w.u8(0x07);  // kept data, vertical lines, row lines
    w.u32(0);
    w.i16(10);
    w.u8(0);
    w.i16(0);
    w.i8(10);
    w.i16(0);
    w.i16(1);
    w.i8(3);
    // The kept data: a 1 and a record of three values (0.5, 1.5, 2.5) for the first column, then a
    // 0 with no record for the second.
    w.u8(1);
    w.append(realVariable("col", {3}));
    w.u8(0);
    return w.bytes;
}

Bytes graph(double width, double height, int traces, bool withData) {
    ByteWriter w = start('G', width, height, 0x00);
    w.i16(static_cast<std::int16_t>(traces));
    for (int t = 0; t < traces; ++t) {
        w.string("main:y" + std::to_string(t) + ".1");
        // Odd traces name an x variable and even ones do not; the data written at the end follows
        // the same rule.
        w.string(t % 2 ? "main:x" : "");
        w.string("");
        w.string("Trace " + std::to_string(t));
    }
    // At least 16 style records are written however few the traces are: 2 traces give 16, 20
    // traces give 20.
    const int styles = traces > 16 ? traces : 16;
    for (int s = 0; s < styles; ++s) {
        w.u8(0x05);
        w.i8(0);
        w.i8(static_cast<std::int8_t>(s % 5));
        w.i8(static_cast<std::int8_t>(s % 8));
        w.i8(static_cast<std::int8_t>(s % 7));
        w.f32(0.25f);
        w.f32(2.0f);
        w.i16(static_cast<std::int16_t>(s == 0 ? 3 : 4));
        w.i16(1);
        w.i16(1);
    }
    w.u8(withData ? 1 : 0);
    w.append(kLayout);
    titlesRecord(w);
    axesRecord(w, "-1", "1");
    axesRecord(w, "", "");
    w.append(kLegend);
    if (withData) {
        for (int t = 0; t < traces; ++t) {
            // The byte tells which records follow: 1 for y alone, 3 for y and then x.
            w.u8(t % 2 ? 3 : 1);
            w.append(realVariable("y", {4}));
            if (t % 2) w.append(realVariable("x", {4}));
        }
    }
    return w.bytes;
}

Bytes image(double width, double height, bool withData) {
    ByteWriter w = start('I', width, height, 0xC0);
    for (const char* r : {"", "", "main:z", ""}) w.string(r);
    w.u8(withData ? 0x08 : 0x00);
    w.u8(1);
    w.i16(2);
    w.i32(256);
    w.i32(256);
    w.f64(256.0);
    w.f64(256.0);
    w.append(kLayout);
    titlesRecord(w);
    axesRecord(w, "", "");
    axesRecord(w, "0", "10");
    scaleRecord(w, "", "");
    if (withData) {
        // 0x04 fits the place of main:z, third of the four references, as 1 and 2 stand for y and
        // x in a graph's data. The 0x08 written earlier has to be set along with it.
        w.u8(0x04);
        w.append(realVariable("z", {2, 3}));
    }
    return w.bytes;
}

Bytes bitmapPicture(double width, double height) {
    ByteWriter w = pictureStart(width, height, 0, "");
    // A 2 x 2 DIB of 24 bits: a 40-byte header and one unused colour entry
    // (H = 44), rows of 8 bytes (S = 16).
    w.u32(44);
    w.u32(40);
    w.i32(2);
    w.i32(2);
    w.u16(1);
    w.u16(24);
    w.u32(0);
    w.u32(16);
    // Four zero fields bring the header to its 40 bytes; the zero after them is the colour entry
    // that makes 44.
    for (int i = 0; i < 4; ++i) w.u32(0);
    w.u32(0);
    // Two pixels of 3 bytes make 6, padded to 8 because DIB rows end on a 4-byte boundary. Rows go
    // from the bottom up and colours blue first, so the lower row is red, green and the upper one
    // blue, white.
    const std::uint8_t rows[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    w.raw(rows, sizeof rows);
    return w.bytes;
}

// The record ends after the path, with no picture bytes; its kind is 0, as for a bitmap held in
// the document.
Bytes linkedPicture(double width, double height, const std::string& path) {
    return pictureStart(width, height, 0, path).bytes;
}

Bytes metafilePicture(double width, double height) {
    ByteWriter w = pictureStart(width, height, 2, "");
    // The smallest metafile: its header (type 1, 9 words, version 0x300,
    // 12 words in all, no objects, largest record 3 words) and the end
    // record.
    const std::uint8_t bytes[24] = {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
    w.u32(sizeof bytes);
    w.u32(8);
    // This size is fixed whatever width and height are given; it matches the 25.4 by 12.7 that
    // longFormBody() asks for, in hundredths.
    w.u32(2540);
    w.u32(1270);
    w.raw(bytes, sizeof bytes);
    return w.bytes;
}

}  // namespace record

// A body that uses each object record and control code made above, with headers, footers, tabs and
// formats of its own. The flags leave out 0x2000, so the objects and lists are written.
BodyImage longFormBody() {
    BodyImage b;
    // Ruler, margins view, special characters, inches, widow and orphan
    // control, first-page header and left-page footer used, the option flag.
    b.flags = 0x0001 | 0x0002 | 0x0008 | 0x0010 | 0x0020 | 0x0040 | 0x0080 | 0x0400 | 0x1000;
    b.superscript = 3;
    b.subscript = 4;
    b.defaultDistance = 10.0;
    b.paperWidth = 215.9;
    b.paperHeight = 279.4;
    b.margins = {25.0, 20.0, 25.0, 22.5};
    b.headerDistance = 9.5;
    b.footerDistance = 8.0;
    b.styles = builtInStyles();
    b.styles[0].tabs = {{0, 12.5f}, {2, 150.0f}};
    b.styles[4] = style({0x03, 3, 6, 6, 14}, {4, 11, 4, 0, 0x2A});
    b.styles[4].indents = {5.0f, 2.5f, -3.0f};
    b.styles[4].tabs = {{1, 40.0f}, {0, 80.0f}, {2, 120.0f}};
    b.fonts = {"Times New Roman", "Arial", "Symbol", "Courier New", "Garamond Not Installed", "Liberation Sans"};
    b.colors = {{0, 0, 0}, {255, 255, 255}, {192, 192, 192}, {200, 30, 30}, {30, 200, 30}, {12, 34, 56}};
    // The order counts: the paragraphs below name these by index. 5 is the equation, 6 the empty
    // entry that no paragraph names, 7 the linked picture and 8 the metafile.
    b.objects = {record::graph(76.2, 50.8, 2, true),
                 record::image(60, 40, true),
                 record::table(80, 30),
                 record::variableText(12, 4.5, true),
                 record::bitmapPicture(20, 20),
                 record::equation(50, 12, 1, {1, 2, 3, 4, 5, 6, 7}),
                 {},
                 record::linkedPicture(30, 30, "C:\\pics\\a.bmp"),
                 record::metafilePicture(25.4, 12.7)};

    auto para = [](const Bytes& t, std::uint8_t style = 0) {
        ParagraphImage p;
        p.style = style;
        p.text = t;
        return p;
    };
    b.lists[0] = {para(text("Header ") + code::pageNumber() + text(" of ") + code::date(4))};
    // A hex escape takes in whatever hex digits follow it, so the letter after \x0B must not be
    // one of a to f; the h here ends it.
    b.lists[1] = {para(text("First page\x0Bheader"))};
    b.lists[2] = {para(text("Left ") + code::number(23, 1))};
    b.lists[3] = {para(text("Footer") + code::tab(40, 250) + code::pageNumber())};
    b.lists[4] = {para(text("x"))};
    b.lists[5] = {para(text("Left footer")), para(code::date(1))};

    ParagraphImage title = para(text("A long document"), 1);
    // Switches attributes on one after another within one paragraph. The two codes with 255 then
    // give up the font and the colour set here, ahead of the word "inherit"; the size, bold and
    // raised codes are not followed by such a reset.
    ParagraphImage formatted = para(code::attribute(1, 4 + 32) + text("Garamond ") + code::attribute(2, 14 + 32) +
                                    text("14 ") + code::attribute(3, 0x19) + text("bold ") +
                                    code::attribute(4, 143 - 3) + text("up ") + code::attribute(5, 5 + 32) +
                                    text("coloured") + code::attribute(1, 255) + code::attribute(5, 255) +
                                    text(" inherit"));
    formatted.format.bytes = {0x01, 3, 2, 4, 13};
    formatted.format.indents = {4.0f, 3.0f, 1.5f};
    formatted.format.tabs = {{0, 20.0f}, {1, 60.5f}};
    formatted.format.chars = {5, 10, 3, 0, 0x2A};
    // The 0 byte is joined on as Bytes, since a literal passed to text() would end at it.
    ParagraphImage breaks = para(text("tab") + code::tab(30, 180) + text("hard\x0Bspace\x0Cpage\x0Dline") +
                                 Bytes{0} + text("no-op"));
    ParagraphImage markers = para(code::marker(15, "_") + code::marker(16, "abc") + code::marker(17, "") +
                                  code::marker(18, "?x"));
    ParagraphImage fields = para(text("See ") + code::number(23, 12) + text(", ") + code::number(24, 3) +
                                 text(" and ") + code::number(25, 49729) + text(" on page ") + code::pageNumber() +
                                 text(", ") + code::date(6));
    ParagraphImage objects = para(code::object(0) + code::object(1) + code::object(2) + text(" value ") +
                                  code::object(3) + code::object(4) + code::object(7) + code::object(8));
    ParagraphImage equation = para(code::equation(1, 5), 4);
    // The last paragraph is empty: its record has length 0, which stays distinct from the -1 that
    // ends the list.
    b.lists[6] = {title, formatted, breaks, markers, fields, objects, equation, para({})};
    return b;
}

}  // namespace tools
