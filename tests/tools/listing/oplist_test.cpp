#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "interp/module/oplist.h"
#include "interp/module/optable.h"
#include "interp/module/fastcode.h"
#include "tools/listing/oplist_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using tools::OpListImage;

qExOp op(qOp code, int operand = 0) { return qExOp{static_cast<std::int16_t>(code), static_cast<std::int16_t>(operand)}; }

// A distinct op for every position, so a misplaced fetch shows.
std::vector<qExOp> numberedOps(int n) {
    std::vector<qExOp> ops;
    for (int i = 0; i < n; ++i) ops.push_back(op(qOp::LINE, i));
    return ops;
}

void append(Bytes& b, std::initializer_list<std::uint8_t> more) { b.insert(b.end(), more); }

// The ops a fresh iterator fetches until the list is exhausted.
std::vector<qExOp> fetchAll(qExOpList& list) {
    std::vector<qExOp> ops;
    while (!list.exhausted()) {
        ops.push_back(list.fetch());
        if (ops.size() > 100000) break;  // a walk that never ends is a fault of its own
    }
    return ops;
}

void expectEmpty(const qExOpList& list) {
    EXPECT_EQ(list.body(), nullptr);
    EXPECT_EQ(list.labelCount(), 0);
    EXPECT_EQ(list.expressionCount(), 0);
    EXPECT_TRUE(list.exhausted());
}

