// The stream form of variable records on tapes and files: exact bytes,
// round trips of every type and shape, and damaged records that must fail
// cleanly without allocating for what they claim.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "var_support.h"

namespace {

using namespace vartest;
using Bytes = std::vector<std::uint8_t>;

// The old name is freed and the new one allocated on the project's heap, because the record owns
// its name there. The length is taken with one added, so the closing zero is copied as well.
void setName(qVar& v, const char* text) {
    heap::free(v.name);
    v.name = static_cast<char*>(heap::alloc(std::strlen(text) + 1));
    std::memcpy(v.name, text, std::strlen(text) + 1);
}

// The tape helpers are static because they work in memory only. The file helpers share one path,
// and each write starts the file afresh, so a test can compare several records in turn but only
// the last one written is on disk.
class VarStream : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test processes running at the same time from writing to each
        // other's file.
        path_ = std::filesystem::temp_directory_path() /
                ("pelmor-var-" + std::to_string(std::random_device{}()) + ".bin");
    }
    // Removing a file that does not exist is no error here, so a test that only used tapes needs
    // no special case.
    void TearDown() override { std::filesystem::remove(path_); }

    static Bytes tapeBytes(const qVar& v) {
        // A tape made with 0 is the writing form. Its position after the write is the number of
        // bytes produced, and they are copied out before the tape goes away.
        qTape tape(0);
        v.writeToTape(tape);
        EXPECT_EQ(tape.error(), 0);
        return Bytes(tape.buffer(), tape.buffer() + tape.position());
    }

    Bytes fileBytes(const qVar& v) {
        {
            qFileStream out(path_.c_str(), 'w');
            EXPECT_TRUE(v.writeToFile(out));
            // Closing is checked as well as writing, since buffered bytes may reach the disk only
            // then. The stream's scope also ends before the file is read back.
            EXPECT_TRUE(out.close());
        }
        return readBack();
    }

    Bytes readBack() {
        // Binary mode keeps the bytes as stored, without line-end translation. A file that cannot
        // be opened gives an empty vector, which then fails the caller's comparison.
        std::ifstream in(path_, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static bool readTape(const Bytes& bytes, qVar& into) {
        // The tape gets a private copy, so the caller's bytes stay the same for the next read,
        // whatever this one does. An empty record is passed as a null buffer of length 0.
        Bytes copy = bytes;
        qTape tape(copy.empty() ? nullptr : copy.data(), static_cast<std::uint32_t>(copy.size()));
        into.readFromTape(tape);
        // The tape reader's outcome is taken from the tape's error word; the file reader below
        // returns its own result.
        return tape.error() == 0;
    }

    bool readFile(const Bytes& bytes, qVar& into) {
        {
            // The scope flushes and closes the output before the same path is opened for reading.
            std::ofstream out(path_, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        qFileStream in(path_.c_str(), 'r');
        const bool ok = into.readFromFile(in);
        // A file read reports failure twice, by its result and by the stream's error word, and the
        // two must agree for good and damaged records alike.
        EXPECT_EQ(ok, in.error() == 0);
        return ok;
    }

    std::filesystem::path path_;
};

// Little-endian bytes of a double whose low 48 bits are zero, from its
// high 16 bits.
void appendDouble(Bytes& out, std::uint16_t high) {
    // For example 0x3FF0 gives six zeros, then F0 and 3F, which is 1.0. Only numbers with few
    // significant bits can be written this way.
    out.insert(out.end(), 6, 0);
    out.push_back(static_cast<std::uint8_t>(high & 0xFF));
    out.push_back(static_cast<std::uint8_t>(high >> 8));
}

// --- exact bytes ---------------------------------------------------------------------------------

TEST_F(VarStream, NamedRealScalarWithDataHasTheExactBytes) {
    VarPtr v = real(2.5);
    setName(*v, "x");
    v->flags = qVar::VAR_WITH_DATA;
    // The order is a two-byte name length that counts the closing zero, the name, then one byte
    // each for flags, kind, type and dimension count, then the value. 2.5 is 0x4004000000000000,
    // so its last two bytes are 04 40.
    const Bytes expected = {0x02, 0x00, 'x', 0x00, 0x10, 0x02, 0x05, 0x00, 0, 0, 0, 0, 0, 0, 0x04, 0x40};
    EXPECT_EQ(tapeBytes(*v), expected);
    EXPECT_EQ(fileBytes(*v), expected);
    EXPECT_EQ(v->tapeSize(), expected.size());
}

TEST_F(VarStream, UnnamedRealMatrixWritesExtentsThenRowMajorDoubles) {
    VarPtr v = make(kTypeReal, {3, 4});
    v->flags = qVar::VAR_WITH_DATA;
    std::uint32_t k = 0;
    // indexesOf moves the last index fastest, so k counts the elements in row-major order and the
    // file must hold 0 to 11 in sequence.
    for (const Dims& idx : indexesOf({3, 4})) setRe(*v, idx, k++);
    // 0, 1, 2 ... 11 as doubles: only their high 16 bits are non-zero.
    const std::uint16_t highs[12] = {0x0000, 0x3FF0, 0x4000, 0x4008, 0x4010, 0x4014,
                                     0x4018, 0x401C, 0x4020, 0x4022, 0x4024, 0x4026};
    // Without a name the length is 0 and no name byte follows, not even a closing zero. The
    // extents 3 and 4 are 32-bit little-endian words after the four header bytes.
    Bytes expected = {0x00, 0x00, 0x10, 0x02, 0x05, 0x02, 3, 0, 0, 0, 4, 0, 0, 0};
    for (std::uint16_t h : highs) appendDouble(expected, h);
    EXPECT_EQ(tapeBytes(*v), expected);
    EXPECT_EQ(fileBytes(*v), expected);
    // Two length bytes, no name, four header bytes, two extents of four bytes and twelve doubles
    // of eight make 110.
    EXPECT_EQ(v->tapeSize(), 2u + 0 + 4 + 8 + 96);
}

TEST_F(VarStream, StringVectorStoresEachTextWithLengthAndZero) {
    VarPtr v = make(kTypeString, {2});
    setName(*v, "s");
    // The second element is left unset, so the record also shows how an empty text is stored.
    setStr(*v, {0}, "ab");
    v->flags = qVar::VAR_WITH_DATA | qVar::VAR_CHANGE_MARKS;
    // A text's length leaves out the closing zero, unlike the name's: "ab" is 2, 0, a, b, 0, while
    // the name "s" has length 2. An empty text still takes three bytes.
    const Bytes expected = {0x02, 0x00, 's', 0x00, 0x1C, 0x02, 0x02, 0x01, 2, 0, 0, 0,
                            0x02, 0x00, 'a', 'b', 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(tapeBytes(*v), expected);
    EXPECT_EQ(fileBytes(*v), expected);
    // The size of a text's storage counts two bytes more than it takes, so
    // a buffer of tapeSize bytes always has room.
    EXPECT_EQ(v->tapeSize(), expected.size() + 2 * 2);
}

TEST_F(VarStream, ComplexScalarAndBooleanVectorHaveTheExactBytes) {
    VarPtr z = complexScalar(1, 2);
    setName(*z, "z");
    VarPtr bits = make(kTypeBool, {3});
    setBool(*bits, {0}, 1);
    setBool(*bits, {2}, 1);
    z->flags = bits->flags = qVar::VAR_WITH_DATA;
    // The real part comes before the imaginary part: 1.0 ends in F0 3F and 2.0 in 00 40.
    const Bytes zBytes = {0x02, 0x00, 'z', 0x00, 0x10, 0x02, 0x07, 0x00, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                          0,    0,    0,   0,    0,    0,    0,    0x40};
    // Each boolean takes one whole byte; nothing is packed into bits.
    const Bytes bitBytes = {0x00, 0x00, 0x10, 0x02, 0x03, 0x01, 3, 0, 0, 0, 1, 0, 1};
    EXPECT_EQ(tapeBytes(*z), zBytes);
    EXPECT_EQ(fileBytes(*z), zBytes);
    EXPECT_EQ(tapeBytes(*bits), bitBytes);
    EXPECT_EQ(fileBytes(*bits), bitBytes);
}

TEST_F(VarStream, WithoutDataFlagOnlyTheHeaderIsWrittenAndReadsBackUndefined) {
    VarPtr v = make(kTypeReal, {2, 2}, qVar::KIND_MATRIX);
    // The mark of texts not counted is the running record's alone.
    v->flags = qVar::VAR_CHANGED | qVar::VAR_TEXTS_UNCOUNTED;
    // The flags byte is 04, the changed mark alone, so the uncounted mark was dropped on writing.
    // The dimension count 2 is kept although no extents follow it.
    const Bytes expected = {0x00, 0x00, 0x04, 0x03, 0x05, 0x02};
    EXPECT_EQ(tapeBytes(*v), expected);
    EXPECT_EQ(fileBytes(*v), expected);

    qVar back;
    ASSERT_TRUE(readFile(expected, back));
    EXPECT_EQ(back.dimCount, 2);
    // A record read without data has a dimension count but no extents, so code must test dims
    // before it walks dimCount entries.
    EXPECT_EQ(back.dims, nullptr);
    EXPECT_EQ(back.value, nullptr);
    EXPECT_EQ(back.name, nullptr);
    EXPECT_EQ(back.kind, qVar::KIND_MATRIX);
    EXPECT_EQ(back.flags, qVar::VAR_CHANGED);
}

TEST_F(VarStream, FunctionReferenceNeverStoresOrLoadsAnEntryWord) {
    qVar ref(kTypeFunctionRef);
    ref.dimCount = 4;
    // A function reference keeps four words where other records keep extents. The record owns the
    // array, so it comes from the project's heap.
    ref.dims = heap::allocArray<std::uint32_t>(4);
    const std::uint32_t words[4] = {0xDEADBEEF, 7, 0, 9};
    std::memcpy(ref.dims, words, sizeof words);
    ref.flags = qVar::VAR_WITH_DATA;
    // The first word goes out as 0 in place of 0xDEADBEEF, and the other three unchanged. No value
    // follows, although the data flag is set.
    const Bytes expected = {0x00, 0x00, 0x10, 0x00, 0x10, 0x04, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0};
    EXPECT_EQ(tapeBytes(ref), expected);
    EXPECT_EQ(fileBytes(ref), expected);
    EXPECT_EQ(ref.tapeSize(), expected.size());

    // A stored entry word from elsewhere is dropped on loading; the
    // receiving procedure (word 2) is the program's and stays.
    Bytes foreign = expected;
    // The words start at byte 6, after two length and four header bytes. Bytes 6 and 9 make word 0
    // equal to 0x12000078, and byte 14 is the low byte of word 2.
    foreign[6] = 0x78;
    foreign[9] = 0x12;
    foreign[14] = 1;
    for (bool viaFile : {false, true}) {
        qVar back;
        ASSERT_TRUE(viaFile ? readFile(foreign, back) : readTape(foreign, back));
        ASSERT_NE(back.dims, nullptr);
        EXPECT_EQ(back.dims[0], 0u);
        EXPECT_EQ(back.dims[1], 7u);
        EXPECT_EQ(back.dims[2], 1u);
        EXPECT_EQ(back.dims[3], 9u);
        EXPECT_EQ(back.value, nullptr);
    }
}

TEST_F(VarStream, FileWriterRefusesDataWithoutValueAfterTheHeader) {
    // The record has a type but no value, while its flags will promise data.
    qVar v(kTypeReal);
    setName(v, "u");
    v.flags = qVar::VAR_WITH_DATA;
    {
        qFileStream out(path_.c_str(), 'w');
        EXPECT_FALSE(v.writeToFile(out));
    }
    // The header is already in the file when the writer finds no value to follow it, so a caller
    // that gets false must expect a partial record there.
    const Bytes expected = {0x02, 0x00, 'u', 0x00, 0x10, 0x00, 0x05, 0x00};
    EXPECT_EQ(readBack(), expected);
}

// --- round trips -----------------------------------------------------------------------------------

struct Shape {
    int type;
    Dims dims;
};

// Element k of a filled record, by type.
void fill(qVar& v, const Dims& dims) {
    std::uint32_t k = 0;
    // A scalar has no extents, so it gets one empty index in place of a call to indexesOf; its
    // single element is then handled by the same loop.
    const std::vector<Dims> all = dims.empty() ? std::vector<Dims>{Dims{}} : indexesOf(dims);
    for (const Dims& idx : all) {
        switch (v.type) {
            // Elements 1, 4, 7 and so on are empty texts between filled ones, so a wrong step over
            // an empty text would shift everything after it.
            case kTypeString: setStr(v, idx, k % 3 == 1 ? std::string() : "t" + std::to_string(k)); break;
            case kTypeBool:
            case kTypeBoolVector: setBool(v, idx, static_cast<char>(k % 2)); break;
            case kTypeComplex:
                // The values run -3, -1.75, -0.5, 0.75 and so on. All are exact in binary, so they
                // can be compared for equality after the round trip.
                setRe(v, idx, k * 1.25 - 3);
                // For element 0 this gives negative zero. Comparing numbers would not tell it from
                // zero, but the comparison of the rewritten bytes does.
                setIm(v, idx, -0.5 * k - 0.0);
                break;
            default: setRe(v, idx, k * 1.25 - 3); break;
        }
        ++k;
    }
}

void expectSameContents(const qVar& a, const qVar& b, const Dims& dims) {
    // The switch goes by the type of the first record alone, so callers compare types and extents
    // before they call this.
    const std::vector<Dims> all = dims.empty() ? std::vector<Dims>{Dims{}} : indexesOf(dims);
    for (const Dims& idx : all) {
        switch (a.type) {
            case kTypeString: EXPECT_EQ(str(a, idx), str(b, idx)); break;
            case kTypeBool:
            case kTypeBoolVector: EXPECT_EQ(boolAt(a, idx), boolAt(b, idx)); break;
            case kTypeComplex:
                EXPECT_EQ(re(a, idx), re(b, idx));
                EXPECT_EQ(im(a, idx), im(b, idx));
                break;
            default: EXPECT_EQ(re(a, idx), re(b, idx)); break;
        }
    }
}

TEST_F(VarStream, EveryTypeAndShapeRoundTripsThroughTapeAndFile) {
    // A scalar, a vector, a matrix and a record of eight dimensions with 16 elements. Eight is the
    // largest count tried here because a record claiming nine is refused.
    const Dims shapes[] = {{}, {3}, {2, 3}, {2, 1, 2, 1, 1, 2, 1, 2}};
    std::vector<Shape> cases;
    for (int type : {kTypeString, kTypeBool, kTypeReal, kTypeComplex})
        for (const Dims& dims : shapes) cases.push_back({type, dims});
    // This type is tried as a vector only; its scalar and matrix forms are among the records that
    // must be refused.
    cases.push_back({kTypeBoolVector, {5}});

    for (const Shape& c : cases) {
        for (bool named : {true, false}) {
            SCOPED_TRACE("type " + std::to_string(c.type) + " dims " + std::to_string(c.dims.size()) +
                         (named ? " named" : ""));
            VarPtr v = make(c.type, c.dims, c.dims.size() == 2 ? qVar::KIND_MATRIX : qVar::KIND_PLAIN);
            fill(*v, c.dims);
            if (named) setName(*v, "var_1");
            v->flags = qVar::VAR_WITH_DATA | qVar::VAR_STORED;

            const Bytes bytes = tapeBytes(*v);
            EXPECT_EQ(fileBytes(*v), bytes);
            std::uint64_t elements = 1;
            for (std::uint32_t e : c.dims) elements *= e;
            // Each text adds two bytes to the size beyond what is written, so a 2 x 3 string
            // matrix reports 12 more than its stream.
            EXPECT_EQ(v->tapeSize(), bytes.size() + (c.type == kTypeString ? 2 * elements : 0));

            for (bool viaFile : {false, true}) {
                qVar back;
                ASSERT_TRUE(viaFile ? readFile(bytes, back) : readTape(bytes, back));
                EXPECT_EQ(back.flags, v->flags);
                EXPECT_EQ(back.kind, v->kind);
                EXPECT_EQ(back.type, v->type);
                EXPECT_EQ(back.dimCount, v->dimCount);
                // The display name is not part of the stream, so a loaded record has none even
                // when it has a name.
                EXPECT_EQ(back.displayName, nullptr);
                if (named)
                    EXPECT_STREQ(back.name, "var_1");
                else
                    EXPECT_EQ(back.name, nullptr);
                ASSERT_NE(back.value, nullptr);
                for (std::size_t k = 0; k < c.dims.size(); ++k) EXPECT_EQ(back.dims[k], c.dims[k]);
                expectSameContents(*v, back, c.dims);
                // Writing the loaded record again must give the same bytes, which also covers
                // details that the comparison by value lets pass, such as the sign of a zero.
                EXPECT_EQ(tapeBytes(back), bytes);
            }

            // Without its value the record travels as its header.
            v->releaseValue();
            // The data flag has to go together with the value, since the file writer refuses a
            // record that has the flag and no value.
            v->flags = qVar::VAR_STORED;
            const Bytes header = tapeBytes(*v);
            // "var_1" takes six bytes with its closing zero, so the sizes are 12 with the name and
            // 6 without.
            EXPECT_EQ(header.size(), named ? 2u + 6 + 4 : 2u + 4);
            EXPECT_EQ(fileBytes(*v), header);
            qVar back;
            ASSERT_TRUE(readTape(header, back));
            EXPECT_EQ(back.type, c.type);
            EXPECT_EQ(back.dimCount, v->dimCount);
            EXPECT_EQ(back.flags, qVar::VAR_STORED);
            EXPECT_EQ(back.value, nullptr);
            EXPECT_EQ(back.dims, nullptr);
        }
    }
}

TEST_F(VarStream, RecordsFollowOneAnotherOnOneTape) {
    VarPtr a = realVector({1.5, -2});
    VarPtr b = complexScalar(3, 4);
    a->flags = b->flags = qVar::VAR_WITH_DATA;
    setName(*b, "b");
    qTape tape(0);
    a->writeToTape(tape);
    b->writeToTape(tape);
    // The second tape reads from the first one's buffer, so the first must stay alive and
    // unwritten until the reads are done.
    qTape in(tape.buffer(), tape.position());
    qVar a2, b2;
    a2.readFromTape(in);
    b2.readFromTape(in);
    ASSERT_EQ(in.error(), 0);
    // Each read must stop exactly at the end of its record; one byte too many or too few would
    // make the next name length wrong.
    EXPECT_EQ(in.position(), tape.position());
    EXPECT_EQ(re(a2, {1}), -2);
    EXPECT_STREQ(b2.name, "b");
    EXPECT_EQ(im(b2), 4);
}

// --- damaged records -------------------------------------------------------------------------------

// A record that a failed read must leave exactly as it was.
VarPtr sentinel() {
    // Name, type, flags and value all differ from those of a fresh record, so a reader that clears
    // or partly fills its target before failing is noticed.
    VarPtr v = real(7);
    setName(*v, "keep");
    v->flags = qVar::VAR_IN_TABLE;
    return v;
}

void expectUntouched(const qVar& v) {
    EXPECT_STREQ(v.name, "keep");
    EXPECT_EQ(v.type, kTypeReal);
    EXPECT_EQ(v.flags, qVar::VAR_IN_TABLE);
    // The check stops this function before the value is used through a null pointer.
    ASSERT_NE(v.value, nullptr);
    EXPECT_EQ(v.value->getReal(), 7);
}

std::vector<Bytes> sampleRecords() {
    std::vector<Bytes> out;
    // The helper takes the record over, gives it the data flag and keeps only its bytes. A null
    // name leaves the record unnamed.
    auto add = [&out](VarPtr v, const char* name) {
        if (name) setName(*v, name);
        v->flags = qVar::VAR_WITH_DATA;
        qTape tape(0);
        v->writeToTape(tape);
        out.emplace_back(tape.buffer(), tape.buffer() + tape.position());
    };
    // Three of the four texts stay empty, so cuts fall into short and longer texts alike.
    VarPtr strings = make(kTypeString, {2, 2});
    setStr(*strings, {1, 0}, "abc");
    add(std::move(strings), "names");
    add(make(kTypeComplex, {3}), nullptr);
    add(make(kTypeReal, {2, 1, 2}), "m");
    add(make(kTypeBool, {}), "flag");
    return out;
}

TEST_F(VarStream, RecordCutShortAtAnyByteFailsAndLeavesTheRecord) {
    for (const Bytes& whole : sampleRecords()) {
        // The cut runs from an empty record to one lacking just its last byte. Since every one of
        // them must leave the target alone, a reader may change its target only once the whole
        // record has been read.
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()));
            const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            VarPtr onTape = sentinel();
            EXPECT_FALSE(readTape(part, *onTape));
            expectUntouched(*onTape);
            VarPtr onFile = sentinel();
            EXPECT_FALSE(readFile(part, *onFile));
            expectUntouched(*onFile);
        }
    }
}

std::vector<std::uint8_t> le32(std::uint32_t x) {
    return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x >> 16),
            static_cast<std::uint8_t>(x >> 24)};
}

