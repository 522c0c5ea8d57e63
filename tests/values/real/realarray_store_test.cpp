// The real array's storage, assignment and text forms.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "values/file/datafile.h"
#include "realarray_fixtures.h"
#include "tests/values/support/text_input.h"
#include "values/real/qreal.h"
#include "values/string/str.h"
#include "values/string/strarray.h"

namespace {

using arrays::reals;
using arrays::values;

TEST(RealArrayStorage, NewValuesAreZeroAndClonesAreCopies) {
    auto a = reals({1.5, -2, 3});
    const std::uint32_t dims[] = {3};
    int err = 0;
    // The factories return plain pointers that the caller owns, so they go straight into
    // unique_ptr.
    std::unique_ptr<qData> fresh(a->newOfSameType(dims, &err));
    std::unique_ptr<qData> copy(a->clone(dims, &err));
    ASSERT_TRUE(fresh && copy);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(values(static_cast<qRealArray&>(*fresh), 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(values(static_cast<qRealArray&>(*copy), 3), (std::vector<double>{1.5, -2, 3}));
    // Equal values are not enough for a clone. It needs a buffer of its own, or a change to one
    // array would show in the other.
    EXPECT_NE(copy->getRealBuffer(), a->getRealBuffer());
    EXPECT_EQ(a->byteSize(dims), 24u);
    // Asking for a buffer of another element type gives null, not a converted copy.
    EXPECT_EQ(a->getBoolBuffer(), nullptr);
}

TEST(RealArrayStorage, FactoriesReportAFailedAllocation) {
    auto a = reals({1, 2});
    const std::uint32_t dims[] = {2};
    // Object first, buffer second: either failing gives null and 36.
    for (std::uint64_t failing : {0u, 1u}) {
        int err = 0;
        // With 0 the object's own allocation fails. With 1 the object is made and its buffer
        // fails, and the factory must still return null.
        heap::FailureGuard guard(failing);
        EXPECT_EQ(a->newOfSameType(dims, &err), nullptr);
        EXPECT_EQ(err, 36);
        err = 0;
        // A second guard starts the count again for clone, since newOfSameType has already used up
        // the first one.
        heap::FailureGuard again(failing);
        EXPECT_EQ(a->clone(dims, &err), nullptr);
        EXPECT_EQ(err, 36);
    }
}

TEST(RealArrayStorage, ResizeKeepsTheValuesAndZeroesTheNewOnes) {
    auto a = reals({1, 2, 3});
    const std::uint32_t three[] = {3}, five[] = {5}, two[] = {2};
    int err = 0;
    // Both the old and the new dimensions are passed. The old ones tell how many values to keep,
    // and what lies beyond them is set to zero.
    a->resize(three, five, &err);
    EXPECT_EQ(values(*a, 5), (std::vector<double>{1, 2, 3, 0, 0}));
    a->resize(five, two, &err);
    EXPECT_EQ(values(*a, 2), (std::vector<double>{1, 2}));
    EXPECT_EQ(err, 0);
}

TEST(RealArrayStorage, AnEmptyArrayStillHasItsFirstElement) {
    const std::uint32_t none[] = {0}, two[] = {2};
    int err = 0;
    // The temporary array lasts until the end of the statement, which is long enough, as the new
    // object does not depend on it.
    std::unique_ptr<qData> empty(reals({1})->newOfSameType(none, &err));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getReal(), 0.0L);  // readable, never past the block
    // Growing from a count of 0 must give zeros in both places, the first element included.
    empty->resize(none, two, &err);
    EXPECT_EQ(values(static_cast<qRealArray&>(*empty), 2), (std::vector<double>{0, 0}));
    EXPECT_EQ(err, 0);
}

TEST(RealArrayStorage, ResizeUnderAllocationFailureKeepsTheOldValueWhole) {
    auto a = reals({7, 8, 9});
    // The address is remembered so that the check can tell an untouched block from a new block
    // with the same values.
    const double* before = a->data();
    const std::uint32_t three[] = {3}, big[] = {100000};
    int err = 0;
    {
        // The block limits the guard to the resize. The larger buffer cannot be obtained, and the
        // array must keep the one it has.
        heap::FailureGuard guard(0);
        a->resize(three, big, &err);
    }
    EXPECT_EQ(err, 36);
    EXPECT_EQ(a->data(), before);
    EXPECT_EQ(values(*a, 3), (std::vector<double>{7, 8, 9}));
}

TEST(RealArrayStorage, ABufferTakenOverIsNotFreedByTheArray) {
    auto a = reals({1, 2});
    // The reference gives access to the array's own pointer. The pointer is copied out before it
    // is replaced, because afterwards the array no longer knows the old block.
    double* taken = *a->getRealBufferRef();
    // The replacement comes from heap::alloc because the array takes it over and gives it up in
    // release.
    double* fresh = static_cast<double*>(heap::alloc(2 * sizeof(double)));
    // Setting a buffer does not free the previous one. If it did, the heap::free below would free
    // the same block twice.
    a->setRealBuffer(fresh);
    EXPECT_EQ(a->data(), fresh);
    heap::free(taken);  // the caller owns what it took out
    a->release(nullptr);
    EXPECT_FALSE(a->isValid());
}

// --- assignment ------------------------------------------------------------------------------

TEST(RealArrayAssign, MaskSelectsByItsSense) {
    const std::uint32_t dims[] = {4};
    auto mask = arrays::bools({1, 0, 1, 0});
    auto src = reals({10, 20, 30, 40});
    qReal scalar(5);
    // A sense of 0 writes where the mask is true and 1 where it is false; the other elements keep
    // their values. With the mask 1 0 1 0 and sense 0, the array 1 2 3 4 becomes 10 2 30 4. A
    // scalar source supplies the same value at each selected place.
    struct Case {
        const qData* src;
        int sense;
        std::vector<double> expected;
    } cases[] = {
        {src.get(), 0, {10, 2, 30, 4}},
        {src.get(), 1, {1, 20, 3, 40}},
        {&scalar, 0, {5, 2, 5, 4}},
        {&scalar, 1, {1, 5, 3, 5}},
    };
    for (const Case& c : cases) {
        auto a = reals({1, 2, 3, 4});
        a->assignFrom(c.src, dims, mask.get(), c.sense);
        EXPECT_EQ(values(*a, 4), c.expected) << "sense " << c.sense;
    }
    // A mask that is not a boolean array changes nothing.
    auto a = reals({1, 2, 3, 4});
    // The scalar stands where the mask should be. It is neither an error nor taken as an absent
    // mask, which would let the whole source through.
    a->assignFrom(src.get(), dims, &scalar, 0);
    EXPECT_EQ(values(*a, 4), (std::vector<double>{1, 2, 3, 4}));
}

TEST(RealArrayAssign, ClearByMaskNamesTheSenseTheOtherWayRound) {
    const std::uint32_t dims[] = {3};
    auto mask = arrays::bools({1, 0, 1});
    auto a = reals({1, 2, 3});
    a->clearByMask(dims, mask.get(), 1);  // non-zero: clear where false
    EXPECT_EQ(values(*a, 3), (std::vector<double>{1, 0, 3}));
    // Sense 0 clears where the mask is true, at indices 0 and 2. Index 1 is already 0 from the
    // call before, so the whole array ends as zeros.
    a->clearByMask(dims, mask.get(), 0);
    EXPECT_EQ(values(*a, 3), (std::vector<double>{0, 0, 0}));
}

TEST(RealArrayAssign, RangeCopiesAnArrayButAScalarSetsOnlyTheStart) {
    auto src = reals({7, 8, 9});
    auto a = reals({0, 0, 0, 0, 0});
    auto mask = arrays::bools({1, 1, 0, 1, 1});
    // Destination elements 1 to 3 are covered and mask[2] is false, so the 8 is dropped. Had the
    // mask been read by source index, 7 and 8 would have been written and 9 dropped.
    a->assignRangeFrom(1, src.get(), 3, mask.get(), 0);  // mask by destination index
    EXPECT_EQ(values(*a, 5), (std::vector<double>{0, 7, 0, 9, 0}));
    qReal s(4);
    auto b = reals({0, 0, 0, 0, 0});
    // The count of 4 has no effect on a scalar source: element 1 is set and the three after it
    // stay 0.
    b->assignRangeFrom(1, &s, 4, nullptr, 0);
    EXPECT_EQ(values(*b, 5), (std::vector<double>{0, 4, 0, 0, 0}));
}

TEST(RealArrayAssign, ImaginaryPartsAndBooleanSources) {
    const std::uint32_t dims[] = {2};
    arrays::qTestComplexVector z({1, 3}, {2, -4});
    auto a = reals({9, 9});
    a->imagPartFrom(&z, dims);
    EXPECT_EQ(values(*a, 2), (std::vector<double>{2, -4}));
    a->assignFrom(&z, dims, nullptr, 0);  // a complex source gives its real parts
    EXPECT_EQ(values(*a, 2), (std::vector<double>{1, 3}));
    auto flags = arrays::bools({1, 0});
    // The first argument is the destination index and the last the source index, so element 1
    // takes flags[0]. True becomes 1.0 in place of the 3 that was there.
    a->assignElementFrom(1, flags.get(), 0);
    EXPECT_EQ(a->data()[1], 1.0);
}

// --- strings ----------------------------------------------------------------------------------

TEST(RealArrayStrings, LengthsPositionsAndNumbersOfTexts) {
    const qString texts[] = {"hello", "HELLO", " -2.5e1x"};
    qStrArray strs(3, texts);
    const std::uint32_t dims[] = {3};
    auto a = reals({0, 0, 0});
    a->stringLengthsFrom(&strs, dims);
    // The leading space and the trailing x count towards the length, so the third text has 8
    // characters.
    EXPECT_EQ(values(*a, 3), (std::vector<double>{5, 5, 8}));
    qStr pattern("lo");
    // Positions count from 0, which puts "lo" at 3 in "hello". The search respects case, so
    // "HELLO" gives -1, the same as a text without the pattern.
    a->findSubstringFrom(&strs, &pattern, dims, nullptr);
    EXPECT_EQ(values(*a, 3), (std::vector<double>{3, -1, -1}));
    // The third element starts at 7 and the others at 0, so the -25 must have been parsed from the
    // text.
    auto n = reals({0, 0, 7});
    const qString numbers[] = {"12", "abc", "-2.5e1x"};
    qStrArray numberTexts(3, numbers);
    n->parseFrom(&numberTexts, dims);
    // A text that does not begin with a number gives 0. Characters after a number are ignored, so
    // "-2.5e1x" gives -25.
    EXPECT_EQ(values(*n, 3), (std::vector<double>{12, 0, -25}));
}

TEST(RealArrayStrings, FormatIntoWritesCapitalG) {
    auto a = reals({0.5, 1234567, 1e-5});
    const std::uint32_t dims[] = {3};
    qStrArray out(3, false);
    a->formatInto(&out, dims);
    // Six significant digits are kept, so 1234567 is rounded to 1.23457E+06. Trailing zeros are
    // dropped, which gives 0.5 and 1E-05.
    EXPECT_EQ(out.getStringAt(0), "0.5");
    EXPECT_EQ(out.getStringAt(1), "1.23457E+06");
    EXPECT_EQ(out.getStringAt(2), "1E-05");
}

// --- text forms --------------------------------------------------------------------------------

TEST(RealArrayText, ParseTextZeroFillsButParseTextAtKeeps) {
    // The text holds three numbers for four elements. The letters, the equals signs and the comma
    // are passed over, and ".5" counts as a number without a leading digit.
    const qString text = "x=1.5, y=-2e3 and .5";
    const std::uint32_t dims[] = {4};
    auto a = reals({9, 9, 9, 9});
    a->parseText(dims, text);
    EXPECT_EQ(values(*a, 4), (std::vector<double>{1.5, -2000, 0.5, 0}));
    auto b = reals({9, 9, 9, 9});
    qStr value(text);
    std::uint32_t offset = 0;
    b->parseTextAt(dims, &value, &offset);
    EXPECT_EQ(values(*b, 4), (std::vector<double>{1.5, -2000, 0.5, 9}));
    // The search for a fourth number runs to the end of the text, and the offset follows it there.
    EXPECT_EQ(offset, text.size());
}

TEST(RealArrayText, WordsStartingWithALetterAreSkippedWhole) {
    const std::uint32_t dims[] = {1};
    // The 12 inside "abc12" belongs to a word and must not be read as a number. With a single
    // element, reading it would go unnoticed if both numbers were the same, so the second text
    // checks a lone letter as well.
    for (const char* text : {"abc12 12", "a 12"}) {
        auto a = reals({0});
        a->parseText(dims, text);
        EXPECT_EQ(a->data()[0], 12.0) << text;
    }
}

TEST(RealArrayText, ParseTextAtAdvancesTheOffsetByWhatItRead) {
    qStr value("1 2 3 4");
    const std::uint32_t two[] = {2};
    auto a = reals({0, 0});
    std::uint32_t offset = 0;
    // The offset is both input and output: the first call reads 1 and 2, and the second goes on
    // from there and overwrites them with 3 and 4.
    a->parseTextAt(two, &value, &offset);
    a->parseTextAt(two, &value, &offset);
    EXPECT_EQ(values(*a, 2), (std::vector<double>{3, 4}));
    offset = 100;  // beyond the text: nothing happens
    a->parseTextAt(two, &value, &offset);
    EXPECT_EQ(offset, 100u);
}

TEST(RealArrayText, ZeroThresholdAndItsLimit) {
    // Values smaller in magnitude than the threshold print as 0, without a sign. The comparison is
    // strict, so 1e-10 at a threshold of 1e-10 is kept. A threshold of 1.0 turns the zeroing off:
    // 0.5 is printed at 1.0 but becomes 0 at 0.9.
    struct Case {
        double x, threshold;
        const char* text;
    } cases[] = {
        {-5e-11, 1e-10, "0 "}, {1e-10, 1e-10, "1e-10 "}, {0.5, 1.0, "0.5 "}, {0.5, 0.9, "0 "},
    };
    const std::uint32_t dims[] = {1};
    for (const Case& c : cases) {
        auto a = reals({c.x});
        std::ostringstream stream;
        const int width = 0;
        a->formatToStream(dims, stream, &width, &c.threshold);
        EXPECT_EQ(stream.str(), c.text) << c.x << " at " << c.threshold;
        // The same element goes through the string form with precision 6 and width 0, and both
        // outputs have to match the expected text.
        qStr into;
        a->formatIntoText(dims, &into, 6, 0, 0, &c.threshold);
        EXPECT_EQ(into.getString(), c.text);
    }
}

TEST(RealArrayText, FormatIntoTextAppendsWithWidthAndFlags) {
    auto a = reals({1, 2});
    const std::uint32_t dims[] = {2};
    const double off = 1.0;
    qStr into("v:");
    // The numbers after the target are precision, width and flags. The text is added after the
    // existing "v:", and with width 0 a space follows each number.
    a->formatIntoText(dims, &into, 6, 0, 0, &off);
    EXPECT_EQ(into.getString(), "v:1 2 ");
    qStr fixed;
    a->formatIntoText(dims, &fixed, 2, 6, 0x1000 | 0x0400, &off);  // fixed, showpos
    // With a width the padding separates the numbers and no space is added: each of the two fields
    // is exactly six characters, as in " +1.00".
    EXPECT_EQ(fixed.getString(), " +1.00 +2.00");
}

TEST(RealArrayText, FormatIntoTextStopsAtTheFullScratchBuffer) {
    const std::uint32_t n = 5000;
    auto a = std::make_unique<qRealArray>(n);
    // Each element prints as "123456 ", seven characters, so 5000 of them need 35000 and do not
    // fit into the buffer.
    for (std::uint32_t i = 0; i < n; ++i) a->data()[i] = 123456.0;
    const std::uint32_t dims[] = {n};
    const double off = 1.0;
    qStr into;
    a->formatIntoText(dims, &into, 6, 0, 0, &off);
    // The text is cut by characters, not by whole numbers: 4571 fields take 31997 characters, and
    // two characters of the next number still fit.
    EXPECT_EQ(into.getString().size(), 31999u);  // 32000 with the terminating NUL
}

TEST(RealArrayText, RunTimeInputStopsAtTheEndAndKeepsTheRest) {
    // The words a and x are skipped and the line break separates numbers as a space does. Two
    // numbers are found, so the third element keeps its 9.
    qTextInput input("a 1\n2.5 x");
    const std::uint32_t dims[] = {3};
    auto a = reals({9, 9, 9});
    a->readFromInput(dims, &input);
    EXPECT_EQ(values(*a, 3), (std::vector<double>{1, 2.5, 9}));
}

TEST(RealArrayFiles, TextAndBinaryDataFiles) {
    const std::uint32_t dims[] = {3};
    auto a = reals({1.5, -2, 1e-12});
    const double threshold = 1e-10;
    {
        // The second constructor argument chooses the format, false for text and true for raw
        // bytes.
        qDataFile text("values.txt", false);
        text.setDirectory(::testing::TempDir());
        text.clear();
        a->writeToFile(dims, &text, 0, &threshold);
        // The single element is written with width 5 and so gets two spaces of padding. Together
        // with the space after the 0, that makes three spaces in the line read back below.
        a->writeElementToFile(0, &text, 5, &threshold);
        text.close();
        text.open();
        std::string all;
        std::getline(text.stream(), all);
        EXPECT_EQ(all, "1.5 -2 0   1.5");
        // Reading the line has moved the position to the end, so it has to be set back before the
        // numbers can be read.
        text.seek(0);
        auto b = reals({9, 9, 9, 9});
        const std::uint32_t four[] = {4};
        b->readFromFile(four, &text);  // the end of the file keeps the rest
        // The third number comes back as 0 because 1e-12 was below the threshold when written. The
        // fourth is the element written on its own.
        EXPECT_EQ(values(*b, 4), (std::vector<double>{1.5, -2, 0, 1.5}));
    }
    {
        qDataFile raw("values.bin", true);
        raw.setDirectory(::testing::TempDir());
        raw.clear();
        a->writeToFile(dims, &raw, 0, &threshold);
        raw.close();
        // Three doubles of 8 bytes each, with no separators and no header.
        EXPECT_EQ(raw.size(), 24.0);
        raw.open();
        auto b = reals({0, 0, 0});
        b->readFromFile(dims, &raw);
        EXPECT_EQ(values(*b, 3), values(*a, 3));  // raw bytes: no zeroing
    }
}

TEST(RealArrayRaw, TapeAndFileStreamCarryTheBytesExactly) {
    auto a = reals({1.5, -0.0, 1e300});
    const std::uint32_t dims[] = {3};
    qTape tape(0);
    a->writeToTape(dims, tape);
    ASSERT_EQ(tape.position(), 24u);
    // The reader works on the buffer of the first tape, which therefore has to stay alive until
    // the reading is done.
    qTape reader(tape.buffer(), 24);
    auto b = reals({0, 0, 0});
    b->readFromTape(dims, reader);
    EXPECT_EQ(reader.error(), 0);
    // Comparing bits is needed for the second element, since -0.0 == 0.0 would hide a lost sign.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(arrays::sameBits(a->data()[i], b->data()[i]));
    // Little-endian layout of the first element, 1.5 = 0x3FF8000000000000.
    EXPECT_EQ(tape.buffer()[7], 0x3F);
    EXPECT_EQ(tape.buffer()[6], 0xF8);

    const std::string path = ::testing::TempDir() + "realarray_raw.bin";
    qFileStream out(path.c_str(), 'w');
    EXPECT_EQ(a->writeToFileStream(dims, out), 1);
    // The file is closed before it is opened again, so that the written bytes are there for the
    // reader.
    out.close();
    qFileStream in(path.c_str(), 'r');
    auto c = reals({0, 0, 0});
    EXPECT_EQ(c->readFromFileStream(dims, in), 1);
    EXPECT_EQ(values(*c, 3), values(*a, 3));
    const std::uint32_t more[] = {4};
    // The stream already stands at the end of its 24 bytes, so asking for four more elements must
    // be reported with 0, where a complete read gives 1.
    auto d = reals({0, 0, 0, 0});
    EXPECT_EQ(d->readFromFileStream(more, in), 0);  // past the end: the flag is set
}

}  // namespace