// A fresh folder under the test program's private home, removed afterwards.
class OpListFile : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("HOME");
        ASSERT_NE(home, nullptr);
        folder_ = fs::path(home) / (std::string("oplist-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        ASSERT_TRUE(fs::create_directories(folder_));
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string file() const { return (folder_ / "body.bin").string(); }

    void create(const Bytes& bytes) const {
        std::ofstream out(file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes contents() const {
        std::ifstream in(file(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Bytes written(const OpListImage& image) const {
        qFileStream out(file().c_str(), 'w');
        EXPECT_TRUE(tools::writeOpList(out, image));
        EXPECT_TRUE(out.close());
        return contents();
    }
    // Reads the bytes into the list; the stream's error flag goes to *error.
    bool readBytes(const Bytes& bytes, qExOpList& list, int* error = nullptr) const {
        create(bytes);
        qFileStream in(file().c_str(), 'r');
        bool ok = list.read(in);
        if (error) *error = in.error();
        return ok;
    }

    fs::path folder_;
};

// A body of three ops, one expression and two labels, encoded by hand.
const Bytes smallBody = {
    13,                                      // body marker
    0xFF, 0x03, 0x00,                        // a block of 3 ops
    0x04, 0x00, 0x0A, 0x00,                  //   LINE 10
    0x40, 0x00, 0x00, 0x00,                  //   ADD
    0x00, 0x00, 0x00, 0x00,                  //   END_BODY
    0x00,                                    // end of blocks
    0x01, 0x00, 0x00, 0x00,                  // 1 expression
    0xFF, 0x02, 0x00,                        //   a block of 2 ops
    0x8D, 0x00, 0x00, 0x00,                  //     PUSH_FRAME_VALUE
    0x0C, 0x01, 0x00, 0x00,                  //     END_RUN
    0x00,                                    //   end of the expression
    0x02, 0x00, 0x00, 0x00,                  // 2 labels
    0x00, 0x00, 0x01, 0x00,                  //   block 0, op 1
    0x00, 0x00, 0x03, 0x00,                  //   block 0, op 3 (the end)
};

TEST_F(OpListFile, HandEncodedBodyReadsAndTheWriterProducesTheSameBytes) {
    qExOpList list;
    ASSERT_TRUE(readBytes(smallBody, list));
    EXPECT_EQ(fetchAll(list), (std::vector<qExOp>{op(qOp::LINE, 10), op(qOp::ADD), op(qOp::END_BODY)}));
    ASSERT_EQ(list.labelCount(), 2);
    ASSERT_EQ(list.expressionCount(), 1);

    ASSERT_TRUE(list.jump(0));
    EXPECT_EQ(list.peekOp(), op(qOp::ADD));
    EXPECT_EQ(list.fetch(), op(qOp::ADD));
    ASSERT_TRUE(list.jump(1));
    EXPECT_TRUE(list.exhausted());

    auto image = tools::layOut({op(qOp::LINE, 10), op(qOp::ADD), op(qOp::END_BODY)}, {1, 3},
                               {{op(qOp::PUSH_FRAME_VALUE), op(qOp::END_RUN)}});
    ASSERT_TRUE(image);
    EXPECT_EQ(written(*image), smallBody);
    EXPECT_EQ(tools::imageOf(list), *image);
}

TEST_F(OpListFile, FetchCrossesFromAFullBlockToTheNextOne) {
    std::vector<qExOp> ops = numberedOps(1025);
    OpListImage image = *tools::layOut(ops, {});
    image.labels.push_back({0, 1024});  // at the full block's count
    image.labels.push_back({1, 0});
    qExOpList list;
    ASSERT_TRUE(readBytes(written(image), list));
    EXPECT_EQ(list.blockCount(), 2);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(list.fetch(), ops[static_cast<std::size_t>(i)]);
    EXPECT_EQ(list.peekOp(), ops[1024]);
    EXPECT_EQ(list.fetch(), ops[1024]);
    EXPECT_TRUE(list.exhausted());

    for (int label : {0, 1}) {
        ASSERT_TRUE(list.jump(label));
        EXPECT_EQ(list.fetch(), ops[1024]) << label;
    }
}

TEST_F(OpListFile, PastItsLastOpTheListAnswersEndOfBodyAndStays) {
    qExOpList list;
    ASSERT_TRUE(readBytes({13, 0, 0, 0, 0, 0, 0, 0, 0, 0}, list));  // no block at all
    expectEmpty(list);
    EXPECT_EQ(list.fetch(), op(qOp::END_BODY));
    EXPECT_EQ(list.peekOp(), op(qOp::END_BODY));

    // Empty blocks between ops are passed over, and the end holds.
    OpListImage image;
    image.blocks = {{op(qOp::PUSH_PI)}, {}, {}, {op(qOp::POP)}, {}};
    ASSERT_TRUE(readBytes(written(image), list));
    EXPECT_EQ(list.fetch(), op(qOp::PUSH_PI));
    EXPECT_EQ(list.peekOp(), op(qOp::POP));
    EXPECT_EQ(list.fetch(), op(qOp::POP));
    EXPECT_TRUE(list.exhausted());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.fetch(), op(qOp::END_BODY));
    list.rewind();
    EXPECT_EQ(list.fetch(), op(qOp::PUSH_PI));
}

// The run loop's shapes: the sequences a push heads, the boundaries and
// jumps before them; none reaches over an op that a label names or past its
// block, and expressions have none.
TEST_F(OpListFile, ShapesAreFormedWithinABlockAndNeverOverAnOpThatALabelNames) {
    std::vector<qExOp> ops = {
        op(qOp::STATEMENT_LINE, 1), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_GLOBAL, 1), op(qOp::CMP_LT),
        op(qOp::JUMP_IF_FALSE, 0),                                          // 0-4
        op(qOp::PUSH_GLOBAL, 0), op(qOp::ADD_STORE, 1),                     // 5-6
        op(qOp::PUSH_VAR, 1), op(qOp::PUSH_VAR, 0), op(qOp::ADD), op(qOp::ASSIGN, 1),  // 7-10, label at 9
        op(qOp::STATEMENT_LINE, 2), op(qOp::JUMP, 0),                       // 11-12
        op(qOp::PUSH_GLOBAL, 2), op(qOp::PUSH_VAR, 1), op(qOp::DIV), op(qOp::ASSIGN, 0),  // 13-16
        op(qOp::STATEMENT_LINE, 3), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 1), op(qOp::CMP_NE),
        op(qOp::JUMP_IF_TRUE, 1),                                           // 17-21, label at 18
    };
    const std::size_t head = ops.size();
    while (ops.size() < 1022) ops.push_back(op(qOp::LINE, 0));
    // A sequence that the block's end cuts.
    for (qExOp o : {op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 1), op(qOp::SUB), op(qOp::ASSIGN, 0), op(qOp::END_BODY)})
        ops.push_back(o);
    OpListImage image = *tools::layOut(ops, {9, 18}, {{op(qOp::PUSH_VAR, 0), op(qOp::PUSH_GLOBAL, 0), op(qOp::ADD_STORE, 0),
                                                      op(qOp::END_RUN)}});
    qExOpList list;
    ASSERT_TRUE(readBytes(written(image), list));
    const qExOpArray* b = list.body();
    ASSERT_NE(b, nullptr);
    // `leads`: the op after what it covers has a shape too.
    constexpr std::uint8_t L = opShape::leads;
    const std::uint8_t expected[] = {
        opShape::boundary | L, (opShape::compareJump + 12 + 1 * 2 + 0) | L, 0, 0, 0,  // var < global, on false
        opShape::pushStore + 4 + 0, 0,                                                // global, ADD_STORE
        0, 0, 0, 0,                                                                   // the label at the ADD
        opShape::boundary | L, opShape::jump,
        opShape::arithmeticAssign + 8 + 0 + 3, 0, 0, 0,                               // global / var
        // The label at the push: the boundary before it stays apart, the
        // push still heads its sequence (var != var, on true).
        0, opShape::compareJump + 5 * 2 + 1, 0, 0, 0,
    };
    static_assert(sizeof expected == 22);
    for (std::size_t i = 0; i < sizeof expected; ++i) EXPECT_EQ(b->shape(static_cast<int>(i)), expected[i]) << i;
    for (std::size_t i = head; i < 1022; ++i) ASSERT_EQ(b->shape(static_cast<int>(i)), opShape::none) << i;
    EXPECT_EQ(b->shape(1022), opShape::none);
    EXPECT_EQ(b->shape(1023), opShape::none);
    ASSERT_NE(b->next(), nullptr);
    EXPECT_EQ(b->next()->shape(0), opShape::none);
    ASSERT_EQ(list.expressionCount(), 1);
    EXPECT_EQ(list.expression(0).head()->shape(0), opShape::none);

    // The internal code: a step per shape, walked over its span, a leaving
    // step where a run of steps meets an op without one; a jump's target is
    // the step at its label's op, or none (-1) when the label names an op
    // without one. Runs are entered at the boundaries that lead.
    const qFastCode* code = list.fastCode();
    ASSERT_NE(code, nullptr);
    struct Step {
        std::uint8_t kind;
        int count, first, target;
    };
    constexpr std::uint8_t leave = qFastCode::leave;
    const Step steps[] = {
        {opShape::boundary, 1, 0, -1},
        {opShape::compareJump + 12 + 1 * 2 + 0, 4, 1, -1},  // label 0 names the ADD, which heads no step
        {opShape::pushStore + 4 + 0, 2, 5, -1},
        {leave, 0, 7, -1},
        {opShape::boundary, 1, 11, -1},
        {opShape::jump, 1, 12, -1},
        {opShape::arithmeticAssign + 8 + 0 + 3, 4, 13, -1},
        {leave, 0, 17, -1},
        {opShape::compareJump + 5 * 2 + 1, 4, 18, 8},  // label 1 names its own push
        {leave, 0, 22, -1},
    };
    ASSERT_EQ(code->stepCount(), static_cast<std::int32_t>(std::size(steps)));
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        const qFastStep& s = code->steps()[k];
        EXPECT_EQ(s.kind, steps[k].kind) << k;
        EXPECT_EQ(s.count, steps[k].count) << k;
        EXPECT_EQ(s.block, b) << k;
        EXPECT_EQ(s.first - b->at(0), steps[k].first) << k;
        if (s.kind != leave && s.kind != opShape::boundary && s.kind < opShape::arithmeticAssign) {
            EXPECT_EQ(s.target, steps[k].target) << k;
        }
        if (s.kind == opShape::jump) { EXPECT_EQ(s.target, steps[k].target) << k; }
    }
    EXPECT_EQ(code->varLimit(), 2);
    for (int i = 0; i < 1024; ++i) EXPECT_EQ(b->entry(i), i == 0 ? 0 : i == 11 ? 4 : -1) << i;
    EXPECT_EQ(b->next()->entry(0), -1);
    EXPECT_EQ(list.expression(0).head()->entry(0), -1);
}

// Element shapes: v[i] = b and t = a op v[i] with one subscript; two
// subscripts, or a label inside, make none.
TEST_F(OpListFile, ElementShapesCoverOneSubscriptAndNoLabel) {
    const std::vector<qExOp> ops = {
        op(qOp::STATEMENT_LINE, 1), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_INDEX_FRAME, 1), op(qOp::PUSH_GLOBAL, 0),
        op(qOp::ASSIGN_SUBARRAY, 1),                                                                   // 0-4
        op(qOp::PUSH_GLOBAL, 0), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_INDEX_FRAME, 1), op(qOp::PUSH_INDEXED, 1),
        op(qOp::SUB), op(qOp::ASSIGN, 2),                                                              // 5-10
        op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_INDEX_FRAME, 2), op(qOp::PUSH_VAR, 0),
        op(qOp::ASSIGN_SUBARRAY, 1),                                                                   // 11-15
        op(qOp::PUSH_VAR, 0), op(qOp::PUSH_INDEX_FRAME, 1), op(qOp::PUSH_VAR, 0), op(qOp::ASSIGN_SUBARRAY, 1),  // 16-19, label at 18
        op(qOp::END_BODY),
    };
    OpListImage image = *tools::layOut(ops, {18}, {});
    qExOpList list;
    ASSERT_TRUE(readBytes(written(image), list));
    const qExOpArray* b = list.body();
    ASSERT_NE(b, nullptr);
    constexpr std::uint8_t L = opShape::leads;
    EXPECT_EQ(b->shape(0), opShape::boundary | L);
    EXPECT_EQ(b->shape(1), opShape::elementAssign | L);
    EXPECT_EQ(b->shape(5), opShape::elementArithmetic);
    for (int i : {2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) EXPECT_EQ(b->shape(i), opShape::none) << i;
    EXPECT_EQ(shapeSpan(opShape::elementAssign, b->at(0), b->count(), 1), 4);
    EXPECT_EQ(shapeSpan(opShape::elementArithmetic, b->at(0), b->count(), 5), 6);
}

