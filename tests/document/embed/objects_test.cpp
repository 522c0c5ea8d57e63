// The object interface's common record and RTF picture group, the object
// list with its factories, and the tape form with its index list.
#include <gtest/gtest.h>

#include <sstream>

#include "document/doc_bytes.h"
#include "document/embed/factories.h"
#include "document/embed/keptobject.h"
#include "document/embed/objectlist.h"
#include "kit/metafile/wmf.h"

using namespace doctest;

namespace {

// A minimal object of the test's own.
struct Probe : qObject {
    // The letter is a parameter so that a probe can take the place of different types: the default
    // 'G', 'T' in the list test and 'X' in the factory test.
    explicit Probe(char letter = 'G') : letter(letter) {}
    char getTypeId() override { return letter; }
    void getTypeName(qString& t) override { t += "Probe"; }
    int editProperties(void*) override { return 0; }
    void draw(int, int, int, int, int, qDrawInfo&, int) override {}
    void applyState(const std::uint8_t*, int) override {}
    int writeRtf(std::ostream&) override { return 1; }
    char letter;
};

// The file record of an equation: letter, common part, kind, data.
Bytes equation(double w, std::uint8_t flags, const std::string& data, std::uint8_t kind = 1) {
    // With two bytes of data the record is 26 bytes long: letter 1, tag 1, two doubles 16, flags
    // 1, kind 1, length 4, data 2. The height is half the width, so the two doubles differ and a
    // swap would show.
    ByteWriter b;
    b.u8('E').u8(12).f64(w).f64(w / 2).u8(flags).u8(kind).u32(static_cast<unsigned>(data.size())).text(data);
    return b.bytes;
}

}  // namespace

TEST(Object, CommonRecord) {
    Probe p;
    EXPECT_EQ(p.flags, qObject::kChanged);  // every object starts changed
    // A first byte that is not 12 is consumed alone.
    Bytes bad = ByteWriter().u8(11).f64(1).f64(2).u8(0).bytes;
    // Receives the count of bytes that readBack finds unread. After the tag, two doubles and the
    // flags byte remain: 8 + 8 + 1 = 17. The stream's own error stays 0, so the refusal shows only
    // in the return value.
    std::uint64_t rest = 0;
    readBack(bad, [&](qFileStream& in) {
        EXPECT_EQ(p.readFromFile(in), 0);
        EXPECT_EQ(in.error(), 0);
    }, &rest);
    EXPECT_EQ(rest, 17u);
    // Flags 0xFF read back as 0xF8.
    Bytes rec = ByteWriter().u8(12).f64(30.5).f64(20.25).u8(0xFF).bytes;
    readBack(rec, [&](qFileStream& in) { EXPECT_EQ(p.readFromFile(in), 1); });
    EXPECT_EQ(p.flags, 0xF8);
    EXPECT_DOUBLE_EQ(p.getWidth(), 30.5);
    EXPECT_EQ(written([&](qFileStream& out) { p.writeToFile(out); }),
              ByteWriter().u8(12).f64(30.5).f64(20.25).u8(0xF8).bytes);
    // The tape form has no leading 12, so it is 17 bytes where the file form is 18, and the flags
    // byte sits at offset 16.
    qTape tape(0);
    p.writeToTape(tape);
    EXPECT_EQ(tape.position(), 17u);
    Probe q;
    qTape in(tape.buffer(), tape.position());
    // Cleared because a new object starts with kChanged set; the 0 expected below must not depend
    // on that start value. The byte 0x07 holds just the three low bits, which the tape read drops
    // as the file read does.
    q.flags = 0;
    tape.buffer()[16] = 0x07;
    q.readFromTape(in);
    EXPECT_EQ(q.flags, 0);
    EXPECT_EQ(q.getSavedSize(), 17u);
    EXPECT_DOUBLE_EQ(q.getMinWidth(1), 3.175);
    EXPECT_DOUBLE_EQ(q.getMinWidth(0), 3.0);
    // getTypeName appends to the string it is given, so the "An " has to survive the call.
    qString name = "An ";
    q.getTypeName(name);
    EXPECT_EQ(name, "An Probe");
    qTape plain(0);
    q.writePlainText(plain);
    // No NUL: the copy's text would end there.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plain.buffer()), plain.position()), "#");
}

