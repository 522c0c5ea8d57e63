// What a new or loaded document takes from the document option group: the
// view and page switches and the option colours. One process-wide value
// until the option groups are built; tests set their own.
#pragma once

#include <cstdint>

struct qRgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const qRgb&, const qRgb&) = default;
};

// The option colours: text and background become colour-table entries 0 and
// 1 of documents; the field colour draws field texts, the marker colour the
// "?" and "_" of markers.
struct qOptionColors {
    qRgb text{0, 0, 0};
    qRgb background{255, 255, 255};
    qRgb field{128, 128, 128};
    qRgb marker{255, 0, 0};

    // The field and marker colours the option group decides from a
    // background: grey, or light grey on grey; red, or green on red.
    static qOptionColors forScreen(qRgb text, qRgb background);
};

struct qDocOptions {
    bool rulerShown = true;
    bool marginsView = false;
    bool wholePageView = false;
    bool specialChars = false;
    bool widowControl = true;     // page-setup bit 5
    bool orphanControl = true;    // bit 6
    bool optionFlag = true;       // bit 12, carried
    bool paperFromPrinter = true; // bit 11
    bool unitsInch = true;        // the options' metric switch is clear
    qOptionColors colors;
};

const qDocOptions& documentOptions();
void setDocumentOptions(const qDocOptions& options);

// The three reserved colours of a document table from the options: text;
// background (its inverse when it equals the text colour, unless `invert`
// is false); grey 192, or 128 when the background is 192 grey.
struct qReservedColors {
    qRgb text, background, grey;
};
qReservedColors reservedColors(const qOptionColors& colors, bool invertEqual = true);
