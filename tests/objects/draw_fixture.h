// A document's rendering information drawing on a recording display, for
// the tests of labels, numbers and graph drawing, and a reading of the
// display's log that names the font each text was written in.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/format/styletable.h"
#include "document/info/docinfo.h"
#include "kit/draw/recording_display.h"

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
    // The display's log since the last call, and a fresh log after it.
    std::vector<std::string> takeLog() {
        std::vector<std::string> l = display.log();
        display.clearLog();
        return l;
    }
    qDocInfo doc;
    kit::RecordingDisplay display;
};

// How many lines of the log start with the prefix.
inline int countPrefix(const std::vector<std::string>& log, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Whether some line of the log writes the text (in quotes).
inline bool hasText(const std::vector<std::string>& log, const std::string& text) {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.find("\"" + text + "\"") != std::string::npos; });
}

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
