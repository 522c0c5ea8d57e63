#include <gtest/gtest.h>

#include <memory>

#include "core/runtime/heap.h"
#include "interp/module/module.h"
#include "interp/module/verifier.h"
#include "interp/module/function.h"
#include "interp/module_bytes.h"
#include "values/var/var.h"

namespace {

using namespace modbytes;

// A library procedure with a structure of every scalar width, a pointer
// member and a call-back parameter whose description holds a structure.
Bytes dllProcedure() {
    B out;
    out.u8(15).name("cf").i16(9).i16(1).name(nullptr);
    auto desc = [&](int cType, int dims, int byValue, std::uint32_t size1 = 0, int entries = 0) {
        out.u8(cType).u8(dims).u8(byValue).u32(size1).u32(0).i16(entries);
    };
    desc(8, 0, 1);   // the result
    desc(12, 0, 0);  // structure opens
    desc(1, 0, 1);   // 1 byte
    desc(3, 0, 1);   // 2
    desc(5, 0, 1);   // 4
    desc(8, 0, 1);   // 8
    desc(9, 0, 1);   // 16
    desc(8, 1, 0);   // an array without a fixed size: a pointer, 8
    desc(12, 0, 0);  // structure closes
    desc(11, 0, 1, 0, 5);
    // The call-back: a result, a marker pair around one member, one more.
    auto back = [&](int cType, int byValue) { out.u8(cType).u8(0).u8(byValue).u8(0).u32(0).u32(0); };
    back(8, 1);
    back(12, 0);
    back(8, 1);
    back(12, 1);
    back(5, 1);
    out.add(var("cf")).i16(0).i16(0);
    return out.b;
}

TEST(ModuleRead, LibraryProcedureLayout) {
    std::unique_ptr<qExModule> m(readModule(moduleBody({{mainBody({}), dllProcedure()}, {}, {}, {}, {"u.dll"}})));
    ASSERT_TRUE(m);
    const qExFunction& f = *m->procs[1];
    ASSERT_TRUE(f.isDll());
    // The closing marker carries the structure's size: 1 + 2 + 4 + 8 + 16
    // + 8 (a pointer), members added without alignment.
    EXPECT_EQ(f.dllParams[8].size1, 39u);
    EXPECT_EQ(f.dllParams[8].storedSize1, 0u);
    // Only the closing marker pushes (an address); the members and the
    // opening marker push nothing; the call-back travels as its address.
    const std::uint8_t expected[] = {8, 0, 0, 0, 0, 0, 0, 0, 10, 10};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(f.dllFunc.typeCodes[i], expected[i]) << i;
    // Five entries less the result and two markers.
    EXPECT_EQ(f.dllParams[9].callback->paramCount, 2);
    EXPECT_EQ(m->dllNames[0], "u.dll");
}

TEST(ModuleRead, ReferenceNames) {
    std::unique_ptr<qExModule> m(
        readModule(moduleBody({{mainBody({}), reference("Lib.fn.x", -1), reference("fn", 2, 0)}})));
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->procs[1]->hasModuleName);
    EXPECT_EQ(m->procs[1]->moduleName, "Lib");
    EXPECT_EQ(m->procs[1]->entryName, "fn.x");
    EXPECT_FALSE(m->procs[2]->hasModuleName);
    EXPECT_EQ(m->procs[2]->entryName, "fn");
    EXPECT_EQ(m->procs[2]->argCount, 2);
}

TEST(ModuleRead, VariableLookUp) {
    std::unique_ptr<qExModule> m(readModule(moduleBody({{mainBody({"a", "b", "a"}), procedure("f", 2, {"t"})}})));
    ASSERT_TRUE(m);
    const qExFunction& main = *m->procs[0];
    const qExFunction& f = *m->procs[1];
    EXPECT_EQ(main.findVariable("a", false), 0);  // the first of two
    EXPECT_EQ(main.findVariable("b", true), 1);
    // The procedure's own name is its result only with parameters asked
    // for; unbound parameters are not found by name.
    EXPECT_EQ(f.findVariable("f", true), 0);
    EXPECT_EQ(f.findVariable("f", false), -1);
    EXPECT_EQ(f.findVariable("p1", true), -1);
    EXPECT_EQ(f.findVariable("t", false), 3);
    EXPECT_EQ(f.findVariable(nullptr, true), -1);
}

