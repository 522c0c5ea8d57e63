// The object classes of subsystem objects/ put in place of the kept records
// they replace: their makers in the table of type letters (so bodies and
// tapes read them) and the Draft's hooks through which a running program's
// insertions make them. Everything that opens documents calls this once at
// start, before the first document is read; calling it again is harmless.
#pragma once

void registerObjectClasses();
