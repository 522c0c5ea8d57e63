// What the program says about itself: its name, the version it was built
// as, and one line on what it is.
#pragma once

const char* pelmorName();
const char* pelmorVersion();
const char* pelmorDescription();
