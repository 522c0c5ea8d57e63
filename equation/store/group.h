// The box tree of an equation: one group per stretch of text between the
// bytes 30 and 31, each measured in its own frame (x from its left edge,
// y = 0 on its baseline) and then moved into place with its whole subtree.
// Template instances are groups whose children are their operand groups.
//
// The tree is built only from a well-formed text: the first byte opens the
// root, the root's closing byte is the last, every 31 closes an open group,
// no group nests deeper than kMaxDepth and no template's skipped bytes run
// past the end. Anything else leaves the tree incomplete and the equation
// invalid. Each group records where it ends, so every walk stops there and
// skipping a group reads nothing.
#pragma once

#include <cstdint>

#include "equation/store/types.h"

class qEqWriter;

class qEqGroup {
public:
    qEqGroup* prev = nullptr;
    qEqGroup* next = nullptr;
    qEqGroup* parent = nullptr;
    qEqGroup* firstChild = nullptr;
    std::int16_t textPos = 0;  // the opening byte 30
    std::int16_t endPos = 0;   // the closing byte 31
    qEqRect bounds;
    std::int32_t baseline = 0;
    // Where x = 0 of the frame the group was measured in lies now: the
    // drawing walk replays the measuring walk from there.
    std::int32_t originX = 0;
    std::int16_t lastTop = 0, lastBottom = 0;
    std::uint8_t lastSlanted = 0;
    std::int8_t levelStep = 0;
    // The template character the group is an instance of (the last its
    // measure met), -1 for none.
    std::int16_t templatePos = -1;

    // The sum of the level steps of this group and its ancestors.
    int level() const;

    void measure(qEqWriter& w);
    void draw(qEqWriter& w);
    // Adds to the writer's ink box what the templates of the group and of
    // its subtree draw, where they are laid out now.
    void gatherInk(qEqWriter& w);
    // Puts the writer's position on the byte 31 that closes the group.
    void skipToEnd(qEqWriter& w) const;

    void moveRight(std::int32_t dx);
    void moveDown(std::int32_t dy);
    void moveBy(std::int32_t dx, std::int32_t dy);
    // Moves the group so that its anchor lies on the point; the point
    // receives the distance moved.
    void alignAt(std::int32_t& x, std::int32_t& y, int anchor);
    void growToInclude(const qEqRect& r);

    // The right edge the measuring walk reaches before the character at
    // `position` (mode 1: plus the wide gap after anything; mode 0: plus
    // the nudge and the gap the character would get). Nested groups count
    // with the extents they were measured to, in this group's frame.
    std::int32_t measureTo(qEqWriter& w, int position, int mode);
    // measureTo of the first of the group's own characters equal to `c`
    // (kind 1: class 120; kind 0: a text class); -1 when there is none.
    std::int32_t findAlignX(qEqWriter& w, std::uint8_t c, int kind);
};

class qEqGroupList {
public:
    static constexpr int kMaxDepth = 256;

    // Builds the tree from the writer's text; `mark` chooses the current
    // group (the one open just before that position).
    qEqGroupList(qEqWriter& w, int mark);
    ~qEqGroupList();
    qEqGroupList(const qEqGroupList&) = delete;
    qEqGroupList& operator=(const qEqGroupList&) = delete;

    void clear();
    // Measures the root, puts its top-left on (x, y), applies the nudges
    // and finds the extent; where the templates' ink reaches above or left
    // of the root's box, the whole tree moves down and right by that much,
    // so the extent's top-left is where the box's would have been. False
    // when the extent left the range a stored baseline holds.
    bool layout(qEqWriter& w, std::int32_t x, std::int32_t y);
    // Moves the tree and its extent.
    void moveBy(std::int32_t dx, std::int32_t dy);

    qEqGroup* root = nullptr;
    // The root's box united with all the ink the templates draw: what the
    // equation measures and where a picture of it is cut.
    qEqRect extent;
    qEqGroup* current = nullptr;
    bool complete = false;

private:
    void applyNudges(qEqWriter& w, qEqGroup* g, std::int32_t dx, std::int32_t dy);
};
