/*
 * Makes C function pointers at run time and calls them as C code would, with each call arriving in
 * a handler. The handler reads its arguments through an array of pointers and stores its answer in
 * a ForeignResult, which is then returned in the declared type. The second test puts both
 * directions together: a ForeignCall runs a C function that calls back into a handler, and the
 * handler leaves that whole call through a ForeignJump.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/foreign/foreigncall.h"
#include "kit/foreign/foreigncallback.h"

namespace {

// A call-back made at run time with its type table.
struct Made {
    // As codes is declared before table, it is already filled when the table is sized from it.
    // Both vectors and the entry live in this object, which the tests keep alive while they use
    // its function pointer.
    Made(int result, std::vector<std::uint8_t> args, kit::ForeignCallback::Handler handler, void* data = nullptr)
        : codes(std::move(args)), table(kit::ForeignCallback::tableBytes(static_cast<int>(codes.size()))) {
        made = entry.prepare(result, codes.data(), static_cast<int>(codes.size()), table.data(), handler, data);
    }
    std::vector<std::uint8_t> codes;
    std::vector<unsigned char> table;
    kit::ForeignCallback entry;
    bool made = false;
};

template <class T>
T arg(void** args, int i) {
    // T must be the type that the code at this position stands for, because its size decides how
    // many bytes are copied.
    T v;
    std::memcpy(&v, args[i], sizeof v);
    return v;
}

// The C side, as a library calls.
extern "C" {
double callDoubleInt(double (*f)(double, int), double x, int n) { return f(x, n); }
}

TEST(ForeignCallback, ArgumentsArriveAndEachResultKindReturnsInItsForm) {
    Made sum(8, {8, 5}, [](void*, void** args, kit::ForeignResult& r) { r.real = arg<double>(args, 0) * arg<int>(args, 1); });
    ASSERT_TRUE(sum.made);
    auto* f = reinterpret_cast<double (*)(double, int)>(sum.entry.entry());
    EXPECT_EQ(callDoubleInt(f, 2.5, 4), 10);

    // Integers are narrowed to their type, then widened as C widens them.
    auto give = [](void* data, void**, kit::ForeignResult& r) { r.integer = *static_cast<std::int64_t*>(data); };
    // The handler gets the address of this variable and reads it when called. The low byte of -3
    // is 0xFD, or 253 unsigned, and its low 16 bits are 0xFFFD, or 65533.
    std::int64_t value = -3;
    Made schar(1, {}, give, &value);
    EXPECT_EQ(reinterpret_cast<signed char (*)()>(schar.entry.entry())(), -3);
    Made uchar(2, {}, give, &value);
    EXPECT_EQ(reinterpret_cast<unsigned char (*)()>(uchar.entry.entry())(), 253);
    Made ushort(4, {}, give, &value);
    EXPECT_EQ(reinterpret_cast<unsigned short (*)()>(ushort.entry.entry())(), 65533);
    Made sint(5, {}, give, &value);
    EXPECT_EQ(reinterpret_cast<int (*)()>(sint.entry.entry())(), -3);
    // Bit 32 is set here, so narrowing to 32 bits must drop it and leave 5.
    value = 0x1'0000'0005;
    Made uint(6, {}, give, &value);
    EXPECT_EQ(reinterpret_cast<unsigned (*)()>(uint.entry.entry())(), 5u);

    Made half(7, {7}, [](void*, void** args, kit::ForeignResult& r) { r.real = arg<float>(args, 0) / 2; });
    EXPECT_EQ(reinterpret_cast<float (*)(float)>(half.entry.entry())(3.0f), 1.5f);

    struct Pair {
        double re, im;
    };
    Made swap(9, {9}, [](void*, void** args, kit::ForeignResult& r) {
        const auto p = arg<Pair>(args, 0);
        r.real = p.im;
        r.imag = p.re;
    });
    const Pair back = reinterpret_cast<Pair (*)(Pair)>(swap.entry.entry())(Pair{1, -2});
    EXPECT_EQ(back.re, -2);
    EXPECT_EQ(back.im, 1);

    // Static, so that the handler can write to it without capturing anything.
    static int seen = 0;
    // Code 0 passes nothing and takes no slot, so the unsigned char is argument 1, not 2. The
    // handler adds 7 and 200; a byte read as signed would give a different sum.
    Made none(0, {10, 0, 2}, [](void*, void** args, kit::ForeignResult&) { seen = *arg<int*>(args, 0) + arg<unsigned char>(args, 1); });
    int seven = 7;
    reinterpret_cast<void (*)(int*, unsigned char)>(none.entry.entry())(&seven, 200);
    EXPECT_EQ(seen, 207);

    kit::ForeignCallback unknown;
    std::vector<unsigned char> table(kit::ForeignCallback::tableBytes(0));
    // Code 11 is no result type: prepare refuses it and there is no function to call.
    EXPECT_FALSE(unknown.prepare(11, nullptr, 0, table.data(), give, nullptr));
    EXPECT_EQ(unknown.entry(), nullptr);
}

// A handler that abandons the foreign call in progress.
kit::ForeignJump* abandonTo = nullptr;
// Counts how often the C function goes on after a call-back has returned to it.
int afterCallBack = 0;

extern "C" double callTwiceCounting(double (*f)(double)) {
    double r = f(1);
    ++afterCallBack;
    r += f(2);
    ++afterCallBack;
    return r;
}

TEST(ForeignCallback, AHandlerCanAbandonTheCallItWasCalledFrom) {
    Made entry(8, {8}, [](void*, void** args, kit::ForeignResult& r) {
        const double x = arg<double>(args, 0);
        // Does not come back here, so the result is not set for 2. The target is a global, which
        // the test must point at its jump before the call starts.
        if (x == 2) kit::abandonForeignCall(*abandonTo);
        r.real = x * 10;
    });
    const std::uint8_t types[] = {10};
    std::vector<unsigned char> table(kit::ForeignCall::tableBytes(1));
    kit::ForeignCall call;
    ASSERT_TRUE(call.prepare(8, types, 1, table.data()));
    void* function = entry.entry.entry();
    // Holds the address of the variable, not the function pointer itself, so assigning a new entry
    // to the variable below changes what is passed without touching this array.
    void* args[] = {&function};
    alignas(16) unsigned char result[kit::ForeignCall::resultBytes] = {};
    kit::ForeignJump jump;
    abandonTo = &jump;
    afterCallBack = 0;
    // The second call-back abandons: the library never goes on after it.
    EXPECT_FALSE(call.callAbandonable(reinterpret_cast<void*>(&callTwiceCounting), result, args, jump));
    // Only the call-back for 1 returned; the one for 2 left before the second increment.
    EXPECT_EQ(afterCallBack, 1);
    // Without abandoning, the call completes.
    afterCallBack = 0;
    Made plain(8, {8}, [](void*, void** args, kit::ForeignResult& r) { r.real = arg<double>(args, 0); });
    function = plain.entry.entry();
    // The same prepared call and jump are used again, so abandoning a call must leave both fit for
    // another one.
    EXPECT_TRUE(call.callAbandonable(reinterpret_cast<void*>(&callTwiceCounting), result, args, jump));
    double r;
    std::memcpy(&r, result, sizeof r);
    // The plain handler returns its argument, so the two call-backs give 1 + 2.
    EXPECT_EQ(r, 3);
    EXPECT_EQ(afterCallBack, 2);
}

}  // namespace
