// The 31 template classes in their tree. A class answers its code's line of
// the catalogue; measure and draw are overridden where a construction has
// its own, and inherited where the catalogue shares its base's.
#pragma once

#include "equation/templates/template.h"

// A class of the catalogue: answers code C's slot count, main slot and
// level steps; measure and draw as its base.
template <int C, class Base>
class qEqCatalogued : public Base {
public:
    static constexpr int kCode = C;
    int code() const override { return C; }
    int slotCount() const override { return kEqTemplateCatalogue[C].slots; }
    int mainSlot() const override { return kEqTemplateCatalogue[C].mainSlot; }
    const std::uint8_t* levelSteps() const override { return eqsteps::kTables[kEqTemplateCatalogue[C].stepTable]; }
};

#define EQ_MEASURE void measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) override
#define EQ_DRAW void draw(int variant, qEqGroup* group, qEqWriter& w, int level, std::int32_t baseline) override

// Scripts and parts under and over draw only their operands.
class qEqTemPlaced : public qEqTemplate {
public:
    EQ_DRAW;

protected:
    // Centres the narrower operands under the widest; the part above sits
    // on the main operand, the part below a gap under it.
    static void arrange(qEqWriter& w, int level, qEqGroup* above, qEqGroup* main, qEqGroup* below, qEqRect& extent);
};

// The big operators and integrals draw their sign in a document font of
// their own: the symbol entry (2) of a new document's table.
class qEqTemSymBase : public qEqTemplate {
public:
    std::int16_t symbolFont = 2;

protected:
    // One sign's ink box centred on the axis, its ink width, and the
    // operator gap, with the sign's font selected.
    struct Sign {
        qEqRect box;
        std::int32_t width = 0, gap = 0;
    };
    Sign sign(qEqWriter& w, int variant, int level) const;
    // The limits' places about a sign's box: under it and over it by the
    // gaps, or as scripts (two thirds of their height inside the box, never
    // past the axis).
    static void limitUnder(qEqWriter& w, int level, const qEqRect& box, qEqGroup* limit);
    static void limitOver(qEqWriter& w, int level, const qEqRect& box, qEqGroup* limit);
    static void scriptUnder(qEqWriter& w, int level, const qEqRect& box, qEqGroup* limit);
    static void scriptOver(qEqWriter& w, int level, const qEqRect& box, qEqGroup* limit);
    // Measures the upper limit, the lower limit, then the operand (slots
    // 0, 2, 1).
    static void measureLimitsFirst(qEqWriter& w, qEqGroup* const op[3]);
    // `count` signs c with their text origin at the kept x, centred on the
    // axis.
    void drawSign(qEqWriter& w, qEqGroup* group, int level, std::int32_t baseline, std::uint8_t c, int count) const;
};

