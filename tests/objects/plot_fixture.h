// A plot on a recording display at 96 dpi (3.78 units per mm), with the
// records of a new graph: a data area of (100, 50, 500, 350) whose axis
// lines stand on its edges, a horizontal range of 0 to 10 (40 units each)
// and a vertical one of 0 to 10 (30 units each).
#pragma once

#include "draw_fixture.h"
#include "objects/plot/settings/axes.h"
#include "objects/plot/settings/layout.h"
#include "objects/plot/draw/plotview.h"
#include "objects/plot/settings/titles.h"

struct PlotFixture {
    explicit PlotFixture(int kind = kit::displaykind::window) : owner(kind) {
        view.owner = &owner.doc;
        view.display = &owner.display;
        view.layout = &layout;
        view.titles = &titles;
        view.yAxes = &yAxes;
        view.xAxes = &xAxes;
        view.outerRect = {0, 0, 600, 400};
        view.innerRect = {10, 10, 590, 390};
        view.axesAreaRect = {20, 20, 580, 380};
        view.tickLabelRect = {90, 40, 510, 360};
        view.dataRect = view.axisLineRect = {100, 50, 500, 350};
        view.plotClipRect = {100, 50, 501, 351};
        view.xPixelsPerUnit = 40;
        view.yPixelsPerUnit = 30;
        for (qGraphAxes* a : {&xAxes, &yAxes}) {
            a->scale.flags = qGraphScale::scaleAutomatic | qGraphScale::scaleDataValid;
            a->scale.minimum = 0;
            a->scale.maximum = 10;
            a->scale.step = 2;
        }
        yAxes.scale.step = 5;
    }
    std::vector<std::string> log(std::initializer_list<const char*> prefixes) {
        std::vector<std::string> l = linesOf(owner.display, prefixes);
        owner.display.clearLog();
        return l;
    }
    DrawOwner owner;
    qGraphLayout layout;
    qGraphTitles titles;
    qGraphAxes yAxes, xAxes;
    qPlotView view;
};