TEST_F(OpListFile, ExpressionStatementsBecomeStepsWithTheirDepthAndPooledRecords) {
    const std::vector<qExOp> ops = {
        // r = x + y * y: three values deep; the product and the sum each
        // take a pooled record while the product's is held.
        op(qOp::STATEMENT_LINE, 1), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 1), op(qOp::PUSH_VAR, 1), op(qOp::MUL),
        op(qOp::ADD), op(qOp::ASSIGN, 2),  // 0-6
        // r = x + y + x: the second sum adds into the first one's record.
        op(qOp::STATEMENT_LINE, 2), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 1), op(qOp::ADD), op(qOp::PUSH_VAR, 0),
        op(qOp::ADD), op(qOp::ASSIGN, 4),  // 7-13
        // y / (x - g), g a global.
        op(qOp::STATEMENT_LINE, 3), op(qOp::PUSH_VAR, 1), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_GLOBAL, 3), op(qOp::SUB),
        op(qOp::DIV), op(qOp::ASSIGN, 0),  // 14-20
        // A label inside, at the second push: no step.
        op(qOp::STATEMENT_LINE, 4), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 1), op(qOp::PUSH_VAR, 1), op(qOp::MUL),
        op(qOp::ADD), op(qOp::ASSIGN, 2),  // 21-27, label at 23
        // Nine values deep: no step.
        op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0),
        op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0), op(qOp::ADD),
        op(qOp::ADD), op(qOp::ADD), op(qOp::ADD), op(qOp::ADD), op(qOp::ADD), op(qOp::ADD), op(qOp::ADD),
        op(qOp::ASSIGN, 0),  // 28-45
        op(qOp::END_BODY),
    };
    OpListImage image = *tools::layOut(ops, {23}, {});
    qExOpList list;
    ASSERT_TRUE(readBytes(written(image), list));
    const qExOpArray* b = list.body();
    ASSERT_NE(b, nullptr);
    for (int i : {1, 8, 15}) EXPECT_EQ(b->shape(i) & opShape::mask, opShape::expression) << i;
    for (int i : {22, 28}) EXPECT_EQ(b->shape(i) & opShape::mask, opShape::none) << i;

    const qFastCode* code = list.fastCode();
    ASSERT_NE(code, nullptr);
    using I = qFastItem;
    struct Expression {
        int step, first, depth, temporaries, target;
        std::vector<std::uint8_t> items;
    };
    const Expression expected[] = {
        {1, 1, 3, 2, 2, {I::pushVar, I::pushVar, I::pushVar, I::mul, I::add}},
        {3, 8, 2, 1, 4, {I::pushVar, I::pushVar, I::add, I::pushVar, I::add}},
        {5, 15, 3, 2, 0, {I::pushVar, I::pushVar, I::pushGlobal, I::sub, I::div}},
    };
    for (const Expression& e : expected) {
        const qFastStep& s = code->steps()[e.step];
        EXPECT_EQ(s.kind, opShape::expression) << e.step;
        EXPECT_EQ(s.first - b->at(0), e.first) << e.step;
        EXPECT_EQ(s.count, e.items.size() + 1) << e.step;
        EXPECT_EQ(s.depth, e.depth) << e.step;
        EXPECT_EQ(s.temporaries, e.temporaries) << e.step;
        EXPECT_EQ(s.operand[2], e.target) << e.step;
        for (std::size_t k = 0; k < e.items.size(); ++k)
            EXPECT_EQ(code->items()[s.items + static_cast<int>(k)].code, e.items[k]) << e.step << " " << k;
    }
    EXPECT_EQ(code->items()[code->steps()[5].items + 2].operand, 3);
    EXPECT_EQ(code->varLimit(), 5);
}

