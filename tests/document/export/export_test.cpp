// The export writers: one paragraph as RTF, as plain text and as raw bytes
// (tables of paragraph bytes against the output worked out by hand), and the
// document's RTF frame (prolog, page setup, header and footer groups) on a
// real editor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/streams/stream.h"
#include "document/format/rtfwords.h"
#include "kit/metafile/metafile_display.h"
#include "document/embed/object.h"
#include "document/embed/objectlist.h"
#include "document/export/paragraphs.h"
#include "document/format/styletable.h"
#include "document/info/date.h"
#include "document/para/paraspec.h"
#include "tests/document/docedit_fixture.h"
#include "tests/document/layout_fixture.h"
#include "text/store/editstr.h"

namespace {

using layouttest::attrCode;
using layouttest::markerCode;
using layouttest::numberCode;
using layouttest::objectCode;
using layouttest::offsetCode;
using layouttest::tabCode;

// The style the fixture gives its plain entries. With all three stated as off, a bold code in a
// paragraph is a real difference from the style and has to produce \b.
constexpr std::uint8_t kPlain = qCharAttr::kBoldOff | qCharAttr::kItalicOff | qCharAttr::kUnderlineOff;

// Builds code 22 in six bytes: the code, the equation's number, the object's index and a closing
// 0. equationCode(5, 2) gives 22, 37 32, 34 32, 0, since each number is a low and a high byte
// counted from 32. The bytes are listed one by one because a string literal would end at the 0.
std::string equationCode(int number, int index) {
    const doctext::NumberBytes n = doctext::encodeNumber(number);
    const doctext::NumberBytes i = doctext::encodeNumber(index);
    return std::string{'\x16', static_cast<char>(n.low), static_cast<char>(n.high), static_cast<char>(i.low),
                       static_cast<char>(i.high), '\0'};
}

// An object that says what it is in each form.
class Stub final : public qObject {
public:
    explicit Stub(char type) : type_(type) {}
    char getTypeId() override { return type_; }
    void getTypeName(qString& text) override { text += "Stub"; }
    int editProperties(void*) override { return 0; }
    void draw(int, int, int, int, int, qDrawInfo&, int) override {}
    void applyState(const std::uint8_t*, int) override {}
    int writeRtf(std::ostream& out) override {
        out << '<' << type_ << '>';
        return out.good() ? 1 : 0;
    }
    // Only the 'E' stub answers with its number; other types go to the base class. The row where
    // code 22 names a graph relies on this difference and expects no output at all.
    int writeRtfNumbered(std::ostream& out, int number) override {
        if (type_ != 'E') return qObject::writeRtfNumbered(out, number);
        out << "<E" << number << '>';
        return out.good() ? 1 : 0;
    }
    // The array has no closing NUL, so the length is passed explicitly. The 'E' stub would write
    // "[E]" here, which makes a wrong call visible: the plain text rows expect nothing where an
    // equation stands.
    void writePlainText(qTape& tape) override {
        const char text[3] = {'[', type_, ']'};
        tape.writeBytes(text, 3);
    }

private:
    char type_;
};

// Members are filled by position in the rows, so their order matters. The defaults leave alignment
// and size to the style, and a row names them only to give the paragraph formatting of its own.
struct Para {
    std::string text;
    std::uint8_t style = 0;
    bool laidOut = true;
    std::uint8_t alignment = qParaAttrBase::kUnset;
    std::uint8_t size = qCharAttr::kInherit;
};

// A paragraph as the document store holds one.
struct Line {
    explicit Line(const Para& p) {
        line.insertChars(0, p.text.data(), static_cast<std::int32_t>(p.text.size()), false);
        auto* spec = new qParaSpec;
        spec->style = p.style;
        spec->attr.base.alignment = p.alignment;
        spec->chars.size = p.size;
        // The line list is what marks a paragraph as laid out. Without it the RTF writer still
        // writes the formatting and \par but no text, and the plain text writer writes nothing,
        // not even the line end.
        if (p.laidOut) spec->lines = qDocLine::create();
        line.attach(spec);
    }
    qEditLine line;
};

class Writers : public ::testing::Test {
protected:
    void SetUp() override {
        qStyleAttr normal;
        normal.para.base = {0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f};
        normal.chars = {0, 12, 0, 0, kPlain};
        styles.defaultEntry() = normal;
        // All styles start out equal to the default, so style 1 is the one that can cause
        // formatting words. Size 12 needs none, because \plain in RTF already means 12 points.
        for (int i = 0; i < styles.count(); ++i) styles.style(i) = normal;
        // Style 1 differs in three ways, and each has its word in the rows: alignment 1 gives \qc,
        // size 20 gives \fs40 because RTF counts half points, and bold gives \b.
        qStyleAttr& title = styles.style(1);
        title.para.base.alignment = 1;
        title.chars.size = 20;
        title.chars.style = qCharAttr::kBoldOn | qCharAttr::kItalicOff | qCharAttr::kUnderlineOff;
        // The rows name objects by these indexes: 0 is the graph, 1 the variable text and 2 the
        // equation. Index 9 is used for an object the list does not have.
        ASSERT_EQ(objects.add(new Stub('G')), 0);
        ASSERT_EQ(objects.add(new Stub('X')), 1);
        ASSERT_EQ(objects.add(new Stub('E')), 2);
    }

