/*
 * Looks a window-message number up in a small table and returns the frame's code for it; the
 * pointer form wraps this for callers that may have no message.
 */
#include "sysmessages.h"

namespace {

struct Classification {
    int message;
    SystemMessageCode code;
};

constexpr Classification classifications[] = {
    {wm::queryEndSession, systemMessageEndSession},
    {wm::devModeChange, systemMessageDevModeChange},
    {wm::fontChange, systemMessageFontChange},
    {wm::sysColorChange, systemMessageSysColorChange},
    {wm::timeChange, systemMessageTimeChange},
    {wm::compacting, systemMessageCompacting},
};

}  // namespace

int classifySystemMessage(int message) {
    for (const auto& c : classifications)
        if (c.message == message) return c.code;
    // A number missing from the table is no error.
    return systemMessageNone;
}

void classifySystemMessage(int* code, const int* message) {
    if (!code) return;
    *code = message ? classifySystemMessage(*message) : systemMessageNone;
}
