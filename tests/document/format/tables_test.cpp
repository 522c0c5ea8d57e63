// Font, colour and style tables, the style sheet file and the defaults of a
// new document.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/runtime/heap.h"

#include "document/doc_bytes.h"
#include "document/format/colortable.h"
#include "document/format/docoptions.h"
#include "document/format/facelookup.h"
#include "document/format/fonttable.h"
#include "document/format/styletable.h"
#include "document/para/paraspec.h"
#include "kit/fonts/facelist.h"

using namespace doctest;

namespace {

// A face list the tests control: the four document faces and one more.
class FixedFaces : public ::testing::Test {
protected:
    // The list is registered by address, so TearDown withdraws it while faces still exists. A
    // faceId in these tests is a place in this list: Arial 0, Courier New 1, Garamond 2, Symbol 3,
    // Times New Roman 4.
    void SetUp() override { setAppFaceList(&faces); }
    void TearDown() override { setAppFaceList(nullptr); }
    kit::FaceList faces{{"Arial", "Courier New", "Garamond", "Symbol", "Times New Roman"}};
};

using FontTable = FixedFaces;
using StyleSheet = FixedFaces;

qRgb rgb(int r, int g, int b) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

}  // namespace

TEST(ColorTable, DefaultColorsFromTheOptions) {
    struct Case {
        qRgb text, background;
        qRgb entry1, entry2;
    } cases[] = {
        {rgb(0, 0, 0), rgb(255, 255, 255), rgb(255, 255, 255), rgb(192, 192, 192)},
        {rgb(255, 255, 255), rgb(255, 255, 255), rgb(0, 0, 0), rgb(192, 192, 192)},  // equal: inverted
        {rgb(0, 0, 0), rgb(192, 192, 192), rgb(192, 192, 192), rgb(128, 128, 128)},  // grey background
        {rgb(63, 63, 63), rgb(63, 63, 63), rgb(192, 192, 192), rgb(128, 128, 128)},  // inverted to grey
        {rgb(192, 192, 192), rgb(0, 0, 0), rgb(0, 0, 0), rgb(192, 192, 192)},        // grey text: still 3 entries
    };
    for (const Case& c : cases) {
        qColorTable t;
        qOptionColors options;
        options.text = c.text;
        options.background = c.background;
        // Entry 0 is the text colour and entry 1 the background, inverted when the two are equal,
        // so 63 becomes 192. Entry 2 is grey 192, or 128 when entry 1 is already 192. The fourth
        // case needs both rules.
        initDefaultColors(t, options);
        ASSERT_EQ(t.count(), 3);
        EXPECT_TRUE(t.colourOf(0).sameRgb(c.text.red, c.text.green, c.text.blue));
        EXPECT_TRUE(t.colourOf(1).sameRgb(c.entry1.red, c.entry1.green, c.entry1.blue));
        EXPECT_TRUE(t.colourOf(2).sameRgb(c.entry2.red, c.entry2.green, c.entry2.blue));
        EXPECT_EQ(t.firstUser(), 3);
        EXPECT_EQ(t.maximum(), 222);
    }
    EXPECT_EQ(qOptionColors::forScreen(rgb(0, 0, 0), rgb(128, 128, 128)).field, rgb(192, 192, 192));
    // A red marker would vanish on a red background, so it turns green there; on white it stays
    // red.
    EXPECT_EQ(qOptionColors::forScreen(rgb(0, 0, 0), rgb(255, 0, 0)).marker, rgb(0, 255, 0));
    EXPECT_EQ(qOptionColors::forScreen(rgb(0, 0, 0), rgb(255, 255, 255)).marker, rgb(255, 0, 0));
}