    // The paragraphs of one list as the section writer joins them.
    std::string rtf(const std::vector<Para>& paragraphs) {
        std::ostringstream out;
        // One state serves the whole list, so a paragraph writes only what differs from the one
        // before. With a new state for each, the second paragraph of "a", "b" would repeat
        // \pard\plain.
        qRtfState state;
        for (std::size_t i = 0; i < paragraphs.size(); ++i) {
            // The break between paragraphs comes from the caller. The writer ends with \par and
            // adds no newline after it.
            if (i) out << '\n';
            Line l(paragraphs[i]);
            EXPECT_EQ(writeRtfParagraph(l.line, out, objects, styles, state), 1);
        }
        return out.str();
    }
    std::string plain(const Para& p, int from, int to) {
        Line l(p);
        // The tape starts empty and takes what the writer puts in. The result is cut by
        // position(), since the tape holds bytes and not a NUL-terminated string.
        qTape tape(0);
        writePlainParagraph(l.line, tape, from, to, objects);
        return std::string(reinterpret_cast<const char*>(tape.buffer()), tape.position());
    }

    qStyleTable styles;
    qObjectList objects;
};

TEST_F(Writers, RtfOfParagraphBytes) {
    // Ten characters with the blank, so line lengths are easy to count. The opening "\pard\plain "
    // takes 12, which makes 192 after 18 words and 202 after 19. The first blank past 200 is
    // therefore the one that ends words19, and the remaining 110 characters need no second fold.
    const std::string word = "abcdefghi ";
    std::string words19, words11;
    for (int i = 0; i < 19; ++i) words19 += word;
    for (int i = 0; i < 11; ++i) words11 += word;
    // Has no blank to fold at, so the writer lets the line run past 200 and breaks at the next
    // place it may: after the following blank, or before the words of an attribute code.
    const std::string longWord(300, 'x');
    // In these rows attribute values are stored 32 higher: attrCode(2, 52) is size 20 and gives
    // \fs40, and attrCode(5, 34) is colour 2 and gives \cf3. A value of 255 means back to the
    // style's. That restarts with \plain, which also drops the colour, so \cf3 has to be written
    // again after it.
    struct Row {
        const char* name;
        std::vector<Para> paragraphs;
        // Literals such as "b\x0B" "c" are split because a hex escape takes in all hex digits that
        // follow, and the c would become part of the number. Zero bytes are added as
        // std::string(1, '\0') because a literal converted to a string stops at its first NUL.
        std::string expected;
    } rows[] = {
        {"a list opens with \\pard\\plain", {{"Hello"}}, "\\pard\\plain Hello\\par"},
        {"style 1 names itself", {{"T", 1}}, "\\pard\\plain\\s1\\qc\\fs40\\b T\\par"},
        {"the same formatting twice writes nothing", {{"a"}, {"b"}}, "\\pard\\plain a\\par\nb\\par"},
        {"a change of style restarts", {{"T", 1}, {"x"}}, "\\pard\\plain\\s1\\qc\\fs40\\b T\\par\n\\pard\\plain x\\par"},
        {"an alignment back to the style's is \\pard",
         {{"a", 0, true, 2}, {"c"}},
         "\\pard\\plain\\qr a\\par\n\\pard c\\par"},
        {"a size of the paragraph's own, then back (\\plain)",
         {{"a"}, {"b", 0, true, qParaAttrBase::kUnset, 20}, {"c"}},
         "\\pard\\plain a\\par\n\\fs40 b\\par\n\\plain c\\par"},
        {"escapes", {{"a\\b{c}"}}, "\\pard\\plain a\\\\b\\{c\\}\\par"},
        {"bytes 128-255 as they are", {{"\x80\xE9\xFF"}}, "\\pard\\plain \x80\xE9\xFF\\par"},
        {"a size code", {{"a" + attrCode(2, 52) + "b"}}, "\\pard\\plain a\\fs40 b\\par"},
        {"a run of codes is written once", {{"a" + attrCode(2, 52) + attrCode(5, 34) + "b"}},
         "\\pard\\plain a\\fs40\\cf3 b\\par"},
        {"a 0 byte inside a run", {{"a" + attrCode(2, 52) + std::string(1, '\0') + attrCode(5, 34) + "b"}},
         "\\pard\\plain a\\fs40\\cf3 b\\par"},
        {"the size back to the style's restarts with \\plain",
         {{"a" + attrCode(2, 52) + attrCode(5, 34) + "b" + attrCode(2, 255) + "c"}},
         "\\pard\\plain a\\fs40\\cf3 b\\plain \\cf3 c\\par"},
        {"bold by the style code", {{"a" + attrCode(3, 0x1A) + "b"}}, "\\pard\\plain a\\b b\\par"},
        {"subscript and superscript, ended by their own word", {{"a" + offsetCode(3) + "b" + offsetCode(-3) + "c"}},
         "\\pard\\plain a\\sub b\\super c\\nosupersub\\par"},
        {"superscript back to the style's", {{"a" + offsetCode(-3) + "b" + offsetCode(0) + "c"}},
         "\\pard\\plain a\\super b\\nosupersub\\plain c\\par"},
        {"codes at the end are dropped", {{"a" + attrCode(2, 52)}, {"b"}}, "\\pard\\plain a\\par\nb\\par"},
        {"tab, hard space, page and line breaks", {{"a" + tabCode(3, 4) + "b\x0B" "c\x0C" "d\x0D" "e"}},
         "\\pard\\plain a\\tab b\\~c\\page d\\line e\\par"},
        {"markers", {{"a" + markerCode(15, "-x") + "b" + markerCode(16, "_") + "c" + markerCode(17, "note") + "d"}},
         "\\pard\\plain a?b_cnoted\\par"},
        {"fields",
         {{numberCode(23, 12) + " " + numberCode(24, 3) + " " + numberCode(25, 7) + " \x1A" + std::string(1, '\0') +
           " \x1B!" + std::string(1, '\0')}},
         "\\pard\\plain Figure 12 Table 3 7 \\chpgn  \\chdate \\par"},
        {"a graph stands on lines of its own", {{"a " + objectCode(0) + " b"}}, "\\pard\\plain a \n<G>\n b\\par"},
        {"a graph first on its line", {{objectCode(0) + "b"}}, "\\pard\\plain \n<G>\nb\\par"},
        {"a variable text stays inline", {{"x" + objectCode(1) + "y"}}, "\\pard\\plain x<X>y\\par"},
        {"a numbered equation", {{"a" + equationCode(5, 2) + "b"}}, "\\pard\\plain a\n<E5>\nb\\par"},
        {"code 22 naming a graph writes nothing", {{"a" + equationCode(5, 0) + "b"}}, "\\pard\\plain ab\\par"},
        {"an object outside the list writes nothing", {{"a" + objectCode(9) + "b" + equationCode(1, 9) + "c"}},
         "\\pard\\plain abc\\par"},
        {"a code cut at the paragraph end reads its bytes as text", {{"ab\x15!"}}, "\\pard\\plain ab!\\par"},
        {"an attribute code cut at the end", {{std::string("ab\x02")}}, "\\pard\\plain ab\\par"},
        {"a paragraph not laid out writes its formatting", {{"xyz", 0, false}}, "\\pard\\plain \\par"},
        {"a 300-character word is not split", {{longWord + " y"}}, "\\pard\\plain " + longWord + " \ny\\par"},
        {"lines fold at the first blank past 200", {{words19 + words11}},
         "\\pard\\plain " + words19 + "\n" + words11 + "\\par"},
        {"and after an attribute code past 200", {{longWord + attrCode(2, 52) + "y"}},
         "\\pard\\plain " + longWord + "\n\\fs40 y\\par"},
    };
    // The whole output is compared, so a stray blank or a word written twice fails the row, and
    // the name tells which rule broke.
    for (const Row& row : rows) EXPECT_EQ(rtf(row.paragraphs), row.expected) << row.name;
}

TEST_F(Writers, ABadStreamFailsTheParagraph) {
    std::ostringstream out;
    // The stream is bad before the call, while paragraph, styles and objects are in order. The 0
    // can therefore come only from the stream's state.
    out.setstate(std::ios::badbit);
    qRtfState state;
    Line l({"text"});
    EXPECT_EQ(writeRtfParagraph(l.line, out, objects, styles, state), 0);
}

TEST_F(Writers, PlainTextOfRanges) {
    // Fixes the date so that the expected text stays the same. The month counts from 0 and the
    // year from 1900: day 13, month 11, year 126 is written as 12/13/26.
    qDate::setClock([] { return qCalendarDay{13, 11, 126}; });
    // One string with all the number and date fields: figure, table and equation number, then the
    // page number as 26 and 0, then the date as 27, a format byte and 0. A page number has no
    // value outside a page, so plain text shows "#" for it.
    const std::string fields = numberCode(23, 12) + " " + numberCode(24, 3) + " " + numberCode(25, 7) + " \x1A" +
                               std::string(1, '\0') + " \x1B!" + std::string(1, '\0');
    // Covers the four outcomes of an object code in plain text: the graph and the variable write
    // their own text, the equation and index 9 write nothing. The letters between them show that
    // the scan continues at the right byte after each code.
    const std::string withObjects =
        "a" + objectCode(0) + "b" + objectCode(1) + "c" + equationCode(5, 2) + "d" + objectCode(9) + "e";
    struct Row {
        const char* name;
        Para paragraph;
        // A half-open range of byte positions in which the paragraph end counts as one more. For
        // "abc", 0 to 3 stops before the end and 0 to 4 adds the line break. A value such as 99
        // stops at the paragraph end.
        int from, to;
        std::string expected;
    } rows[] = {
        {"a range inside the paragraph", {"abc"}, 1, 2, "b"},
        {"up to the paragraph end, without it", {"abc"}, 0, 3, "abc"},
        {"with the paragraph end", {"abc"}, 0, 4, "abc\r\n"},
        {"an empty paragraph's end", {""}, 0, 1, "\r\n"},
        {"attributes write nothing", {"a" + attrCode(2, 52) + "b"}, 0, 99, "ab\r\n"},
        {"tab, hard space, breaks", {"a" + tabCode(3, 4) + "b\x0B" "c\x0C" "d\x0D" "e"}, 0, 99, "a\tb cde\r\n"},
        {"markers", {"a" + markerCode(15, "-x") + "b" + markerCode(16, "_") + "c" + markerCode(17, "note")}, 0, 99,
         "a?b_cnote\r\n"},
        {"fields, the date by its format", {fields}, 0, 99, "Figure 12 Table 3 7 # 12/13/26\r\n"},
        {"objects by their own text; equations and missing objects nothing", {withObjects}, 0, 99,
         "a[G]b[X]cde\r\n"},
        {"bytes 128-255 and escapes as they are", {"\x80\x93\x94\\{}"}, 0, 99, "\x80\x93\x94\\{}\r\n"},
        {"a code cut at the end", {"ab\x15!"}, 0, 99, "ab!\r\n"},
        {"a paragraph not laid out", {"abc", 0, false}, 0, 4, ""},
    };
    for (const Row& row : rows) EXPECT_EQ(plain(row.paragraph, row.from, row.to), row.expected) << row.name;
    // Puts the clock back. It is shared by all users of qDate, so the fixed day would otherwise
    // reach tests that run later.
    qDate::setClock(nullptr);
}

TEST_F(Writers, RawBytesOfRanges) {
    // Five bytes: "a" at 0, the size code at 1 to 3 and "b" at 4. The range 1 to 4 therefore
    // copies exactly the code, which the plain text writer would have left out.
    const std::string text = "a" + attrCode(2, 52) + "b";
    struct Row {
        // The paragraph end is again one position past the bytes, but here it is written as a
        // single \n, not as \r\n: 0 to 5 gives the text alone and 0 to 6 adds the newline.
        int from, to;
        std::string expected;
    } rows[] = {
        {0, static_cast<int>(text.size()), text},
        {0, static_cast<int>(text.size()) + 1, text + "\n"},
        {1, 4, text.substr(1, 3)},
        {4, 99, "b\n"},
    };
    for (const Row& row : rows) {
        Line l({text});
        qTape tape(0);
        writeRawParagraph(l.line, tape, row.from, row.to);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(tape.buffer()), tape.position()), row.expected)
            << row.from << ".." << row.to;
    }
}