TEST_F(OpListFile, CallStatementsBecomeStepsWithTheirPushesAndTarget) {
    const std::vector<qExOp> ops = {
        // r = f(x, g, y), g a global.
        op(qOp::STATEMENT_LINE, 1), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_GLOBAL, 2), op(qOp::PUSH_VAR, 1),
        op(qOp::CALL, 0), op(qOp::ASSIGN, 3),  // 0-5
        // A label at the CALL: no step.
        op(qOp::STATEMENT_LINE, 2), op(qOp::PUSH_VAR, 0), op(qOp::CALL, 0), op(qOp::ASSIGN, 3),  // 6-9, label at 8
        // Nine pushes: the first is no call's; the eight after it are.
        op(qOp::STATEMENT_LINE, 3), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0),
        op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0), op(qOp::PUSH_VAR, 0),
        op(qOp::PUSH_VAR, 6), op(qOp::CALL, 1), op(qOp::ASSIGN, 4),  // 10-21
        // A call whose result is not assigned: no step.
        op(qOp::STATEMENT_LINE, 4), op(qOp::PUSH_VAR, 0), op(qOp::CALL, 0), op(qOp::POP),  // 22-25
        op(qOp::END_BODY),
    };
    OpListImage image = *tools::layOut(ops, {8}, {});
    qExOpList list;
    ASSERT_TRUE(readBytes(written(image), list));
    const qExOpArray* b = list.body();
    ASSERT_NE(b, nullptr);
    for (int i : {1, 12}) EXPECT_EQ(b->shape(i) & opShape::mask, opShape::call) << i;
    for (int i : {7, 11, 23}) EXPECT_EQ(b->shape(i) & opShape::mask, opShape::none) << i;

    const qFastCode* code = list.fastCode();
    ASSERT_NE(code, nullptr);
    const qFastStep& s = code->steps()[b->entry(0) >= 0 ? b->entry(0) + 1 : 1];
    EXPECT_EQ(s.kind, opShape::call);
    EXPECT_EQ(s.first - b->at(0), 1);
    EXPECT_EQ(s.count, 5);
    EXPECT_EQ(s.operand[2], 3);
    ASSERT_EQ(qFastCode::itemCount(s), 3);
    const qFastItem* items = code->items() + s.items;
    EXPECT_EQ(items[0].code, qFastItem::pushVar);
    EXPECT_EQ(items[1].code, qFastItem::pushGlobal);
    EXPECT_EQ(items[1].operand, 2);
    EXPECT_EQ(items[2].code, qFastItem::pushVar);
    EXPECT_EQ(items[2].operand, 1);
    // The variables the steps read: up to 6 (a push of the eight) and the
    // target 4 of that call.
    EXPECT_EQ(code->varLimit(), 7);
}

