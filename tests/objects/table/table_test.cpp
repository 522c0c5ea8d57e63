// Tables: column references and name matching, the elements a column
// shows, snapshots, the file and tape records (frozen, unfrozen, saved with
// data, damaged), the cells a paint writes and the RTF rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "document/embed/factories.h"
#include "objects/draw_fixture.h"
#include "objects/object_bytes.h"
#include "objects/registry.h"
#include "objects/table/table.h"
#include "objects/value/valuetext.h"
#include "tools/listing/bodybuilder.h"
#include "values/var/var_support.h"

namespace {

using vartest::Dims;
using vartest::VarPtr;

// The list's length becomes the single dimension and i walks it from 0, so strings({"a", "b"}) has
// two elements at the indices {0} and {1}.
VarPtr strings(std::initializer_list<const char*> texts) {
    VarPtr v = vartest::make(kTypeString, {static_cast<std::uint32_t>(texts.size())});
    std::uint32_t i = 0;
    for (const char* t : texts) vartest::setStr(*v, {i++}, t);
    return v;
}

// A program variable (not a temporary) with the changed mark clear.
VarPtr named(VarPtr v) {
    // The assignment replaces the whole flag word, so a changed mark set earlier goes as well. The
    // snapshot test depends on this value: its column keeps a link back to a variable that went
    // through here and none to one that did not.
    v->flags = 0x01;
    return v;
}

// The first table splits a reference into name and element index. A dot counts as the separator
// only behind the colon, so "a.b:x" stays whole, and a missing index reads as 0. An index too
// large for 32 bits stops at 2147483647 instead of wrapping.
TEST(TableColumn, ReferencesAndNames) {
    const struct {
        const char* reference;
        const char* name;
        std::int32_t index;
    } cases[] = {
        {"m:x.2", "m:x", 2},
        {"a.b:x", "a.b:x", 0},
        {"x", "x", 0},
        {"x.-5", "x", -5},
        {"x.123456789012345678901234567890", "x", 2147483647},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        qTableCol col;
        col.setReference(c.reference);
        EXPECT_EQ(col.reference, c.reference);
        EXPECT_EQ(col.name, c.name);
        EXPECT_EQ(col.elementIndex, c.index);
    }
    // Matching ignores the element index ("m:x.3" is still m's x) but compares module and name in
    // full, so neither "mm:x" nor "m:xy" matches. A null module matches only a reference without
    // one, and the empty reference matches only when both are null.
    const struct {
        const char* reference;
        const char* module;
        const char* name;
        int result;
    } refers[] = {
        {"m:x", "m", "x", 1},  {"m:x.3", "m", "x", 1}, {"x", "m", "x", 0},       {"mm:x", "m", "x", 0},
        {"m:xy", "m", "x", 0}, {"x", nullptr, "x", 1}, {"m:x", nullptr, "x", 0}, {"", nullptr, nullptr, 1},
        {"", "m", "x", 0},
    };
    for (const auto& r : refers) {
        SCOPED_TRACE(r.reference);
        qTableCol col;
        col.setReference(r.reference);
        EXPECT_EQ(col.refersTo(r.module, r.name), r.result);
    }
}

// A scalar counts as one element and a vector as its length. A matrix needs a row index, counted
// from 1: "m.2" on the 2 by 4 matrix shows the 4 elements of row 2, while 0, 3 and -1 select no
// row. Three dimensions, an undefined variable and a null pointer all show nothing.
TEST(TableColumn, ElementsShown) {
    VarPtr scalar = vartest::real(2), vector = vartest::realVector({1, 2, 3});
    VarPtr matrix = vartest::make(kTypeReal, {2, 4}), cube = vartest::make(kTypeReal, {2, 2, 2});
    VarPtr undefined(new qVar());
    const struct {
        qVar* v;
        const char* reference;
        std::uint32_t count;
    } cases[] = {
        {scalar.get(), "s", 1},  {vector.get(), "v", 3},  {matrix.get(), "m.2", 4}, {matrix.get(), "m", 0},
        {matrix.get(), "m.3", 0}, {matrix.get(), "m.-1", 0}, {cube.get(), "c", 0},   {undefined.get(), "u", 0},
        {nullptr, "n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        qTableCol col;
        col.setReference(c.reference);
        col.variable = c.v;
        EXPECT_EQ(col.elementCount(), c.count);
        // The variable belongs to the VarPtr above and is only lent to the column, so it is
        // detached before col is destroyed at the end of the round.
        col.variable = nullptr;
    }
}

// Freezing swaps the column's variable for a copy and remembers the original in liveVariable,
// which is what unfreezing puts back. A temporary may be gone by then, so no pointer to it is
// kept.
TEST(TableColumn, SnapshotKeepsItsValuesAndForgetsTemporaries) {
    VarPtr program = named(vartest::realVector({1, 2}));
    VarPtr temporary = vartest::realVector({5});
    qTableCol a, b;
    a.variable = program.get();
    b.variable = temporary.get();
    a.setFrozen(true);
    b.setFrozen(true);
    ASSERT_TRUE(a.frozen());
    EXPECT_NE(a.variable, program.get());
    EXPECT_EQ(a.liveVariable, program.get());
    EXPECT_EQ(b.liveVariable, nullptr);
    // The write goes to the program's variable after the freeze; the snapshot must still show the
    // old 1 at index 0.
    vartest::setRe(*program, {0}, 9);
    EXPECT_EQ(vartest::re(*a.variable, {0}), 1);
    a.setFrozen(false);
    EXPECT_EQ(a.variable, program.get());
    EXPECT_FALSE(a.frozen());
}

// Two columns of a real vector and strings, as a program inserts them.
struct TableFixture {
    // The two columns differ in length, three numbers against two strings, so the third row has a
    // cell with no string. The strings carry the characters RTF must escape and one byte above
    // 0x7F.
    VarPtr reals = named(vartest::realVector({1.5, 2.25, -3}));
    VarPtr texts = named(strings({"a{b}\\c", "\xff"}));
    VarPtr header = named(vartest::make(kTypeString, {}));
    // A table made live points straight at the fixture's variables, so the fixture has to outlive
    // it. The tests declare the fixture first, which makes it the last to be destroyed.
    std::unique_ptr<qTable> make(bool frozen) {
        vartest::setStr(*header, {}, "\\bHead");
        qVar* data[2] = {reals.get(), texts.get()};
        qVar* headers[2] = {header.get(), nullptr};
        std::unique_ptr<qTable> t(new qTable(nullptr, true));
        t->setColumns(data, headers, 2);
        if (frozen) {
            // The columns' snapshots and the table's keepData flag are set together, the same pair
            // a record saved with data shows when it is read back.
            t->freezeData(true);
            t->tableFlags |= qTable::keepData;
        }
        return t;
    }
};

// Equality is checked by writing the read table out again and comparing bytes, so a field that is
// lost or altered on the way through either format shows up without being named here.
TEST(TableRecords, RoundTripsFrozenAndLive) {
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen);
        TableFixture f;
        qVar* data[2] = {f.reals.get(), f.texts.get()};
        qVar* headers[2] = {f.header.get(), nullptr};
        qTable t(nullptr, true);
        vartest::setStr(*f.header, {}, "\\bHead");
        t.setColumns(data, headers, 2);
        // The row count follows the longer column: three numbers against two strings gives 3.
        EXPECT_EQ(t.rowCount, 3);
        EXPECT_EQ(t.columns[0].header, "\\bHead");
        if (frozen) {
            t.freezeData(true);
            t.tableFlags |= qTable::keepData;
        }
        // The read tables are written again and compared byte for byte with t's records, so t must
        // be in the state a read leaves before those records are taken.
        t.clearChanged();  // what a read clears
        const objtest::Bytes file = objtest::fileRecord(t), tape = objtest::tapeRecord(t);
        // The announced size is an upper bound, not an exact length: the tape record may be
        // shorter but must never be longer.
        EXPECT_GE(t.getSavedSize(), tape.size());
        qTable fromFile(nullptr, false), fromTape(nullptr, false);
        const auto r1 = objtest::readFile(fromFile, file);
        const auto r2 = objtest::readTape(fromTape, tape);
        ASSERT_TRUE(r1.ok);
        ASSERT_TRUE(r2.ok);
        // Nothing may be left over, since a record that is read short would leave the next reader
        // in the middle of this one.
        EXPECT_EQ(r1.left, 0u);
        EXPECT_EQ(r2.left, 0u);
        EXPECT_EQ(objtest::fileRecord(fromFile), file);
        EXPECT_EQ(objtest::tapeRecord(fromTape), tape);
        EXPECT_EQ(fromFile.columns[1].frozen(), frozen);
        if (frozen) {
            ASSERT_EQ(fromFile.columns[0].elementCount(), 3u);
            EXPECT_EQ(vartest::re(*fromFile.columns[0].variable, {2}), -3);
            EXPECT_EQ(vartest::str(*fromTape.columns[1].variable, {0}), "a{b}\\c");
        }
    }
}