// --- the document's frame -----------------------------------------------------------------------------------

class RtfExport : public doctest::EditorFixture {
protected:
    // Checks the return value here, so a test that just compares text still fails when the export
    // reports an error.
    std::string exported() {
        std::ostringstream out;
        EXPECT_EQ(editor->exportRtf(out), 1);
        return out.str();
    }
    // What follows the tables: from "\paperw" on.
    std::string afterTables(const std::string& rtf) {
        // If the word is missing, the whole text is returned, and the failed comparison then shows
        // what was written.
        const std::size_t at = rtf.find("\\paperw");
        return at == std::string::npos ? rtf : rtf.substr(at);
    }
};

TEST_F(RtfExport, PageSetupAndAMainTextWithoutHeadersOrFooters) {
    // Switched off so that \widowctrl is missing from the page setup. The next test leaves the
    // option alone and expects the word before \sectd.
    options.widowControl = false;
    load({"one", "two"});
    layOutAll();
    const std::string rtf = exported();
    // rfind with position 0 matches at the start or not at all, so this tests that the text begins
    // with the prolog.
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\deflang1033\\deff0{\\fonttbl", 0), 0u) << rtf.substr(0, 60);
    // A4 and the default margins; 12.7 mm distances write nothing; the
    // single empty header and footer write no group.
    EXPECT_EQ(afterTables(rtf),
              "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\\sectd\n"
              "\\pard\\plain one\\par\ntwo\\par}");
}

TEST_F(RtfExport, HeaderAndFooterGroupsByTheVariantsUsed) {
    struct Row {
        const char* name;
        std::vector<std::vector<std::string>> sections;  // H1 H2 H3 F1 F2 F3
        // These index editor->sections and are not places in the list above: the text of H2 is at
        // place 1 there, while its record is 2.
        std::vector<int> used;                           // record indexes of used variants
        // Once one variant is used, the export writes header and footer for both kinds of page,
        // and a variant not in use takes the normal text. With H2 alone in use, \footerf therefore
        // repeats "F". \facingp likewise turns the normal pair into \headerr and \footerr.
        std::string groups;
    } rows[] = {
        {"the normal pair", {{"H"}, {}, {}, {"F"}}, {}, "{\\header\\pard\\plain H\\par}\n{\\footer\\pard\\plain F\\par}\n"},
        {"a first-page header",
         {{"H"}, {"H2"}, {}, {"F"}},
         {2},
         "\\titlepg\n{\\headerf\\pard\\plain H2\\par}\n{\\footerf\\pard\\plain F\\par}\n{\\header\\pard\\plain "
         "H\\par}\n{\\footer\\pard\\plain F\\par}\n"},
        {"a left-page footer alone",
         {{"H"}, {}, {}, {"F"}, {}, {"F3"}},
         {5},
         "\\facingp\n{\\headerr\\pard\\plain H\\par}\n{\\footerr\\pard\\plain F\\par}\n{\\headerl\\pard\\plain "
         "H\\par}\n{\\footerl\\pard\\plain F3\\par}\n"},
        {"an empty first paragraph followed by another", {{"", "x"}}, {}, "{\\header\\pard\\plain \\par\nx\\par}\n"},
    };
    for (const Row& row : rows) {
        // Drops the editor of the row before, so that its sections and used marks cannot carry
        // over into this one.
        editor.reset();
        load({"m"}, row.sections);
        // Marked before the layout runs, so that layout and export both see the variant as in use.
        for (int r : row.used) editor->sections[r].used = 1;
        layOutAll();
        const std::string tail = afterTables(exported());
        const std::string head = "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\\widowctrl\\sectd";
        // \titlepg and \facingp continue the \sectd line, while a group starts on a new one. The
        // test for a leading backslash picks between the two, since a group starts with a brace.
        EXPECT_EQ(tail, head + (row.groups.rfind("\\", 0) == 0 ? "" : "\n") + row.groups + "\\pard\\plain m\\par}")
            << row.name;
    }
}

TEST_F(RtfExport, DistancesOtherThanTheDefaultAreWritten) {
    load({"m"});
    editor->section(qSection::headerNormal).distance = 15;
    editor->section(qSection::footerNormal).distance = 20;
    layOutAll();
    // The distances are in millimetres: 15 / 25.4 * 1440 = 850.4 gives \headery850, and 20 gives
    // 1133.9, written as 1134.
    EXPECT_NE(exported().find("\\sectd\\headery850\\footery1134\n"), std::string::npos);
}

TEST_F(RtfExport, TheExportLaysOutWhatIsPendingFirst) {
    load({"first", "second", "third"});
    // Nothing laid out yet, the layout waiting in the queue.
    editor->relayoutAll(false);
    // Makes sure that layout work really is waiting. Without this the test could pass on a
    // finished layout and prove nothing, because a paragraph not laid out would come out without
    // its text.
    ASSERT_TRUE(editor->isBusy() || !editor->opQueue.empty());
    EXPECT_NE(exported().find("first\\par\nsecond\\par\nthird\\par}"), std::string::npos);
}

TEST_F(RtfExport, AFileGetsCrLfAndAFailedWriteIsReported) {
    load({"a", "b"});
    layOutAll();
    const std::string path = ::testing::TempDir() + "/export_crlf.rtf";
    {
        qFileStream file(path.c_str(), 's');
        ASSERT_EQ(editor->exportRtf(file), 1);
        // The file has to be closed before it is read back below, so that buffered output is on
        // disk, and a failure while closing counts as well.
        ASSERT_TRUE(file.close());
    }
    std::ostringstream memory;
    editor->exportRtf(memory);
    std::string expected;
    // The memory export keeps plain \n, so the expected file is the same text with each \n turned
    // into \r\n. This ties both outputs together without spelling out the document again.
    for (char c : memory.str()) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Opened as binary so that no platform turns \r\n back into \n while reading, which would hide
    // the difference under test.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), expected);

    // A file stream that has failed fails the export.
    qFileStream failed((::testing::TempDir() + "/no_such_folder/x.rtf").c_str(), 's');
    // The folder does not exist, so opening fails. This is checked first, so that the 0 below is
    // known to come from a failed stream.
    ASSERT_TRUE(failed.error());
    EXPECT_EQ(editor->exportRtf(failed), 0);
}

// An object that exports a real picture: a framed rectangle recorded as a
// metafile of its size.
class PictureStub final : public qObject {
public:
    // Keeps a pointer to the document info, because the metafile is recorded against its screen.
    // The owner must outlive the object. Width and height are in millimetres.
    PictureStub(qDocInfo* owner, double w, double h) : owner_(owner) {
        width = w;
        height = h;
    }
    char getTypeId() override { return 'G'; }
    void getTypeName(qString& text) override { text += "Picture"; }
    int editProperties(void*) override { return 0; }
    void draw(int, int, int, int, int, qDrawInfo&, int) override {}
    void applyState(const std::uint8_t*, int) override {}
    int writeRtf(std::ostream& out) override {
        // Hundredths of a millimetre serve as drawing units: 30 by 20 becomes 3000 by 2000. They
        // set the proportions and detail inside the picture, while the size it is shown at comes
        // from the twips passed to writeRtfPicture.
        const int w = static_cast<int>(width * 100), h = static_cast<int>(height * 100);
        kit::MetafileDisplay meta(*owner_->screen());
        meta.setFrame({0, 0, w, h});
        // The mapping mode comes before the window extent, because in GDI the extent takes effect
        // only in the isotropic and anisotropic modes, and a reader plays the records in order.
        meta.setMapMode(kit::mapmode::anisotropic);
        meta.setWindowExt(w, h);
        meta.rectangle(0, 0, w, h);
        // close() ends the recording and yields the metafile to write. Both scales are 100, so no
        // scale words are added and the goal size alone decides how large the picture appears.
        return writeRtfPicture(out, meta.close(), rtf::twips(width), rtf::twips(height), 100, 100);
    }

private:
    qDocInfo* owner_;
};

// Pictures in the export are metafiles that other readers take: unrtf
// extracts each one as a file that wmf2svg reads, and LibreOffice makes a
// frame of each at the object's size.
TEST_F(RtfExport, PicturesAreMetafilesThatReadersShowAtTheirSize) {
    // A missing tool fails the test at once with its own message; otherwise it would look like a
    // fault in the exported pictures.
    ASSERT_EQ(std::system("command -v unrtf >/dev/null && command -v wmf2svg >/dev/null && command -v soffice >/dev/null"),
              0)
        << "unrtf, wmf2svg or soffice is missing";
    makeEditor();
    // The indexes 0 and 1 are checked because the text below names the objects by them. The two
    // sizes differ, so a mix-up of the pictures shows in the frame sizes at the end.
    ASSERT_EQ(editor->objects.add(new PictureStub(&editor->docInfo, 30, 20)), 0);
    ASSERT_EQ(editor->objects.add(new PictureStub(&editor->docInfo, 15, 10)), 1);
    load({"before " + objectCode(0) + " between " + objectCode(1) + " after"});
    layOutAll();
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "rtf_pictures";
    // Clears what an earlier run left behind. Old .wmf files would otherwise be counted with the
    // two expected below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        qFileStream file((dir / "pictures.rtf").string().c_str(), 's');
        ASSERT_EQ(editor->exportRtf(file), 1);
        ASSERT_TRUE(file.close());
    }
    // unrtf writes the pictures it finds into the folder it runs in.
    const std::string unrtf = "cd '" + dir.string() + "' && unrtf --html pictures.rtf > pictures.html 2>/dev/null";
    ASSERT_EQ(std::system(unrtf.c_str()), 0);
    std::vector<std::string> pictures;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".wmf") pictures.push_back(e.path().string());
    ASSERT_EQ(pictures.size(), 2u);
    for (const std::string& wmf : pictures) {
        const std::string svg = wmf + ".svg";
        // Success takes both the exit code and an <svg element in the result, so a converter that
        // ends normally but writes an empty file is still noticed.
        EXPECT_EQ(std::system(("wmf2svg -o '" + svg + "' '" + wmf + "' 2>/dev/null").c_str()), 0) << wmf;
        std::ifstream in(svg);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("<svg"), std::string::npos) << wmf;
    }

    // The office program gets a profile inside the test folder, which keeps it apart from a
    // session the user may have open. The fodt format is one plain XML file, so the frames can be
    // found by searching its text.
    const std::string office = "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" +
                               (dir / "office").string() + " --headless --convert-to fodt pictures.rtf >/dev/null 2>&1";
    ASSERT_EQ(std::system(office.c_str()), 0);
    std::ifstream in(dir / "pictures.fodt");
    const std::string fodt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<double, double>> frames;
    for (std::size_t at = fodt.find("<draw:frame"); at != std::string::npos; at = fodt.find("<draw:frame", at + 1)) {
        // Just the opening tag, up to its '>', so that a size belonging to an element inside the
        // frame is not taken for the frame's own.
        const std::string frame = fodt.substr(at, fodt.find('>', at) - at);
        auto inches = [&](const char* name) {
            const std::size_t a = frame.find(std::string(name) + "=\"");
            // Skips the name and the two characters =" after it. atof stops at the unit, so
            // "1.1811in" gives 1.1811, and times 25.4 that is 30 mm. A missing attribute gives -1,
            // which fails the comparisons below.
            return a == std::string::npos ? -1.0 : std::atof(frame.c_str() + a + std::strlen(name) + 2) * 25.4;
        };
        frames.emplace_back(inches("svg:width"), inches("svg:height"));
    }
    ASSERT_EQ(frames.size(), 2u) << fodt.substr(0, 2000);
    // Frames are expected in the order of the text, the larger one first. The tolerance of 0.1 mm
    // leaves room for rounding to whole twips, which are about 0.018 mm each.
    EXPECT_NEAR(frames[0].first, 30, 0.1);
    EXPECT_NEAR(frames[0].second, 20, 0.1);
    EXPECT_NEAR(frames[1].first, 15, 0.1);
    EXPECT_NEAR(frames[1].second, 10, 0.1);
}

}  // namespace