TEST_F(OpListFile, ExpressionRunsOnTheBodyIteratorAndThePositionComesBack) {
    auto image = tools::layOut(numberedOps(5), {},
                               {{}, {op(qOp::PUSH_FRAME_VALUE), op(qOp::SIN), op(qOp::END_RUN)}});
    qExOpList list;
    ASSERT_TRUE(readBytes(written(*image), list));
    list.fetch();
    list.fetch();
    qExOpPosition kept = list.position();

    EXPECT_FALSE(list.enterExpression(2));
    EXPECT_FALSE(list.enterExpression(-1));
    EXPECT_EQ(list.fetch(), op(qOp::LINE, 2));  // a refused entry moved nothing
    list.setPosition(kept);

    ASSERT_TRUE(list.enterExpression(1));
    EXPECT_EQ(fetchAll(list), (std::vector<qExOp>{op(qOp::PUSH_FRAME_VALUE), op(qOp::SIN), op(qOp::END_RUN)}));
    ASSERT_TRUE(list.enterExpression(0));  // an expression with no block
    EXPECT_TRUE(list.exhausted());
    list.setPosition(kept);
    EXPECT_EQ(list.fetch(), op(qOp::LINE, 2));
    // The body stays the body while the iterator is elsewhere.
    list.enterExpression(1);
    EXPECT_EQ(tools::imageOf(list), *image);
}

