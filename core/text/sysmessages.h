// Classification of the system-wide notices that reach the main frame. The
// frame maps its own platform events onto the window-message numbers below
// and acts on the code.
#pragma once

namespace wm {
constexpr int queryEndSession = 17;
constexpr int sysColorChange = 21;
constexpr int devModeChange = 27;
constexpr int fontChange = 29;
constexpr int timeChange = 30;
constexpr int compacting = 65;
}  // namespace wm

// The codes the main frame's message filter acts on.
enum SystemMessageCode : int {
    systemMessageNone = 0,
    systemMessageEndSession = 1,
    systemMessageDevModeChange = 2,
    systemMessageFontChange = 3,
    systemMessageSysColorChange = 4,
    systemMessageTimeChange = 5,
    systemMessageCompacting = 9,
};

// The code of window message `message`; systemMessageNone for any other.
int classifySystemMessage(int message);

// The frame's form: *code becomes 0, then the code of *message when there is
// a message (a null message is no event). A null code is ignored.
void classifySystemMessage(int* code, const int* message);
