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

#include "equation/eqtypes.h"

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

protected:
    // The common steps of the constructions.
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
};

// The catalogue: one line per code, the class's name for the record.
struct qEqTemplateInfo {
    const char* className;
    int slots;
    int mainSlot;
    int stepTable;  // index into eqsteps::kTables
};
extern const qEqTemplateInfo kEqTemplateCatalogue[31];