TEST_F(OpListFile, JumpToALabelThatDoesNotExistIsRefusedAndMovesNothing) {
    qExOpList list;
    ASSERT_TRUE(readBytes(smallBody, list));
    list.fetch();
    for (int label : {-1, 2, 32767}) EXPECT_FALSE(list.jump(label)) << label;
    EXPECT_EQ(list.fetch(), op(qOp::ADD));
}

// A body large enough for several blocks, with expressions of the lengths
// around the short block's capacity and labels at the block edges.
OpListImage sampleImage() {
    std::vector<qExOp> body;
    for (int i = 0; i < 2500; ++i) body.push_back(qExOp{static_cast<std::int16_t>(i % 276), static_cast<std::int16_t>(-i)});
    std::vector<std::vector<qExOp>> expressions = {{}, numberedOps(1), numberedOps(32), numberedOps(33), numberedOps(70)};
    return *tools::layOut(body, {0, 1, 1023, 1024, 2047, 2048, 2499, 2500}, expressions);
}

TEST_F(OpListFile, WrittenListsReadBackToTheSameImageAndBytes) {
    OpListImage image = sampleImage();
    ASSERT_EQ(image.blocks.size(), 3u);
    EXPECT_EQ(image.labels.back(), (OpListImage::Label{2, 452}));
    ASSERT_EQ(image.expressions[4].size(), 3u);

    Bytes first = written(image);
    qExOpList list;
    ASSERT_TRUE(readBytes(first, list));
    EXPECT_EQ(tools::imageOf(list), image);
    EXPECT_EQ(written(tools::imageOf(list)), first);

    // A second read into the same list replaces what it held.
    ASSERT_TRUE(readBytes(smallBody, list));
    EXPECT_EQ(list.expressionCount(), 1);
    EXPECT_EQ(list.blockCount(), 1);

    // The same bytes on a tape.
    qTape tape(0);
    ASSERT_TRUE(tools::writeOpList(tape, image));
    EXPECT_EQ(Bytes(tape.buffer(), tape.buffer() + tape.position()), first);
}

