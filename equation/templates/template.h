// The equation templates: stateless objects that measure and draw one
// construction (a fraction, a root, a script, a big operator, a fence, an
// array) from the operand groups of an instance. The table of them
// (templates/table.h) is the only way the layout reaches them.
//
// Each code's slot count, main slot and level-step table come from one
// catalogue, kept once here; the classes answer from it. Codes share measure
// and draw with their base class where the catalogue says so, which the
// class tree expresses: a derived class that does not override them uses
// its base's.
#pragma once

#include <cstdint>

#include "equation/store/types.h"
#include "kit/draw/display_types.h"

class qEqGroup;
class qEqWriter;

// The seven level-step tables (one byte per operand slot, the fourth always
// 0), constant and shared by every template. Two pairs hold equal bytes but
// are separate tables.
namespace eqsteps {
extern const std::uint8_t* const kTables[7];
}

class qEqTemplate {
public:
    qEqTemplate() = default;
    virtual ~qEqTemplate() = default;
    qEqTemplate(const qEqTemplate&) = delete;
    qEqTemplate& operator=(const qEqTemplate&) = delete;

    // The template's code (0 for the plain template).
    virtual int code() const { return 0; }
    // Operand groups after the template character; -2 for the arrays,
    // whose two dimension bytes say how many.
    virtual int slotCount() const;
    virtual int mainSlot() const;
    virtual const std::uint8_t* levelSteps() const;
    virtual void draw(int variant, qEqGroup* group, qEqWriter& w, int level, std::int32_t baseline);
    virtual void measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent);

    // The common steps of the constructions (public for the helpers of
    // the template files).
    static std::int32_t floorHalf(std::int32_t v);
    // Moves t and b so that their middle lies on the axis of the level.
    static void centreOnAxis(const qEqWriter& w, int level, std::int32_t& t, std::int32_t& b);
    // Widens the extent so that the axis is its middle.
    static void symmetricAboutAxis(const qEqWriter& w, int level, qEqRect& r);
    // The thin stroke pen, max(1, ruleThickness - 2 at the level), pushed
    // on the writer's drawing display in its text colour; popStrokePen
    // takes it off.
    static void pushStrokePen(qEqWriter& w, int level);
    static void popStrokePen(qEqWriter& w);
    static std::int32_t strokeWidth(const qEqWriter& w, int level);

    // The instance's first n operand groups, in slot order; false when it
    // has fewer (damaged data): the instance then keeps the extent it was
    // given and draws nothing.
    static bool operands(qEqGroup* group, int n, qEqGroup** out);
    static std::int32_t width(const qEqGroup* g);
    static std::int32_t height(const qEqGroup* g);
    // Moves that put an edge on a place, held to the i32 range.
    static void moveTopTo(qEqGroup* g, std::int64_t y);
    static void moveBottomTo(qEqGroup* g, std::int64_t y);
    static void moveRightBy(qEqGroup* g, std::int64_t dx);
    static std::int32_t sat(std::int64_t v);
    static std::int16_t sat16(std::int64_t v);

    // The measuring display's view of the selected font; zeros without one.
    static kit::TextMetrics metrics(const qEqWriter& w);
    static std::int32_t textWidth(const qEqWriter& w, const char* text, int count);
    static std::int32_t glyphWidth(const qEqWriter& w, std::uint8_t glyph);
    // Text, strokes and pens on the drawing display (top-left text origin);
    // while the writer gathers ink, what they would draw goes to its ink box
    // instead: a glyph's ink where it would stand, a stroke's band of the
    // pen's width.
    static void text(qEqWriter& w, std::int64_t x, std::int64_t y, const char* s, int count);
    static void glyph(qEqWriter& w, std::int64_t x, std::int64_t y, std::uint8_t c);
    static void line(qEqWriter& w, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
    // From the end of the last stroke.
    static void lineTo(qEqWriter& w, std::int64_t x, std::int64_t y);
    // The outline of the ellipse in the box, with the pen, not filled.
    static void ring(qEqWriter& w, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
    // A solid pen of the width in the display's text colour; popPen takes
    // it off.
    static void pushPen(qEqWriter& w, std::int32_t width);
    static void popPen(qEqWriter& w);
    // Fills with the display's current brush, the paper: no ink.
    static void clear(qEqWriter& w, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
    static bool printing(const qEqWriter& w);

    // The one value a measure hands to its draw: in the writer's unsaved
    // per-character cache at the instance's opening position.
    static void keep(qEqWriter& w, const qEqGroup* group, std::int64_t v);
    static std::int32_t kept(const qEqWriter& w, const qEqGroup* group);
};

// The catalogue: one line per code, the class's name for the record.
struct qEqTemplateInfo {
    const char* className;
    int slots;
    int mainSlot;
    int stepTable;  // index into eqsteps::kTables
};
extern const qEqTemplateInfo kEqTemplateCatalogue[31];