TEST(ColorTable, SearchesStartAtTheFirstUserEntryAndReuseFreeEntries) {
    qColorTable t;
    initDefaultColors(t, qOptionColors{});
    EXPECT_EQ(t.findColor(0, 0, 0), -1);       // the text colour is not a user colour
    EXPECT_EQ(t.addColor(0, 0, 0), 3);         // so an equal colour is added
    EXPECT_EQ(t.addColor(10, 20, 30), 4);
    EXPECT_EQ(t.addColor(10, 20, 30), 4);
    // Clearing inUse frees the entry without shortening the table, so index 4 keeps its colour and
    // the next new colour lands on 3 instead of 5.
    t.entry(3)->inUse = 0;
    EXPECT_EQ(t.addColor(1, 2, 3), 3);  // a free entry is overwritten
    // A negative index falls back to entry 0, while one past the end gives an empty entry.
    EXPECT_EQ(t.colourOf(-4).red, t.colourOf(0).red);
    EXPECT_EQ(t.colourOf(99), qColorEntry{});
    t.setMaximum(5);
    EXPECT_EQ(t.addColor(9, 9, 9), -1);  // full
}

TEST(ColorTable, RecordTapeAndRtf) {
    qColorTable t;
    for (int i = 0; i < 9; ++i) t.setEntry(i, i, 2 * i, 3 * i);
    Bytes file = written([&](qFileStream& out) { EXPECT_EQ(t.writeToFile(out), 1); });
    ByteWriter w;
    w.u8(3).i16(9);
    // The file form stores three bytes per entry and leaves out inUse and spare. The tape form
    // carries both, hence five bytes per entry in the position check.
    for (int i = 0; i < 9; ++i) w.u8(i).u8(2 * i).u8(3 * i);
    EXPECT_EQ(file, w.bytes);
    qColorTable back;
    // With room for four, the reader still has to consume all nine entries, or the next record
    // would start in the middle of this one.
    back.setMaximum(4);
    std::uint64_t rest = 99;
    readBack(file, [&](qFileStream& in) { EXPECT_EQ(back.readFromFile(in), 1); }, &rest);
    EXPECT_EQ(back.count(), 4);  // the rest read and dropped
    EXPECT_EQ(rest, 0u);
    // A loaded colour is in use from the moment it is read.
    EXPECT_EQ(back.colourOf(3), (qColorEntry{1, 3, 6, 9, 0}));
    qTape tape(0);
    back.writeToTape(tape);
    EXPECT_EQ(tape.position(), 2u + 4 * 5);
    std::ostringstream rtf;
    t.writeRtf(rtf);
    // The empty entry after colortbl takes RTF index 0, so entry 7 of the table is addressed as 8.
    // A line break follows every eighth entry.
    EXPECT_EQ(rtf.str(),
              "{\\colortbl;\\red0\\green0\\blue0;\\red1\\green2\\blue3;\\red2\\green4\\blue6;\\red3\\green6\\blue9;"
              "\\red4\\green8\\blue12;\\red5\\green10\\blue15;\\red6\\green12\\blue18;\\red7\\green14\\blue21;\n"
              "\\red8\\green16\\blue24;}\n");
    for (const Bytes& bad : {ByteWriter().u8(3).i16(-1).bytes, ByteWriter().u8(2).i16(0).bytes,
                             ByteWriter().u8(3).i16(1000).u8(1).bytes}) {
        qColorTable c;
        readBack(bad, [&](qFileStream& in) { EXPECT_EQ(c.readFromFile(in), 0); });
    }
}

TEST_F(FontTable, ThreeHundredFacesKeep222) {
    ByteWriter w;
    w.u8(2).i16(300);
    for (int i = 0; i < 300; ++i) w.str("Face" + std::to_string(i));
    w.u8(0xAB);  // the next record's first byte
    qFontTable t;
    // Faces 0 to 221 are kept and the other 78 are read past. The single byte left over, 0xAB,
    // shows that the reader stopped exactly at the end of the record.
    t.setMaximum(qFontTable::kDocumentMaximum);
    std::uint64_t rest = 0;
    readBack(w.bytes, [&](qFileStream& in) { EXPECT_EQ(t.readFromFile(in), 1); }, &rest);
    EXPECT_EQ(t.count(), 222);
    EXPECT_EQ(rest, 1u);
    EXPECT_EQ(t.itemOf(221).face, "Face221");
    EXPECT_EQ(t.itemOf(221).faceId, -1);
}