TEST(Object, FlagTests) {
    Probe p;
    struct Case {
        std::uint8_t flags;
        int resizable, unconstrained;
    } cases[] = {{0, 1, 1}, {0x08, 1, 0}, {0x10, 1, 0}, {0x40, 1, 0}, {0x20, 0, 1}, {0x80, 0, 1}, {0x07, 1, 1}};
    // By these cases, 0x20 or 0x80 stops an object from being resizable, and 0x08, 0x10 or 0x40
    // makes it constrained. The two answers are independent, and the low bits 0x07 change neither.
    for (const Case& c : cases) {
        p.flags = c.flags;
        EXPECT_EQ(p.isResizable(), c.resizable) << int(c.flags);
        EXPECT_EQ(p.isUnconstrained(), c.unconstrained) << int(c.flags);
    }
}

TEST(Object, RtfPictureHexLines) {
    Probe p;
    // A line of hex holds 127 bytes, or 254 digits. The break comes before byte 128, not after
    // byte 127, so a picture of exactly 127 bytes has no newline in its body.
    for (std::size_t n : {std::size_t{127}, std::size_t{128}}) {
        kit::Metafile mf;
        mf.mappingMode = 8;
        mf.xExt = 2540;
        mf.yExt = 1270;
        // Gives 0, 7, 14 and so on, which is why the body starts with "00070e": two lower-case
        // digits per byte, leading zero kept.
        for (std::size_t i = 0; i < n; ++i) mf.bytes.push_back(static_cast<std::uint8_t>(i * 7));
        std::ostringstream out;
        EXPECT_EQ(p.writeRtfPicture(out, mf, 1440, 720, 100, 100), 1);
        const std::string s = out.str();
        const std::string head = "{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720\n";
        ASSERT_EQ(s.substr(0, head.size()), head);
        // Cuts off the head and the closing brace, leaving just the hex digits and any line
        // breaks.
        const std::string body = s.substr(head.size(), s.size() - head.size() - 1);
        EXPECT_EQ(s.back(), '}');
        const std::size_t newline = body.find('\n');
        if (n == 127) {
            EXPECT_EQ(newline, std::string::npos);
            EXPECT_EQ(body.size(), 254u);
        } else {
            EXPECT_EQ(newline, 254u);
            EXPECT_EQ(body.size() - newline - 1, 2u);
        }
        EXPECT_EQ(body.substr(0, 6), "00070e");
    }
    kit::Metafile mf;
    mf.bytes = {1, 2};
    std::ostringstream scaled;
    // A scale word is written when the scale differs from 100: 50 across gives \picscalex50, and
    // 100 down gives no \picscaley.
    p.writeRtfPicture(scaled, mf, 1, 2, 50, 100);
    EXPECT_NE(scaled.str().find("\\pichgoal2\\picscalex50\n"), std::string::npos);
    EXPECT_EQ(scaled.str().find("picscaley"), std::string::npos);
    std::ostringstream none;
    // A metafile without bytes returns 0 before anything reaches the stream, so no half-open \pict
    // group is left in the output.
    EXPECT_EQ(p.writeRtfPicture(none, kit::Metafile{}, 1, 1, 100, 100), 0);
    EXPECT_TRUE(none.str().empty());
}

