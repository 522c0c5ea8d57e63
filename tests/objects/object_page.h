// Shared by the object output tests: one page of the reference printer
// with one object drawn on it, the document's scale at the printer's 600
// dpi for the drawing and back at the screen's 96 dpi after it, as the
// document's printing leaves it.
#pragma once

#include <functional>

#include "document/embed/object.h"
#include "document/info/docinfo.h"
#include "kit/print/print_job.h"

class ObjectPage : public kit::Printable {
public:
    // The object's place in printer dots: left x, bottom y, width, height.
    ObjectPage(qObject& object, qDocInfo& doc, int x, int y, int width, int height)
        : object_(object), doc_(doc), x_(x), y_(y), width_(width), height_(height) {}
    bool printSetup(kit::Display&) override { return true; }
    bool printPage(kit::Display& printer) override {
        doc_.drawDisplay = &printer;
        doc_.pxPerMmX = doc_.pxPerMmY = 600 / 25.4;
        qDrawInfo info;
        info.owner = &doc_;
        info.update = {0, 0, 5000, 7000};
        object_.draw(x_, y_, width_, height_, 0, info, 0);
        if (afterDraw) afterDraw();
        doc_.drawDisplay = nullptr;
        doc_.setScreenDpi(96, 96);
        return true;
    }
    bool nextPage() override { return false; }
    // Called on the page right after the drawing, at the printer's scale.
    std::function<void()> afterDraw;

private:
    qObject& object_;
    qDocInfo& doc_;
    int x_, y_, width_, height_;
};