TEST_F(FontTable, FacesAreWrittenAsStoredInstalledOrNot) {
    qFontTable t;
    initDefaultFonts(t);
    // Item index and faceId are different numbers: item 0 is Times New Roman, at place 4 of the
    // installed faces, and item 3 is Courier New, at place 1.
    EXPECT_EQ(t.itemOf(0).faceId, 4);
    EXPECT_EQ(t.itemOf(3).faceId, 1);
    t.addFont("Not Installed Anywhere", -1);
    t.addFont("", -1);
    t.item(1)->inUse = 0;  // an unused item keeps its face too
    Bytes file = written([&](qFileStream& out) { t.writeToFile(out); });
    EXPECT_EQ(file, ByteWriter()
                        .u8(2)
                        .i16(6)
                        .str("Times New Roman")
                        .str("Arial")
                        .str("Symbol")
                        .str("Courier New")
                        .str("Not Installed Anywhere")
                        .str("???")
                        .bytes);
    qTape tape(0);
    t.writeToTape(tape);
    EXPECT_EQ(tape.position(), 2u + 6 * 5 + 15 + 5 + 6 + 11 + 22 + 3);
    EXPECT_EQ(t.savedTapeSize(), 2u + 6 * 7 + 15 + 5 + 6 + 11 + 22);
}

TEST_F(FontTable, RebindGivesConsecutiveEqualPositionsMinusOne) {
    qFontTable t;
    for (const char* f : {"arial", "ARIAL", "Garamond", "Unknown", "Other Unknown", "Symbol"}) t.addFont(f, 7);
    t.rebindFaces();
    // The lookup ignores case, so arial and ARIAL both find place 0, but the second repeats the
    // item before it and gets -1. The two unknown faces get -1 because they are not installed.
    const int expected[] = {0, -1, 2, -1, -1, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t.itemOf(i).faceId, expected[i]) << i;
    EXPECT_EQ(t.findFont(2), 2);
    EXPECT_EQ(t.findFont(-1), 1);
    EXPECT_EQ(t.addFont("Garamond", 2), 2);
}

TEST_F(FontTable, RtfNamesUnknownFacesWithoutFamilyWords) {
    qFontTable t;
    t.addFont("Nonexistent Face Xq", 5);
    t.addFont("Arial", 0);
    t.addFont("Unused", -1);
    std::ostringstream out;
    t.writeRtf(out);
    const std::string s = out.str();
    EXPECT_EQ(s.rfind("{\\fonttbl{\\f0\\ Nonexistent Face Xq;}{\\f1\\f", 0), 0u) << s;
    EXPECT_NE(s.find("\\fcharset0\\fprq2 Arial;}"), std::string::npos) << s;
    EXPECT_NE(s.find("{\\f2\\fnil ???;}}\n"), std::string::npos) << s;
}

// A face name read from a damaged file may hold the bytes that end a group
// or start a control word: they are escaped, so the table's braces balance.
TEST_F(FontTable, RtfEscapesTheBracesBackslashesAndControlBytesOfAFaceName) {
    const struct {
        const char* face;
        const char* written;
    } cases[] = {
        {"S}mbol", "S\\}mbol"},
        {"{Odd\\Face", "\\{Odd\\\\Face"},
        {"Tab\tFace", "Tab\\'09Face"},
    };
    for (const auto& c : cases) {
        qFontTable t;
        t.addFont(c.face, 7);
        std::ostringstream out;
        t.writeRtf(out);
        const std::string s = out.str();
        EXPECT_NE(s.find(std::string("\\ ") + c.written + ";}"), std::string::npos) << s;
        int depth = 0;
        // A backslash consumes the character after it, so escaped braces are not counted and the
        // depth follows the real groups. It may not fall below zero and must end there.
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\\') {
                ++i;
            } else if (s[i] == '{') {
                ++depth;
            } else if (s[i] == '}') {
                EXPECT_GE(--depth, 0) << s;
            }
        }
        EXPECT_EQ(depth, 0) << s;
    }
}