// Saving with data must not freeze the table being saved: after the write its column still points
// at the program's variable and keepData is still clear.
TEST(TableRecords, SavedWithDataReadsBackFrozenWhileTheTableStaysLive) {
    TableFixture f;
    auto owned = f.make(false);
    qTable& t = *owned;
    const objtest::Bytes file = objtest::fileRecord(t, true);
    EXPECT_FALSE(t.columns[0].frozen());
    EXPECT_EQ(t.columns[0].variable, f.reals.get());
    EXPECT_FALSE(t.tableFlags & qTable::keepData);
    qTable back(nullptr, false);
    ASSERT_TRUE(objtest::readFile(back, file).ok);
    EXPECT_TRUE(back.tableFlags & qTable::keepData);
    ASSERT_TRUE(back.columns[0].frozen());
    // Changing the source after the read shows that the read table holds values of its own:
    // element 0 stays 1.5 there.
    vartest::setRe(*f.reals, {0}, 100);
    EXPECT_EQ(vartest::re(*back.columns[0].variable, {0}), 1.5);
}

TEST(TableRecords, CountsRefusedAndEmptyTablesReadTwice) {
    qTable empty(nullptr, true);
    const objtest::Bytes tape = objtest::tapeRecord(empty);
    qTable t(nullptr, false);
    ASSERT_TRUE(objtest::readTape(t, tape).ok);
    // The second read goes into a table that has already been read into, and must again end with
    // no columns and a null pointer.
    ASSERT_TRUE(objtest::readTape(t, tape).ok);
    EXPECT_EQ(t.columnCount, 0);
    EXPECT_EQ(t.columns, nullptr);
    for (std::int16_t count : {std::int16_t{128}, std::int16_t{-1}, std::int16_t{32767}}) {
        objtest::Bytes bad = tape;
        // The count is stored low byte first: 128 becomes 80 00, -1 becomes FF FF and 32767
        // becomes FF 7F. The zero bytes appended below keep the altered record from ending right
        // behind its fixed part, so that the count itself is put to the test.
        bad[17] = static_cast<std::uint8_t>(count & 0xFF);
        bad[18] = static_cast<std::uint8_t>((count >> 8) & 0xFF);
        bad.resize(bad.size() + 128 * 12, 0);
        qTable r(nullptr, false);
        EXPECT_FALSE(objtest::readTape(r, bad).ok) << count;
    }

    // With no memory for a new block, a table of more columns reads a
    // record of fewer into the columns it has; one of fewer cannot read
    // more.
    TableFixture f;
    auto two = f.make(true);
    qTable one(nullptr, true);
    qVar* data[1] = {f.reals.get()};
    one.setColumns(data, nullptr, 1);
    // The indexed reference marks this column, so that the checks after the read can tell it from
    // the column that two held before.
    one.columns[0].setReference("m:x.2");
    one.clearChanged();  // what a read clears
    const objtest::Bytes oneRecord = objtest::tapeRecord(one), twoRecord = objtest::tapeRecord(*two);
    {
        // Both records are taken before this guard starts, and the block ends it before the checks
        // below. Only the two reads run without memory.
        heap::FailureGuard noMemory(0);
        EXPECT_FALSE(objtest::readTape(one, twoRecord).ok);
        ASSERT_TRUE(objtest::readTape(*two, oneRecord).ok);
    }
    EXPECT_EQ(two->columnCount, 1);
    EXPECT_EQ(two->columns[0].reference, "m:x.2");
    EXPECT_EQ(two->columns[0].elementIndex, 2);
    // Equal bytes mean that nothing of the former second column or of the frozen state survives in
    // the smaller table.
    EXPECT_EQ(objtest::tapeRecord(*two), oneRecord);
}

