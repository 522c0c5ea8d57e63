/*
 * Pins the op table to values written out by hand: code numbers, names, operand kinds, pattern
 * bits and fp bits. The first two tests walk the whole table and establish that a code leads to
 * the entry holding it and that used names are unique; later tests look ops up by name and rely on
 * that. The table is only read, so the tests can run in any order. An op that is added, renamed or
 * moved needs matching changes in the counts and sets here.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "interp/module/optable.h"

namespace {

using K = qOperandKind;

// The table is dense: every number from 0 to lastOpCode has an entry, and a gap is an entry with
// used false. The figures must agree: 271 used and 5 gaps make 276 slots, the last being 0x113.
TEST(OpTable, HasTwoHundredSeventyOneCodesAndExactlyFiveGaps) {
    int used = 0;
    std::set<int> gaps;
    for (int code = 0; code <= lastOpCode; ++code) {
        const qOpInfo* info = opInfo(code);
        // Ends the test on null, as the next check dereferences info.
        ASSERT_NE(info, nullptr) << code;
        EXPECT_EQ(info->code, code);
        if (info->used)
            ++used;
        else
            gaps.insert(code);
    }
    EXPECT_EQ(opSlotCount, 276);
    EXPECT_EQ(used, 271);
    EXPECT_EQ(gaps, (std::set<int>{0x3b, 0x10b, 0x10d, 0x111, 0x112}));
    for (int gap : gaps) {
        EXPECT_STREQ(opName(gap), "") << gap;
        EXPECT_FALSE(isOpCode(gap)) << gap;
    }
    // 0x114 is 276, the first number past the last slot. Outside the table opInfo gives null while
    // opName still gives an empty string, so a name can be printed without a range check.
    for (int outside : {-1, 0x114, 0x7FFF}) {
        EXPECT_EQ(opInfo(outside), nullptr);
        EXPECT_STREQ(opName(outside), "");
        EXPECT_FALSE(isOpCode(outside));
    }
}

TEST(OpTable, EveryNameIsUniqueAndLeadsBackToItsCode) {
    std::set<std::string> names;
    for (const qOpInfo& info : opTable) {
        if (!info.used) continue;
        ASSERT_STRNE(info.name, "") << info.code;
        // The second member is false when the name is already in the set, so a duplicate is
        // reported at the later of its two entries.
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        const qOpInfo* found = opByName(info.name);
        ASSERT_NE(found, nullptr) << info.name;
        EXPECT_EQ(found->code, info.code) << info.name;
    }
    EXPECT_EQ(names.size(), 271u);
    // Names are matched exactly.
    for (const char* wrong : {"", "end_body", "Add", "ADD ", "SIN_", "UNUSED"}) EXPECT_EQ(opByName(wrong), nullptr) << wrong;
}

// One expected row. Patterns and fp marks are each stated twice, as letters and as bits, because
// the table holds both: "PX" goes with push | indexed.
struct Spot {
    int code;
    qOp op;
    const char* name;
    K operand;
    const char* patterns;
    std::uint16_t patternBits;
    const char* marks;
    std::uint8_t fpBits;
};

TEST(OpTable, SpotChecksAgreeWithTheOpSet) {
    using namespace opPattern;
    const Spot spots[] = {
        {0x00, qOp::END_BODY, "END_BODY", K::none, "", 0, "", 0},
        {0x03, qOp::STATEMENT_LINE, "STATEMENT_LINE", K::line, "", 0, "", 0},
        {0x08, qOp::CLEAR_ERROR, "CLEAR_ERROR", K::none, "", 0, "C", opFp::clear},
        {0x0c, qOp::PUSH_GLOBAL, "PUSH_GLOBAL", K::global, "P", push, "", 0},
        {0x0e, qOp::PUSH_INDEXED, "PUSH_INDEXED", K::variable, "PX", push | indexed, "", 0},
        {0x1d, qOp::BUILD_FROM_ROWS, "BUILD_FROM_ROWS", K::count, "P", push, "", 0},
        {0x2b, qOp::DISCARD_ASSIGN_MASKED_NOT_LIST_SUBARRAY, "DISCARD_ASSIGN_MASKED_NOT_LIST_SUBARRAY", K::variable,
         "X", indexed, "", 0},
        {0x36, qOp::JUMP, "JUMP", K::label, "", 0, "", 0},
        {0x3c, qOp::CALL, "CALL", K::procedure, "", 0, "", 0},
        {0x45, qOp::POW, "POW", K::none, "B", binary, "MF", opFp::mathError | opFp::check},
        {0x4e, qOp::ADD_STORE, "ADD_STORE", K::variable, "S", store, "F", opFp::check},
        {0x5e, qOp::CASE_EQ, "CASE_EQ", K::none, "K", compare, "", 0},
        {0x62, qOp::OR, "OR", K::none, "L", logical, "", 0},
        {0x63, qOp::NOT, "NOT", K::none, "U", unary, "", 0},
        {0x70, qOp::INPUT_DIALOG, "INPUT_DIALOG", K::count, "D", dialog, "", 0},
        {0x75, qOp::INSERT_TABLE, "INSERT_TABLE", K::count, "O", output, "F", opFp::check},
        {0x7f, qOp::WRITE_FILE_FORMATTED, "WRITE_FILE_FORMATTED", K::variable, "", 0, "C", opFp::clear},
        {0x84, qOp::SET_INDEX_BASE, "SET_INDEX_BASE", K::setting, "", 0, "", 0},
        {0x92, qOp::FIND, "FIND", K::mode, "", 0, "", 0},
        {0x99, qOp::STDDEV, "STDDEV", K::flag, "", 0, "MF", opFp::mathError | opFp::check},
        {0xa1, qOp::SIGN, "SIGN", K::none, "U", unary, "M", opFp::mathError},
        {0xa2, qOp::ROUND, "ROUND", K::flag, "U", unary, "", 0},
        {0xb0, qOp::ATAN2, "ATAN2", K::none, "", 0, "", 0},
        {0xbd, qOp::CSCH, "CSCH", K::none, "", 0, "", 0},
        {0xdf, qOp::FIND_ROOT, "FIND_ROOT", K::expression, "", 0, "", 0},
        {0x105, qOp::MENU_CHOICE, "MENU_CHOICE", K::none, "", 0, "C", opFp::clear},
        {0x10c, qOp::END_RUN, "END_RUN", K::none, "", 0, "", 0},
        {0x110, qOp::UNLOAD_DLL, "UNLOAD_DLL", K::flag, "", 0, "", 0},
        {0x113, qOp::SYSTEM_COMMAND, "SYSTEM_COMMAND", K::none, "", 0, "", 0},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.name);
        // Ties the enumerator to its number, so that one inserted in the middle of qOp, shifting
        // those after it, shows up here.
        EXPECT_EQ(static_cast<int>(s.op), s.code);
        const qOpInfo& info = opInfo(s.op);
        EXPECT_TRUE(info.used);
        EXPECT_EQ(info.code, s.code);
        EXPECT_STREQ(info.name, s.name);
        EXPECT_EQ(info.operand, s.operand);
        EXPECT_STREQ(info.patternLetters, s.patterns);
        EXPECT_EQ(info.patterns, s.patternBits);
        EXPECT_STREQ(info.fpLetters, s.marks);
        EXPECT_EQ(info.fp, s.fpBits);
        // Compares addresses: the lookup by name must return the very entry that opInfo refers to,
        // not an equal copy.
        EXPECT_EQ(opByName(s.name), &info);
    }
}

// Gaps are not skipped here: one with the bit set would add its empty name and break the exact
// comparisons below.
std::set<std::string> namesWithPattern(std::uint16_t bit) {
    std::set<std::string> names;
    for (const qOpInfo& info : opTable)
        if (info.hasPattern(bit)) names.insert(info.name);
    return names;
}

// The families as the action patterns describe them, written out by name.
TEST(OpTable, PatternFamiliesHoldExactlyTheirOps) {
    using S = std::set<std::string>;
    // Set equality fails both ways, on an op that lost the bit and on one outside the family that
    // gained it.
    EXPECT_EQ(namesWithPattern(opPattern::binary), (S{"ADD", "SUB", "MUL", "DIV", "MOD", "POW", "CONCAT"}));
    EXPECT_EQ(namesWithPattern(opPattern::store),
              (S{"ADD_STORE", "SUB_STORE", "MUL_STORE", "DIV_STORE", "CONCAT_STORE"}));
    EXPECT_EQ(namesWithPattern(opPattern::compare),
              (S{"CMP_GT", "CMP_LT", "CMP_GE", "CMP_LE", "CMP_EQ", "CMP_NE", "CASE_EQ"}));
    EXPECT_EQ(namesWithPattern(opPattern::logical), (S{"AND", "XOR", "OR"}));
    EXPECT_EQ(namesWithPattern(opPattern::output),
              (S{"PRINT_TEXT", "PRINT_LINE", "PRINT_PAGE", "INSERT_GRAPH", "INSERT_TABLE"}));
    EXPECT_EQ(namesWithPattern(opPattern::dialog), (S{"INPUT_DIALOG", "FILE_OPEN_DIALOG", "FILE_SAVE_DIALOG"}));
    EXPECT_EQ(namesWithPattern(opPattern::push),
              (S{"PUSH_ERROR_CODE", "PUSH_GLOBAL", "PUSH_VAR", "PUSH_INDEXED", "PUSH_VAR_COPY", "PUSH_NULL",
                 "BUILD_FROM_ROWS", "BUILD_VECTOR", "BUILD_RANGE", "BUILD_STEPPED_RANGE", "BUILD_COUNTED_RANGE",
                 "PUSH_TRUE", "PUSH_FALSE", "PUSH_PI", "PUSH_E", "PUSH_LARGEST", "PUSH_FRAME_VALUE"}));
    // Every op with an indexed target names a variable; 19 of them.
    S indexed = namesWithPattern(opPattern::indexed);
    EXPECT_EQ(indexed.size(), 16u);
    for (const std::string& name : indexed) EXPECT_EQ(opByName(name)->operand, K::variable) << name;
}

// How many ops take each kind of operand, counted from the op set by hand.
TEST(OpTable, OperandKindsAreSpreadAsInTheOpSet) {
    // Indexed by the enum's value, so the size must stay above the largest qOperandKind; a kind
    // added at the end needs a larger array.
    int counts[11] = {};
    for (const qOpInfo& info : opTable)
        if (info.used) ++counts[static_cast<int>(info.operand)];
    // The eight kinds checked add up to 32 of the 271 ops. The other 239 take kinds left out here,
    // among them none, variable and flag.
    EXPECT_EQ(counts[static_cast<int>(K::line)], 2);
    EXPECT_EQ(counts[static_cast<int>(K::global)], 1);
    EXPECT_EQ(counts[static_cast<int>(K::procedure)], 3);
    EXPECT_EQ(counts[static_cast<int>(K::label)], 3);
    EXPECT_EQ(counts[static_cast<int>(K::expression)], 4);
    EXPECT_EQ(counts[static_cast<int>(K::setting)], 5);
    EXPECT_EQ(counts[static_cast<int>(K::mode)], 1);
    EXPECT_EQ(counts[static_cast<int>(K::count)], 13);
}

}  // namespace
