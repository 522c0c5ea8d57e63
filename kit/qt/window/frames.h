// Kit-internal: what the application asks of the main frame.
#pragma once

namespace kit {
class Window;
}

namespace kit::qt {

// Whether the frame's menu bar holds the command greyed, after asking the
// opening hook of the pull-down that holds it; false when the frame has no
// menu bar or no such item.
bool commandGreyed(Window* frame, int command);

// The MDI client's own keys: Ctrl+F6 activates the next child window and
// Ctrl+Shift+F6 the one before (Qt's Ctrl+Tab stays as well). True when the
// key was one of them and the frame has children.
bool mdiSystemKey(Window* frame, int virtualKey, int modifiers);

// The frame's answer to the end of the session; true without a frame.
bool frameAllowsSessionEnd(Window* frame);

}  // namespace kit::qt