// Two kinds of damage are tried. Every proper prefix, from the empty one up to one byte short,
// must be refused in both formats; a single altered byte may be accepted or refused.
TEST(TableRecords, DamagedRecordsFailOrReadWithoutHarm) {
    TableFixture f;
    auto owned = f.make(true);
    qTable& t = *owned;
    const objtest::Bytes file = objtest::fileRecord(t), tape = objtest::tapeRecord(t);
    for (std::size_t n = 0; n < file.size(); ++n) {
        qTable r(nullptr, false);
        EXPECT_FALSE(objtest::readFile(r, objtest::Bytes(file.begin(), file.begin() + n)).ok) << n;
    }
    for (std::size_t n = 0; n < tape.size(); ++n) {
        qTable r(nullptr, false);
        EXPECT_FALSE(objtest::readTape(r, objtest::Bytes(tape.begin(), tape.begin() + n)).ok) << n;
    }
    for (std::size_t i = 0; i < tape.size(); ++i)
        for (std::uint8_t b : {std::uint8_t{0}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
            objtest::Bytes bad = tape;
            bad[i] = b;
            qTable r(nullptr, false);
            // An altered byte can still give a valid record, and where it already had the value b
            // nothing changes at all, so success is not judged. A table that was accepted is
            // written out again, which makes the code walk whatever the read built.
            if (objtest::readTape(r, bad).ok) (void)objtest::tapeRecord(r);
        }
}

// The records the kept walk reads in the long-form bodies: the classes
// take the same bytes and write them back unchanged.
TEST(TableRecords, BuilderRecordsReadWhole) {
    // The builder puts one byte in front of the part readFile takes, hence begin() + 1 here and in
    // the comparison below.
    const objtest::Bytes table = tools::record::table(40, 30);
    qTable t(nullptr, false);
    const auto r = objtest::readFile(t, objtest::Bytes(table.begin() + 1, table.end()));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.left, 0u);
    EXPECT_EQ(objtest::fileRecord(t), objtest::Bytes(table.begin() + 1, table.end()));
    // The text object is read both with and without a stored value, and each form must be used up
    // to its last byte.
    for (bool withValue : {false, true}) {
        const objtest::Bytes value = tools::record::variableText(20, 5, withValue);
        qText x(nullptr, false);
        const auto rv = objtest::readFile(x, objtest::Bytes(value.begin() + 1, value.end()));
        ASSERT_TRUE(rv.ok) << withValue;
        EXPECT_EQ(rv.left, 0u);
    }
}

