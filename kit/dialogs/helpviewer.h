// The help window: an HTML file shown in a window of its own, where the
// reader follows the file's links and scrolls. The program shows its guide
// in it; a place in the file is named by an anchor.
#pragma once

#include <memory>
#include <string>

namespace kit {

class HelpViewer {
public:
    HelpViewer();
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // Shows the file (a Windows-1252 name, as every file name of the
    // system) at the anchor, or at its top when the anchor is empty, in the
    // help window, which is made when missing and brought to the front.
    // False, and nothing shown, when the file cannot be read.
    bool show(const std::string& path, const std::string& anchor = {});
    // Closes the help window; nothing when it is not open.
    void close();

    bool isOpen() const;
    // The file and anchor last shown; empty when the window is closed.
    std::string path() const;
    std::string anchor() const;
    // The window's title (the file's own title).
    std::string title() const;

    struct State;

private:
    std::unique_ptr<State> d_;
};

}  // namespace kit
