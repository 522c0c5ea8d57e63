// The layout of library procedures as they are read: what each parameter
// passes, the sizes of structures computed in 64 bits and bounded, and the
// C forms of values (the truncation rule).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "interp/libraries/dllargs.h"
#include "interp/module/module.h"
#include "interp/module/verifier.h"
#include "interp/module/function.h"
#include "interp/module_bytes.h"

namespace {

using namespace modbytes;

struct Desc {
    int cType, dims, byValue;
    std::uint32_t size1 = 0, size2 = 0;
};

Bytes libraryProcedure(std::initializer_list<Desc> descs) {
    B out;
    out.u8(15).name("lp").i16(static_cast<int>(descs.size()) - 1).i16(1).name(nullptr);
    for (const Desc& d : descs) {
        // A function carries the description of a void(void) call-back.
        out.u8(d.cType).u8(d.dims).u8(d.byValue).u32(d.size1).u32(d.size2).i16(d.cType == 11 ? 1 : 0);
        if (d.cType == 11) out.u8(0).u8(0).u8(0).u8(0).u32(0).u32(0);
    }
    out.add(var("lp")).i16(0).i16(0);
    return out.b;
}

std::unique_ptr<qExModule> readOne(std::initializer_list<Desc> descs) {
    return std::unique_ptr<qExModule>(readModule(moduleBody({{mainBody({}), libraryProcedure(descs)}, {}, {}, {}, {"u.dll"}})));
}

TEST(DllLayout, WhatEachParameterPasses) {
    auto m = readOne({{8, 0, 1},      // result
                      {1, 0, 1},      // a char by value
                      {7, 0, 0},      // a float by address
                      {5, 1, 0},      // an int vector
                      {8, 2, 1},      // a double matrix (always an address)
                      {9, 0, 1},      // a complex by value
                      {0, 0, 1},      // nothing
                      {13, 0, 1}});   // no such type: nothing
    ASSERT_TRUE(m);
    const qDllFunc& f = m->procs[1]->dllFunc;
    const std::uint8_t expected[] = {8, 1, 10, 10, 10, 9, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f.typeCodes[i], expected[i]) << i;
    EXPECT_TRUE(f.foreign.prepared());
    EXPECT_EQ(f.foreign.argCount(), 5);
    EXPECT_EQ(f.fault, nullptr);
}

TEST(DllLayout, StructureSizesCountPointersAsEightBytes) {
    auto m = readOne({{0, 0, 0},
                      {12, 0, 0},
                      {1, 0, 1},       // 1
                      {5, 0, 0},       // an int by address: a pointer, 8
                      {8, 1, 0},       // an array without a size: a pointer, 8
                      {3, 1, 0, 4},    // four shorts inline, 8
                      {8, 2, 0, 2, 3}, // a 2 x 3 matrix inline, 48
                      {11, 0, 0},      // a function: its address, 8
                      {12, 0, 0},
                      {12, 0, 0},      // an empty structure
                      {12, 0, 0}});
    ASSERT_TRUE(m);
    const qExFunction& p = *m->procs[1];
    EXPECT_EQ(p.dllParams[8].size1, 1u + 8 + 8 + 8 + 48 + 8);
    EXPECT_EQ(p.dllParams[10].size1, 0u);
    // Members and first markers pass nothing, last markers an address.
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(p.dllFunc.typeCodes[i], 0) << i;
    EXPECT_EQ(p.dllFunc.typeCodes[8], 10);
    EXPECT_EQ(p.dllFunc.typeCodes[9], 0);
    EXPECT_EQ(p.dllFunc.typeCodes[10], 10);
    EXPECT_EQ(p.dllFunc.foreign.argCount(), 2);
}

TEST(DllLayout, AStructureWithoutItsFirstMarkerTakesTheMembersBelow) {
    auto m = readOne({{0, 0, 0}, {5, 0, 1}, {8, 0, 1}, {12, 0, 0}});
    ASSERT_TRUE(m);
    const qExFunction& p = *m->procs[1];
    EXPECT_EQ(p.dllParams[3].size1, 12u);
    EXPECT_TRUE(p.dllParams[1].structMember && p.dllParams[2].structMember);
    EXPECT_EQ(p.dllFunc.fault, nullptr);
}

TEST(DllLayout, SizesBeyondTheLargestStructureAreRefusedByTheVerifier) {
    // 2^32 - 1 squared doubles: far beyond 64 bits if it were multiplied out.
    const std::uint32_t huge = 0xFFFFFFFFu;
    for (Desc member : {Desc{8, 2, 0, huge, huge}, Desc{8, 1, 0, huge}, Desc{5, 1, 0, 0x08000000}}) {
        auto m = readOne({{0, 0, 0}, {12, 0, 0}, member, {8, 1, 0, 16}, {12, 0, 0}});
        ASSERT_TRUE(m);
        const qExFunction& p = *m->procs[1];
        EXPECT_NE(p.dllFunc.fault, nullptr);
        qString problem;
        EXPECT_FALSE(verifyModule(*m, problem));
        EXPECT_EQ(problem, "procedure 1 \"lp\": a structure is larger than the largest boolean vector");
    }
    // Just within the limit is fine.
    auto m = readOne({{0, 0, 0}, {12, 0, 0}, {2, 1, 0, 536870880u}, {12, 0, 0}});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->procs[1]->dllFunc.fault, nullptr);
    EXPECT_EQ(m->procs[1]->dllParams[3].size1, 536870880u);
    qString problem;
    EXPECT_TRUE(verifyModule(*m, problem)) << problem;
}

TEST(DllValues, TheTruncationRule) {
    EXPECT_EQ(dllargs::truncated(2.9), 2);
    EXPECT_EQ(dllargs::truncated(-2.9), -2);
    EXPECT_EQ(dllargs::truncated(std::nan("")), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(dllargs::truncated(1e19), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(dllargs::truncated(-9.2233720368547758e18), std::numeric_limits<std::int64_t>::min());
    struct Case {
        int type;
        double x, back;
    } cases[] = {{1, 200, -56}, {2, 300, 44},   {2, -1, 255},          {3, 70000, 4464},
                 {4, -1, 65535}, {5, -2.9, -2}, {6, -1, 4294967295.0}, {7, 0.1, static_cast<double>(0.1f)},
                 {8, 0.1, 0.1},  {5, NAN, 0}};
    for (const Case& c : cases) {
        unsigned char bytes[8] = {};
        dllargs::putC(bytes, c.type, c.x);
        EXPECT_EQ(dllargs::getC(bytes, c.type), c.back) << c.type << " " << c.x;
    }
    EXPECT_TRUE(dllargs::sameFamily(5, 6));
    EXPECT_TRUE(dllargs::sameFamily(2, 1));
    EXPECT_FALSE(dllargs::sameFamily(5, 3));
    EXPECT_FALSE(dllargs::sameFamily(6, 7));
}

}  // namespace