TEST(StyleTable, ReadingFewerOrMoreEntries) {
    qStyleTable source;
    source.defaultEntry().chars = {4, 9, 1, 0, 0x2A};
    for (int i = 0; i < kStyleCount; ++i) source.style(i).chars.size = static_cast<std::uint8_t>(10 + i);
    Bytes file = written([&](qFileStream& out) { EXPECT_EQ(source.writeToFile(out), 1); });
    EXPECT_EQ(file[0], 1);
    EXPECT_EQ(file[1], 8);
    // A record of three styles: the other five take the default entry.
    Bytes three(file.begin(), file.begin() + 3);
    three[1] = 3;
    // The header takes three bytes, with the count in byte 1. The eight styles differ in one size
    // value and have no tabs, so their entries are equally long and the rest divided by 8 is the
    // length of one.
    const std::size_t entry = (file.size() - 3) / 8;
    three.insert(three.end(), file.begin() + 3, file.begin() + 3 + 3 * static_cast<long>(entry));
    qStyleTable t;
    // The default has to be set before the read, because that is when the missing styles 3 to 7
    // are filled from it.
    t.defaultEntry().chars.size = 77;
    readBack(three, [&](qFileStream& in) { EXPECT_EQ(t.readFromFile(in), 1); });
    EXPECT_EQ(t.style(2).chars.size, 12);
    EXPECT_EQ(t.style(3).chars.size, 77);
    EXPECT_EQ(t.style(99).chars.size, 10);  // out of range: style 0
    // Ten styles: the last two are read and dropped.
    Bytes ten = file;
    ten[1] = 10;
    // The extra entries repeat styles 0 and 1 and must be consumed too: only the 0x42 added behind
    // them may remain.
    ten.insert(ten.end(), file.begin() + 3, file.begin() + 3 + 2 * static_cast<long>(entry));
    ten.push_back(0x42);
    qStyleTable u;
    std::uint64_t rest = 0;
    readBack(ten, [&](qFileStream& in) { EXPECT_EQ(u.readFromFile(in), 1); }, &rest);
    EXPECT_EQ(rest, 1u);
    EXPECT_EQ(u.style(7).chars.size, 17);
    qStyleTable copy;
    copy.copyFrom(u);
    EXPECT_EQ(copy.style(5).chars.size, 15);
}

TEST(StyleTable, BuiltInStylesAndRtfStyleSheet) {
    qStyleTable t;
    qFontTable fonts;
    qColorTable colors;
    // No sheet is found under this folder, so the built-in styles are used. Their font index 1
    // means Arial once initDefaultFonts has filled the table; here the table is empty and the
    // index stays as it is.
    initStyleSheet(t, fonts, colors, "/nonexistent-folder/");
    EXPECT_EQ(t.defaultEntry().chars, (qCharAttr{0, 12, 0, 0, 0x2A}));
    EXPECT_EQ(t.style(0).chars, t.defaultEntry().chars);
    EXPECT_EQ(t.style(1).para.base.keep, 0x05);
    EXPECT_EQ(t.style(1).para.base.spaceBefore, 10);
    EXPECT_EQ(t.style(1).para.base.spaceAfter, 2);
    EXPECT_EQ(t.style(1).chars, (qCharAttr{1, 12, 0, 0, 0x1A}));
    EXPECT_EQ(t.style(2).para.base.spaceBefore, 4);
    EXPECT_EQ(t.style(2).chars, (qCharAttr{1, 10, 0, 0, 0x1A}));
    EXPECT_EQ(t.style(3).para.base.keep, 0x01);
    EXPECT_EQ(t.style(3).chars, (qCharAttr{1, 10, 0, 0, 0x2A}));
    EXPECT_EQ(t.style(7).chars, t.defaultEntry().chars);
    std::ostringstream out;
    t.writeRtf(out);
    // A style writes only what differs from the default entry: MainTitle has the default size 12
    // and no size word, SubTitle has 10 and gets 20 half points. User styles name themselves as
    // next, the three before them return to Normal.
    EXPECT_EQ(out.str(),
              "{\\stylesheet{\\snext0 Normal;}\n"
              "{\\s1\\keep\\keepn\\sb200\\sa40\\f1\\b\\sbasedon0\\snext0 MainTitle;}"
              "{\\s2\\keep\\keepn\\sb80\\f1\\fs20\\b\\sbasedon0\\snext0 SubTitle;}"
              "{\\s3\\keep\\f1\\fs20\\sbasedon0\\snext0 Caption;}\n"
              "{\\s4\\sbasedon0\\snext4 User1;}{\\s5\\sbasedon0\\snext5 User2;}"
              "{\\s6\\sbasedon0\\snext6 User3;}{\\s7\\sbasedon0\\snext7 User4;}}\n");
}

