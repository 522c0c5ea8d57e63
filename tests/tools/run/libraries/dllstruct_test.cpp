// Structures passed to a user library: packed without gaps as the library
// declares them (#pragma pack(1), 8-byte pointers), read back after the
// call, and the checks of their members.
#include <cstring>
#include <string>

#include "tests/tools/run/libraries/dll_support.h"
#include "values/typecodes.h"

namespace {

using dlltest::callProgram;
using dlltest::doubles;
using dlltest::realAt;

// Adds nothing to BindingTest; it only gives the structure tests a suite of their own on the base
// fixture's set-up.
class DllStructure : public dlltest::BindingTest {};

// Zero means the program ran through; an error comes back as a negative code. The status is
// dropped, so the tests that expect an error call slice() themselves.
int run(runtest::Program& p) {
    int status = 0;
    return p.runToEnd(&status);
}

// The library's own view of a layout: size * 10000 + two offsets.
double layoutOf(const char* function) {
    // The one row describes the return value, as no operand names go with it. The longer lists
    // below start with such a row too; their member rows stand between the two 12 rows, in the
    // order of the names.
    runtest::Program p(callProgram("", function, {"5 0 1 0 0"}, {}));
    // The first offset is weighted by 100: 13 * 10000 + 1 * 100 + 5 = 130105. A failed run gives
    // -1, which no layout can equal.
    return run(p) == 0 ? p.real("r") : -1;
}

// Copies the bytes out because packed members are not aligned: an int at offset 1 must not be read
// through a cast pointer. T has to be trivially copyable, and offset + sizeof(T) must stay within
// the buffer, which is not checked here.
template <class T>
T bytesAt(const qVar* s, std::size_t offset) {
    T value{};
    std::memcpy(&value, s->value->getBoolBuffer() + offset, sizeof value);
    return value;
}

TEST_F(DllStructure, CharIntDoubleIsThirteenBytesWithoutGaps) {
    // The library's layout: 13 bytes, the int at 1, the double at 5.
    EXPECT_EQ(layoutOf("s1_layout"), 130105);
    // The structure variable had another size: it is given the structure's.
    runtest::Program p(callProgram("    var c real = 7\n    var i real = 100\n    var d real = 3.5\n"
                                   "    var s boolvector dims=3 data=010203\n",
                                   "s1_use",
                                   {"8 0 1 0 0", "12 0 0 0 0", "1 0 1 0 0", "5 0 1 0 0", "8 0 1 0 0", "12 0 0 0 0"},
                                   {"c", "i", "d", "s"}));
    ASSERT_EQ(run(p), 0);
    // 7 + 100 + 3.5: the sum is right only if the library found the three members at its own
    // offsets.
    EXPECT_EQ(p.real("r"), 110.5);
    // The members come back from the bytes the library left.
    EXPECT_EQ(p.real("c"), 8);
    EXPECT_EQ(p.real("i"), 200);
    EXPECT_EQ(p.real("d"), 1.75);
    qVar* s = p.mainVar("s");
    ASSERT_EQ(s->dimCount, 1);
    EXPECT_EQ(s->dims[0], 13u);
    // The raw bytes must agree with the variables: the char at 0, the int in 1 to 4, the double in
    // 5 to 12, which ends the 13 bytes.
    EXPECT_EQ(bytesAt<char>(s, 0), 8);
    EXPECT_EQ(bytesAt<int>(s, 1), 200);
    EXPECT_EQ(bytesAt<double>(s, 5), 1.75);
}

TEST_F(DllStructure, APointerMemberTakesEightBytes) {
    // The library's layout: 16 bytes, the pointer at 4, the int after it at 12.
    EXPECT_EQ(layoutOf("s2_layout"), 160412);
    runtest::Program p(callProgram("    var n real = 3\n    var v real dims=3 data=" + doubles({1, 2, 3}) +
                                       "\n    var tail real = 0\n    var s boolvector\n",
                                   "s2_use",
                                   {"8 0 1 0 0", "12 0 0 0 0", "5 0 1 0 0", "8 1 0 0 0", "5 0 1 0 0", "12 0 0 0 0"},
                                   {"n", "v", "tail", "s"}));
    ASSERT_EQ(run(p), 0);
    // 1 + 2 + 3, read through the pointer member. The library then writes through it too, so v
    // itself changes although its elements are not part of the 16 bytes.
    EXPECT_EQ(p.real("r"), 6);
    qVar* v = p.mainVar("v");
    EXPECT_EQ(realAt(v, 0), 10);
    EXPECT_EQ(realAt(v, 2), 30);
    EXPECT_EQ(p.real("tail"), 99);
    qVar* s = p.mainVar("s");
    EXPECT_EQ(s->dims[0], 16u);
    // The structure holds the address of v's own storage, and v still has that storage after the
    // call.
    EXPECT_EQ(bytesAt<void*>(s, 4), v->value->getStorage());
}

TEST_F(DllStructure, TextsFillTheirFieldWithNuls) {
    runtest::Program p(callProgram("    var name string = \"abc\"\n    var x real = 5\n    var s boolvector\n", "s3_use",
                                   {"5 0 1 0 0", "12 0 0 0 0", "1 1 0 8 0", "5 0 1 0 0", "12 0 0 0 0"},
                                   {"name", "x", "s"}));
    ASSERT_EQ(run(p), 0);
    // The library found "abc" and five NULs.
    EXPECT_EQ(p.real("r"), 1);
    EXPECT_EQ(p.mainVar("name")->value->getString(), "xyz");
    // The number behind the text starts at byte 8, so a field filled to any other width would
    // spoil it.
    EXPECT_EQ(p.real("x"), 42);
}

TEST_F(DllStructure, AMatrixMemberLiesRowAfterRow) {
    const std::string matrix = "    var m real dims=2,3 data=" + doubles({1, 2, 3, 4, 5, 6}) + "\n    var s boolvector\n";
    runtest::Program p(callProgram(matrix, "s4_use", {"8 0 1 0 0", "12 0 0 0 0", "8 2 0 2 3", "12 0 0 0 0"}, {"m", "s"}));
    ASSERT_EQ(run(p), 0);
    // 14 is 1*1 + 2*2 + 3*3 and 182 is 4*11 + 5*12 + 6*13; unlike a plain sum, such a total
    // depends on where the elements lie.
    EXPECT_EQ(p.real("r"), 14 + 182);
    qVar* m = p.mainVar("m");
    // Element (i, j) has grown by 100 * i + j, for example 6 at (1, 2) to 108, so a swapped row or
    // column shows.
    const double expected[2][3] = {{1, 3, 5}, {104, 106, 108}};
    for (std::uint32_t i = 0; i < 2; ++i)
        for (std::uint32_t j = 0; j < 3; ++j)
            EXPECT_EQ(static_cast<double>(m->value->getElementAt(i)->getRealAt(j)), expected[i][j]);
    qVar* s = p.mainVar("s");
    // Byte 24 is three doubles of 8 bytes in: the first element of the second row.
    EXPECT_EQ(bytesAt<double>(s, 24), 104);

    // Another shape is refused before the library is called.
    runtest::Program q(callProgram("    var m real dims=2,2 data=" + doubles({1, 2, 3, 4}) + "\n    var s boolvector\n",
                                   "s4_use", {"8 0 1 0 0", "12 0 0 0 0", "8 2 0 2 3", "12 0 0 0 0"}, {"m", "s"}));
    int status = 0;
    // The run returns the error code negated, while errorMessage() takes it positive. The message
    // ends with the operand at fault.
    EXPECT_EQ(q.slice(&status), -18);
    EXPECT_EQ(q.ex().errorMessage(18), "Error at line 1: " + std::string(qExecutor::errorText(18)) + " (m)   ");
}

TEST_F(DllStructure, ShortElementsAndABooleanByValue) {
    runtest::Program p(callProgram("    var v real dims=4 data=" + doubles({1, -2, 3, -4}) +
                                       "\n    var flag bool = false\n    var s boolvector\n",
                                   "s5_use", {"5 0 1 0 0", "12 0 0 0 0", "3 1 0 4 0", "2 0 1 0 0", "12 0 0 0 0"},
                                   {"v", "flag", "s"}));
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(p.real("r"), -2);
    qVar* v = p.mainVar("v");
    EXPECT_EQ(realAt(v, 0), -1);
    EXPECT_EQ(realAt(v, 3), 4);
    EXPECT_EQ(p.mainVar("flag")->value->getBool(), 1);
    // Four shorts of 2 bytes and a boolean of 1, with no padding behind it.
    EXPECT_EQ(p.mainVar("s")->dims[0], 9u);
}

TEST_F(DllStructure, AReplacedPointerIsAnInternalErrorAndNothingStaysConverted) {
    // The library puts another array in place of v and writes 7 into
    // `after`, which it received converted to an int.
    runtest::Program p(callProgram("    var n real = 3\n    var v real dims=3 data=" + doubles({1, 2, 3}) +
                                       "\n    var tail real = 0\n    var s boolvector\n    var after real = 1\n",
                                   "s2_replace",
                                   {"0 0 0 0 0", "12 0 0 0 0", "5 0 1 0 0", "8 1 0 0 0", "5 0 1 0 0", "12 0 0 0 0",
                                    "5 0 0 0 0"},
                                   {"n", "v", "tail", "s", "after"}));
    int status = 0;
    EXPECT_EQ(p.slice(&status), -35);
    EXPECT_EQ(p.ex().errorMessage(35), "Fatal Error at line 1: " + std::string(qExecutor::errorText(35)) + "   ");
    qVar* after = p.mainVar("after");
    EXPECT_EQ(after->conversionMark, 0);
    // Neither the 1 it started with nor the 7 the library wrote: the failed call does not deliver
    // its results.
    EXPECT_EQ(dlltest::realOf(after), 0);
}

// Rows and members are those of the thirteen-byte test, so only the type of s can cause the
// refusal.
TEST_F(DllStructure, AStructureOperandMustBeAStructureVariable) {
    runtest::Program p(callProgram("    var c real = 7\n    var i real = 100\n    var d real = 3.5\n    var s real = 1\n",
                                   "s1_use",
                                   {"8 0 1 0 0", "12 0 0 0 0", "1 0 1 0 0", "5 0 1 0 0", "8 0 1 0 0", "12 0 0 0 0"},
                                   {"c", "i", "d", "s"}));
    int status = 0;
    EXPECT_EQ(p.slice(&status), -25);
    EXPECT_EQ(p.ex().errorMessage(25), "Error at line 1: Type error (s)   ");
}

}  // namespace