// --- tables a running program inserts ------------------------------------------------------------

// The program's tables: frozen snapshots of temporaries, headers from the
// header variables or the names, the row count held at 999; an allocation
// that fails anywhere gives no table and leaks nothing.
TEST(TableProgram, InsertedTablesAreFrozenAndAFailedAllocationMakesNone) {
    // The hook asked for next is expected to be in place only after this registration, so the
    // order of the two lines matters.
    registerObjectClasses();
    const qProgramObjectHook make = programTableHook();
    ASSERT_NE(make, nullptr);
    qDocInfo draft;
    VarPtr big = vartest::make(kTypeReal, {5000});
    big->flags = 0;  // a temporary of the interpreter's
    VarPtr matrix = named(vartest::make(kTypeReal, {2, 3}));
    VarPtr header = named(vartest::make(kTypeString, {}));
    vartest::setStr(*header, {}, "big");
    // Row 0 of the array holds the columns' data and row 1 their headers, both indexed by column.
    // The entries not filled in stay null, so the second column has no header variable.
    qVar* tables[4][qOutputTarget::maxTraces] = {};
    tables[0][0] = big.get();
    tables[0][1] = matrix.get();
    tables[1][0] = header.get();
    std::unique_ptr<qObject> o(make(&draft, tables, 2));
    ASSERT_TRUE(o);
    auto& t = static_cast<qTable&>(*o);
    EXPECT_TRUE(t.tableFlags & qTable::keepData);
    // The variable has 5000 elements, and the count still stops at 999.
    EXPECT_EQ(t.rowCount, 999);
    ASSERT_EQ(t.columnCount, 2);
    EXPECT_EQ(t.columns[0].header, "big");
    EXPECT_EQ(t.columns[0].liveVariable, nullptr);
    EXPECT_NE(t.columns[0].variable, big.get());
    // A matrix column has no row index: it shows nothing.
    EXPECT_EQ(t.columns[1].elementCount(), 0u);
    // A request for zero columns gives no object, not an empty table.
    EXPECT_EQ(make(&draft, tables, 0), nullptr);

    // Each round lets the allocations get a little further before one fails, until the whole table
    // can be built. A round that fails must return null and leave the block count where it was;
    // the round that succeeds must return to that count after the delete.
    for (std::uint64_t n = 0;; ++n) {
        SCOPED_TRACE(n);
        const std::int64_t live = heap::liveBlocks();
        // The pointer is declared outside the guarded block so that the delete and the counting
        // run after the guard has ended.
        qObject* made;
        {
            heap::FailureGuard fail(n);
            made = make(&draft, tables, 2);
        }
        if (made) {
            delete made;
            EXPECT_EQ(heap::liveBlocks(), live);
            break;
        }
        EXPECT_EQ(heap::liveBlocks(), live);
        // This bounds the loop. Failures are tolerated up to n = 39, so the table must succeed by
        // n = 40, and a maker that never succeeds ends the test instead of running on.
        ASSERT_LT(n, 40u);
    }
    // The makers and the hook outlive this test, so they are cleared for the tests that run after
    // it in the same process.
    setObjectMaker('T', nullptr);
    setObjectMaker('X', nullptr);
    setProgramTableHook(nullptr);
}

