// Writes op lists in the file form that qExOpList::read reads (see
// interp/module/oplist.h). The system itself only reads op lists; the test
// assembler and the tests produce them with this writer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "interp/module/oplist.h"

class qFileStream;
class qTape;

namespace tools {

// A body as the file holds it: the body blocks in chain order, each
// expression as its blocks, and the labels as (block number, op index).
struct OpListImage {
    struct Label {
        std::int32_t block = 0;
        std::int32_t index = 0;
        friend bool operator==(const Label&, const Label&) = default;
    };
    using Block = std::vector<qExOp>;

    std::vector<Block> blocks;
    std::vector<std::vector<Block>> expressions;
    std::vector<Label> labels;

    friend bool operator==(const OpListImage&, const OpListImage&) = default;
};

// Lays out a straight body: its ops fill blocks of 1024 in order, each
// expression fills blocks of 32, and each label position (an op number in
// the body; the body's length means its end) becomes a block number and
// index. An empty body has no block and an empty expression none. Nothing
// when a label position lies past the body's end, when the body is empty
// but has labels, or when the result breaks a limit of the format.
std::optional<OpListImage> layOut(const std::vector<qExOp>& body,
                                  const std::vector<std::uint32_t>& labelPositions,
                                  const std::vector<std::vector<qExOp>>& expressions = {});

// The image of a list that was read (its body chain, whatever its iterator
// is doing).
OpListImage imageOf(const qExOpList& list);

// Whether the image keeps every limit of the format and of the reader:
// body blocks of at most 1024 ops, expression blocks of at most 32, at
// most qExOpList::maxBlocks blocks per chain, at most maxExpressions
// expressions and maxLabels labels, and every label on a block of the body
// at an index from 0 to that block's count.
bool fitsFormat(const OpListImage& image);

// Writes the image. An image that does not fit the format writes nothing
// and answers false; otherwise the result is false when the stream is in
// error afterwards.
bool writeOpList(qFileStream& out, const OpListImage& image);
bool writeOpList(qTape& out, const OpListImage& image);

}  // namespace tools
