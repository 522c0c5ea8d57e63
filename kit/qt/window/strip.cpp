/*
 * Shows a plain coloured strip along the top or bottom edge of a parent window: the constructor
 * attaches a focusless widget at height 0, and setStripHeight records a placement that makes the
 * parent lay out its children.
 */
#include "kit/window/strip.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>

#include "kit/qt/window/windows.h"

namespace kit {

namespace {

void paintBackground(QWidget* widget, Color background) {
    if (!widget) return;
    QPalette palette = widget->palette();
    // The Window role is what Qt fills the strip with, since the constructor turns on
    // autoFillBackground.
    palette.setColor(QPalette::Window, QColor::fromRgb(0xFF000000u | (background & 0xFFFFFFu)));
    widget->setPalette(palette);
}

}  // namespace

MarginStrip::MarginStrip(Window& parent, Edge edge, Color background) : edge_(edge) {
    auto* strip = new QWidget(parent.state().client);
    strip->setFocusPolicy(Qt::NoFocus);
    strip->setAutoFillBackground(true);
    paintBackground(strip, background);
    qt::attach(*this, strip, strip, &parent);
    setStripHeight(0);
    show();
}

MarginStrip::~MarginStrip() { destroyWindow(); }

void MarginStrip::setStripHeight(int height) {
    height_ = std::max(height, 0);
    if (edge_ == Edge::top) placeAsTopStrip(height_);
    else placeAsBottomStrip(height_);
}

void MarginStrip::setBackground(Color background) { paintBackground(state().widget, background); }

}  // namespace kit
