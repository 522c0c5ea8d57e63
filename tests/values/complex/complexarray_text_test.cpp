// The complex array's text forms and data-file input and output.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "core/text/numformat.h"
#include "values/file/datafile.h"
#include "values/support/string_doubles.h"
#include "values/support/text_input.h"
#include "complexarray_support.h"

using namespace complexarraytest;

namespace {

// A string array stand-in: formatInto writes element by element.
class qTestTexts : public qData {
public:
    explicit qTestTexts(std::uint32_t n) : texts_(n) {}
    qString& getStringAt(std::uint32_t i) const override { return texts_[i]; }
    void setStringAt(std::uint32_t i, const qString& text) override { texts_[i] = text; }
    // The single-text form is element 0, so the object needs a length of at least 1 before this is
    // called.
    qString& getString() const override { return texts_[0]; }

private:
    // Mutable because the getters are const yet hand out references that callers write through.
    mutable std::vector<qString> texts_;
};

// The before text goes into the stream ahead of the call, so a test can start the array's output
// at a column other than 0.
std::string displayed(const qComplexArray& a, std::uint32_t n, int width, double threshold,
                      const std::string& before = {}) {
    std::ostringstream out;
    out << before;
    const std::uint32_t dims[] = {n};
    a.formatToStream(dims, out, &width, &threshold);
    return out.str();
}

std::unique_ptr<qDataFile> dataFile(const ScratchFolder& folder, const char* name, bool binary) {
    auto file = std::unique_ptr<qDataFile>(new qDataFile(name, binary));
    file->setDirectory(folder.text());
    return file;
}

}  // namespace

TEST(ComplexArrayText, DisplayFormWritesSignedImaginaryParts) {
    auto a = complexArray({{1.5, -0.25}, {2, 0}});
    EXPECT_EQ(displayed(*a, 2, 0, 1e-10), "1.5-0.25i 2+0i ");
    // Each element fills two fields, counted from where the text began, so
    // the second lines up at column 16 although the first took 14.
    EXPECT_EQ(displayed(*a, 2, 8, 1e-10), "     1.5-0.25i         2+0i     ");
    // Columns count from the stream's own start, not from this call's.
    EXPECT_EQ(displayed(*a, 1, 8, 1e-10, "ab"), "ab     1.5-0.25i  ");
    // An element that overran its two fields takes the blanks from the next.
    auto b = complexArray({{1.5, -0.25}, {1, 0}});
    // The first element takes 11 characters, one more than its two fields of 5. The second then
    // gets one trailing blank instead of two, and the line ends at column 20 as planned.
    EXPECT_EQ(displayed(*b, 2, 5, 1e-10), "  1.5-0.25i    1+0i ");
    // The stream's own flags and precision shape the numbers.
    std::ostringstream fixed;
    fixed.setf(std::ios_base::fixed, std::ios_base::floatfield);
    fixed.precision(2);
    const std::uint32_t one[] = {1};
    const int noWidth = 0;
    const double threshold = 1e-10;
    a->formatToStream(one, fixed, &noWidth, &threshold);
    EXPECT_EQ(fixed.str(), "1.50-0.25i ");
}

TEST(ComplexArrayText, DisplayFormZeroesSmallPartsButKeepsTheirSign) {
    auto tiny = complexArray({{1, -1e-20}});
    // The part is zeroed but its minus stays, so the sign is taken from the value before the
    // threshold is applied.
    EXPECT_EQ(displayed(*tiny, 1, 0, 1e-10), "1-0i ");
    EXPECT_EQ(displayed(*tiny, 1, 0, 1), "1-1e-20i ");  // zeroing off from 0.9 up
    EXPECT_EQ(displayed(*tiny, 1, 0, 0.9), "1-1e-20i ");
    auto minusZero = complexArray({{2, -0.0}});
    // A stored -0.0 prints a plus: the sign depends on the value being below zero, not on the sign
    // bit.
    EXPECT_EQ(displayed(*minusZero, 1, 0, 1e-10), "2+0i ");
}

TEST(ComplexArrayText, FormatIntoWritesOneStringPerElement) {
    auto a = complexArray({{1, -2}, {0.5, 1e10}});
    const std::uint32_t dims[] = {2};
    qTestTexts texts(2);
    a->formatInto(&texts, dims);
    // This form joins the parts with a fixed " + ", so a negative imaginary part keeps its own
    // minus after it. The stream form folds the two into one sign.
    EXPECT_EQ(texts.getStringAt(0), "1 + -2i");
    EXPECT_EQ(texts.getStringAt(1), "0.5 + 1E+10i");
}

TEST(ComplexArrayText, FormatIntoTextAppendsThePartsAsNumbers) {
    auto a = complexArray({{1, 2}, {3e-12, -4}});
    const std::uint32_t one[] = {1}, two[] = {2};
    const double threshold = 1e-10;
    qTestTexts text(1);
    text.getString() = "x";
    a->formatIntoText(one, &text, 6, 0, 0, &threshold);
    EXPECT_EQ(text.getString(), "x1 2 ");

    text.getString().clear();
    // The precision comes before the width: 2 decimals in fields of 6. With a width the fields
    // touch, with no blank added after a number. The 3e-12 falls below the threshold and prints as
    // 0.00.
    a->formatIntoText(two, &text, 2, 6, numformat::fmtFixed, &threshold);
    EXPECT_EQ(text.getString(), "  1.00  2.00  0.00 -4.00");

    // Zeroing is still on at exactly 0.9 here.
    const double nineTenths = 0.9;
    auto b = complexArray({{0.5, 2}});
    text.getString().clear();
    b->formatIntoText(one, &text, 6, 0, 0, &nineTenths);
    EXPECT_EQ(text.getString(), "0 2 ");
}

