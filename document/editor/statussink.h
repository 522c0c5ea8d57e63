// Where a document editor reports to the application's status bar: the
// message item (the caret's area and field, the paginating message), the
// page item and the application-wide insert mode. The program window
// implements it; an editor without a sink reports nothing.
#pragma once

namespace kit {
class Window;
}

class qDocStatusSink {
public:
    virtual ~qDocStatusSink() = default;
    // The message item's text.
    virtual void setMessage(const char* text) = 0;
    // The page item: page (from 1) of count.
    virtual void showPage(int page, int count) = 0;
    // The application-wide insert (1) or overwrite (0) mode, which the
    // Insert key toggles; the sink shows it.
    virtual int insertMode() = 0;
    virtual void setInsertMode(int on) = 0;
    // Whether the editor's pane is the view in front of the active window:
    // it then reports without the keyboard focus (the focus went to a bar
    // or the frame while a program prints into it).
    virtual bool isInFront(const kit::Window& pane) { return false; }
};
