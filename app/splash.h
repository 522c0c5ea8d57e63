// The splash: a window without caption or frame, centred on the screen,
// showing the picture of bitmap resource 8003 (a blank 300 x 200 window
// without it) while the application starts.
#pragma once

#include "kit/formdialog.h"

class qLogoDlg : public kit::FormDialog {
public:
    static constexpr int pictureId = 8003;

    explicit qLogoDlg(kit::Window* parent);
    ~qLogoDlg() override;
};
