// The fixed lengths of a table's picture and the conversion of millimetres
// to device pixels that layout, painting and RTF share.
#pragma once

namespace tablegeometry {

inline constexpr double kFrameWidth[4] = {0.25, 1.0, 2.0, 0};
inline constexpr double kInset = 1.5;
inline constexpr double kRuleGap = 0.5;
inline constexpr double kHeaderGap = 3.0;
inline constexpr double kThinRule = 0.1;
inline constexpr double kHeaderRule = 0.3125;
inline constexpr double kGridLine = 0.25;
inline constexpr double kShadow = 1.0;
inline constexpr int kEmptyTableChars = 16;
inline constexpr double kRowFactor = 1.5;
inline constexpr double kHeaderAllowance = 4.375;

// A frame kind outside 0..3 draws no frame.
inline int frameKindOf(int kind) { return kind >= 0 && kind <= 3 ? kind : 3; }
inline double frameWidth(int kind) { return kFrameWidth[frameKindOf(kind)]; }
inline double inset(int kind) { return frameKindOf(kind) < 3 ? kInset : 0; }

// ceil(0.9999 x d x units) in whole pixels, 0 for d <= 0, held far below
// the int range so that sums of a few stay exact.
int px(double mm, double unitsPerMm);
// A line width: at least 1.
inline int lineWidth(double mm, double unitsPerMm) {
    const int w = px(mm, unitsPerMm);
    return w < 1 ? 1 : w;
}
inline int half(int w) { return w / 2; }

}  // namespace tablegeometry
