// The variable record: making and dropping its value, shaping, copying,
// moving, real/complex conversion, and the operand stack that owns
// temporaries.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/runtime/heap.h"
#include "values/real/realarray.h"
#include "values/var/exstack.h"
#include "var_support.h"

namespace {

using namespace vartest;

struct MakeCase {
    int type;
    Dims dims;
    int err;  // expected error, 0 = a value is made
};

TEST(VarRecord, CreateValueMakesZeroValuesOrRefusesTheShape) {
    const MakeCase cases[] = {
        {kTypeString, {}, 0},         {kTypeBool, {}, 0},          {kTypeReal, {}, 0},
        {kTypeComplex, {}, 0},        {kTypeString, {3}, 0},       {kTypeBoolVector, {4}, 0},
        {kTypeComplex, {2, 3, 2}, 0}, {kTypeString, {2, 2}, 0},    {kTypeReal, {0}, errDimension},
        {kTypeReal, {2, 0, 3}, errDimension},                      {kTypeBoolVector, {}, errMemory},
        {kTypeDataFile, {}, errMemory}, {kTypeFunctionRef, {}, errMemory}, {0, {}, errMemory},
    };
    for (const MakeCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", " + std::to_string(c.dims.size()) + " dims");
        qVar v(c.type);
        v.dimCount = static_cast<std::int8_t>(c.dims.size());
        if (!c.dims.empty()) {
            v.dims = heap::allocArray<std::uint32_t>(c.dims.size());
            std::memcpy(v.dims, c.dims.data(), c.dims.size() * 4);
        }
        int err = 0;
        v.createValue(&err);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(v.value != nullptr, c.err == 0);
        if (c.err == errDimension) {
            EXPECT_NE(v.dims, nullptr) << "a zero extent keeps the list";
        }
        if (c.err != 0) continue;
        for (const Dims& idx : c.dims.empty() ? std::vector<Dims>{Dims{}} : indexesOf(c.dims)) {
            EXPECT_EQ(re(v, idx), 0.0);
            EXPECT_EQ(str(v, idx), "");
        }
    }
}

TEST(VarRecord, CreateValueThatRunsOutOfMemoryLeavesNothingBehind) {
    bool made = false;
    for (std::uint64_t n = 0; n < 100 && !made; ++n) {
        qVar v(kTypeComplex);
        v.dimCount = 3;
        v.dims = heap::allocArray<std::uint32_t>(3);
        v.dims[0] = 2;
        v.dims[1] = 3;
        v.dims[2] = 4;
        int err = 0;
        {
            heap::FailureGuard guard(n);
            v.createValue(&err);
        }
        made = err == 0;
        if (!made) {
            EXPECT_EQ(err, errMemory);
            EXPECT_EQ(v.value, nullptr);
            EXPECT_EQ(v.dims, nullptr);
        }
    }
    EXPECT_TRUE(made);
}

TEST(VarRecord, CreateValueDoesNothingAfterAStoppingError) {
    qVar v(kTypeReal);
    int err = errType;
    v.createValue(&err);
    EXPECT_EQ(v.value, nullptr);
    EXPECT_EQ(err, errType);
}

struct HeldCase {
    int type;
    Dims dims;
    std::size_t text;     // the length of every text of a string value
    std::uint64_t raw;    // the bytes of its elements and texts
    std::uint64_t blocks; // the heap blocks it is made of, at most
};

