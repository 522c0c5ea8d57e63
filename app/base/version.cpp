/*
 * Hands out fixed identification strings; the version is compiled in through the PELMOR_VERSION
 * macro.
 */
#include "version.h"

#ifndef PELMOR_VERSION
#error "the build names the version (PELMOR_VERSION)"
#endif

const char* pelmorName() { return "Pelmor"; }

const char* pelmorVersion() { return PELMOR_VERSION; }

const char* pelmorDescription() { return "The desktop executor of Corvane programs"; }
