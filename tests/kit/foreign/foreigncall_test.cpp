/*
 * Calls C functions whose signatures are given only at run time, as numeric type codes. Each test
 * prepares a call from a result code and argument codes, passes an array of pointers to the
 * argument values, and reads the answer back from a raw byte buffer. Preparing comes first, and
 * the codes and type table are kept beside the call for as long as it is used. The small C
 * functions below are the targets; their results would come out wrong if a value travelled in the
 * wrong width or sign.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/foreign/foreigncall.h"

namespace {

struct Pair {
    double re, im;
};

extern "C" {
double addTwo(double a, double b) { return a + b; }
std::int8_t negateByte(std::int8_t x) { return static_cast<std::int8_t>(-x); }
std::uint8_t byteOf(unsigned x) { return static_cast<std::uint8_t>(x); }
std::int16_t shortOf(int x) { return static_cast<std::int16_t>(x); }
std::uint32_t twice(std::uint32_t x) { return 2 * x; }
float halfOf(float x) { return x / 2; }
Pair swapPair(Pair p) { return {p.im, p.re}; }
// Takes four arguments of different kinds and widths, so that one passed in the wrong place or
// form changes the sum.
double sumOf(const double* v, int n, std::uint16_t scale, signed char offset) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += v[i];
    return s * scale + offset;
}
void* same(void* p) { return p; }
// The only trace that count() leaves, as it takes and returns nothing.
int calls = 0;
void count() { ++calls; }
}

// A prepared call with its type table.
struct Prepared {
    // The members are initialised in the order they are declared, so codes must stay declared
    // before table: the table's size is computed from codes, the argument itself having been moved
    // from by then.
    Prepared(int result, std::vector<std::uint8_t> args)
        : codes(std::move(args)), table(kit::ForeignCall::tableBytes(static_cast<int>(codes.size()))) {
        prepared = call.prepare(result, codes.data(), static_cast<int>(codes.size()), table.data());
    }
    std::vector<std::uint8_t> codes;
    std::vector<unsigned char> table;
    kit::ForeignCall call;
    bool prepared = false;
};

template <class R>
R resultOf(const unsigned char* area) {
    // Copying the bytes reads the value without treating the byte buffer as an object of type R,
    // which the aliasing rules forbid.
    R r;
    std::memcpy(&r, area, sizeof r);
    return r;
}

TEST(ForeignCall, ScalarsOfEveryWidthGoAndComeBack) {
    // Each call overwrites this buffer, so a result is read before the next call is made.
    alignas(16) unsigned char result[kit::ForeignCall::resultBytes];

    Prepared add(8, {8, 8});
    ASSERT_TRUE(add.prepared);
    EXPECT_EQ(add.call.argCount(), 2);
    double a = 1.25, b = 2.5;
    void* args[] = {&a, &b};
    add.call.call(reinterpret_cast<void*>(&addTwo), result, args);
    EXPECT_EQ(resultOf<double>(result), 3.75);

    // Narrow integer results come back widened to 64 bits by their sign.
    Prepared neg(1, {1});
    std::int8_t five = 5;
    void* one[] = {&five};
    neg.call.call(reinterpret_cast<void*>(&negateByte), result, one);
    // Reading all 64 bits shows that the upper bytes are written too; otherwise bytes of the
    // earlier 3.75 would remain in them.
    EXPECT_EQ(resultOf<std::int64_t>(result), -5);

    Prepared byte(2, {6});
    // Above 127 on purpose: widened by sign, the byte 250 would come back as -6.
    unsigned big = 250;
    void* bigArg[] = {&big};
    byte.call.call(reinterpret_cast<void*>(&byteOf), result, bigArg);
    EXPECT_EQ(resultOf<std::uint64_t>(result), 250u);

    Prepared shortCall(3, {5});
    int minus = -300;
    void* minusArg[] = {&minus};
    shortCall.call.call(reinterpret_cast<void*>(&shortOf), result, minusArg);
    EXPECT_EQ(resultOf<std::int64_t>(result), -300);

    Prepared unsignedCall(6, {6});
    // Doubled, this is 4000000000, which fits 32 bits only as an unsigned number.
    std::uint32_t two = 2000000000;
    void* twoArg[] = {&two};
    unsignedCall.call.call(reinterpret_cast<void*>(&twice), result, twoArg);
    EXPECT_EQ(resultOf<std::uint32_t>(result), 4000000000u);

    Prepared floatCall(7, {7});
    float three = 3;
    void* threeArg[] = {&three};
    floatCall.call.call(reinterpret_cast<void*>(&halfOf), result, threeArg);
    EXPECT_EQ(resultOf<float>(result), 1.5f);
}

TEST(ForeignCall, ComplexNumbersTravelAsTwoDoubles) {
    alignas(16) unsigned char result[kit::ForeignCall::resultBytes];
    Prepared swap(9, {9});
    Pair p{1, -2};
    void* args[] = {&p};
    swap.call.call(reinterpret_cast<void*>(&swapPair), result, args);
    const Pair r = resultOf<Pair>(result);
    EXPECT_EQ(r.re, -2);
    EXPECT_EQ(r.im, 1);
}

TEST(ForeignCall, CodesThatPassNothingAreLeftOut) {
    alignas(16) unsigned char result[kit::ForeignCall::resultBytes];
    // Codes 0, 11 and 12 pass nothing: four arguments remain.
    Prepared sum(8, {10, 0, 5, 12, 4, 11, 1});
    ASSERT_TRUE(sum.prepared);
    EXPECT_EQ(sum.call.argCount(), 4);
    const double v[] = {1, 2, 3};
    const double* address = v;
    int n = 3;
    std::uint16_t scale = 10;
    signed char offset = -1;
    // There are entries only for the four codes that pass something, in their order: 10, 5, 4, 1.
    // Each entry points to a value, so for the pointer argument it is the address of the variable
    // holding the pointer, not the array itself.
    void* args[] = {&address, &n, &scale, &offset};
    sum.call.call(reinterpret_cast<void*>(&sumOf), result, args);
    // (1 + 2 + 3) * 10 - 1.
    EXPECT_EQ(resultOf<double>(result), 59);

    Prepared pointer(10, {10});
    void* mine = &n;
    void* pointerArg[] = {&mine};
    pointer.call.call(reinterpret_cast<void*>(&same), result, pointerArg);
    EXPECT_EQ(resultOf<void*>(result), mine);

    // No arguments and no result.
    Prepared none(0, {});
    ASSERT_TRUE(none.prepared);
    const int before = calls;
    // With no arguments, the argument array may be null.
    none.call.call(reinterpret_cast<void*>(&count), result, nullptr);
    EXPECT_EQ(calls, before + 1);
}

TEST(ForeignCall, ANegativeCountIsRefused) {
    kit::ForeignCall call;
    // The count must be refused before either null pointer is read, and the call must stay
    // unprepared.
    EXPECT_FALSE(call.prepare(8, nullptr, -1, nullptr));
    EXPECT_FALSE(call.prepared());
}

}  // namespace