// What a value holds on the heap: at least its elements and texts, and no
// more than a block's header and object beside each block it is made of.
TEST(VarRecord, HeldBytesAreTheStorageOfEveryKindAndShape) {
    const HeldCase cases[] = {
        {kTypeReal, {}, 0, 8, 1},
        {kTypeComplex, {}, 0, 16, 1},
        {kTypeReal, {1000}, 0, 8000, 3},
        {kTypeComplex, {1000}, 0, 16000, 4},
        {kTypeBoolVector, {1000}, 0, 1000, 3},
        {kTypeReal, {30, 30}, 0, 7200, 64},
        {kTypeComplex, {2, 3, 4}, 0, 384, 26},
        {kTypeString, {}, 1000, 1000, 2},
        {kTypeString, {3}, 100, 300, 6},
        // The texts of a nested string array are counted one by one.
        {kTypeString, {2, 2}, 500, 2000, 12},
    };
    for (const HeldCase& c : cases) {
        VarPtr v = make(c.type, c.dims);
        if (c.type == kTypeString)
            for (const Dims& at : c.dims.empty() ? std::vector<Dims>{{}} : indexesOf(c.dims))
                setStr(*v, at, std::string(c.text, 'x'));
        const std::uint64_t held = v->heldBytes();
        EXPECT_GE(held, c.raw) << c.type << " of " << c.dims.size() << " dimensions";
        EXPECT_LE(held, c.raw + 96 * c.blocks) << c.type << " of " << c.dims.size() << " dimensions";
        v->releaseValue();
        EXPECT_EQ(v->heldBytes(), 0u);
    }
    // A vector grown twice keeps room for more than its elements, and
    // holds that room.
    VarPtr v = make(kTypeReal, {1000});
    int err = 0;
    for (std::uint32_t n = 1000; n < 1002; ++n) {
        v->value->resize(&n, std::vector<std::uint32_t>{n + 1}.data(), &err);
        v->dims[0] = n + 1;
    }
    ASSERT_EQ(err, 0);
    const std::uint32_t room = static_cast<const qRealArray*>(v->value)->room();
    EXPECT_GT(room, 1002u);
    EXPECT_GE(v->heldBytes(), room * sizeof(double));
}

// A vector of texts in a table keeps the count of its texts with its array
// until the record changes. An array counted, then changed, then taken by
// another counted record (moved in, or taken as a result) is charged what
// it holds, not the count its first record kept.
TEST(VarRecord, ATextVectorTakenFromAnotherRecordIsChargedWhatItHolds) {
    const auto counted = [](const char* text) {
        VarPtr v = make(kTypeString, {3});
        v->flags = qVar::VAR_IN_TABLE;
        for (std::uint32_t i = 0; i < 3; ++i) setStr(*v, {i}, text);
        v->heldBytes();
        return v;
    };
    const std::string longer(1000, 'x');
    VarPtr alike = counted("a text of some thirty characters");
    setStr(*alike, {0}, longer);
    alike->markChanged();
    const std::uint64_t holds = alike->heldBytes();
    for (bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "moved" : "taken as a result");
        VarPtr source = counted("a text of some thirty characters");
        setStr(*source, {0}, longer);
        source->markChanged();
        VarPtr target = counted("another text of thirty characters");
        qVar parked;
        if (moved) {
            target->moveFrom(source.get());
        } else {
            // A result is taken by a record without a value.
            parked.moveFrom(target.get());
            target->takeResult(source.get());
        }
        EXPECT_EQ(target->heldBytes(), holds);
    }
}

TEST(VarRecord, ShapedRecordsTakeKindAndExtentsByTheirRules) {
    VarPtr matrix = make(kTypeReal, {2, 3}, qVar::KIND_MATRIX);
    int err = 0;

    qVar complexLike;
    complexLike.makeShapedLike(matrix.get(), kTypeComplex, &err);
    EXPECT_EQ(complexLike.kind, qVar::KIND_MATRIX);
    EXPECT_EQ(complexLike.type, kTypeComplex);
    ASSERT_NE(complexLike.value, nullptr);
    EXPECT_NE(complexLike.dims, matrix->dims);
    EXPECT_EQ(complexLike.dims[1], 3u);

    // A boolean result of a matrix is no matrix.
    qVar boolLike;
    boolLike.makeShapedLike(matrix.get(), kTypeBool, &err);
    EXPECT_EQ(boolLike.kind, qVar::KIND_PLAIN);

    qVar none;
    none.makeShapedLike(nullptr, kTypeComplex, &err);
    EXPECT_EQ(none.type, kTypeReal);
    EXPECT_EQ(none.kind, qVar::KIND_PLAIN);
    EXPECT_EQ(none.value, nullptr);

    // The larger extent of each dimension; the kind follows the source's
    // own type, so a boolean result of a real matrix stays a matrix.
    const std::uint32_t other[2] = {1, 5};
    qVar widest;
    widest.makeShapedAsMax(matrix.get(), kTypeBool, other, &err);
    EXPECT_EQ(widest.kind, qVar::KIND_MATRIX);
    EXPECT_EQ(widest.dims[0], 2u);
    EXPECT_EQ(widest.dims[1], 5u);
    ASSERT_NE(widest.value, nullptr);
    EXPECT_EQ(boolAt(widest, {1, 4}), 0);
    EXPECT_EQ(err, 0);
}

