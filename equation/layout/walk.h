// The walk over one group's own characters, shared by measuring, locating a
// position (measureTo) and drawing, so the three place every item alike:
// the same gaps, the same gathering of text into runs, the same italic
// corrections. Measuring measures nested groups; the other two take the
// extents those groups were measured to. Every walk stops at the group's
// recorded end.
#pragma once

#include <cstdint>

#include "equation/store/types.h"

class qEqGroup;
class qEqWriter;

class qEqWalk {
public:
    enum class Mode { measuring, locating, drawing };

    qEqWalk(qEqWriter& w, qEqGroup& g, Mode mode);
    // Walks up to the character at `stop` (the group's end for -1) and
    // flushes the pending run there.
    void run(int stop);
    // After a measuring walk: the italic correction of the last item and
    // the least extent of the group.
    void finishMeasure();

    std::int32_t x = 0;  // in the group's frame
    qEqRect box;         // the items so far, in the group's frame
    bool prevText = false, prevOp = false, prevGroup = false, prevAny = false;
    int items = 0;

private:
    enum class Kind { none, text, op, group };
    struct Word {
        bool open = false;
        int start = 0;
        int length = 0;
        qEqCharInfo first;
    };

    void add(const qEqRect& r);
    void after(Kind kind);
    void nestedGroup(qEqGroup*& child);
    void character();
    void flush();
    // The italic correction before a closing character at `start`.
    std::int32_t closingCorrection(int start);
    void alone(qEqCharInfo& info, bool symbol);
    void space(qEqCharInfo& info);
    void tab();
    void templateItem(qEqCharInfo& info);
    std::int32_t deviceX(std::int32_t frameX) const;

    qEqWriter& w_;
    qEqGroup& g_;
    Mode mode_;
    int level_;
    std::int32_t gapA_, gapB_;
    Word word_;
    qEqGroup* child_ = nullptr;
    // The last word ended, and the last item, for the correction at the end.
    bool endedWithWord_ = false;
    std::uint8_t lastStyle_ = 0, lastCls_ = 0, lastChar_ = 0;
    bool lastItemText_ = false;
};

// Two characters share a text run.
bool compareCharInfo(const qEqCharInfo& a, const qEqCharInfo& b);
