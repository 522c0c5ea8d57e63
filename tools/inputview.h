// The input-file view of a headless run: a real input-file view (qEditor) in
// an MDI child of an offscreen frame, holding the text the program reads.
// Nothing is shown to anybody; the host answers every service quietly.
#pragma once

#include <memory>
#include <string>

#include "text/input/editor.h"

namespace kit {
class ChildWindow;
class FrameWindow;
}  // namespace kit

namespace tools {

class InputView {
public:
    InputView();
    ~InputView();
    InputView(const InputView&) = delete;
    InputView& operator=(const InputView&) = delete;

    // Replaces the text by the lines of a text file (CR LF or LF line ends)
    // and rewinds the read position; false, the view empty and `why` the
    // reason (loadfailure.h), when the file cannot be loaded whole. What a
    // command-line tool reads as its input is read, a pipe, a socket or a
    // terminal too (a name like /dev/stdin), and the null device as an
    // empty file; any other device ("Is a device") and a folder are refused
    // (kit/system/open_to_read.h).
    bool load(const std::string& path, std::string& why);

    qEditor& editor() { return *editor_; }
    // What the executor holds: the address of the window's pointer to its
    // input view.
    qInputText** pointer() { return &text_; }

private:
    std::unique_ptr<kit::FrameWindow> frame_;
    std::unique_ptr<kit::ChildWindow> child_;
    qEditorHost host_;
    std::unique_ptr<qEditor> editor_;
    qInputText* text_ = nullptr;
};

}  // namespace tools
