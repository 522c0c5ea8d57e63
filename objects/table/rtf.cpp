// The table as RTF table rows: one header row and one row per shown
// element, in the table font, with the layout's column edges, borders for
// the rules and lines, and the cells' texts, so an exported table stays
// editable text. Cell definitions and contents alternate within a row.
// Lines end with LF; bytes from 0x80 are copied as they are.
#include "objects/table/table.h"

#include <cmath>
#include <ostream>

#include "core/runtime/saturate.h"
#include "document/format/rtfwords.h"
#include "objects/label/markup.h"
#include "objects/label/number.h"
#include "objects/table/cellformat.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"

namespace {

constexpr double kTwipsPerMm = 1440.0 / 25.4;

// Rounds to the nearest twip, 1440 to the inch: 10 mm are 566.93 and give 567.
long long twipsOf(double mm) { return truncateSaturated<std::int32_t>(std::floor(mm * kTwipsPerMm + 0.5)); }

void margins(std::ostream& out, int margin) {
    // The margin is written as non-breaking spaces, one per character.
    for (int i = 0; i < margin; ++i) out << "\\~";
}

void numberText(std::ostream& out, const qString& text) {
    if (!text.empty() && text[0] == '*')
        out << text;
    else
        label::writeRtfNumber(out, text, 0);
}

}  // namespace

