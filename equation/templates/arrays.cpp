// Arrays: R rows of C cells (the two bytes after the template character),
// rows stacked with their cells on one baseline, columns aligned left,
// centred, right, or on each cell's first "=" or ".". The array's baseline
// is its middle row's (or midway between the two middle rows).
//
// The column widths live in two working arrays from the system heap for
// the length of the measure; when they cannot be had the instance marks
// itself failed in the writer's character line (its variant reads -1 and
// it draws nothing). That mark is layout state only: the engine always
// writes the stored equation before it lays one out.
//
// An instance with no rows or columns, or fewer cells than R x C (damaged
// data), keeps the extent it was given and draws nothing. Variants other
// than 1-5 leave every cell at its row's start and report the cells' union.
#include <algorithm>

#include "core/runtime/heap.h"
#include "equation/store/group.h"
#include "equation/store/writer.h"
#include "equation/templates/classes.h"

namespace {

// The cells in row order when the instance holds all R x C of them.
bool dimensions(qEqWriter& w, const qEqGroup* group, int& rows, int& cols) {
    rows = w.byteAt(group->textPos + 2);
    cols = w.byteAt(group->textPos + 3);
    if (rows == 0 || cols == 0) return false;
    int cells = 0;
    for (const qEqGroup* g = group->firstChild; g && cells < rows * cols; g = g->next) ++cells;
    return cells == rows * cols;
}

bool aligned(int variant) { return variant == 4 || variant == 5; }

std::int32_t alignX(qEqWriter& w, qEqGroup* cell, int variant) {
    return variant == 4 ? cell->findAlignX(w, '=', 1) : cell->findAlignX(w, '.', 0);
}

}  // namespace

void qEqTemArray::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    int rows, cols;
    if (!dimensions(w, group, rows, cols)) return;
    const int cellLevel = level + levelSteps()[0];
    auto* lead = heap::allocArray<std::int32_t>(static_cast<std::size_t>(cols));
    auto* tail = heap::allocArray<std::int32_t>(static_cast<std::size_t>(cols));
    if (!lead || !tail) {
        heap::free(lead);
        heap::free(tail);
        w.replaceChar(0, group->textPos + 1, static_cast<char>(0xFF));
        return;
    }
    qEqGroup* first = group->firstChild;
    qEqGroup* cell = first;
    for (int i = 0; i < rows * cols; ++i, cell = cell->next) cell->measure(w);
    const std::int64_t rowGap = w.scaled(cellLevel, w.layout.arrayRowGap);

    std::int64_t y = 0;
    qEqGroup* rowStart = first;
    qEqGroup* middle = first;
    qEqGroup* beforeMiddle = nullptr;
    for (int r = 0; r < rows; ++r) {
        if (r == rows / 2) {
            middle = rowStart;
            beforeMiddle = rowStart->prev;
        }
        std::int32_t rowTop = 0, rowBottom = 0;
        cell = rowStart;
        for (int c = 0; c < cols; ++c, cell = cell->next) {
            rowTop = std::min(rowTop, cell->bounds.top);
            rowBottom = std::max(rowBottom, cell->bounds.bottom);
            const std::int32_t wc = width(cell);
            if (variant >= 1 && variant <= 3) {
                tail[c] = std::max(tail[c], wc);
            } else if (aligned(variant)) {
                std::int32_t t = alignX(w, cell, variant);
                if (t >= 0)
                    lead[c] = std::max(lead[c], t);
                else
                    t = 0;
                tail[c] = std::max(tail[c], sat(std::int64_t{wc} - t));
            }
        }
        cell = rowStart;
        for (int c = 0; c < cols; ++c, cell = cell->next) cell->moveDown(sat(y - rowTop));
        y += std::int64_t{rowBottom} - rowTop + rowGap;
        rowStart = cell;
    }
    const std::int64_t h = y - rowGap;
    const std::int64_t c0 = rows % 2 ? std::int64_t{middle->baseline}
                                     : (std::int64_t{middle->baseline} + beforeMiddle->baseline) >> 1;
    cell = first;
    for (int i = 0; i < rows * cols; ++i, cell = cell->next) cell->moveDown(sat(-c0));
    extent.top = sat(-c0);
    extent.bottom = sat(h - c0);

    const std::int64_t colGap = w.scaled(cellLevel, w.layout.arrayColumnGap);
    const bool placed = variant >= 1 && variant <= 5;
    std::int64_t x = 0;
    std::int32_t right = 0;
    cell = first;
    for (int r = 0; r < rows; ++r) {
        x = 0;
        for (int c = 0; c < cols; ++c, cell = cell->next) {
            const std::int64_t wc = width(cell);
            std::int64_t dx = 0;
            switch (variant) {
            case 1: dx = x; break;
            case 2: dx = x + ((std::int64_t{tail[c]} - wc) >> 1); break;
            case 3: dx = x + tail[c] - wc; break;
            case 4:
            case 5: dx = x + lead[c] - std::max(0, alignX(w, cell, variant)); break;
            default: break;
            }
            if (placed) x += std::int64_t{aligned(variant) ? lead[c] : 0} + tail[c] + colGap;
            moveRightBy(cell, dx);
            right = std::max(right, cell->bounds.right);
        }
    }
    extent.right = placed ? sat(x - colGap) : right;
    heap::free(lead);
    heap::free(tail);
}

void qEqTemArray::draw(int variant, qEqGroup* group, qEqWriter& w, int, std::int32_t) {
    int rows, cols;
    if (variant < 0 || !dimensions(w, group, rows, cols)) return;
    qEqGroup* cell = group->firstChild;
    for (int i = 0; i < rows * cols; ++i, cell = cell->next) cell->draw(w);
}
