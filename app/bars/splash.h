// The splash and the About dialog of the main frame. The splash is a
// window without caption or frame, centred on the screen, showing the
// splash picture while the application starts (a blank 300 x 200 window
// without it); the frame removes it. The About dialog names the program,
// its version and what it is, with OK; Enter and Escape close it as OK does.
#pragma once

#include <memory>

#include "kit/dialogs/formdialog.h"

class qLogoDlg : public kit::FormDialog {
public:
    // Builds, places and shows the splash; it stays until deleted.
    explicit qLogoDlg(kit::Window* parent);
    ~qLogoDlg() override;
};

class qAboutDlg : public kit::FormDialog {
public:
    static constexpr const char* caption = "About Pelmor";

    // Builds the dialog, centres it on the screen and runs it modally; the
    // constructor returns when it has ended.
    explicit qAboutDlg(kit::Window* parent);
    ~qAboutDlg() override;

    // The texts it shows, by control id.
    enum { titleBlock = 100, notice = 101, picture = 102 };
};
