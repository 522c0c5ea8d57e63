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

// The big operators and integrals draw their sign in a document font of
// their own: the symbol entry (2) of a new document's table.
class qEqTemSymBase : public qEqTemplate {
public:
    std::int16_t symbolFont = 2;
};

class qEqTemRows : public qEqCatalogued<1, qEqTemplate> {};
class qEqTemFence : public qEqCatalogued<2, qEqTemplate> {};
class qEqTemBraKet : public qEqCatalogued<3, qEqTemplate> {};
class qEqTemFraction : public qEqCatalogued<4, qEqTemplate> {};
class qEqTemSmallFraction : public qEqCatalogued<5, qEqTemFraction> {};
class qEqTemSqrt : public qEqCatalogued<6, qEqTemplate> {};
class qEqTemSqrt2 : public qEqCatalogued<7, qEqTemSqrt> {};
class qEqTemSubOrSuper : public qEqCatalogued<8, qEqTemplate> {};
class qEqTemSubSuper : public qEqCatalogued<9, qEqTemplate> {};
class qEqTemUnder : public qEqCatalogued<10, qEqTemplate> {};
class qEqTemOver : public qEqCatalogued<11, qEqTemplate> {};
class qEqTemUnderOver : public qEqCatalogued<12, qEqTemplate> {};
class qEqTemSym : public qEqCatalogued<13, qEqTemSymBase> {};
class qEqTemUnderSym : public qEqCatalogued<14, qEqTemSym> {};
class qEqTemSubSym : public qEqCatalogued<15, qEqTemUnderSym> {};
class qEqTemUnderOverSym : public qEqCatalogued<16, qEqTemSym> {};
class qEqTemSubSuperSym : public qEqCatalogued<17, qEqTemUnderOverSym> {};
class qEqTemMultiInt : public qEqCatalogued<18, qEqTemSym> {};
class qEqTemMultiUnderInt : public qEqCatalogued<19, qEqTemMultiInt> {};
class qEqTemMultiSubInt : public qEqCatalogued<20, qEqTemMultiUnderInt> {};
class qEqTemMultiUnderOverInt : public qEqCatalogued<21, qEqTemMultiInt> {};
class qEqTemMultiSubSuperInt : public qEqCatalogued<22, qEqTemMultiUnderOverInt> {};
class qEqTemContInt : public qEqCatalogued<23, qEqTemMultiInt> {};
class qEqTemContUnderInt : public qEqCatalogued<24, qEqTemMultiUnderInt> {};
class qEqTemContSubInt : public qEqCatalogued<25, qEqTemMultiSubInt> {};
class qEqTemOverArrow : public qEqCatalogued<26, qEqTemplate> {};
class qEqTemUnderArrow : public qEqCatalogued<27, qEqTemOverArrow> {};
class qEqTemUnderOverLine : public qEqCatalogued<28, qEqTemplate> {};
class qEqTemArray : public qEqCatalogued<29, qEqTemplate> {};
class qEqTemSmallArray : public qEqCatalogued<30, qEqTemArray> {};
