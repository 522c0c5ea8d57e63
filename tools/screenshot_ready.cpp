// One place for the ready signal that scripts/screenshot.sh waits for.
#include "tools/screenshot_ready.h"

#include <cstdio>
#include <cstdlib>

void announceScreenshotReady(const char* programName) {
    if (const char* ready = std::getenv("SCREENSHOT_READY")) {
        if (std::FILE* f = std::fopen(ready, "w")) std::fclose(f);
    }
    std::printf("%s: ready\n", programName);
    std::fflush(stdout);
}