TEST(ObjectList, AddReusesFreeEntries) {
    qObjectList list;
    EXPECT_EQ(list.add(new Probe), 0);
    EXPECT_EQ(list.capacity(), 10);
    // A loaded list: five entries, the text names 1 and 3.
    ByteWriter rec;
    rec.u8(10).i16(5);
    for (int i = 0; i < 5; ++i) rec.append(equation(10 + i, 0, "ab"));
    qObjectList loaded;
    readBack(rec.bytes, [&](qFileStream& in) { EXPECT_EQ(loaded.readFromFile(in), 1); });
    ASSERT_EQ(loaded.count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(loaded.entry(i)->flags, 0);
    // Flags of 3 mark an entry as in use. The entries were loaded with flags 0, so 0, 2 and 4 are
    // free although they hold objects.
    loaded.entry(1)->flags = 3;
    loaded.entry(3)->flags = 3;
    // add takes the lowest free index: 0, then 2, then 4, and it appends at 5 once no entry is
    // free. A null object takes an entry as well, since the add after it gets 5 and not 4 again.
    EXPECT_EQ(loaded.add(new Probe), 0);
    EXPECT_EQ(loaded.entry(0)->object->getTypeId(), 'G');
    EXPECT_EQ(loaded.add(new Probe('T')), 2);
    EXPECT_EQ(loaded.add(nullptr), 4);
    EXPECT_EQ(loaded.add(new Probe), 5);
    // The list now has six entries, 0 to 5, so a limit of 6 leaves no room. A refused object still
    // belongs to the caller, who has to delete it.
    loaded.setMaxCount(6);
    Probe* refused = new Probe;
    EXPECT_EQ(loaded.add(refused), -1);
    delete refused;
}

TEST(ObjectList, SavesAnchoredEntriesAtTheirIndexes) {
    ByteWriter rec;
    rec.u8(10).i16(5);
    for (int i = 0; i < 5; ++i) rec.append(equation(10 + i, 0, "xy"));
    qObjectList list;
    readBack(rec.bytes, [&](qFileStream& in) { list.readFromFile(in); });
    list.entry(1)->flags = 3;
    list.entry(3)->flags = 3;
    // Entries 0, 2 and 4 are written as a single 0 byte and the count stays 5. Without these
    // placeholders the equations at 1 and 3 would move to 0 and 1, and the indexes in the text
    // would name the wrong objects.
    EXPECT_EQ(written([&](qFileStream& out) { EXPECT_EQ(list.writeToFile(out), 1); }),
              ByteWriter().u8(10).i16(5).u8(0).append(equation(11, 0, "xy")).u8(0).append(equation(13, 0, "xy")).u8(0).bytes);
    qObjectList empty;
    readBack(ByteWriter().u8(10).i16(0).bytes, [&](qFileStream& in) { EXPECT_EQ(empty.readFromFile(in), 1); });
    EXPECT_EQ(empty.count(), 0);
}

TEST(ObjectList, UnknownLettersAndFailingRecordsFailTheList) {
    struct Case {
        Bytes bytes;
        // Entries the list holds after the failure. Those before the bad record stay, and an empty
        // one counts: in the "common tag 13" case the 0 byte is entry 0 and the record after it
        // fails, which gives 1.
        int readBefore;
        const char* why;
    } cases[] = {
        {ByteWriter().u8(10).i16(3).append(equation(1, 0, "a")).u8('Z').u8(12).bytes, 1, "letter Z"},
        {ByteWriter().u8(10).i16(2).u8(0).u8('E').u8(13).bytes, 1, "common tag 13"},
        {ByteWriter().u8(10).i16(1).u8('E').u8(12).f64(1).f64(1).u8(0).u8(1).u32(99).u8(1).bytes, 0, "length past the end"},
        {ByteWriter().u8(10).i16(-2).bytes, 0, "negative count"},
        {ByteWriter().u8(9).i16(0).bytes, 0, "wrong tag"},
    };
    for (const Case& c : cases) {
        qObjectList list;
        readBack(c.bytes, [&](qFileStream& in) { EXPECT_EQ(list.readFromFile(in), 0) << c.why; });
        EXPECT_EQ(list.count(), c.readBefore) << c.why;
    }
}

TEST(ObjectList, TapeFormWithItsIndexList) {
    ByteWriter rec;
    rec.u8(10).i16(8);
    // Entry i has width i + 1 and i bytes of data, so a record can be recognised by its size:
    // index 7 has width 8 and seven bytes, index 2 has width 3 and two.
    for (int i = 0; i < 8; ++i) rec.append(equation(i + 1, 0, std::string(static_cast<std::size_t>(i), 'q')));
    qObjectList list;
    readBack(rec.bytes, [&](qFileStream& in) { list.readFromFile(in); });
    qObjectIndexList indexes;
    indexes.add(7);
    indexes.add(2);
    indexes.add(40);  // outside the list: one 0
    // Per object: 17 for the common part, 5 for kind and length, the data, and 1 for the letter.
    // That is 30 + 25 + 1 = 56. The 8 added for the tape is the index list: a count of 2 bytes and
    // three indexes of 2 each.
    EXPECT_EQ(list.savedSize(indexes), (17 + 5 + 7 + 1) + (17 + 5 + 2 + 1) + 1u);
    qTape tape(list.savedSize(indexes) + 8);
    // The index list goes first because the reader needs its count before it can read the objects.
    indexes.writeToTape(tape);
    list.writeToTape(tape, indexes);
    EXPECT_EQ(tape.position(), 8u + list.savedSize(indexes));
    const Bytes golden = ByteWriter()
                             .i16(3).u16(7).u16(2).u16(40)
                             .u8('E').f64(8).f64(4).u8(0).u8(1).u32(7).text("qqqqqqq")
                             .u8('E').f64(3).f64(1.5).u8(0).u8(1).u32(2).text("qq")
                             .u8(0)
                             .bytes;
    EXPECT_EQ(Bytes(tape.buffer(), tape.buffer() + tape.position()), golden);

    qTape in(tape.buffer(), tape.position());
    qObjectIndexList back;
    ASSERT_EQ(back.readFromTape(in), 1);
    ASSERT_EQ(back.count(), 3);
    EXPECT_EQ(back.at(0), 7);
    qObjectList pasted;
    // Pasted entries are numbered by their place in the index list, so old index 7 becomes 0, 2
    // becomes 1 and 40 becomes 2.
    pasted.readFromTape(in, back, 1);
    EXPECT_EQ(in.error(), 0);
    EXPECT_EQ(in.position(), in.capacity());
    ASSERT_EQ(pasted.count(), 3);
    EXPECT_DOUBLE_EQ(pasted.entry(0)->object->getWidth(), 8);
    // The 7 is not the old index: size() covers kind, length and data, 1 + 4 + 2 for "qq".
    EXPECT_EQ(static_cast<qKeptObject*>(pasted.entry(1)->object)->size(), 7u);
    EXPECT_EQ(pasted.entry(2)->object, nullptr);
    // Read and dropped: the tape is passed, the list unchanged.
    qTape again(tape.buffer(), tape.position());
    qObjectIndexList skip;
    skip.readFromTape(again);
    qObjectList unchanged;
    unchanged.readFromTape(again, skip, 0);
    EXPECT_EQ(unchanged.count(), 0);
    EXPECT_EQ(again.position(), again.capacity());
    // A bad index list.
    const Bytes badList = ByteWriter().i16(5).u16(1).bytes;
    // The list claims five indexes and holds one, so the read has to fail. The cast is needed
    // because the tape takes a non-const pointer; the test just reads through it.
    qTape shortTape(const_cast<std::uint8_t*>(badList.data()), static_cast<std::uint32_t>(badList.size()));
    qObjectIndexList bad;
    EXPECT_EQ(bad.readFromTape(shortTape), 0);
}

TEST(ObjectFactories, ATableByTypeLetter) {
    for (char letter : kObjectLetters) ASSERT_NE(objectMaker(letter), nullptr) << letter;
    EXPECT_EQ(objectMaker('Z'), nullptr);
    EXPECT_EQ(objectMaker(0), nullptr);
    // A class that lands replaces the kept record of its letter.
    auto probe = [](qDocInfo*) -> qObject* { return new Probe('X'); };
    ASSERT_TRUE(setObjectMaker('X', probe));
    qObject* made = objectMaker('X')(nullptr);
    qString name;
    made->getTypeName(name);
    EXPECT_EQ(name, "Probe");
    delete made;
    // Passing null brings back the maker of the kept record. The table outlives the test, so
    // leaving the probe in it would affect later tests.
    EXPECT_TRUE(setObjectMaker('X', nullptr));
    made = objectMaker('X')(nullptr);
    name.clear();
    made->getTypeName(name);
    EXPECT_EQ(name, "Variable");
    delete made;
    // 'Q' has no place in the table, and setObjectMaker refuses it instead of adding one.
    EXPECT_FALSE(setObjectMaker('Q', probe));
}