// Bytes after the small body's end of blocks, rebuilt with other counts.
Bytes withTail(std::initializer_list<std::uint8_t> tail) {
    Bytes b(smallBody.begin(), smallBody.begin() + 17);
    b.insert(b.end(), tail);
    return b;
}

TEST_F(OpListFile, MalformedBodiesAreRefusedAndLeaveNothingBehind) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"wrong body marker", {12, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"block marker 0x7F", {13, 0x7F, 0x01, 0x00, 0x40, 0, 0, 0, 0}},
        {"negative block count", {13, 0xFF, 0xFF, 0xFF, 0}},
        {"block count above 1024", {13, 0xFF, 0x01, 0x04, 0}},
        {"negative expression count", withTail({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})},
        {"expression count above the limit", withTail({0x01, 0x80, 0x00, 0x00, 0, 0, 0, 0})},
        {"expression block count above 32", withTail({1, 0, 0, 0, 0xFF, 33, 0, 0, 0, 0, 0, 0})},
        {"expression block marker 0x7F", withTail({1, 0, 0, 0, 0x7F, 0, 0, 0, 0, 0, 0, 0})},
        {"negative label count", withTail({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"label count above the limit", withTail({0, 0, 0, 0, 0x01, 0x80, 0, 0})},
        {"negative label block", withTail({0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0})},
        {"negative label index", withTail({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0xFF, 0xFF})},
        {"label on a block that was not read", withTail({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})},
        {"label past its block's count", withTail({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 4, 0})},
        {"labels with no block", {13, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qExOpList list;
        ASSERT_TRUE(readBytes(smallBody, list));  // a failed read also drops what was there
        int error = 0;
        EXPECT_FALSE(readBytes(c.bytes, list, &error));
        EXPECT_EQ(error, 1);  // the caller's one test of the flag sees the refusal
        expectEmpty(list);
    }
}

// A chain may hold as many blocks as a label's i16 block number can reach;
// one more is refused before it is built.
TEST_F(OpListFile, ChainsAreLimitedToTheBlocksAnI16CanNumber) {
    for (int blocks : {qExOpList::maxBlocks, qExOpList::maxBlocks + 1}) {
        Bytes bytes = {13, 0, 1, 0, 0, 0};  // no body block, one expression
        for (int i = 0; i < blocks; ++i) append(bytes, {0xFF, 0, 0});
        append(bytes, {0, 0, 0, 0, 0});  // end of the expression, no label
        qExOpList list;
        EXPECT_EQ(readBytes(bytes, list), blocks == qExOpList::maxBlocks) << blocks;
    }
}

TEST_F(OpListFile, EveryTruncationOfAValidBodyFailsCleanly) {
    auto image = tools::layOut(numberedOps(6), {0, 4, 6}, {numberedOps(3), {}, numberedOps(33)});
    Bytes full = written(*image);
    for (std::size_t n = 0; n < full.size(); ++n) {
        qExOpList list;
        int error = 0;
        EXPECT_FALSE(readBytes(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)), list, &error)) << n;
        EXPECT_EQ(error, 1) << n;
        expectEmpty(list);
    }
}

