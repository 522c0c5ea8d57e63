// The seven paragraph sections of a document: the normal, first-page and
// left-page headers and footers, and the main text. The document's code
// orders them four ways; this one enum is the store and file order, and the
// others are conversions of it:
//
//   store and file order   H normal, H first, H left, F normal, F first,
//                          F left, main text (each followed by a separator
//                          line in the store)
//   section records        H normal, F normal, H first, F first, H left,
//                          F left (recordIndex)
//   layout restarts        H first, H left, H normal, F first, F left,
//                          F normal, main text (restartIndex, ops 11, 12)
//   page-setup flags       bits 7 H first, 8 H left, 9 F first, 10 F left
#pragma once

#include <cstdint>

enum class qSection : std::uint8_t {
    headerNormal,
    headerFirst,
    headerLeft,
    footerNormal,
    footerFirst,
    footerLeft,
    main,
};

inline constexpr int kSectionCount = 7;
inline constexpr int kHeaderFooterCount = 6;

constexpr int storeIndex(qSection s) { return static_cast<int>(s); }
constexpr qSection sectionAtStoreIndex(int i) { return static_cast<qSection>(i); }
constexpr bool isHeader(qSection s) { return s <= qSection::headerLeft; }
constexpr bool isFooter(qSection s) { return s >= qSection::footerNormal && s <= qSection::footerLeft; }

// The variant of a header or footer: 0 normal, 1 first page, 2 left page.
constexpr int variantOf(qSection s) { return storeIndex(s) % 3; }

// Index among the six section records (H1 F1 H2 F2 H3 F3); -1 for the main
// text.
constexpr int recordIndex(qSection s) {
    return s == qSection::main ? -1 : variantOf(s) * 2 + (isFooter(s) ? 1 : 0);
}
constexpr qSection sectionAtRecordIndex(int i) { return static_cast<qSection>((i & 1) * 3 + i / 2); }

// The section number of layout restarts (0-6).
constexpr int restartIndex(qSection s) {
    if (s == qSection::main) return 6;
    constexpr int byVariant[3] = {2, 0, 1};
    return byVariant[variantOf(s)] + (isFooter(s) ? 3 : 0);
}
constexpr qSection sectionAtRestartIndex(int i) {
    if (i == 6) return qSection::main;
    constexpr int variantOfRestart[3] = {1, 2, 0};
    return static_cast<qSection>((i >= 3 ? 3 : 0) + variantOfRestart[i % 3]);
}

// The page-setup flag that says a first-page or left-page variant is used;
// 0 for the normal sections and the main text, which are always used.
constexpr std::uint16_t usedFlag(qSection s) {
    switch (s) {
        case qSection::headerFirst: return 0x0080;
        case qSection::headerLeft: return 0x0100;
        case qSection::footerFirst: return 0x0200;
        case qSection::footerLeft: return 0x0400;
        default: return 0;
    }
}

// One header or footer section: used, distance from the paper edge (mm),
// its first paragraph in the store and its laid-out height (mm).
struct qDocSection {
    std::uint32_t used = 0;
    double distance = 12.7;
    std::int32_t firstParagraph = 0;
    double height = 0;
};