TEST(VarRecord, ReleaseKeepsTheDescriptionAndZeroingKeepsTheShape) {
    VarPtr v = make(kTypeComplex, {3}, qVar::KIND_MATRIX);
    v->releaseValue();
    EXPECT_EQ(v->value, nullptr);
    EXPECT_EQ(v->dims, nullptr);
    EXPECT_EQ(v->type, kTypeComplex);
    EXPECT_EQ(v->dimCount, 1);
    EXPECT_EQ(v->kind, qVar::KIND_MATRIX);

    VarPtr w = realVector({1, 2});
    w->zeroValue();
    EXPECT_EQ(re(*w, {0}), 0.0);
    EXPECT_EQ(re(*w, {1}), 0.0);
    EXPECT_EQ(w->dims[0], 2u);
}

TEST(VarRecord, CopyIsDeepAndTurnsConstantsPlain) {
    VarPtr v = make(kTypeComplex, {3}, qVar::KIND_CONSTANT);
    setRe(*v, {2}, 5);
    setIm(*v, {2}, -1);
    int err = 0;
    qVar copy;
    copy.copyFrom(v.get(), &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(copy.kind, qVar::KIND_PLAIN);
    setRe(*v, {2}, 9);
    EXPECT_EQ(re(copy, {2}), 5);
    EXPECT_EQ(im(copy, {2}), -1);
    EXPECT_NE(copy.dims, v->dims);

    VarPtr cloned(v->clone(&err));
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->kind, qVar::KIND_PLAIN);
    EXPECT_TRUE(cloned->isTemporary());
    EXPECT_EQ(re(*cloned, {2}), 9);
}

TEST(VarRecord, CloneOfAnUndefinedVariableIsAnEmptyRecordOfItsType) {
    qVar undefined(kTypeString);
    undefined.kind = qVar::KIND_MATRIX;
    int err = 0;
    VarPtr c(undefined.clone(&err));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(c->type, kTypeString);
    EXPECT_EQ(c->kind, qVar::KIND_UNSET);
    EXPECT_EQ(c->value, nullptr);
}

TEST(VarRecord, CloneThatRunsOutOfMemoryGivesNull) {
    VarPtr v = make(kTypeReal, {2, 2});
    bool made = false;
    for (std::uint64_t n = 0; n < 50 && !made; ++n) {
        int err = 0;
        qVar* c;
        {
            heap::FailureGuard guard(n);
            c = v->clone(&err);
        }
        made = c != nullptr;
        if (!made) {
            EXPECT_EQ(err, errMemory);
        }
        delete c;
    }
    EXPECT_TRUE(made);
}

TEST(VarRecord, MoveTakesTheValueAndEmptiesTheTemporary) {
    VarPtr temp = realVector({1, 2, 3});
    qData* value = temp->value;
    VarPtr target = make(kTypeString, {});
    target->moveFrom(temp.get());
    EXPECT_EQ(target->value, value);
    EXPECT_EQ(target->type, kTypeReal);
    EXPECT_EQ(target->dims[0], 3u);
    EXPECT_EQ(temp->value, nullptr);
    EXPECT_EQ(temp->dims, nullptr);
    EXPECT_EQ(temp->dimCount, 0);
}

TEST(VarRecord, TakeResultBorrowsTheFunctionName) {
    VarPtr result = realVector({4});
    result->name = static_cast<char*>(heap::alloc(2));
    result->name[0] = 'f';
    qVar caller;
    caller.takeResult(result.get());
    EXPECT_EQ(caller.displayName, result->name);
    EXPECT_EQ(caller.dimCount, 1);
    EXPECT_EQ(result->dimCount, 1);
    EXPECT_EQ(result->value, nullptr);
    EXPECT_EQ(re(caller, {0}), 4);
}