TEST(ComplexArrayText, ParseTextReadsPairsAndZeroesWhatIsMissing) {
    const std::uint32_t dims[] = {2};
    auto a = complexArray({{9, 9}, {9, 9}});
    a->parseText(dims, "1+2i, 3-4i");
    EXPECT_EQ(elements(*a, 2), (std::vector<Z>{{1, 2}, {3, -4}}));
    a->parseText(dims, "5 6 7");
    // The 7 has no partner, so its element becomes 0+0i rather than 7+0i, and the old 9s are
    // overwritten.
    EXPECT_EQ(elements(*a, 2), (std::vector<Z>{{5, 6}, {0, 0}}));
    // The display form reads back.
    auto b = complexArray({{1.5, -0.25}, {-2, 8}});
    const std::string shown = displayed(*b, 2, 0, 1e-10);
    a->parseText(dims, shown);
    EXPECT_EQ(elements(*a, 2), elements(*b, 2));
}

TEST(ComplexArrayText, ParseTextAtAdvancesOverWhatItTook) {
    const std::uint32_t one[] = {1}, two[] = {2};
    qTestTexts text(1);
    text.getString() = "1 2 3 4";
    auto a = complexArray({{9, 9}, {9, 9}});
    std::uint32_t offset = 0;
    a->parseTextAt(one, &text, &offset);
    EXPECT_EQ(elements(*a, 1), (std::vector<Z>{{1, 2}}));
    // The offset stops right after "1 2", before the blank, and the next call skips that blank
    // itself. It is kept by the caller, so calls can go on through one text.
    EXPECT_EQ(offset, 3u);
    // Stops at the first missing number without zeroing.
    a->parseTextAt(two, &text, &offset);
    EXPECT_EQ(elements(*a, 2), (std::vector<Z>{{3, 4}, {9, 9}}));
    EXPECT_EQ(offset, 7u);
    a->parseTextAt(two, &text, &offset);  // past the end: nothing
    EXPECT_EQ(offset, 7u);
}

TEST(ComplexArrayText, RunTimeInputStopsAtTheFirstMissingNumber) {
    const std::uint32_t dims[] = {3};
    // Words that aren't numbers are passed over, and line breaks count as blanks. The 5 is stored
    // before the input runs out, so the last element keeps its old imaginary part and reads 5+9i.
    qTextInput input("re 1 im -2\n3.5 x 4\n5");
    auto a = complexArray({{9, 9}, {9, 9}, {9, 9}});
    a->readFromInput(dims, &input);
    EXPECT_EQ(elements(*a, 3), (std::vector<Z>{{1, -2}, {3.5, 4}, {5, 9}}));

    qTextInput more("7");
    a->readElementFromInput(2, &more);
    EXPECT_EQ(elements(*a, 3)[2], Z(7, 9));
}

TEST(ComplexArrayText, BinaryDataFilesHoldTheTwoBlocks) {
    ScratchFolder folder;
    auto a = complexArray({{1, 2}, {3, 4}});
    const std::uint32_t dims[] = {2};
    auto file = dataFile(folder, "c.bin", true);
    file->clear();
    a->writeToFile(dims, file.get(), 0, nullptr);
    // The file is closed before its bytes are read from the folder, so that buffered output has
    // reached the disk.
    file->close();
    const std::string bytes = folder.bytes("c.bin");
    ASSERT_EQ(bytes.size(), 32u);
    double stored[4];
    std::memcpy(stored, bytes.data(), 32);
    EXPECT_EQ(stored[0], 1.0);
    EXPECT_EQ(stored[1], 3.0);
    EXPECT_EQ(stored[2], 2.0);
    EXPECT_EQ(stored[3], 4.0);

    file->open();
    qComplexArray b(2);
    b.readFromFile(dims, file.get());
    EXPECT_EQ(elements(b, 2), elements(*a, 2));
}

TEST(ComplexArrayText, TextDataFilesRoundTrip) {
    ScratchFolder folder;
    auto a = complexArray({{1, 2}, {-3.25, 1e-12}});
    const std::uint32_t dims[] = {2};
    const double threshold = 1e-10;
    auto file = dataFile(folder, "c.txt", false);
    file->clear();
    a->writeToFile(dims, file.get(), 0, &threshold);
    // The first write has no width and puts a blank after each number. This one sets 1 and 2
    // right-aligned in fields of 5.
    a->writeElementToFile(0, file.get(), 5, &threshold);
    file->close();
    EXPECT_EQ(folder.bytes("c.txt"), "1 2 -3.25 0     1    2");

    file->open();
    qComplexArray b(3);
    const std::uint32_t three[] = {3};
    // Reading goes by blanks, not by columns, so both layouts read back as one run of three pairs.
    // The 1e-12 was written as 0 and does not come back.
    b.readFromFile(three, file.get());
    EXPECT_EQ(elements(b, 3), (std::vector<Z>{{1, 2}, {-3.25, 0}, {1, 2}}));
}