Bytes procedureWithExpression() {
    B out;
    out.u8(13).name("e").i16(0).u8(5).i16(1).add(var("e")).i16(4).i16(1).add(
        opList({{RETURN, 0}}, {{{0x8d, 0}, {END_RUN, 0}}}));
    return out.b;
}

TEST(ModuleRead, ABodyWithExpressionsGetsItsFrameValue) {
    std::unique_ptr<qExModule> m(readModule(moduleBody({{mainBody({}), procedureWithExpression()}})));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->procs[0]->frameValue, nullptr);
    const qVar* v = m->procs[1]->frameValue;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, qVar::KIND_CONSTANT);
    EXPECT_EQ(v->type, 5);
    ASSERT_EQ(v->dimCount, 1);
    EXPECT_EQ(v->dims[0], 1u);
    EXPECT_NE(v->value, nullptr);
    EXPECT_FALSE(v->isTemporary());
}

TEST(ModuleRead, StubsOnlyWhereAllowed) {
    Bytes body = moduleBody({{mainBody({}), Bytes{13 | 0x80}}});
    std::unique_ptr<qExModule> with(readModule(body, true));
    ASSERT_TRUE(with);
    EXPECT_EQ(with->procs[1]->stub, 1);
    with->dropStubProcedures();
    EXPECT_EQ(with->procs[1], nullptr);
    // Without stubs the byte is an ordinary kind and a record must follow.
    EXPECT_EQ(readModule(body, false), nullptr);
}

TEST(ModuleRead, DamagedBodiesAreRefused) {
    auto withMain = [](Body b) {
        b.procs.insert(b.procs.begin(), mainBody({"x", "y"}));
        return moduleBody(b);
    };
    Bytes noProcs = moduleBody({});
    Bytes badTag = withMain({});
    badTag[0] = 12;
    Bytes zeroStack = B().u8(13).name("MAIN").i16(-1).i16(0).i16(0).i16(1).add(opList({{END_BODY, 0}})).b;
    Bytes badKind = B().u8(16).name("f").i16(0).u8(5).i16(1).b;
    Bytes unterminated = B().u8(14).i16(3).u8('a').u8('b').u8('c').i16(-1).i16(0).b;
    Bytes fewVars = B().u8(13).name("f").i16(2).u8(5).u8(5).u8(5).i16(2).b;
    const Bytes cases[] = {
        noProcs,
        badTag,
        moduleBody({{zeroStack}}),
        withMain({{badKind}}),
        withMain({{unterminated}}),
        withMain({{fewVars}}),
        withMain({{}, {}, {2}}),     // a shared global past the main body's variables
        withMain({{}, {}, {1, 1}}),  // one variable shared twice
        withMain({{}, {}, {-1}}),
        moduleBody({{procedure("f", 0)}}),  // procedure 0 must be a main body
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(readModule(cases[i]), nullptr) << "case " << i;
    // Every prefix of a good body is refused as well.
    Bytes good = withMain({{procedure("f", 1, {"t"}), reference("L.g", 1)}, {var("g")}, {1}, {{1, 2, 0}}, {"a.dll"}});
    std::unique_ptr<qExModule> whole(readModule(good));
    ASSERT_TRUE(whole);
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(readModule(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))), nullptr) << n;
}