// --- RTF ---------------------------------------------------------------------------------------

std::string rtfOf(qTable& t) {
    std::ostringstream out;
    // A wrong result is reported, but the text is still returned, so the caller's own checks run
    // as well.
    EXPECT_EQ(t.writeRtf(out), 1);
    return out.str();
}

// The search resumes one character after each hit, so overlapping hits count and a shorter control
// word is also found inside a longer one: "\cell" matches every "\cellx" too. Callers subtract or
// add accordingly.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Cell edges are in twips, 1440 to the inch. The second column is 10 x 1.9 mm plus 0.25 mm for its
// vertical line: 19.25 mm is 1091 twips, and 1738 + 1091 = 2829. Each edge appears four times,
// once in the header row and once in each of three body rows.
TEST(TableRtf, OpeningEdgesAndCells) {
    TableFixture f;
    auto owned = f.make(false);
    qTable& t = *owned;
    t.columns[1].width = 10;
    t.charWidth = 1.9;
    const std::string rtf = rtfOf(t);
    EXPECT_EQ(rtf.rfind("{\\par\\pard\\sb60\\sa60\\plain\\f0\\fs20{\\trowd\\trhdr\\sb120\\sa120", 0), 0u) << rtf;
    EXPECT_EQ(count(rtf, "\\cellx1738"), 4);
    EXPECT_EQ(count(rtf, "\\cellx2829"), 4);
    EXPECT_NE(rtf.find("a\\{b\\}\\\\c"), std::string::npos);
    EXPECT_NE(rtf.find("\\ql\\intbl \\~\\~\xff\\cell\n"), std::string::npos);
    EXPECT_NE(rtf.find("\\qr\\intbl 2.25\\~\\~\\cell\n"), std::string::npos);
    // The third row has no string: an empty, aligned cell.
    EXPECT_NE(rtf.find("\\cellx2829\\ql\\intbl  \\~\\~\\cell\n"), std::string::npos);
    EXPECT_EQ(rtf.find("\\cf"), std::string::npos);
    // The number written is the colour index plus one, so 3 gives \cf4; the default colour writes
    // no \cf at all.
    t.font.color = 3;
    EXPECT_NE(rtfOf(t).find("\\cf4"), std::string::npos);
}

// With no flags set only the rules remain: a double one under the last row and a single one under
// the header.
TEST(TableRtf, RowBorders) {
    TableFixture f;
    auto owned = f.make(false);
    qTable& t = *owned;
    t.charWidth = 2;
    t.tableFlags = 0;
    std::string rtf = rtfOf(t);
    EXPECT_EQ(count(rtf, "\\clbrdrb\\brdrdb"), 2);  // the last row's two cells
    EXPECT_EQ(count(rtf, "\\clbrdrb\\brdrs\\brdrw30"), 2);  // the header rule, 1.5 points
    // This shorter pattern also matches the two header cells counted above, so a total of 2 leaves
    // none for the body rows.
    EXPECT_EQ(count(rtf, "\\clbrdrb\\brdrs"), 2);           // and no row lines
    EXPECT_EQ(count(rtf, "\\clbrdrl"), 0);
    t.tableFlags = qTable::rowLines;
    rtf = rtfOf(t);
    // Two header cells, plus two cells in each of the first two body rows, which is 4. The third
    // body row ends in the double rule instead.
    EXPECT_EQ(count(rtf, "\\clbrdrb\\brdrs"), 2 + 4);
}

