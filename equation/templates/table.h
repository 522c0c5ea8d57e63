// The table of the 31 templates, one per code, and the dispatch to them.
// Made all or nothing: when any template cannot be made the table holds
// none, and the engine that owns it reports itself not ready.
#pragma once

#include <cstdint>

#include "equation/store/types.h"

class qEqGroup;
class qEqTemplate;
class qEqWriter;

class qEqTemplates {
public:
    static constexpr int kCount = 31;

    qEqTemplates();
    ~qEqTemplates();
    qEqTemplates(const qEqTemplates&) = delete;
    qEqTemplates& operator=(const qEqTemplates&) = delete;

    int count() const { return count_; }
    // The templates, or null when the table could not be made.
    qEqTemplate* const* templates() const { return templates_; }

    void measure(int code, int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent);
    void draw(int code, int variant, qEqGroup* group, qEqWriter& w, int level, std::int32_t baseline);
    // A code outside the table answers as the plain template (0).
    void getInfo(int code, int& slots, int& mainSlot, const std::uint8_t*& steps) const;

private:
    std::int32_t count_ = kCount;
    qEqTemplate** templates_ = nullptr;
};
