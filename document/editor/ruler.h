// The ruler: a strip 23 pixels high at the top of a document pane showing,
// at the pane's horizontal scroll position and scale, the paper, its
// printable part, the margins, a scale in inches or centimetres, and the
// indents and tab stops of the caret's paragraph (of the selection, greyed
// where its paragraphs differ). It only shows: mouse events in the strip
// belong to the pane.
//
// Its scale digits come from the program's bitmap resource 9841, a strip of
// the ten digits 5 x 6 pixels each; without it the ruler is never shown.
#pragma once

#include <cstdint>
#include <memory>

#include "document/format/paraattr.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/geometry.h"

class qDocInfo;
class qDocEditor;
namespace kit {
class Display;
}

// The digit strip's resource and size.
inline constexpr int kRulerDigitsResource = 9841;
inline constexpr int kRulerDigitWidth = 5;
inline constexpr int kRulerDigitHeight = 6;

// Registers the program's own digit strip as resource 9841 unless one is
// registered: black digits on the button face's light grey (its top-left
// pixel), 4 bits per pixel.
void registerRulerDigits();

class qDocRuler {
public:
    // Pixel rows of the strip's parts.
    static constexpr int kBarTop = 6;
    static constexpr int kTabRow = 15;
    static constexpr int kDigitRow = 8;

    qDocRuler(qDocEditor* owner, qDocInfo* info, int height = 23);
    ~qDocRuler();
    qDocRuler(const qDocRuler&) = delete;
    qDocRuler& operator=(const qDocRuler&) = delete;

    bool hasDigits() const { return digits_ != nullptr; }

    // Copies the attribute base and tab stops (unset indents read 0).
    void setParagraphAttributes(const qParaAttrBase& base, const qTabArray* tabs);
    // Takes what differs of indents, tabs, mixed bits and the left and right
    // margins (left, top, right, bottom); refreshes and answers true when
    // anything did.
    bool update(const qParaAttr& attr, std::uint16_t mixed, const double margins[4]);
    // Asks for the strip to be repainted (erasing or not) when shown; the
    // request is remembered for the paint handler.
    void refresh(int erase);
    // The last refresh request (its erase flag), -1 when none; cleared.
    int takeRefreshRequest() {
        const int r = refreshRequest_;
        refreshRequest_ = -1;
        return r;
    }
    // Paints the part of the strip that `rect` covers.
    void draw(kit::Display& display, const kit::Rect& rect);

    // The pixel column of a document x (mm).
    int columnOf(double x) const;

    // --- fields ---------------------------------------------------------------------
    std::int32_t shown = 0;
    std::int32_t width = 0;
    std::int32_t height = 23;
    double leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    qParaAttrBase attr;
    qTabArray tabs;
    std::uint16_t mixed = 0;
    qDocEditor* owner = nullptr;
    qDocInfo* info = nullptr;
    // The layout of the last paint.
    std::int32_t leftMarginX = 0, barTop = kBarTop, rightMarginX = 0, tabRow = kTabRow;

private:
    void drawScale(kit::Display& d, int left, int right);
    void drawDigit(kit::Display& d, int digit, int x);
    void drawIndents(kit::Display& d);
    void drawTabs(kit::Display& d);
    void raisedButton(kit::Display& d, int left, int top, int right, int bottom, bool grey);

    std::unique_ptr<kit::Bitmap> digits_;
    std::int32_t refreshRequest_ = -1;
};