TEST_F(StyleSheet, StylesMapTheirFontsAndColoursIntoTheDocument) {
    // The sheet's own tables: font 7 is Garamond, font 2 a face that is not
    // installed, colour 4 a dark red.
    qFontTable sheetFonts;
    for (const char* f : {"A", "B", "Not Here", "C", "D", "E", "F", "Garamond"}) sheetFonts.addFont(f, -1);
    qColorTable sheetColors;
    for (int i = 0; i < 5; ++i) sheetColors.setEntry(i, 0, 0, static_cast<std::uint8_t>(i));
    sheetColors.setEntry(4, 128, 0, 0);
    qStyleTable sheet;
    setBuiltInStyles(sheet);
    sheet.style(0).chars.font = 7;
    sheet.style(0).chars.color = 4;
    sheet.style(1).chars.font = 2;
    sheet.style(2).chars.font = 7;
    sheet.style(3).chars.font = 99;  // out of the sheet's table
    const std::string path = tempPath("Default.sty");
    // The file carries the sheet's own font and colour tables, because an index in its styles
    // means nothing to a document until it is mapped by face name or colour value.
    ASSERT_EQ(sheet.saveStyleFile(path, sheetFonts, sheetColors), 1);

    qFontTable fonts;
    initDefaultFonts(fonts);
    // Loading must find this item by its face, so that sheet index 7 becomes 4 and no second
    // Garamond is added.
    fonts.addFont("Garamond", 2);  // already in the document at 4
    qColorTable colors;
    initDefaultColors(colors, qOptionColors{});
    qStyleTable styles;
    initStyleSheet(styles, fonts, colors, tempPath(""));
    EXPECT_EQ(styles.style(0).chars.font, 4);
    EXPECT_EQ(styles.style(2).chars.font, 4);
    EXPECT_EQ(styles.style(1).chars.font, 5);  // added, by its face
    EXPECT_EQ(fonts.itemOf(5).face, "Not Here");
    // Index 99 has no face to look up, so the style falls back to font 0.
    EXPECT_EQ(styles.style(3).chars.font, 0);
    EXPECT_EQ(styles.style(0).chars.color, 3);
    EXPECT_TRUE(colors.colourOf(3).sameRgb(128, 0, 0));
    // Four default fonts, Garamond and Not Here make six; none of the sheet's faces A to F came
    // along.
    EXPECT_EQ(fonts.count(), 6);
}

