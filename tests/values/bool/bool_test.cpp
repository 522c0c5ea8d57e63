/*
 * Exercises the scalar boolean value, a single byte behind the data interface it shares with reals
 * and vectors, through access, masks, comparisons, logic, parity, text and storage. Many tests
 * preload the receiver with a byte such as 5, 7 or 9, which is neither 0 nor 1, so a result that
 * was never written can be told from a real answer. Comparisons and parity read real operands and
 * leave their outcome in the boolean. The file tests write, close and reopen before reading, so
 * what is checked is what reached the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "values/bool/qbool.h"
#include "values/file/datafile.h"
#include "values/real/qreal.h"
#include "values/string/str.h"
#include "values/support/test_vector.h"
#include "values/support/text_input.h"

namespace {

// Dimension list of one element, passed wherever the interface asks for dimensions.
const std::uint32_t kDims[] = {1};

// An index selects nothing in a scalar: reads at 5, 9 and 3 reach the one value, so it can stand
// where an array is indexed.
TEST(BoolValue, AccessFactoriesAndSignTests) {
    qBool t(1), f(0);
    EXPECT_EQ(t.getReal(), 1.0L);
    EXPECT_EQ(f.getRealAt(5), 0.0L);
    EXPECT_EQ(t.getBoolAt(9), 1);
    // The element is the object itself and not a copy, so the caller must not delete it.
    EXPECT_EQ(t.getElementAt(3), &t);
    EXPECT_EQ(t.byteSize(kDims), 1u);
    const char two = 2;
    f.setBool(&two);  // the byte as given; it reads as true
    // getBool hands out the raw byte while getReal turns it into 1, so comparing getBool with 1 is
    // no test for truth.
    EXPECT_EQ(f.getBool(), 2);
    EXPECT_EQ(f.getReal(), 1.0L);
    f.clear(kDims);
    EXPECT_EQ(f.value, 0);

    // positive, non-negative, negative, non-positive, zero, non-zero
    const int ofTrue[] = {1, 1, 0, 0, 0, 1}, ofFalse[] = {0, 1, 0, 1, 1, 0};
    // Results are paired with the expected rows by position alone, so the calls must keep the
    // order of the six columns.
    const int gotTrue[] = {t.isPositiveAt(0), t.isNonNegativeAt(0), t.isNegativeAt(0),
                           t.isNonPositiveAt(0), t.isZeroAt(0), t.isNonZeroAt(0)};
    // f was cleared back to 0 above; with the earlier byte 2 it would read as true and the false
    // row would not apply.
    const int gotFalse[] = {f.isPositiveAt(0), f.isNonNegativeAt(0), f.isNegativeAt(0),
                            f.isNonPositiveAt(0), f.isZeroAt(0), f.isNonZeroAt(0)};
    for (int k = 0; k < 6; ++k) {
        // Both sides are reduced to truth, so a test may answer with any non-zero int.
        EXPECT_EQ(gotTrue[k] != 0, ofTrue[k] != 0) << k;
        EXPECT_EQ(gotFalse[k] != 0, ofFalse[k] != 0) << k;
    }

    int err = 0;
    // The caller owns what both factories return. The new object starts false, the clone carries
    // the value.
    std::unique_ptr<qData> fresh(t.newOfSameType(kDims, &err)), copy(t.clone(kDims, &err));
    EXPECT_EQ(fresh->getBool(), 0);
    EXPECT_EQ(copy->getBool(), 1);
    // Set up after the objects above exist, because the allocation that follows has to fail; the
    // factory then returns null and stores 36.
    heap::FailureGuard failing(0);
    EXPECT_EQ(t.newOfSameType(kDims, &err), nullptr);
    EXPECT_EQ(err, 36);
}

TEST(BoolValue, MasksDecideAssignmentAndClearing) {
    const qBool src(1), yes(1), no(0);
    qBool b(0);
    // The copy happens when the mask's truth differs from the sense: true with 0 writes, true with
    // 1 does not, false with 1 does.
    b.assignFrom(&src, kDims, &yes, 0);
    EXPECT_EQ(b.value, 1);
    b.value = 0;
    b.assignFrom(&src, kDims, &yes, 1);
    EXPECT_EQ(b.value, 0);
    b.assignFrom(&src, kDims, &no, 1);
    EXPECT_EQ(b.value, 1);
    b.clearByMask(kDims, &yes, 1);  // a non-zero flag clears only where the mask is false
    EXPECT_EQ(b.value, 1);
    b.clearByMask(kDims, &no, 1);
    EXPECT_EQ(b.value, 0);
    b.setAllTrue(kDims);
    EXPECT_EQ(b.value, 1);
    auto v = std::make_unique<qTestVector>(3);
    const double one = 1.0;
    v->setRealAt(2, &one);
    // b is true beforehand, so the 0 taken from the untouched element 1 proves a write; element 2
    // then sets it again.
    b.assignFromElement(v.get(), 1);
    EXPECT_EQ(b.value, 0);
    b.assignFromElement(v.get(), 2);
    EXPECT_EQ(b.value, 1);
}

TEST(BoolComparisons, TrueIsAboveFalseAndFromFormsAskTheOperandsClass) {
    const qBool t(1), f(0);
    // The inclusive forms are tried on equal operands, the one case that separates them from the
    // strict ones.
    EXPECT_TRUE(t.isGreater(&f) && t.isGreaterOrEqual(&t) && f.isLess(&t) && f.isLessOrEqual(&f));
    EXPECT_TRUE(t.isEqual(&t) && t.isNotEqual(&f) && !t.isGreater(&t));
    EXPECT_TRUE(t.containsValue(&t, kDims) && !t.containsValue(&f, kDims));

    // NaN is unequal even to itself, so its equalFrom case expects 0.
    const qReal two(2.0), three(3.0), nan(std::numeric_limits<double>::quiet_NaN());
    struct Case {
        // The two operands come first, then the dimensions of each; the receiver takes the
        // outcome.
        void (qBool::*from)(const qData*, const qData*, const std::uint32_t*, const std::uint32_t*);
        const qData *a, *b;
        int expected;
    };
    const Case cases[] = {
        {&qBool::greaterFrom, &three, &two, 1},      {&qBool::greaterFrom, &two, &three, 0},
        {&qBool::greaterOrEqualFrom, &two, &two, 1}, {&qBool::lessFrom, &two, &three, 1},
        {&qBool::lessOrEqualFrom, &three, &two, 0},  {&qBool::equalFrom, &two, &two, 1},
        {&qBool::notEqualFrom, &two, &three, 1},     {&qBool::equalFrom, &nan, &nan, 0},
        {&qBool::greaterFrom, &t, &f, 1},            {&qBool::lessFrom, &t, &f, 0},
    };
    for (const Case& c : cases) {
        qBool r(7);
        (r.*c.from)(c.a, c.b, kDims, kDims);
        EXPECT_EQ(r.value, c.expected);
    }
}

TEST(BoolLogic, TruthTablesOfAndOrXorNot) {
    const qBool t(1), f(0);
    const char two = 2;
    qBool raw(0);
    raw.setBool(&two);  // any non-zero byte is true
    struct Case {
        const qBool *a, *b;
        int andResult, orResult, xorResult;
    };
    // The last row pairs the bytes 1 and 2. Both are true, so and gives 1 and xor gives 0, where
    // bitwise operators would give 0 and 3.
    const Case cases[] = {{&t, &t, 1, 1, 0}, {&t, &f, 0, 1, 1}, {&f, &t, 0, 1, 1}, {&f, &f, 0, 0, 0}, {&t, &raw, 1, 1, 0}};
    for (const Case& c : cases) {
        // One receiver can serve all three forms in turn, since each result depends on the
        // operands and not on what r held.
        qBool r(9);
        r.andFrom(c.a, c.b, kDims, kDims);
        EXPECT_EQ(r.value, c.andResult);
        r.orFrom(c.a, c.b, kDims, kDims);
        EXPECT_EQ(r.value, c.orResult);
        r.xorFrom(c.a, c.b, kDims, kDims);
        EXPECT_EQ(r.value, c.xorResult);
        // The in-place forms overwrite their left operand, so each works on its own copy of a's
        // byte.
        qBool x(c.a->value), o(c.a->value), e(c.a->value);
        x.andInPlace(c.b, kDims);
        o.orInPlace(c.b, kDims);
        e.xorInPlace(c.b, kDims);
        EXPECT_EQ(x.value, c.andResult);
        EXPECT_EQ(o.value, c.orResult);
        EXPECT_EQ(e.value, c.xorResult);
    }
    qBool n(1);
    n.notInPlace(kDims);
    EXPECT_EQ(n.value, 0);
    n.notFrom(&f, kDims);
    EXPECT_EQ(n.value, 1);
    n.notFrom(&raw, kDims);
    EXPECT_EQ(n.value, 0);

    qBool result(0);
    // The result object is a running maximum: it starts false and a true value raises it to 1.
    t.maxInto(kDims, &result);
    EXPECT_EQ(result.value, 1);
}

TEST(BoolIntegerTests, OddAndEven) {
    struct Case {
        double x;
        int odd, even;
    };
    // Only whole numbers have a parity, so 3.5, infinity and NaN give 0 for both tests. Doubles
    // from 2^53 up are even integers, which makes 1e300 even.
    const Case cases[] = {
        {3, 1, 0},         {4, 0, 1},           {3.5, 0, 0},  {-3, 1, 0},  {0, 0, 1},   {-0.0, 0, 1},
        {2147483649.0, 1, 0},  // beyond the 32-bit range
        {-4294967297.0, 1, 0}, {1e300, 0, 1},   {std::numeric_limits<double>::infinity(), 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const qReal src(c.x);
        qBool odd(5), even(5);
        odd.isOddFrom(&src, kDims);
        even.isEvenFrom(&src, kDims);
        EXPECT_EQ(odd.value, c.odd);
        EXPECT_EQ(even.value, c.even);
    }
}

TEST(BoolText, TForStreamsDigitsForTexts) {
    std::ostringstream out;
    int width = 3;
    // Width 3 right-aligns the letter as "  T" with nothing after it; width 0 writes the letter
    // and one blank, "F ".
    qBool(1).formatToStream(kDims, out, &width, nullptr);
    width = 0;
    qBool(0).formatToStream(kDims, out, &width, nullptr);
    EXPECT_EQ(out.str(), "  TF ");

    struct Case {
        int b, width;
        const char* text;
    };
    // Width 0 again adds a blank, while widths 3 and 1 pad on the left only, so width 1 gives a
    // bare digit.
    const Case cases[] = {{1, 0, "1 "}, {0, 0, "0 "}, {1, 3, "  1"}, {0, 1, "0"}};
    for (const Case& c : cases) {
        qStr dst("b=");
        const double threshold = 1e-15;
        // Precision, flags and threshold play no part.
        qBool(static_cast<std::int8_t>(c.b)).formatIntoText(kDims, &dst, 9, c.width, 0x0002 | 0x0400, &threshold);
        EXPECT_EQ(dst.getString(), std::string("b=") + c.text);
    }
}

TEST(BoolText, ReadsTheNextDigit) {
    struct Case {
        const char* text;
        int expected;  // 5: unchanged
    };
    // A minus sign is passed over, and so is a whole word with its digits: in "x9 0" the 0 is
    // taken, not the 9. A non-zero digit such as 7 is stored as 1.
    const Case cases[] = {{"0", 0}, {"7", 1}, {"yes 1", 1}, {"no", 5}, {"-0", 0}, {"x9 0", 0}, {"", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qBool b(5);
        b.parseText(kDims, c.text);
        EXPECT_EQ(b.value, c.expected);
    }
    const qStr text("T: 1, F: 0");
    std::uint32_t offset = 0;
    qBool b(5);
    // The offset is read and then moved just past the digit used. The 1 is at index 3, giving 4;
    // the second call goes on from there to the 0 at index 9, giving 10.
    b.parseTextAt(kDims, &text, &offset);
    EXPECT_EQ(b.value, 1);
    EXPECT_EQ(offset, 4u);
    b.parseTextAt(kDims, &text, &offset);
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(offset, 10u);

    qTextInput input("flag 1\n  0\nnone");
    b.readFromInput(kDims, &input);
    EXPECT_EQ(b.value, 1);
    b.readElementFromInput(0, &input);
    EXPECT_EQ(b.value, 0);
    b.readFromInput(kDims, &input);
    EXPECT_EQ(b.value, 0);  // no digit left: unchanged
}

TEST(BoolStorage, OneByteOnTapesAndFileStreams) {
    qTape tape(0);
    qBool(1).writeToTape(kDims, tape);
    qBool(0).writeToTape(kDims, tape);
    ASSERT_EQ(tape.position(), 2u);
    EXPECT_EQ(tape.buffer()[0], 1);
    EXPECT_EQ(tape.buffer()[1], 0);
    qTape reader(tape.buffer(), 2);
    // a and b start as the opposite of what they should read, so a read that does nothing shows.
    qBool a(0), b(1), c(7);
    a.readFromTape(kDims, reader);
    b.readFromTape(kDims, reader);
    c.readFromTape(kDims, reader);  // at the end: nothing read
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(c.value, 7);

    const auto path = std::filesystem::temp_directory_path() / ("pelmor-bool-" + std::to_string(std::random_device{}()));
    {
        qFileStream out(path.string().c_str(), 'w');
        EXPECT_EQ(qBool(1).writeToFileStream(kDims, out), 1);
        // Output may still be buffered until the close, and the reads below would mean nothing if
        // it failed.
        ASSERT_TRUE(out.close());
    }
    qFileStream in(path.string().c_str(), 'r');
    qBool d(0), e(3);
    // The return value is 1 when the byte was read and 0 at the end of the file, where the value
    // stays as it was.
    EXPECT_EQ(d.readFromFileStream(kDims, in), 1);
    EXPECT_EQ(d.value, 1);
    EXPECT_EQ(e.readFromFileStream(kDims, in), 0);
    EXPECT_EQ(e.value, 3);
    // Some systems refuse to remove a file that is still open.
    in.close();
    std::filesystem::remove(path);
}

TEST(BoolStorage, DataFilesInTextAndBinary) {
    const auto folder = std::filesystem::temp_directory_path() / ("pelmor-bool-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    // Reads in binary mode, so line ends appear as they are stored.
    auto bytesOf = [&](const char* name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    {
        qDataFile file("flags.txt", false);
        file.setDirectory(folder.string());
        file.clear();
        qBool(1).writeToFile(kDims, &file, 0, nullptr);
        qBool(0).writeToFile(kDims, &file, 0, nullptr);
        file.stream() << '\n';
        qBool(1).writeElementToFile(0, &file, 3, nullptr);
        file.stream() << '\n';
        file.close();
    }
    // Width 0 gives "1 " and "0 ", width 3 gives "  1", and each '\n' put into the stream is
    // stored as \r\n.
    EXPECT_EQ(bytesOf("flags.txt"), "1 0 \r\n  1\r\n");
    {
        qDataFile file("flags.txt", false);
        file.setDirectory(folder.string());
        file.open();
        // The file holds three digits, so the fourth read finds none and d keeps its 5.
        qBool a(0), b(1), c(0), d(5);
        a.readFromFile(kDims, &file);
        b.readFromFile(kDims, &file);
        c.readElementFromFile(0, &file);
        d.readFromFile(kDims, &file);
        EXPECT_EQ(a.value, 1);
        EXPECT_EQ(b.value, 0);
        EXPECT_EQ(c.value, 1);
        EXPECT_EQ(d.value, 5);
    }
    {
        qDataFile file("flags.bin", true);
        file.setDirectory(folder.string());
        file.clear();
        qBool(1).writeToFile(kDims, &file, 0, nullptr);
        qBool(0).writeToFile(kDims, &file, 0, nullptr);
        file.close();
    }
    // The length is spelled out because the second byte is zero and would end a plain C string.
    // Binary values have no separators.
    EXPECT_EQ(bytesOf("flags.bin"), std::string("\x01\x00", 2));
    {
        qDataFile file("flags.bin", true);
        file.setDirectory(folder.string());
        file.open();
        qBool a(0), b(1), c(5);
        a.readFromFile(kDims, &file);
        b.readFromFile(kDims, &file);
        c.readFromFile(kDims, &file);
        EXPECT_EQ(a.value, 1);
        EXPECT_EQ(b.value, 0);
        EXPECT_EQ(c.value, 5);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