// A table without columns or rows still writes a header row and one body row of a single cell. Its
// edge at 1814 twips is 32 mm, or 16 characters of 2 mm.
TEST(TableRtf, EmptyTable) {
    qTable t(nullptr, true);
    t.tableFlags = 0;
    t.rowCount = 0;
    t.charWidth = 2;
    EXPECT_EQ(rtfOf(t),
              "{\\par\\pard\\sb60\\sa60\\plain\\f0\\fs20{\\trowd\\trhdr\\sb120\\sa120\\clbrdrt\\brdrdb\\clbrdrb\\brdrs\\brdrw30"
              "\\cellx1814\\qc\\intbl  \\cell\n\\row}\n\\trowd\\clbrdrb\\brdrdb\\cellx1814\\intbl\\cell\n\\row}\n");
}

// Braces balance and every row defines as many cells as it fills, for
// random shapes, flags and contents.
TEST(TableRtf, RandomTablesStayBalanced) {
    // The seed is fixed, and the values are cut down with remainders instead of library
    // distributions, so the same 300 tables come up on every platform.
    std::mt19937 random(45);
    VarPtr reals = named(vartest::realVector({1e300, -0.5, 3, 7, 1e-20}));
    VarPtr texts = named(strings({"{", "}", "\\", "x"}));
    VarPtr complex = named(vartest::make(kTypeComplex, {3}));
    vartest::setIm(*complex, {1}, -2);
    qVar* pool[4] = {reals.get(), texts.get(), complex.get(), nullptr};
    for (int round = 0; round < 300; ++round) {
        const int columns = static_cast<int>(random() % 17);
        // The extra element keeps data() pointing at real storage when the number of columns is 0.
        std::vector<qVar*> data(static_cast<std::size_t>(columns) + 1);
        for (int c = 0; c < columns; ++c) data[static_cast<std::size_t>(c)] = pool[random() % 4];
        qTable t(nullptr, true);
        t.setColumns(data.data(), nullptr, columns);
        // Row counts run from -1 to 20, so negative and empty tables are covered. This has to
        // follow setColumns, which sets the row count from the data.
        t.rowCount = static_cast<std::int16_t>(static_cast<int>(random() % 22) - 1);
        t.tableFlags = static_cast<std::uint8_t>(random() % 16);
        t.firstElement = random() % 4;
        t.charWidth = 1.5;
        for (int c = 0; c < columns; ++c) {
            t.columns[c].width = static_cast<std::int8_t>(random() % 20);
            t.columns[c].format = static_cast<std::uint8_t>(random() % 4);
        }
        const std::string rtf = rtfOf(t);
        int depth = 0;
        for (std::size_t i = 0; i < rtf.size(); ++i) {
            if (rtf[i] == '\\') {
                ++i;
                continue;
            }
            if (rtf[i] == '{') ++depth;
            // The depth is tested before it is lowered, so a closing brace that comes ahead of its
            // opening one fails at once, even if the totals would match.
            if (rtf[i] == '}') { ASSERT_GT(depth--, 0) << rtf; }
        }
        EXPECT_EQ(depth, 0) << rtf;
        std::size_t start = 0;
        for (std::size_t end = rtf.find("\\row", start); end != std::string::npos; end = rtf.find("\\row", start)) {
            const std::string row = rtf.substr(start, end - start);
            // "\cell" is also found inside "\cellx", so the filled cells are the difference: a row
            // with one of each gives 2 - 1 = 1, equal to the one definition.
            EXPECT_EQ(count(row, "\\cellx"), count(row, "\\cell") - count(row, "\\cellx")) << row;
            start = end + 4;
        }
    }
}

// --- painting on the recording display ------------------------------------------------------------

std::vector<std::string> texts(const kit::RecordingDisplay& d) { return linesOf(d, {"text "}); }

