/*
 * Turns op lists into blocks and writes them to a file or a tape. An image comes from layOut,
 * which cuts straight op sequences into blocks, or from imageOf, which copies the chains of a list
 * in memory. Both writeOpList forms share one template, which calls fitsFormat before the first
 * byte goes out, so a refused image leaves the stream as it was.
 */
#include "oplist_writer.h"

#include <algorithm>

#include "core/streams/stream.h"

namespace tools {

namespace {

// The same two capacities serve the cutting, the label arithmetic and the limit check, so what
// layOut cuts agrees with what fitsFormat accepts.
constexpr std::size_t longBlockOps = qExOpArrayLong::capacityOps;
constexpr std::size_t shortBlockOps = qExOpArrayShort::capacityOps;

// Fills each block before starting the next, so only the last can be short: 2500 ops in blocks of
// 1024 give 1024, 1024 and 452. No ops give no block.
std::vector<OpListImage::Block> cut(const std::vector<qExOp>& ops, std::size_t blockOps) {
    std::vector<OpListImage::Block> blocks;
    for (std::size_t at = 0; at < ops.size(); at += blockOps) {
        std::size_t end = std::min(ops.size(), at + blockOps);
        blocks.emplace_back(ops.begin() + static_cast<std::ptrdiff_t>(at),
                            ops.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return blocks;
}

bool chainFits(const std::vector<OpListImage::Block>& blocks, std::size_t blockOps) {
    if (blocks.size() > static_cast<std::size_t>(qExOpList::maxBlocks)) return false;
    for (const auto& b : blocks)
        if (b.size() > blockOps) return false;
    return true;
}

// Each block is announced by 0xFF and the chain ends with 0, so an empty chain is the single byte
// 0.
template <class Stream>
void writeChain(Stream& out, const std::vector<OpListImage::Block>& blocks) {
    for (const auto& block : blocks) {
        out.writeByte(0xFF);
        // The narrowing to 16 bits loses nothing, because fitsFormat has limited the block's size
        // by now.
        out.writeRaw(static_cast<std::int16_t>(block.size()));
        for (const qExOp& op : block) out.writeRaw(op.code).writeRaw(op.operand);
    }
    out.writeByte(0);
}

template <class Stream>
bool write(Stream& out, const OpListImage& image) {
    if (!fitsFormat(image)) return false;
    out.writeByte(13);
    writeChain(out, image.blocks);
    out.writeRaw(static_cast<std::int32_t>(image.expressions.size()));
    for (const auto& expression : image.expressions) writeChain(out, expression);
    out.writeRaw(static_cast<std::int32_t>(image.labels.size()));
    for (const auto& label : image.labels)
        out.writeRaw(static_cast<std::int16_t>(label.block)).writeRaw(static_cast<std::int16_t>(label.index));
    return out.error() == 0;
}

std::vector<OpListImage::Block> chainOf(const qExOpArray* block) {
    std::vector<OpListImage::Block> blocks;
    for (; block; block = block->next()) {
        OpListImage::Block& ops = blocks.emplace_back();
        for (int i = 0; i < block->count(); ++i) ops.push_back(*block->at(i));
    }
    return blocks;
}

}  // namespace

bool fitsFormat(const OpListImage& image) {
    if (!chainFits(image.blocks, longBlockOps)) return false;
    if (image.expressions.size() > static_cast<std::size_t>(qExOpList::maxExpressions)) return false;
    for (const auto& expression : image.expressions)
        if (!chainFits(expression, shortBlockOps)) return false;
    if (image.labels.size() > static_cast<std::size_t>(qExOpList::maxLabels)) return false;
    for (const auto& label : image.labels) {
        if (label.block < 0 || static_cast<std::size_t>(label.block) >= image.blocks.size()) return false;
        const auto& block = image.blocks[static_cast<std::size_t>(label.block)];
        // An index equal to the block's count is allowed: it stands for the place after the
        // block's last op.
        if (label.index < 0 || static_cast<std::size_t>(label.index) > block.size()) return false;
    }
    return true;
}

std::optional<OpListImage> layOut(const std::vector<qExOp>& body,
                                  const std::vector<std::uint32_t>& labelPositions,
                                  const std::vector<std::vector<qExOp>>& expressions) {
    OpListImage image;
    image.blocks = cut(body, longBlockOps);
    for (const auto& expression : expressions) image.expressions.push_back(cut(expression, shortBlockOps));
    for (std::uint32_t position : labelPositions) {
        // The test for an empty body matters even for position 0: with no blocks, the step back
        // below would take block 0 under zero.
        if (position > body.size() || body.empty()) return std::nullopt;
        std::size_t block = position / longBlockOps;
        std::size_t index = position % longBlockOps;
        // The end of a body that fills its last block exactly lies at that
        // block's count: there is no following block to point at.
        if (block == image.blocks.size()) {
            // With 2048 ops, position 2048 first gives block 2, index 0; it becomes block 1, index
            // 1024.
            --block;
            index = longBlockOps;
        }
        image.labels.push_back({static_cast<std::int32_t>(block), static_cast<std::int32_t>(index)});
    }
    if (!fitsFormat(image)) return std::nullopt;
    return image;
}

OpListImage imageOf(const qExOpList& list) {
    OpListImage image;
    image.blocks = chainOf(list.body());
    for (int i = 0; i < list.expressionCount(); ++i) image.expressions.push_back(chainOf(list.expression(i).head()));
    for (int i = 0; i < list.labelCount(); ++i) {
        const qExLabel& label = list.label(i);
        std::int32_t number = 0;
        // Counts the blocks before the label's own. A label whose block is not in the chain gets
        // the chain's length, a number that fitsFormat refuses.
        for (const qExOpArray* b = list.body(); b && b != label.block; b = b->next()) ++number;
        image.labels.push_back({number, label.index});
    }
    return image;
}

bool writeOpList(qFileStream& out, const OpListImage& image) { return write(out, image); }
bool writeOpList(qTape& out, const OpListImage& image) { return write(out, image); }

}  // namespace tools
