// The equation object put in place of the kept 'E' record: its maker in the
// table of type letters, so that document bodies and tapes read equations
// as equations. The shell calls this once the engine exists; tools and tests
// that open documents call it themselves. Calling it again is harmless.
#pragma once

void registerEquationObject();