TEST(ModuleRead, ARefusedVariableStaysOwnedByItsTable) {
    // The name's length counts "a", a 0 of its own, "b" and the 0: the
    // variable reader takes the record, the procedure reader refuses it.
    // The flags mark it shared, which only the shared-global list may do:
    // a table that kept the mark would pass the variable over when freed.
    Bytes bad = B().i16(4).u8('a').u8(0).u8('b').u8(0).u8(0x23).u8(2).u8(5).u8(0).b;
    const struct {
        const char* what;
        Bytes proc;
    } cases[] = {
        {"a main-body variable", B().u8(13).name("MAIN").i16(-1).i16(2).add(var("x")).add(bad).b},
        {"a procedure's result", B().u8(13).name("f").i16(0).u8(5).i16(1).add(bad).b},
        {"a local", B().u8(13).name("f").i16(0).u8(5).i16(2).add(var("f")).add(bad).b},
        {"a library procedure's result",
         B().u8(15).name("cf").i16(0).i16(1).name(nullptr).u8(8).u8(0).u8(1).u32(0).u32(0).i16(0).add(bad).b},
    };
    std::string path = tempFile("refused_variable.bin");
    for (const auto& c : cases) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.proc.data()), static_cast<std::streamsize>(c.proc.size()));
        }
        qFileStream in(path.c_str(), 'r');
        qExFunction f;
        EXPECT_FALSE(f.read(in, nullptr, true)) << c.what;
        ASSERT_NE(f.vars, nullptr) << c.what;
        for (int i = 0; i < f.varCount; ++i) {
            if (!f.vars[i]) continue;
            EXPECT_EQ(f.vars[i]->flags, qVar::VAR_IN_TABLE) << c.what << ", variable " << i;
        }
    }
    // The whole module is refused, and nothing of it is left (the
    // sanitizers see a variable that nobody frees).
    EXPECT_EQ(readModule(moduleBody({{cases[0].proc}})), nullptr);
    for (std::size_t i = 1; i < std::size(cases); ++i)
        EXPECT_EQ(readModule(moduleBody({{mainBody({}), cases[i].proc}})), nullptr) << cases[i].what;
}

TEST(ModuleRead, MemoryRunningOutLeavesNothingBehind) {
    Bytes body = moduleBody({{mainBody({"x", "y"}), procedure("f", 1, {"t"}), reference("L.g", 1), dllProcedure(),
                              procedureWithExpression()},
                             {var("g")},
                             {1},
                             {{1, 2, 0}},
                             {"a.dll"}});
    // Each allocation in turn fails; the sanitizers see any leak.
    for (std::uint64_t n = 0;; ++n) {
        qExModule* m = nullptr;
        {
            heap::FailureGuard failing(n);
            m = readModule(body);
        }
        if (m) {
            delete m;
            EXPECT_GT(n, 10u);
            break;
        }
        ASSERT_LT(n, 1000u);
    }
}

struct VerifyCase {
    const char* what;
    Bytes proc;
    const char* problem;  // null: accepted
};

