// The test-side programs that show a window for scripts/screenshot.sh tell
// it when the window is ready to be photographed: they create the file that
// the environment variable SCREENSHOT_READY names (when it is set) and say
// "NAME: ready" on standard output.
#pragma once

void announceScreenshotReady(const char* programName);