TEST(VarRecord, PromotionToComplexKeepsTheRealBuffer) {
    VarPtr scalar = real(2.5);
    int err = 0;
    scalar->promoteToComplex(&err);
    EXPECT_EQ(scalar->type, kTypeComplex);
    EXPECT_EQ(re(*scalar), 2.5);
    EXPECT_EQ(im(*scalar), 0.0);

    VarPtr vector = realVector({1, -2, 3});
    double* buffer = vector->value->getRealBuffer();
    vector->promoteToComplex(&err);
    EXPECT_EQ(vector->value->getRealBuffer(), buffer);
    EXPECT_EQ(re(*vector, {1}), -2);
    EXPECT_EQ(im(*vector, {2}), 0.0);

    VarPtr matrix = make(kTypeReal, {2, 2});
    setRe(*matrix, {1, 0}, 6);
    matrix->promoteToComplex(&err);
    EXPECT_EQ(re(*matrix, {1, 0}), 6);
    EXPECT_EQ(im(*matrix, {1, 1}), 0.0);
    EXPECT_EQ(err, 0);

    // A complex value is already what was asked for.
    VarPtr complex = complexScalar(1, 2);
    setIm(*complex, {}, 2);
    complex->promoteToComplex(&err);
    EXPECT_EQ(im(*complex), 2);
}

TEST(VarRecord, RealAndImaginaryPartsHandTheirBufferOver) {
    auto complexVector = [] {
        VarPtr v = make(kTypeComplex, {2});
        setRe(*v, {1}, 3);
        setIm(*v, {1}, -4);
        return v;
    };
    int err = 0;
    VarPtr a = complexVector();
    double* realBuffer = a->value->getRealBuffer();
    a->takeRealPart(&err);
    EXPECT_EQ(a->type, kTypeReal);
    EXPECT_EQ(a->value->getRealBuffer(), realBuffer);
    EXPECT_EQ(re(*a, {1}), 3);

    VarPtr b = complexVector();
    double* imagBuffer = b->value->getImagBuffer();
    b->takeImagPart(&err);
    EXPECT_EQ(b->value->getRealBuffer(), imagBuffer);
    EXPECT_EQ(re(*b, {1}), -4);

    VarPtr c = make(kTypeComplex, {2, 2});
    setIm(*c, {1, 1}, 8);
    c->takeImagPart(&err);
    EXPECT_EQ(c->type, kTypeReal);
    EXPECT_EQ(re(*c, {1, 1}), 8);

    VarPtr s = complexScalar(1, 2);
    s->takeImagPart(&err);
    EXPECT_EQ(re(*s), 2);

    // The imaginary part of a real vector is zero.
    VarPtr r = realVector({5, 6});
    r->takeImagPart(&err);
    EXPECT_EQ(re(*r, {1}), 0.0);
    EXPECT_EQ(err, 0);
}

TEST(VarRecord, ConversionsDoNothingAfterAStoppingError) {
    VarPtr v = real(1);
    int err = errDimension;
    v->promoteToComplex(&err);
    v->takeImagPart(&err);
    EXPECT_EQ(v->type, kTypeReal);
    EXPECT_EQ(re(*v), 1);
}

int releasedStubs = 0;
std::uint32_t lastStub = 0;
const qVar* lastHolder = nullptr;

TEST(VarRecord, FunctionReferenceHandsItsEntryToTheReleaserWithItself) {
    qVar::releaseCallbackStub = [](std::uint32_t entry, const qVar* holder) {
        ++releasedStubs;
        lastStub = entry;
        lastHolder = holder;
    };
    struct Case {
        int count;
        std::uint32_t entry;
        int released;
    };
    // Any reference that names an entry offers it; deciding which call-back
    // the holder owns is the releaser's. No entry, nothing offered.
    const Case cases[] = {{4, 41, 1}, {1, 41, 1}, {4, 0, 0}};
    for (const Case& c : cases) {
        releasedStubs = 0;
        const qVar* made = nullptr;
        {
            VarPtr ref(new qVar(kTypeFunctionRef));
            made = ref.get();
            ref->dimCount = static_cast<std::int8_t>(c.count);
            ref->dims = heap::allocArray<std::uint32_t>(4);
            ref->dims[0] = c.entry;
            // A release of the value keeps the reference words.
            ref->releaseValue();
            EXPECT_NE(ref->dims, nullptr);
        }
        EXPECT_EQ(releasedStubs, c.released);
        if (c.released) {
            EXPECT_EQ(lastStub, 41u);
            EXPECT_EQ(lastHolder, made);
        }
    }

    // A copy keeps every word (it names the same entry); destroying it
    // offers the entry as the copy's.
    VarPtr original(new qVar(kTypeFunctionRef));
    original->dimCount = 4;
    original->dims = heap::allocArray<std::uint32_t>(4);
    const std::uint32_t words[4] = {41, 3, 2, 1};
    std::memcpy(original->dims, words, sizeof words);
    original->flags = qVar::VAR_WITH_DATA;
    int err = 0;
    {
        VarPtr copy(new qVar);
        copy->copyFrom(original.get(), &err);
        ASSERT_NE(copy->dims, nullptr);
        EXPECT_EQ(std::memcmp(copy->dims, words, sizeof words), 0);
        releasedStubs = 0;
        const qVar* held = copy.get();
        copy.reset();
        EXPECT_EQ(releasedStubs, 1);
        EXPECT_EQ(lastHolder, held);
    }
    qVar::releaseCallbackStub = nullptr;
}