class qEqTemRows : public qEqCatalogued<1, qEqTemplate> {
public:
    EQ_MEASURE;
    EQ_DRAW;
};
class qEqTemFence : public qEqCatalogued<2, qEqTemplate> {
public:
    EQ_MEASURE;
    EQ_DRAW;

private:
    static std::int32_t delimiterWidth(qEqWriter& w, int level, int kind, bool right, bool tall, std::int64_t h);
    static void drawSide(qEqWriter& w, int level, int kind, bool right, const qEqRect& b, std::int64_t baseline);
};
class qEqTemBraKet : public qEqCatalogued<3, qEqTemplate> {
public:
    EQ_MEASURE;
    EQ_DRAW;
};
class qEqTemFraction : public qEqCatalogued<4, qEqTemplate> {
public:
    EQ_MEASURE;
    EQ_DRAW;
};
class qEqTemSmallFraction : public qEqCatalogued<5, qEqTemFraction> {};
class qEqTemSqrt : public qEqCatalogued<6, qEqTemplate> {
public:
    EQ_MEASURE;
    EQ_DRAW;
};
class qEqTemSqrt2 : public qEqCatalogued<7, qEqTemSqrt> {};
class qEqTemSubOrSuper : public qEqCatalogued<8, qEqTemPlaced> {
public:
    EQ_MEASURE;
    // Moves a measured script to the place after what precedes the instance.
    static void place(qEqWriter& w, qEqGroup* group, qEqGroup* script, int level, bool super);
};
class qEqTemSubSuper : public qEqCatalogued<9, qEqTemPlaced> {
public:
    EQ_MEASURE;
};
class qEqTemUnder : public qEqCatalogued<10, qEqTemPlaced> {
public:
    EQ_MEASURE;
};
class qEqTemOver : public qEqCatalogued<11, qEqTemPlaced> {
public:
    EQ_MEASURE;
};
class qEqTemUnderOver : public qEqCatalogued<12, qEqTemPlaced> {
public:
    EQ_MEASURE;
};
class qEqTemSym : public qEqCatalogued<13, qEqTemSymBase> {
public:
    EQ_MEASURE;
    EQ_DRAW;
};
class qEqTemUnderSym : public qEqCatalogued<14, qEqTemSym> {
public:
    EQ_MEASURE;
};
class qEqTemSubSym : public qEqCatalogued<15, qEqTemUnderSym> {
public:
    EQ_MEASURE;
};
class qEqTemUnderOverSym : public qEqCatalogued<16, qEqTemSym> {
public:
    EQ_MEASURE;
};
class qEqTemSubSuperSym : public qEqCatalogued<17, qEqTemUnderOverSym> {
public:
    EQ_MEASURE;
};
class qEqTemMultiInt : public qEqCatalogued<18, qEqTemSym> {
public:
    EQ_MEASURE;
    EQ_DRAW;
    // The number of signs a variant lays out: 1 to 10.
    static int signCount(int variant);

protected:
    // The measures of the string of signs.
    struct Signs {
        qEqRect box;
        std::int32_t w1 = 0, gap = 0, e = 0, e1 = 0;
        std::int64_t wi = 0;
        int count = 1;
    };
    Signs signs(qEqWriter& w, int variant, int level) const;
    // The signs, the operands and a ring on the axis across the signs.
    void drawContour(int variant, qEqGroup* group, qEqWriter& w, int level, std::int32_t baseline);
};
class qEqTemMultiUnderInt : public qEqCatalogued<19, qEqTemMultiInt> {
public:
    EQ_MEASURE;
};
class qEqTemMultiSubInt : public qEqCatalogued<20, qEqTemMultiUnderInt> {
public:
    EQ_MEASURE;
};
class qEqTemMultiUnderOverInt : public qEqCatalogued<21, qEqTemMultiInt> {
public:
    EQ_MEASURE;
};
class qEqTemMultiSubSuperInt : public qEqCatalogued<22, qEqTemMultiUnderOverInt> {
public:
    EQ_MEASURE;
};
// The contour integrals measure as their bases and draw a ring across the
// signs.
class qEqTemContInt : public qEqCatalogued<23, qEqTemMultiInt> {
public:
    EQ_DRAW { drawContour(variant, group, w, level, baseline); }
};
class qEqTemContUnderInt : public qEqCatalogued<24, qEqTemMultiUnderInt> {
public:
    EQ_DRAW { drawContour(variant, group, w, level, baseline); }
};
class qEqTemContSubInt : public qEqCatalogued<25, qEqTemMultiSubInt> {
public:
    EQ_DRAW { drawContour(variant, group, w, level, baseline); }
};
class qEqTemOverArrow : public qEqCatalogued<26, qEqTemplate> {
public:
    EQ_MEASURE;
    EQ_DRAW;
};
class qEqTemUnderArrow : public qEqCatalogued<27, qEqTemOverArrow> {
public:
    EQ_MEASURE;
};
class qEqTemUnderOverLine : public qEqCatalogued<28, qEqTemplate> {
public:
    EQ_MEASURE;
    EQ_DRAW;
};
class qEqTemArray : public qEqCatalogued<29, qEqTemplate> {
public:
    EQ_MEASURE;
    EQ_DRAW;
};
class qEqTemSmallArray : public qEqCatalogued<30, qEqTemArray> {};

#undef EQ_MEASURE
#undef EQ_DRAW
