/*
 * Does all its work in the constructor, which loads the picture, sizes and centres the window by
 * it and shows it without blocking the caller.
 */
#include "app/splash.h"

#include <memory>

#include "kit/bitmap.h"
#include "kit/resources.h"
#include "kit/screen.h"

qLogoDlg::qLogoDlg(kit::Window* parent) : kit::FormDialog(parent, 250, 160, kit::FormDialog::Frame::bare) {
    int w = 300, h = 200;
    std::unique_ptr<kit::Bitmap> picture = kit::loadBitmapResource(pictureId);
    if (picture) {
        w = picture->width();
        h = picture->height();
    }
    const kit::Size screen = kit::screenSize();
    // On a 1920 x 1080 screen the 300 x 200 fallback lands at (810, 440).
    move((screen.width - w) / 2, (screen.height - h) / 2, w, h);
    if (picture) addBitmapPane(1, kit::Rect{0, 0, w, h}, *picture);
    showModeless();
}

qLogoDlg::~qLogoDlg() { destroyWindow(); }
