#include "splash.h"

#include <algorithm>
#include <string>

#include "app/base/version.h"
#include "app/files/pictures.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/screen.h"
#include "kit/window/resources.h"

qLogoDlg::qLogoDlg(kit::Window* parent) : kit::FormDialog(parent, 250, 160, kit::FormDialog::Frame::bare) {
    // The picture is measured first; the window takes its size.
    int w = 300, h = 200;
    std::unique_ptr<kit::Bitmap> splash = kit::loadBitmapResource(kSplashPicture);
    if (splash) {
        w = splash->width();
        h = splash->height();
    }
    const kit::Size screen = kit::screenSize();
    move((screen.width - w) / 2, (screen.height - h) / 2, w, h);
    if (exists() && splash) addBitmapPane(1, clientRect(), *splash);
    showModeless();
}

qLogoDlg::~qLogoDlg() { destroyWindow(); }

qAboutDlg::qAboutDlg(kit::Window* parent) : kit::FormDialog(parent, 243, 138) {
    setTitle(caption);
    setIcon(kAppIcon);
    if (std::unique_ptr<kit::Bitmap> bitmap = kit::loadBitmapResource(kAboutPicture)) {
        // 80 pixels square, less when the line below the title comes higher
        // with the dialog's font.
        const int side = std::min(80, toPixels({0, 0, 0, 49}).height());
        addBitmapPane(picture, kit::Rect{0, 0, side, side}, *bitmap);
    }
    addStaticText(titleBlock, {56, 2, 96, 45},
                  std::string(pelmorName()) + "\nVersion " + pelmorVersion());
    addEtchedLine({0, 50, 243, 1});
    addStaticText(notice, {12, 60, 220, 26}, pelmorDescription(), kit::textstyle::sunken);
    addEtchedLine({0, 96, 243, 1});
    addPushButton(1, {197, 8, 40, 24}, "OK", true);
    // The hidden button 2 is what Escape and the close box press.
    addPushButton(2, {0, 0, 1, 1}, "");
    showControl(2, false);
    setHandler(1, [this] { endDialog(1); });
    setHandler(2, [this] { endDialog(1); });
    centerOverOwner();
    runModal();
}

qAboutDlg::~qAboutDlg() { destroyWindow(); }