// One outer group holds the table and is closed after the last \row, either in the row loop or,
// without rows, in the block after it. The header row has a group of its own. Exactly one of the
// two places must write the closing brace.
int qTable::writeRtf(std::ostream& out) {
    const bool vertical = tableFlags & verticalLines;
    const int points = font.size;
    // A quarter of the font size, rounded up to whole points, in twips: 10 points give 3 points,
    // so 60.
    const long long S = 20LL * (points >= 0 ? (points + 3) / 4 : points / 4);
    out << "{\\par\\pard";
    rtf::word(out, "\\sb", S);
    rtf::word(out, "\\sa", S);
    rtf::word(out, "\\plain\\f", font.font);
    // RTF counts font sizes in half points, so 10 points are written as 20.
    rtf::word(out, "\\fs", 2LL * points);
    if (font.style & 1) out << "\\b";
    if (font.style & 2) out << "\\i";
    if (font.style & 4) out << "\\ul";
    if (font.color > 0) rtf::word(out, "\\cf", font.color + 1LL);

    // Right edges of the columns, in twips.
    long long edgesStore[kMaxColumns + 1];
    // A table without columns still gets one cell, as an RTF row needs at least one.
    const int cells = columnCount > 0 ? columnCount : 1;
    if (columnCount > 0) {
        double sum = 0;
        for (int c = 0; c < columnCount; ++c) {
            // The sum is kept in millimetres and rounded edge by edge, so errors do not add up:
            // three columns of 10.4 mm end at 1769 twips, while three rounded widths would give
            // 1770.
            sum += columnWidthMm(c);
            edgesStore[c] = twipsOf(sum);
        }
    } else {
        edgesStore[0] = twipsOf(16 * charWidth + (vertical ? 0.25 : 0));
    }
    const long long* edge = edgesStore;

    // \trhdr makes the row a header that readers repeat at the top of each page.
    out << "{\\trowd\\trhdr";
    rtf::word(out, "\\sb", 2 * S);
    rtf::word(out, "\\sa", 2 * S);
    const qPxRect u = headerUnion();
    const int unionHeight = u.bottom - u.top;
    if (unionHeight > 0 && owner && owner->pxPerMmY > 0) {
        const long long t = twipsOf(owner->snapToDevice(unionHeight / owner->pxPerMmY));
        // Rounds the height up to whole points of 20 twips: 301 becomes 320 and 300 stays.
        rtf::word(out, "\\trrh", 20 * ((t + 19) / 20));
    }
    for (int c = 0; c < cells; ++c) {
        // The header rule a single line 1.5 points wide: readers that leave out
        // the thick border style draw it.
        out << "\\clbrdrt\\brdrdb\\clbrdrb\\brdrs\\brdrw30";
        if (vertical) out << "\\clbrdrl\\brdrs\\clbrdrr\\brdrs";
        rtf::word(out, "\\cellx", edge[c]);
        if (columnCount == 0) {
            out << "\\qc\\intbl  \\cell\n";
            continue;
        }
        out << "\\qc\\intbl ";
        if (columns[c].header.empty())
            out << ' ';
        else
            label::writeRtfMarkupText(out, columns[c].header, font.font);
        out << "\\cell\n";
    }
    out << "\\row}\n";

    cellformat::NumberText t;
    const int rows = rowCount;
    for (int r = 0; r < rows; ++r) {
        // Added in 64 bits, so a first element near the 32-bit limit cannot wrap round to a small
        // index; the comparison with the element count below then makes the cell blank.
        const std::uint64_t e = static_cast<std::uint64_t>(firstElement) + static_cast<std::uint64_t>(r);
        out << "\\trowd";
        for (int c = 0; c < cells; ++c) {
            // The last row carries the closing double rule in place of a row line.
            if (r == rows - 1)
                out << "\\clbrdrb\\brdrdb";
            else if (tableFlags & rowLines)
                out << "\\clbrdrb\\brdrs";
            if (vertical) out << "\\clbrdrl\\brdrs\\clbrdrr\\brdrs";
            rtf::word(out, "\\cellx", edge[c]);
            if (columnCount == 0) {
                out << "\\intbl  \\cell\n";
                continue;
            }
            const qTableCol& col = columns[c];
            const int type = col.typeCode();
            const qData* value = col.shownValue();
            if (!value || e >= col.elementCount()) {
                // A blank cell keeps the alignment of its column's type, so text typed into it
                // later lines up with the cells above. A column without a variable gets no
                // alignment word.
                if (!col.variable)
                    out << "\\intbl  ";
                else if (!isNumericType(type) || type == kTypeBoolVector)
                    out << "\\ql\\intbl  ";
                else
                    out << "\\qr\\intbl  ";
                margins(out, col.margin);
            } else if (!isNumericType(type) || type == kTypeBoolVector) {
                // The narrowing loses nothing, since e was found below the element count.
                const auto at = static_cast<std::uint32_t>(e);
                out << "\\ql\\intbl ";
                // Left-aligned cells have their margin before the text, right-aligned numbers have
                // it after the text.
                margins(out, col.margin);
                if (type == kTypeString) {
                    const qString& text = value->getStringAt(at);
                    if (text.empty())
                        out << ' ';
                    else
                        rtf::text(out, text);
                } else {
                    out << (value->getBoolAt(at) ? "True" : "False");
                }
            } else {
                const auto at = static_cast<std::uint32_t>(e);
                out << "\\qr\\intbl ";
                cellformat::formatCell(value->getRealAt(at), value->getImagAt(at), col.width, col.margin, col.format,
                                       col.digits, t);
                // Written from left to right, the reverse of the order in which paint() places the
                // parts; here the reader does the right alignment.
                if (!t.real.empty()) numberText(out, t.real);
                if (t.sign) out << ' ' << t.sign << ' ';
                if (!t.imag.empty()) {
                    numberText(out, t.imag);
                    out << 'i';
                }
                if (t.real.empty() && t.imag.empty()) out << ' ';
                margins(out, col.margin);
            }
            out << "\\cell\n";
        }
        out << "\\row";
        if (r == rows - 1) out << '}';
        out << '\n';
    }
    // One blank row carries the closing rule and the brace that the loop would otherwise have
    // written.
    if (rows <= 0) {
        out << "\\trowd";
        for (int c = 0; c < cells; ++c) {
            out << "\\clbrdrb\\brdrdb";
            if (vertical) out << "\\clbrdrl\\brdrs\\clbrdrr\\brdrs";
            rtf::word(out, "\\cellx", edge[c]);
            out << "\\intbl\\cell\n";
        }
        out << "\\row}\n";
    }
    // A stream keeps its error state, so this one test covers every write above.
    return out.good() ? 1 : 0;
}