TEST_F(StyleSheet, ADamagedSheetGivesTheBuiltInsSilently) {
    qFontTable f;
    qColorTable c;
    qStyleTable sheet;
    setBuiltInStyles(sheet);
    const std::string path = tempPath("Default.sty");
    ASSERT_EQ(sheet.saveStyleFile(path, f, c), 1);
    Bytes whole = readFile(path);
    for (std::size_t cut : {std::size_t{0}, std::size_t{4}, whole.size() / 2, whole.size() - 1}) {
        writeFile(path, Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        qFontTable fonts;
        qColorTable colors;
        initDefaultFonts(fonts);
        initDefaultColors(colors, qOptionColors{});
        qStyleTable styles;
        initStyleSheet(styles, fonts, colors, tempPath(""));
        EXPECT_EQ(styles.style(1).chars, (qCharAttr{1, 12, 0, 0, 0x1A})) << cut;
        // Counts of 4 and 3 are those of the default tables, so a failed load may not leave behind
        // fonts or colours from the sheet.
        EXPECT_EQ(fonts.count(), 4);
        EXPECT_EQ(colors.count(), 3);
    }
    std::remove(path.c_str());
}

TEST_F(StyleSheet, EveryPrefixAndSingleByteChangeLoadsOrGivesTheBuiltIns) {
    qFontTable sheetFonts;
    for (const char* f : {"Arial", "Garamond", "Missing Face"}) sheetFonts.addFont(f, -1);
    qColorTable sheetColors;
    for (int i = 0; i < 5; ++i) sheetColors.setEntry(i, static_cast<std::uint8_t>(40 * i), 7, 9);
    qStyleTable sheet;
    setBuiltInStyles(sheet);
    sheet.style(4).para.tabs.addTab(1, 30, 0.1f);
    // Size 9 marks a loaded sheet, since the built-in style 5 has size 12. Font 2 and colour 4
    // make the load map indexes through both tables.
    sheet.style(5).chars = {2, 9, 4, -2, 0x15};
    const std::string path = tempPath("Default.sty");
    ASSERT_EQ(sheet.saveStyleFile(path, sheetFonts, sheetColors), 1);
    const Bytes whole = readFile(path);
    // Taken before the first load and compared after the last, so a block still held by a failed
    // load would show.
    const std::int64_t blocks = heap::liveBlocks();
    auto attempt = [&](const Bytes& bytes) {
        writeFile(path, bytes);
        qFontTable fonts;
        qColorTable colors;
        initDefaultFonts(fonts);
        initDefaultColors(colors, qOptionColors{});
        qStyleTable styles;
        initStyleSheet(styles, fonts, colors, tempPath(""));
        // Either the sheet's styles with indexes inside the tables, or the
        // built-ins with the tables as they were.
        for (int i = 0; i < kStyleCount; ++i) {
            // Index 0 is accepted even for an empty table, hence the maximum with 1.
            EXPECT_LT(styles.style(i).chars.font, std::max(fonts.count(), 1));
            EXPECT_LT(styles.style(i).chars.color, std::max(colors.count(), 1));
        }
        return styles.style(5).chars.size == 9;
    };
    int loaded = 0;
    for (std::size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(attempt(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)))) << n;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        Bytes changed = whole;
        // Both masks are nonzero, so the byte really changes: at odd places all bits flip, at even
        // places two.
        changed[i] ^= static_cast<std::uint8_t>(i % 2 ? 0xFF : 0x41);
        loaded += attempt(changed);
    }
    EXPECT_TRUE(attempt(whole));
    // A changed colour value or face letter still leaves a readable sheet, so some variants load.
    // A change to the size byte of style 5 counts as not loaded even if the file was accepted.
    EXPECT_GT(loaded, 0);
    EXPECT_EQ(heap::liveBlocks(), blocks);
    std::remove(path.c_str());
}

TEST(TapeForms, GoldenBytesOfTheClipboardRecords) {
    // Colour table: i16 count and the five raw bytes of each entry.
    qColorTable colors;
    colors.setEntry(0, 1, 2, 3);
    colors.setEntry(1, 4, 5, 6);
    // A nonzero spare proves that the tape carries the raw entry, including a field the file
    // record omits.
    colors.entry(1)->spare = 9;
    qTape tape(0);
    colors.writeToTape(tape);
    // Font table: i16 count, per item i16 faceId and the face as a string.
    qFontTable fonts;
    fonts.addFont("Ab", 7);
    fonts.addFont("", -1);
    // The records follow one another on the same tape without tags, so a reader depends on their
    // order.
    fonts.writeToTape(tape);
    // A paragraph record of 2 bytes of text (the text follows from the
    // line store) and the end record.
    qParaSpec spec;
    spec.style = 3;
    spec.attr.base = {0x01, 2, 3, 4, 5, 1.0f, 2.0f, 3.0f};
    spec.attr.tabs.addTab(1, 10.0f, 0.1f);
    spec.chars = {1, 12, 0, 0, 0x2A};
    spec.writeToTape(tape, 2);
    // The -1 stands where another paragraph would have its text length, which is never negative,
    // and so ends the list.
    qParaSpec::writeEndToTape(tape);
    const Bytes golden = ByteWriter()
                             .i16(2).u8(1).u8(1).u8(2).u8(3).u8(0).u8(1).u8(4).u8(5).u8(6).u8(9)
                             .i16(2).i16(7).str("Ab").i16(-1).str("???")
                             .i16(2).u8(3).u8(1).u8(2).u8(3).u8(4).u8(5).f32(1).f32(2).f32(3)
                             .i16(1).u8(1).f32(10).u8(1).u8(12).u8(0).u8(0).u8(0x2A)
                             .i16(-1)
                             .bytes;
    EXPECT_EQ(hex(Bytes(tape.buffer(), tape.buffer() + tape.position())), hex(golden));
}
