// The split of a plain text into the store's lines, given in blocks: the
// lines are the same wherever the blocks end.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/store/plainlines.h"

namespace {

struct Piece {
    std::string text;
    bool noLineEnd;
    bool operator==(const Piece&) const = default;
};

struct Split {
    std::vector<Piece> pieces;
    bool mostlyCrLf = false;
    bool operator==(const Split&) const = default;
};

struct Gather {
    bool line(const char* bytes, int len, bool noLineEnd) {
        pieces.push_back({std::string(bytes, static_cast<std::size_t>(len)), noLineEnd});
        return true;
    }
    std::vector<Piece> pieces;
};

// The text split with the limit, fed in blocks of the sizes `sizes` gives
// (0: the whole text at once).
template <class Sizes>
Split split(const std::string& text, int limit, Sizes sizes) {
    Gather gather;
    std::vector<char> work(static_cast<std::size_t>(limit));
    qPlainLines<Gather> lines(gather, work.data(), limit);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t n = sizes();
        if (n == 0 || n > text.size() - at) n = text.size() - at;
        EXPECT_TRUE(lines.feed(text.data() + at, text.data() + at + n));
        at += n;
    }
    EXPECT_TRUE(lines.finish());
    return {gather.pieces, lines.mostlyCrLf()};
}

TEST(PlainLines, TheLinesAreTheSameWhereverTheBlocksEnd) {
    std::mt19937 random(95);
    const char alphabet[] = {'a', 'b', ' ', '\t', '\r', '\r', '\n', '\n', '\0', '\x01'};
    for (int round = 0; round < 400; ++round) {
        std::string text;
        for (int n = static_cast<int>(random() % 120); n > 0; --n) text += alphabet[random() % sizeof alphabet];
        const int limit = 1 + static_cast<int>(random() % 12);
        SCOPED_TRACE(testing::Message() << testing::PrintToString(text) << ", limit " << limit);
        const Split whole = split(text, limit, [] { return std::size_t{0}; });
        EXPECT_EQ(split(text, limit, [] { return std::size_t{1}; }), whole);
        EXPECT_EQ(split(text, limit, [&] { return std::size_t{1 + random() % 9}; }), whole);
    }
}

// Known splits, each fed whole and byte by byte.
TEST(PlainLines, LineEndsCarriageReturnsAndCuts) {
    struct Case {
        std::string text;
        int limit;
        std::vector<Piece> pieces;
        bool mostlyCrLf;
    };
    const Case cases[] = {
        {"", 8, {}, false},
        {"\n", 8, {{"", false}}, false},
        {"a\r\nb\r\n\r\n", 8, {{"a", false}, {"b", false}, {"", false}}, true},
        {"a\rb\r", 8, {{"a\rb\r", true}}, false},  // a lone CR is the line's, the last one too
        {"a\r\r\nb\n", 8, {{"a\r", false}, {"b", false}}, false},
        {"ab cdefgh ij\tklm\n", 6, {{"ab ", true}, {"cdefgh", true}, {" ij\t", true}, {"klm", false}}, false},
        {"abcdef\r\n", 6, {{"abcdef", false}}, true},  // a line of the limit exactly is not cut
        {"abcdefg", 6, {{"abcdef", true}, {"g", true}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const Split expected{c.pieces, c.mostlyCrLf};
        EXPECT_EQ(split(c.text, c.limit, [] { return std::size_t{0}; }), expected);
        EXPECT_EQ(split(c.text, c.limit, [] { return std::size_t{1}; }), expected);
    }
}

}  // namespace
