// The executor's parts that need no program: the op dispatch coverage, the
// error texts and exits, the constants and the index stack.
#include <gtest/gtest.h>

#include "interp/module/optable.h"
#include "interp/run/executor.h"
#include "interp/run/frames.h"
#include "values/value/qdata.h"

namespace {

// An action implies a table code, but the loop does not ask the reverse: a table code without an
// action passes. The lookup must also answer false for a negative code and for 300, so a caller
// need not check the range for these first.
TEST(ExecutorDispatch, CodesWithoutActionNeverHaveOne) {
    for (int code : {0x3b, 0x10b, 0x10d, 0x111, 0x112, -1, 0x114, 300}) EXPECT_FALSE(qExecutorHasAction(code)) << code;
    // Every action belongs to a code of the table.
    for (int code = 0; code <= lastOpCode; ++code)
        if (qExecutorHasAction(code)) { EXPECT_TRUE(isOpCode(code)) << code; }
    // The core of the loop is there.
    for (qOp op : {qOp::END_BODY, qOp::STATEMENT_LINE, qOp::CALL, qOp::BIND_ARGS, qOp::RETURN_VALUE, qOp::ADD,
                   qOp::CMP_EQ, qOp::JUMP_IF_FALSE, qOp::PRINT_LINE, qOp::PUSH_INDEXED, qOp::ASSIGN_LIST})
        EXPECT_TRUE(qExecutorHasAction(static_cast<int>(op))) << opName(static_cast<int>(op));
}

// EXPECT_STREQ tells a null pointer from an empty string, so codes without a text, such as 0, 38
// and -3, must yield "" and not null. Code 40 takes its text from the second argument. Library
// errors begin exactly at 10000.
TEST(ExecutorErrors, TextsByCode) {
    EXPECT_STREQ(qExecutor::errorText(2), "Division by zero");
    EXPECT_STREQ(qExecutor::errorText(32), "User Break");
    EXPECT_STREQ(qExecutor::errorText(37), "Stack error");
    EXPECT_STREQ(qExecutor::errorText(0), "");
    EXPECT_STREQ(qExecutor::errorText(38), "");
    EXPECT_STREQ(qExecutor::errorText(-3), "");
    EXPECT_STREQ(qExecutor::errorText(40, "bad input"), "bad input");
    EXPECT_TRUE(qExecutor::isFatalError(33));
    EXPECT_FALSE(qExecutor::isFatalError(32));
    EXPECT_TRUE(qExecutor::isDllError(10000));
    EXPECT_FALSE(qExecutor::isDllError(9999));
}

// An ordinary code leaves negated, 36 as -36. Code 40 and the negative code -5 leave as -10000 and
// -10004, which negated fall in the range isDllError() accepts.
TEST(ExecutorErrors, ExitResultsOfLibraryCodes) {
    struct Case {
        int code;
        int result;
    } cases[] = {{40, -10000}, {-5, -10004}, {36, -36}};
    for (const Case& c : cases) {
        // errorExit() resets the error state, so each case gets an executor of its own.
        qExecutor ex(nullptr, nullptr, nullptr);
        ex.errorCode = c.code;
        ex.stopOnError = 0;
        // Starts at a value other than 0 so that the check below proves errorExit() wrote it.
        int status = 7;
        EXPECT_EQ(ex.errorExit(&status), c.result) << c.code;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ex.errorCode, 0);
        EXPECT_EQ(ex.stopOnError, 1);
        // Only 40 and -5 get here; errorMessage() takes the positive number, 10000 or 10004.
        if (c.result <= -10000) {
            // Without a text from the library the error is shown as unknown.
            EXPECT_EQ(ex.errorMessage(-c.result), "DLL Error at line 0: Unknown error   ");
        }
    }
}