TEST(VarRecord, ShapeDiffersComparesCountsAndExtents) {
    VarPtr a = make(kTypeReal, {2, 3});
    VarPtr b = make(kTypeComplex, {2, 3});
    VarPtr c = make(kTypeReal, {3, 2});
    VarPtr d = make(kTypeReal, {6});
    EXPECT_EQ(qVar::shapeDiffers(a.get(), b.get()), 0);
    EXPECT_NE(qVar::shapeDiffers(a.get(), c.get()), 0);
    EXPECT_NE(qVar::shapeDiffers(a.get(), d.get()), 0);
    EXPECT_EQ(qVar::shapeDiffers(real(1).get(), make(kTypeString, {}).get()), 0);
}

// --- the operand stack ------------------------------------------------------------------------------

TEST(OperandStack, PopRecyclesScalarTemporariesAndKeepsTableRecords) {
    qExStack stack(4, 1);
    int err = 0;
    VarPtr table = real(1);
    table->flags = qVar::VAR_IN_TABLE;
    qVar* scalar = real(2).release();
    qVar* second = real(3).release();
    qVar* vector = realVector({1, 2}).release();
    // A result names its function while it is on the stack; pooled, it is
    // some later result and names nothing.
    second->displayName = "f";
    ASSERT_TRUE(stack.push(table.get(), &err));
    ASSERT_TRUE(stack.push(scalar, &err));
    ASSERT_TRUE(stack.push(second, &err));
    ASSERT_TRUE(stack.push(vector, &err));
    EXPECT_FALSE(stack.push(table.get(), &err));
    EXPECT_EQ(err, errStack);
    EXPECT_EQ(stack.below(3), table.get());
    EXPECT_EQ(stack.below(4), nullptr);

    stack.pop();  // the vector is destroyed
    stack.pop();  // the scalar 3 fills the one-place pool
    stack.pop();  // the scalar 2 finds it full and is destroyed
    EXPECT_EQ(stack.pooledCount(kTypeReal), 1);
    stack.popN(5);
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(table->value->getReal(), 1);
    qVar* recycled = stack.takePooled(kTypeReal);
    EXPECT_EQ(recycled, second);
    EXPECT_EQ(recycled->displayName, nullptr);
    EXPECT_EQ(stack.takePooled(kTypeReal), nullptr);
    delete recycled;
}

TEST(OperandStack, GrowingKeepsTheEntriesAndMakesRoom) {
    qExStack stack(2, 1);
    int err = 0;
    VarPtr a = real(1), b = real(2), c = real(3);
    for (qVar* v : {a.get(), b.get(), c.get()}) v->flags = qVar::VAR_IN_TABLE;
    ASSERT_TRUE(stack.push(a.get(), &err));
    ASSERT_TRUE(stack.push(b.get(), &err));
    EXPECT_FALSE(stack.push(c.get(), &err));
    err = 0;
    // A smaller room changes nothing.
    EXPECT_TRUE(stack.grow(1));
    EXPECT_EQ(stack.capacity(), 2);
    ASSERT_TRUE(stack.grow(5));
    EXPECT_EQ(stack.capacity(), 5);
    EXPECT_EQ(stack.below(0), b.get());
    EXPECT_EQ(stack.below(1), a.get());
    EXPECT_TRUE(stack.push(c.get(), &err));
    EXPECT_EQ(err, 0);
    // Without memory the stack stays as it was.
    heap::failAfter(0);
    EXPECT_FALSE(stack.grow(100));
    heap::clearFailure();
    EXPECT_EQ(stack.capacity(), 5);
    EXPECT_EQ(stack.below(2), a.get());
    stack.popN(3);
}

}  // namespace
