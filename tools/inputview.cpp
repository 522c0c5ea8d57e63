#include "tools/inputview.h"

#include "core/streams/stream.h"
#include "kit/system/open_to_read.h"
#include "kit/window/mdi.h"
#include "text/store/loadfailure.h"

namespace tools {

InputView::InputView()
    : frame_(std::make_unique<kit::FrameWindow>("Input")), child_(std::make_unique<kit::ChildWindow>(*frame_)) {
    frame_->move(0, 0, 640, 480);
    frame_->show(kit::showcmd::normal);
    child_->show(kit::showcmd::maximised);
    editor_ = std::make_unique<qEditor>(*child_, host_, 0, 0);
    editor_->placeToFill();
    editor_->show();
    text_ = editor_.get();
}

InputView::~InputView() {
    text_ = nullptr;
    editor_.reset();
    child_.reset();
    frame_.reset();
}

bool InputView::load(const std::string& path, std::string& why) {
    qEditor& e = *editor_;
    e.clearAll();
    // What a command-line tool reads as its input, but a device that may
    // never end (/dev/zero) or a folder; the null device is an empty input.
    bool loaded = false;
    if (std::FILE* file = kit::openToRead(path, kit::Readable::streamsToo, why)) {
        qFileStream in(nullptr, 'r');
        in.adopt(file, 'r');
        loaded = e.loadText(in) != 0;
        if (!loaded) why = loadFailureReason(in, "cvrun");
    }
    e.rewindInput();
    return loaded;
}

}  // namespace tools
