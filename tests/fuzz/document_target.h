// What the fuzz targets that read whole document bodies share: the start
// (the window system's offscreen platform for the fonts, the object
// classes, the equation engine with the ink of tests/fuzz/bounded_ink.h,
// the private folder) and the size past which a document is not painted.
#pragma once

#include <cstdlib>

#include "document/body/docmodel.h"
#include "document/embed/object.h"
#include "equation/engine.h"
#include "equation/object/register.h"
#include "kit/system/application.h"
#include "objects/registry.h"
#include "tests/fuzz/bounded_ink.h"
#include "tests/fuzz/fuzz_folder.h"

namespace fuzzdoc {

// A document whose paper or objects pass 600 mm on a side is laid out but
// not painted: a window would keep a bitmap of such an object's size, which
// takes the fuzzer's time and finds nothing a smaller one does not.
constexpr double kMostPaintedMm = 600;

// Graphs measure their legends and labels as they are read, equations
// their glyphs' ink: the fonts need the window system, here the offscreen
// one.
inline void start(int* argc, char*** argv, const char* target) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static kit::Application app(*argc, *argv);
    registerObjectClasses();
    registerEquationObject();
    static qEqEditor engine;
    static qBoundedPixelInk ink;
    engine.setInkForTesting(&ink);
    engine.setFont();
    theEqEditor = &engine;
    fuzzfolder::make(target);
}

inline bool paintable(qDocModel& doc) {
    for (double paper : {doc.docInfo.paperWidth, doc.docInfo.paperHeight})
        if (!(paper > 0 && paper <= kMostPaintedMm)) return false;
    for (int i = 0; i < doc.objects.count(); ++i) {
        qObject* o = doc.objects.liveObject(i);
        if (o && !(o->getWidth() <= kMostPaintedMm && o->getHeight() <= kMostPaintedMm)) return false;
    }
    return true;
}

}  // namespace fuzzdoc
