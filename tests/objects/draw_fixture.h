// A document's rendering information drawing on a recording display, for
// the tests of labels, numbers and graph drawing, and a reading of the
// display's log that names the font each text was written in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/format/styletable.h"
#include "document/info/docinfo.h"
#include "kit/recording_display.h"

// A document as the drawing tests use it: the default fonts, the screen at
// dpi, the reference printer, and black text, white background and grey
// grid lines as its first three colours.
inline void setUpDocument(qDocInfo& doc, int dpi = 96) {
    initDefaultFonts(doc.fontTable);
    doc.setScreenDpi(dpi, dpi);
    doc.setPrinterDpi(600, 600);
    doc.colorTable.setEntry(0, 0, 0, 0);
    doc.colorTable.setEntry(1, 255, 255, 255);
    doc.colorTable.setEntry(2, 128, 128, 128);
}

struct DrawOwner {
    explicit DrawOwner(int kind = kit::displaykind::window, int dpi = 96)
        : display(kind, dpi, 2000, 2000) {
        setUpDocument(doc, dpi);
        doc.drawDisplay = &display;
    }
    qDocInfo doc;
    kit::RecordingDisplay display;
};

// The log's lines that start with one of the prefixes.
inline std::vector<std::string> linesOf(const kit::RecordingDisplay& d, std::initializer_list<const char*> prefixes) {
    std::vector<std::string> out;
    for (const std::string& l : d.log())
        for (const char* p : prefixes)
            if (l.rfind(p, 0) == 0) {
                out.push_back(l);
                break;
            }
    return out;
}

// Every "text" line of the log followed by " @ " and the font that was
// current when it was written ("default" before any push).
inline std::vector<std::string> textsWithFonts(const kit::RecordingDisplay& d) {
    std::vector<std::string> fonts{"default"}, out;
    for (const std::string& l : d.log()) {
        if (l.rfind("font push ", 0) == 0) fonts.push_back(l.substr(10));
        else if (l.rfind("font replace ", 0) == 0) fonts.back() = l.substr(13);
        else if (l == "font pop" && fonts.size() > 1) fonts.pop_back();
        else if (l.rfind("text ", 0) == 0) out.push_back(l + " @ " + fonts.back());
    }
    return out;
}