struct BadRecord {
    const char* what;
    Bytes bytes;
    // Zero unless a case says otherwise: the claim must be refused from the header and the bytes
    // left, before the first allocation.
    std::uint64_t allocations = 0;  // what may be allocated before the failure shows
};

std::vector<BadRecord> badRecords() {
    auto header = [](std::uint8_t type, std::uint8_t dimCount, std::initializer_list<std::uint32_t> extents,
                     std::size_t trailing) {
        Bytes b = {0, 0, qVar::VAR_WITH_DATA, 2, type, dimCount};
        for (std::uint32_t e : extents) {
            const auto w = le32(e);
            b.insert(b.end(), w.begin(), w.end());
        }
        // The trailing zeros stand where the value would be. Cases about a bad extent or type get
        // plenty of them, so that they do not fail merely for being short.
        b.insert(b.end(), trailing, 0);
        return b;
    };
    // Some claims fail only by careful arithmetic. 65536 x 65536 is 0 in 32 bits, so the product
    // needs a wider type. Nine complex numbers need 144 bytes and 128 are there. A hundred texts
    // need at least 300 bytes, three each, and ten are there.
    return {
        {"name without its 0", {2, 0, 'x', 'y', 0x10, 2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"negative name length", {0xFE, 0xFF, 'x', 0, 0x10, 2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"name longer than the record", {0x00, 0x40, 'x', 0}},
        {"nine dimensions", {0, 0, 0, 2, 5, 9}},
        {"negative dimension count", {0, 0, 0, 2, 5, 0xFF}},
        {"zero extent", header(kTypeReal, 1, {0}, 8)},
        {"largest extent", header(kTypeReal, 1, {0xFFFFFFFFu}, 64)},
        {"extent just past the capacity", header(kTypeBool, 1, {qVar::kMaxElements + 1}, 64)},
        {"extents whose product passes the capacity", header(kTypeBool, 2, {65536, 65536}, 64)},
        {"more reals than bytes", header(kTypeReal, 1, {1000000}, 16)},
        {"more complex numbers than bytes", header(kTypeComplex, 2, {3, 3}, 16 * 8)},
        {"more strings than bytes", header(kTypeString, 1, {100}, 10)},
        {"data-file value with data", header(kTypeDataFile, 0, {}, 64)},
        {"untyped value with data", header(0, 0, {}, 64)},
        {"boolean-vector scalar", header(kTypeBoolVector, 0, {}, 64)},
        {"boolean-vector matrix", header(kTypeBoolVector, 2, {2, 2}, 64)},
        // The string scalar is made before its text turns out short.
        {"string length past the end", {0, 0, 0x10, 2, 2, 0, 0xFF, 0x7F, 'a', 'b', 0}, 2},
    };
}

TEST_F(VarStream, DamagedRecordsFailBeforeAllocatingForWhatTheyClaim) {
    for (const BadRecord& bad : badRecords()) {
        SCOPED_TRACE(bad.what);
        for (bool viaFile : {false, true}) {
            VarPtr v = sentinel();
            // The counters are cleared after the sentinel is built, because building it allocates
            // too.
            heap::resetCounters();
            EXPECT_FALSE(viaFile ? readFile(bad.bytes, *v) : readTape(bad.bytes, *v));
            EXPECT_LE(heap::attempts(), bad.allocations);
            expectUntouched(*v);
        }
    }
}

TEST_F(VarStream, AllocationFailureWhileReadingFailsTheReadAndLeaksNothing) {
    for (const Bytes& whole : sampleRecords()) {
        bool succeeded = false;
        // Each round lets one more allocation through before the failure, so every allocation of
        // the read gets its turn to fail. The limit of 200 ends the loop if the read never
        // succeeds.
        for (std::uint64_t n = 0; n < 200 && !succeeded; ++n) {
            VarPtr v = sentinel();
            bool ok;
            {
                // The guard covers the read alone; the sentinel is made before it and the checks
                // run after it.
                heap::FailureGuard guard(n);
                ok = readTape(whole, *v);
            }
            if (ok) {
                succeeded = true;
                EXPECT_NE(v->value, nullptr);
            } else {
                expectUntouched(*v);
            }
        }
        // Without this, a reader that failed for every n would pass unnoticed.
        EXPECT_TRUE(succeeded);
    }
}

}  // namespace