TEST(TablePaint, CellsRightAlignedAndFirstElementBeyondTheColumn) {
    DrawOwner owner;
    TableFixture f;
    qVar* data[1] = {f.reals.get()};
    qTable t(&owner.doc, true);
    t.setColumns(data, nullptr, 1);
    // With the header emptied, the only text in the log is that of the three cells.
    t.columns[0].header.clear();
    // The layout works out the pixel size that the paint below is given as its box.
    t.layout();
    ASSERT_GT(t.screenWidthPx, 0);
    t.paint(0, 0, t.screenWidthPx, t.screenHeightPx, owner.display);
    const auto lines = texts(owner.display);
    ASSERT_EQ(lines.size(), 3u);
    int x[3], y[3];
    char text[32];
    for (int i = 0; i < 3; ++i) ASSERT_EQ(std::sscanf(lines[i].c_str(), "text %d %d \"%31[^\"]", &x[i], &y[i], text), 3);
    EXPECT_NE(lines[0].find("\"1.5\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"2.25\""), std::string::npos);
    EXPECT_NE(lines[2].find("\"-3\""), std::string::npos);
    // 3, 4 and 2 characters of one width end at one edge.
    EXPECT_GT(x[0] - x[1], 0);
    // "1.5", "2.25" and "-3" have 3, 4 and 2 characters, so with a common right edge the starts
    // lie one character width apart on either side of the first.
    EXPECT_EQ(x[0] - x[1], x[2] - x[0]);
    EXPECT_EQ(y[1] - y[0], y[2] - y[1]);

    owner.display.clearLog();
    // This is the largest 32-bit value. If the row number were added in 32 bits, the second row
    // would wrap round to element 0 and show 1.5, so an empty log also rules that out.
    t.firstElement = 4294967295u;
    t.paint(0, 0, t.screenWidthPx, t.screenHeightPx, owner.display);
    EXPECT_TRUE(texts(owner.display).empty());
}

// A number in exponent form is drawn as a mantissa, a multiplication sign,
// "10" and the exponent raised, ending at the cell's right edge; a string
// wider than its column is written whole under a clip to the column.
TEST(TablePaint, ExponentsRaisedAndLongStringsClipped) {
    // 123456.7 is shown as 1.23 x 10 to the power 5 and takes four text calls; the string takes
    // the fifth.
    DrawOwner owner;
    VarPtr big = named(vartest::realVector({123456.7}));
    VarPtr text = named(strings({"a string far wider than its column"}));
    qVar* data[2] = {big.get(), text.get()};
    qTable t(&owner.doc, true);
    t.setColumns(data, nullptr, 2);
    t.columns[1].width = 4;
    for (int c = 0; c < 2; ++c) t.columns[c].header.clear();
    t.layout();
    t.paint(0, 0, t.screenWidthPx, t.screenHeightPx, owner.display);
    const std::vector<std::string> log = owner.display.log();
    struct Text {
        int x, y;
        std::string text;
    };
    std::vector<Text> written;
    std::vector<std::vector<int>> clips;
    for (const std::string& l : log) {
        int a = 0, b = 0, c = 0, d = 0;
        char body[64] = {};
        // Only a line that yields all three values is kept, so log lines of other kinds fall
        // through. The width of 63 leaves room in body for the closing zero.
        if (std::sscanf(l.c_str(), "text %d %d \"%63[^\"]", &a, &b, body) == 3) written.push_back({a, b, body});
        if (std::sscanf(l.c_str(), "cliprect %d %d %d %d", &a, &b, &c, &d) == 4) clips.push_back({a, b, c, d});
    }
    // Left to right: the mantissa, the multiplication sign (a Symbol byte),
    // "10" and the exponent above them.
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[0].text, "1.23");
    EXPECT_EQ(written[1].text, "\\xB4");  // as the log writes a byte from 0x80
    EXPECT_EQ(written[2].text, "10");
    EXPECT_EQ(written[3].text, "5");
    EXPECT_LT(written[3].y, written[2].y);  // the exponent raised
    EXPECT_EQ(written[0].y, written[2].y);
    for (int i = 1; i < 4; ++i) EXPECT_LT(written[i - 1].x, written[i].x) << i;
    EXPECT_EQ(written[4].text, "a string far wider than its column");
    // Each column is clipped to itself: the second clip ends where the
    // second column's cells must stop, well before the string's end.
    ASSERT_EQ(clips.size(), 2u);
    // The next column's clip starts past a vertical line (1 pixel at 96 dpi)
    // and a pixel either side of it.
    EXPECT_EQ(clips[1][0], clips[0][2] + 3);
    // 34 is the length of the string, so this is where it would end if nothing cut it off.
    const int stringEnd = written[4].x + owner.display.textExtent(written[4].text.data(), 34).cx;
    EXPECT_LT(clips[1][2], stringEnd);
    // The string begins inside its clip, so part of it remains visible.
    EXPECT_GT(clips[1][2], written[4].x);
    // The number ends at the first column's right edge less its margin.
    EXPECT_LT(written[3].x, clips[0][2]);
}

}  // namespace