TEST(ModuleVerify, OperandsLabelsAndEndings) {
    auto one = [](std::initializer_list<Op> ops, std::vector<std::vector<Op>> exprs = {}, std::vector<int> labels = {}) {
        B out;
        out.u8(13).name("f").i16(0).u8(5).i16(2).add(var("f")).add(var("t")).i16(4).i16(1).add(opList(ops, exprs, labels));
        return out.b;
    };
    const VerifyCase cases[] = {
        {"in range", one({{PUSH_VAR, 1}, {0x0c, 0}, {0x3c, 1}, {0x36, 0}, {RETURN, 0}}, {}, {0}), nullptr},
        {"variable", one({{PUSH_VAR, 2}, {RETURN, 0}}),
         "procedure 1 \"f\", op 0: PUSH_VAR names variable 2 of 2 in the procedure's own table"},
        {"beyond every table", one({{PUSH_VAR, 3}, {RETURN, 0}}), "procedure 1 \"f\", op 0: PUSH_VAR names variable 3 of 2"},
        {"main table", one({{0x2f, 0}, {PUSH_VAR, 2}, {RETURN, 0}}), nullptr},
        {"back to frame", one({{0x2f, 0}, {0x30, 0}, {PUSH_VAR, 2}, {RETURN, 0}}),
         "procedure 1 \"f\", op 2: PUSH_VAR names variable 2 of 2 in the procedure's own table"},
        {"global", one({{0x0c, 1}, {RETURN, 0}}), "procedure 1 \"f\", op 0: PUSH_GLOBAL names global 1 of 1"},
        {"procedure", one({{0x3c, 2}, {RETURN, 0}}), "procedure 1 \"f\", op 0: CALL names procedure 2 of 2"},
        {"label", one({{0x36, 0}, {RETURN, 0}}), "procedure 1 \"f\", op 0: JUMP names label 0 of 0"},
        {"expression", one({{0xdf, 0}, {RETURN, 0}}), "procedure 1 \"f\", op 0: FIND_ROOT names expression 0 of 0"},
        {"index frame", one({{0x34, 9}, {RETURN, 0}}), "procedure 1 \"f\", op 0: PUSH_INDEX_FRAME names index count 9 of 9"},
        {"negative count", one({{0x1e, -1}, {RETURN, 0}}), "procedure 1 \"f\", op 0: BUILD_VECTOR has a negative count"},
        // Codes without an action store 35 when they run: no reason to refuse.
        {"gap code", one({{0x3b, 0}, {RETURN, 0}}), nullptr},
        {"beyond the table", one({{0x114, 0}, {RETURN, 0}}), nullptr},
        {"open end", one({{PUSH_VAR, 0}}), "procedure 1 \"f\": body does not end in END_BODY or RETURN"},
        {"expression end", one({{FIND_ROOT, 0}, {RETURN, 0}}, {{{0x8d, 0}}}),
         "procedure 1 \"f\", expression 0: expression does not end in END_RUN"},
        {"expression operand", one({{FIND_ROOT, 0}, {RETURN, 0}}, {{{PUSH_VAR, 5}, {END_RUN, 0}}}),
         "procedure 1 \"f\", expression 0, op 0: PUSH_VAR names variable 5 of 2"},
        // An expression runs on the table of the op that evaluates it.
        {"expression on the frame's table", one({{FIND_ROOT, 0}, {RETURN, 0}}, {{{PUSH_VAR, 2}, {END_RUN, 0}}}),
         "procedure 1 \"f\", expression 0, op 0: PUSH_VAR names variable 2 of 2 in the procedure's own table"},
        {"expression on the main table", one({{0x2f, 0}, {FIND_ROOT, 0}, {RETURN, 0}}, {{{PUSH_VAR, 2}, {END_RUN, 0}}}),
         nullptr},
        {"expression ok", one({{FIND_ROOT, 0}, {RETURN, 0}}, {{{0x8d, 0}, {END_RUN, 0}}}), nullptr},
        // An expression that no op evaluates never runs; its operands must
        // still name something (a variable of the larger table).
        {"expression never evaluated", one({{RETURN, 0}}, {{{0x8d, 0}}}), nullptr},
        {"unevaluated operand", one({{RETURN, 0}}, {{{PUSH_VAR, 3}, {END_RUN, 0}}}),
         "procedure 1 \"f\", expression 0, op 0: PUSH_VAR names variable 3 of 3"},
    };
    for (const VerifyCase& c : cases) {
        std::unique_ptr<qExModule> m(readModule(moduleBody({{mainBody({"a", "b", "c"}), c.proc}, {var("g")}})));
        ASSERT_TRUE(m) << c.what;
        qString problem;
        bool fine = verifyModule(*m, problem);
        if (!c.problem) {
            EXPECT_TRUE(fine) << c.what << ": " << problem;
        } else {
            EXPECT_FALSE(fine) << c.what;
            EXPECT_EQ(problem, c.problem) << c.what;
        }
    }
}

}  // namespace
