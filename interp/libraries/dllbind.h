// Binding of user libraries before a run: every library that a module of
// the program names is loaded once from the program's folder, receives the
// address of the error call-back, and every library procedure is bound to
// its exported function or variable by name.
//
// Names are resolved like every path a program file stores: backslashes
// separate folders, a relative name is taken in the folder of the module's
// file (the program's folder for the program's own module), and an absolute
// Windows path whose folder does not exist here is looked for there too.
// The loader's search paths play no part. A name "x.dll" is tried as given,
// then as "x.so", then as "libx.so" in the same folder.
#pragma once

#include <vector>

#include "core/text/qstring.h"

class qExModule;

namespace dllmessages {
inline constexpr const char* caption = "Pelmor";
inline constexpr const char* cannotOpen = "Cannot open DLL: ";
inline constexpr const char* unresolvedFunction = "Unresolved DLL function ";
inline constexpr const char* unresolvedVariable = "Unresolved DLL variable ";
}  // namespace dllmessages

// The binder the program window installs as qExModule::dllBinder. Loads
// and binds the libraries of every module of the tree rooted at `main`,
// showing one exclamation box per failure; true when everything was bound.
// Refused (false, nothing changed, nothing shown) while a library call or
// a nested run is in progress.
bool bindUserLibraries(qExModule& main);

// The files tried for a library name, in order, for a module in `folder`.
std::vector<qString> dllCandidatePaths(const qString& name, const qString& folder);
