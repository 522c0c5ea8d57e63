// libFuzzer target: any bytes as a label text, read by the three markup
// readers (measured and drawn on a recording display at every escapement,
// written as RTF) and as a number text (split, measured, drawn, written).
// The text lies in a buffer of exactly its length, so the sanitizers see any
// read past its end.
//
// Input: byte 0 the font's size in points (signed) and bit 7 of byte 1 the
// font-table index 2 (the Symbol face) in place of 0; the rest is the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string_view>

#include "document/format/styletable.h"
#include "document/info/docinfo.h"
#include "kit/draw/recording_display.h"
#include "kit/system/application.h"
#include "objects/label/markup.h"
#include "objects/label/number.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static kit::Application app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 4096) return 0;
    static kit::RecordingDisplay display(kit::displaykind::window, 96, 2000, 2000);
    static qDocInfo* doc = [] {
        auto* d = new qDocInfo;
        initDefaultFonts(d->fontTable);
        d->setScreenDpi(96, 96);
        d->drawDisplay = &display;
        return d;
    }();
    display.clearLog();
    const qObjectFontSpec spec{0, static_cast<std::int16_t>((data[1] & 0x80) ? 2 : 0),
                               static_cast<std::int8_t>(data[0])};
    const std::size_t length = size - 2;
    std::unique_ptr<char[]> text(new char[length]);
    if (length) std::memcpy(text.get(), data + 2, length);
    const std::string_view view(text.get(), length);

    for (int escapement : {0, 900, 2700}) {
        label::measureMarkupText(*doc, spec, escapement, view);
        label::drawMarkupText(*doc, display, spec, escapement, view, 10, 10);
    }
    std::ostringstream rtf;
    label::writeRtfMarkupText(rtf, view, 1);

    std::unique_ptr<char[]> number(new char[length + 1]);
    if (length) std::memcpy(number.get(), data + 2, length);
    number[length] = '\0';
    char* exponent = nullptr;
    int mantissaLength = 0, exponentLength = 0;
    label::splitExponent(number.get(), &exponent, &mantissaLength, &exponentLength);
    if (mantissaLength < 0 || static_cast<std::size_t>(mantissaLength) > length) std::abort();
    if (exponent && (exponent < number.get() || exponent + exponentLength > number.get() + length)) std::abort();
    label::measureNumber(*doc, spec, view);
    label::drawNumber(*doc, display, spec, 10, 10, 2, view);
    label::writeRtfNumber(rtf, view, 12);
    return 0;
}
