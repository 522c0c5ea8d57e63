#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "store_helpers.h"
#include "text/store/indexlist.h"

namespace {

// Each line carries its own name, so moves can be followed.
void name(qEditLine* record, int id) {
    std::string s = std::to_string(id);
    ASSERT_EQ(record->insertChars(0, s.data(), int(s.size()), false), 0);
}

std::vector<int> blockSizes(const qIndexList& index) {
    std::vector<int> sizes;
    for (const qIndexBlock* b = index.firstBlock(); b; b = b->next) sizes.push_back(b->used);
    return sizes;
}

void append(qIndexList& index, int n) {
    for (int i = 0; i < n; ++i) {
        qEditLine* r;
        ASSERT_EQ(index.insert(index.count(), r), 0);
        name(r, int(index.count()) - 1);
    }
}

std::string at(qIndexList& index, std::uint32_t i) { return lineText(*index.lineAt(i)); }

TEST(IndexList, FirstInsertionMakesLineZeroWhateverTheIndex) {
    qIndexList index;
    qEditLine* r = nullptr;
    EXPECT_EQ(index.lineAt(0), nullptr);
    ASSERT_EQ(index.insert(7, r), 0);
    EXPECT_EQ(index.count(), 1u);
    EXPECT_EQ(index.lineAt(0), r);
    EXPECT_EQ(index.insert(2, r), -1);  // count + 1 on a non-empty index
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(index.count(), 1u);
    EXPECT_TRUE(indexIsSound(index));
}

TEST(IndexList, BlocksFillPushAndSplitAsGiven) {
    qIndexList index;
    append(index, 256);
    EXPECT_EQ(blockSizes(index), (std::vector<int>{256}));
    append(index, 1);  // the 257th line: a second block with only that line
    EXPECT_EQ(blockSizes(index), (std::vector<int>{256, 1}));
    EXPECT_TRUE(indexIsSound(index));

    qEditLine* r;
    ASSERT_EQ(index.insert(0, r), 0);  // full first block, room in the second
    name(r, -1);
    EXPECT_EQ(blockSizes(index), (std::vector<int>{256, 2}));
    EXPECT_EQ(at(index, 256), "255");  // line 255 moved to the front of block 2
    EXPECT_EQ(at(index, 257), "256");
    EXPECT_TRUE(indexIsSound(index));

    // Fill the second block, then insert into the full first block.
    while (index.count() < 512) append(index, 1);
    EXPECT_EQ(blockSizes(index), (std::vector<int>{256, 256}));
    ASSERT_EQ(index.insert(10, r), 0);
    name(r, -2);
    EXPECT_EQ(blockSizes(index), (std::vector<int>{256, 1, 256}));  // a block between them with the moved line
    EXPECT_EQ(at(index, 10), "-2");
    EXPECT_EQ(at(index, 256), "254");
    EXPECT_TRUE(indexIsSound(index));
}

TEST(IndexList, RemovalFreesAndMerges) {
    qIndexList index;
    append(index, 257);
    index.removeAt(256);  // the only line of the second block
    EXPECT_EQ(blockSizes(index), (std::vector<int>{256}));
    EXPECT_TRUE(indexIsSound(index));
    append(index, 100);
    EXPECT_EQ(blockSizes(index), (std::vector<int>{256, 100}));
    index.removeAt(5);  // 255 + 100 > 256: no merge
    EXPECT_EQ(blockSizes(index), (std::vector<int>{255, 100}));
    for (int i = 0; i < 98; ++i) index.removeAt(0);
    EXPECT_EQ(blockSizes(index), (std::vector<int>{157, 100}));
    index.removeAt(0);  // 156 + 100 <= 256: merged
    EXPECT_EQ(blockSizes(index), (std::vector<int>{256}));
    EXPECT_TRUE(indexIsSound(index));
    index.removeAt(300);  // out of range: nothing
    EXPECT_EQ(index.count(), 256u);
    while (index.count()) index.removeAt(index.count() / 2);
    EXPECT_EQ(index.firstBlock(), nullptr);
    EXPECT_TRUE(indexIsSound(index));
}

TEST(IndexList, MergingIntoThePreviousBlockKeepsTheCacheRight) {
    qIndexList index;
    append(index, 256 * 3);
    for (int i = 0; i < 200; ++i) index.removeAt(0);       // 56, 256, 256
    for (int i = 0; i < 100; ++i) index.removeAt(56 + 256);  // 56, 256, 156
    ASSERT_EQ(blockSizes(index), (std::vector<int>{56, 256, 156}));
    for (int i = 0; i < 60; ++i) index.removeAt(60);        // middle block shrinks to 196: merges?
    EXPECT_TRUE(indexIsSound(index));
    // A removal in the last block whose previous block has room joins them.
    qIndexList other;
    append(other, 256 + 200);
    for (int i = 0; i < 100; ++i) other.removeAt(0);       // 156, 200
    other.removeAt(other.count() - 1);                     // last block 199, prev 156: too many
    EXPECT_EQ(blockSizes(other), (std::vector<int>{156, 199}));
    for (int i = 0; i < 99; ++i) other.removeAt(other.count() - 1);
    EXPECT_EQ(blockSizes(other), (std::vector<int>{256}));
    EXPECT_TRUE(indexIsSound(other));
    EXPECT_EQ(at(other, 0), "100");
    EXPECT_EQ(at(other, 255), "355");
}

// Random insertions, removals and lookups against a vector of names; the
// structure is checked after every step.
TEST(IndexList, RandomWorkKeepsOrderAndCache) {
    std::mt19937 rng(20);
    qIndexList index;
    std::vector<int> model;
    int next = 0;
    for (int step = 0; step < 6000; ++step) {
        int action = int(rng() % 10);
        if (action < 5 || model.empty()) {
            auto i = std::uint32_t(rng() % (model.size() + 1));
            qEditLine* r;
            ASSERT_EQ(index.insert(i, r), 0);
            name(r, next);
            model.insert(model.begin() + i, next++);
        } else if (action < 8) {
            auto i = std::uint32_t(rng() % model.size());
            index.removeAt(i);
            model.erase(model.begin() + i);
        } else {
            auto i = std::uint32_t(rng() % (model.size() + 2));
            qEditLine* r = index.lineAt(i);
            if (i >= model.size())
                ASSERT_EQ(r, nullptr);
            else
                ASSERT_EQ(lineText(*r), std::to_string(model[i])) << "step " << step;
        }
        ASSERT_TRUE(indexIsSound(index)) << "step " << step;
        ASSERT_EQ(index.count(), model.size());
    }
    for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(at(index, std::uint32_t(i)), std::to_string(model[i]));
}

TEST(IndexList, NoMemoryForABlockChangesNothing) {
    qIndexList index;
    append(index, 256);
    qEditLine* r;
    {
        heap::FailureGuard fail(0);
        EXPECT_EQ(index.insert(256, r), 4);
        EXPECT_EQ(index.insert(3, r), 4);
    }
    EXPECT_EQ(index.count(), 256u);
    EXPECT_EQ(at(index, 255), "255");
    EXPECT_TRUE(indexIsSound(index));
    qIndexList empty;
    heap::FailureGuard fail(0);
    EXPECT_EQ(empty.insert(0, r), 4);
    EXPECT_EQ(empty.count(), 0u);
}

}  // namespace
