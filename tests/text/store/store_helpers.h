// Helpers shared by the text-store tests: the text of a store as strings,
// a store filled from strings, and the structural check of the line index.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/store/indexlist.h"
#include "text/store/opmanager.h"
#include "text/store/textstream.h"

using Lines = std::vector<std::string>;

inline std::string lineText(const qEditStr& s) { return s.length ? std::string(s.text, s.length) : std::string(); }

inline Lines linesOf(qTextStream& store) {
    Lines lines;
    for (int i = 0; i < store.lineCount(); ++i) lines.push_back(lineText(*store.lineRecord(i)));
    return lines;
}

// Fills an empty store with the lines, recording nothing.
inline void fill(qTextStream& store, const Lines& lines) {
    store.undoRecorder()->suspendRecording();
    for (const std::string& l : lines) {
        int at = store.lineCount();
        ASSERT_EQ(store.insertLine(at, nullptr, 0), 1);
        if (!l.empty()) { ASSERT_EQ(store.lineRecord(at)->insertChars(0, l.data(), int(l.size()), false), 0); }
    }
    store.undoRecorder()->resumeRecording();
}

inline std::string show(const Lines& lines) {
    std::string s = "[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) s += " | ";
        for (char c : lines[i]) {
            auto u = static_cast<unsigned char>(c);
            if (u == '\n')
                s += "\\n";
            else if (u < 32 || u >= 127)
                s += "\\x" + std::string(1, "0123456789abcdef"[u >> 4]) + "0123456789abcdef"[u & 15];
            else
                s += c;
        }
    }
    return s + "]";
}

// Every block linked both ways, 1..256 records in use and the rest empty,
// the counts adding up, and the cache pointing at a block of the chain
// whose first line number is the sum of the lines before it.
inline ::testing::AssertionResult indexIsSound(const qIndexList& index) {
    std::uint64_t lines = 0;
    bool cacheFound = index.cachedBlock() == nullptr;
    const qIndexBlock* prev = nullptr;
    for (const qIndexBlock* b = index.firstBlock(); b; prev = b, b = b->next) {
        if (b->prev != prev) return ::testing::AssertionFailure() << "broken prev link";
        if (b->used < 1 || b->used > qIndexBlock::capacity)
            return ::testing::AssertionFailure() << "block with " << b->used << " records";
        for (int k = b->used; k < qIndexBlock::capacity; ++k)
            if (!b->lines[k].isEmptyRecord()) return ::testing::AssertionFailure() << "record " << k << " past used";
        if (b == index.cachedBlock()) {
            cacheFound = true;
            if (index.cachedFirstLine() != lines)
                return ::testing::AssertionFailure()
                       << "cachedFirstLine " << index.cachedFirstLine() << ", lines before the block " << lines;
        }
        lines += static_cast<std::uint64_t>(b->used);
    }
    if (!cacheFound) return ::testing::AssertionFailure() << "cached block not in the chain";
    if (lines != index.count()) return ::testing::AssertionFailure() << "count " << index.count() << ", records " << lines;
    if (index.count() == 0 && (index.firstBlock() || index.cachedFirstLine()))
        return ::testing::AssertionFailure() << "empty index keeps a block";
    return ::testing::AssertionSuccess();
}

// A line store whose reporters count their calls.
class CountingStore : public qTextStream {
public:
    using qTextStream::qTextStream;
    int reportLineTooLong() override { ++tooLong; return 0; }
    int reportTooManyLines() override { ++tooMany; return 0; }
    int reportOutOfMemory() override { ++noMemory; return 0; }
    int tooLong = 0, tooMany = 0, noMemory = 0;
};