TEST(ExecutorState, ConstantsAndDefaults) {
    qExecutor ex(nullptr, nullptr, nullptr);
    EXPECT_EQ(ex.ok, 1);
    EXPECT_EQ(ex.constTrue.value->getBool(), 1);
    EXPECT_EQ(ex.constFalse.value->getBool(), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(ex.constPi.value->getReal()), 3.141592653589793);
    EXPECT_DOUBLE_EQ(static_cast<double>(ex.constE.value->getReal()), 2.718281828459045);
    EXPECT_DOUBLE_EQ(static_cast<double>(ex.constLargest.value->getReal()), 1.7976931348623157e308);
    // These values are members of the executor, not heap objects, so they must not pass for
    // temporaries, which the stack code may pool or delete.
    for (const qVar* v : {&ex.constTrue, &ex.constPi, &ex.errorValue}) EXPECT_FALSE(v->isTemporary());
    EXPECT_EQ(ex.precision, 4);
    EXPECT_EQ(ex.indexBase, 1);
    EXPECT_DOUBLE_EQ(ex.zeroThreshold, 1e-15);
    EXPECT_EQ(ex.latchedLine, -1);
    EXPECT_EQ(ex.advance, 1);
    // Nested while a library call is in progress (or a call-back frame runs).
    EXPECT_FALSE(ex.isInNestedRun());
    ex.dllCallDepth = 1;
    EXPECT_TRUE(ex.isInNestedRun());
    ex.dllCallDepth = 0;
    // The scratch area starts with its top at the full size, not at 0.
    EXPECT_EQ(ex.dll.scratchTop, qDllCallState::scratchBytes);
}

// A real scalar or vector temporary.
qVar* realTemp(int length) {
    // Length 0 makes a scalar, with rank 0 and no dimensions; a positive length makes a vector of
    // that many elements. The caller owns the result until it is pushed on a stack.
    auto* v = new qVar;
    int err = 0;
    std::uint32_t dims[1] = {static_cast<std::uint32_t>(length)};
    v->makeWithShape(qVar::KIND_PLAIN, 5, length > 0 ? 1 : 0, length > 0 ? dims : nullptr, &err);
    EXPECT_EQ(err, 0);
    return v;
}

TEST(IndexStack, FramesTakeTheTopEntriesInPushOrder) {
    qExStack stack(8, 18);
    qIndexStack frames(2);
    int err = 0;
    qVar* first = realTemp(0);
    qVar* second = realTemp(3);
    stack.push(first, &err);
    stack.push(second, &err);
    // The return value is the new frame's index, 0 for the first. Both entries leave the stack,
    // and the one pushed first becomes entries[0].
    EXPECT_EQ(frames.pushFrame(stack, 2, &err), 0);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(stack.empty());
    ASSERT_NE(frames.top(), nullptr);
    EXPECT_EQ(frames.top()->count, 2);
    EXPECT_EQ(frames.top()->entries[0], first);
    EXPECT_EQ(frames.top()->entries[1], second);
    EXPECT_EQ(frames.top()->allScalar, 0);  // the second index is a vector
    // Released: the scalar goes to the pool, the vector is deleted.
    frames.popFrame(stack);
    EXPECT_EQ(frames.top(), nullptr);
    // Type 5 is the one realTemp() gives its values; only the scalar is counted here.
    EXPECT_EQ(stack.pooledCount(5), 1);
}

TEST(IndexStack, Failures) {
    qExStack stack(8, 18);
    qIndexStack frames(1);
    int err = 0;
    stack.push(realTemp(0), &err);
    // Two entries are asked for and one is there. The result 0 is also that of a successful first
    // frame, so only err tells the failure; no frame is made and the entry stays on the stack.
    EXPECT_EQ(frames.pushFrame(stack, 2, &err), 0);
    EXPECT_EQ(err, 37);
    EXPECT_EQ(frames.top(), nullptr);
    EXPECT_EQ(stack.topIndex(), 0);

    err = 0;
    // Takes the entry the failed call left behind, which fills the only frame there is room for.
    EXPECT_EQ(frames.pushFrame(stack, 1, &err), 0);
    stack.push(realTemp(0), &err);
    // With the frames full the result is -1 and the error 34, unlike the shortage of entries
    // above.
    EXPECT_EQ(frames.pushFrame(stack, 1, &err), -1);
    EXPECT_EQ(err, 34);
    frames.clear(stack);
}

}  // namespace