// A damaged byte either leaves a list that keeps every rule of the format
// or is refused; it never crashes or leaves a half-built list.
TEST_F(OpListFile, SingleByteDamageIsReadSafely) {
    auto image = tools::layOut(numberedOps(6), {0, 5, 6}, {numberedOps(2), numberedOps(33)});
    Bytes full = written(*image);
    int refused = 0;
    for (std::size_t at = 0; at < full.size(); ++at) {
        for (std::uint8_t value : {std::uint8_t(0x00), std::uint8_t(0xFF), std::uint8_t(full[at] ^ 0x01)}) {
            if (value == full[at]) continue;
            Bytes damaged = full;
            damaged[at] = value;
            qExOpList list;
            if (readBytes(damaged, list)) {
                EXPECT_TRUE(tools::fitsFormat(tools::imageOf(list))) << at;
                for (int k = 0; k < list.labelCount(); ++k) {
                    ASSERT_TRUE(list.jump(k));
                    list.fetch();
                }
                EXPECT_LT(fetchAll(list).size(), 100000u) << at;
            } else {
                ++refused;
                expectEmpty(list);
            }
        }
    }
    EXPECT_GT(refused, 0);
}

TEST_F(OpListFile, AllocationFailureAtAnyStepLeavesNothingBehind) {
    create(written(sampleImage()));
    std::uint64_t needed = 0;
    {
        qExOpList list;
        qFileStream in(file().c_str(), 'r');
        heap::resetCounters();
        ASSERT_TRUE(list.read(in));
        needed = heap::attempts();
    }
    ASSERT_GE(needed, 3u + 2u + 1u);  // blocks, expression blocks, the two arrays
    for (std::uint64_t n = 0; n < needed; ++n) {
        qExOpList list;
        qFileStream in(file().c_str(), 'r');
        bool ok;
        {
            heap::FailureGuard failing(n);
            ok = list.read(in);
        }
        EXPECT_FALSE(ok) << n;
        expectEmpty(list);
    }
}

TEST_F(OpListFile, ASharedViewIteratesOnItsOwnAndFreesNothing) {
    qExOpList owner;
    ASSERT_TRUE(readBytes(smallBody, owner));
    owner.fetch();
    {
        qExOpList view;
        view.shareFrom(owner);
        EXPECT_TRUE(view.isShared());
        EXPECT_EQ(view.fetch(), op(qOp::LINE, 10));  // rewound, whatever the owner's iterator does
        ASSERT_TRUE(view.jump(1));
        ASSERT_TRUE(view.enterExpression(0));
        EXPECT_EQ(view.fetch(), op(qOp::PUSH_FRAME_VALUE));
    }
    EXPECT_EQ(owner.fetch(), op(qOp::ADD));
    EXPECT_EQ(tools::imageOf(owner).expressions.size(), 1u);
}

TEST(OpListWriter, ImagesOutsideTheFormatAreNotWritten) {
    struct Case {
        const char* what;
        OpListImage image;
    };
    std::vector<Case> cases;
    cases.push_back({"body block over 1024", {}});
    cases.back().image.blocks = {numberedOps(1025)};
    cases.push_back({"expression block over 32", {}});
    cases.back().image.expressions = {{numberedOps(33)}};
    cases.push_back({"label on a missing block", {}});
    cases.back().image.blocks = {numberedOps(3)};
    cases.back().image.labels = {{1, 0}};
    cases.push_back({"label past its block", {}});
    cases.back().image.blocks = {numberedOps(3)};
    cases.back().image.labels = {{0, 4}};
    cases.push_back({"negative label index", {}});
    cases.back().image.blocks = {numberedOps(3)};
    cases.back().image.labels = {{0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(tools::fitsFormat(c.image));
        qTape tape(0);
        EXPECT_FALSE(tools::writeOpList(tape, c.image));
        EXPECT_EQ(tape.position(), 0u);
    }
    EXPECT_FALSE(tools::layOut(numberedOps(3), {4}));
    EXPECT_FALSE(tools::layOut({}, {0}));
    // The end of a body that fills its block exactly is that block's count.
    auto image = tools::layOut(numberedOps(1024), {1024});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->labels, (std::vector<OpListImage::Label>{{0, 1024}}));
}

}  // namespace
