/*
 * Opens the libraries a module tree names and points its library procedures at their symbols, and
 * undoes both on release. Binding handles one module at a time: old handles go first, then each
 * distinct name is opened, then procedures look up their entries through their library index.
 * Entries of one module with equal names share a single handle, so release and unload must clear
 * every copy before destroying it. Binding and unloading are refused while a library call is in
 * progress.
 */
#include "dllbind.h"

#include <new>

#include "core/runtime/heap.h"
#include "core/streams/workpath.h"
#include "dllcall.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/module/moduletree.h"
#include "kit/dialogs/message.h"
#include "kit/foreign/sharedlib.h"

namespace {

using ErrorEntry = void (*)(std::int32_t, const char*);

void show(const qString& text) {
    kit::showMessage(text.c_str(), dllmessages::caption, kit::mb::ok | kit::mb::iconExclamation);
}

// Counterpart of the placement new in load: the destructor runs by hand, then the block goes back
// to the heap it came from.
void destroy(kit::SharedLibrary* library) {
    library->~SharedLibrary();
    heap::free(library);
}

// Loads the library of that name for a module in `folder`; null when no
// form of the name loads or when memory runs out (`noMemory` then set).
kit::SharedLibrary* load(const qString& name, const qString& folder, bool* noMemory) {
    void* place = heap::alloc(sizeof(kit::SharedLibrary));
    if (!place) {
        *noMemory = true;
        return nullptr;
    }
    auto* library = new (place) kit::SharedLibrary;
    for (const qString& path : dllCandidatePaths(name, folder))
        if (library->open(path)) return library;
    destroy(library);
    return nullptr;
}

const qString& exportedName(const qExFunction& p) { return p.dllFunc.hasAlias ? p.dllFunc.alias : p.entryName; }

bool bindModule(qExModule& m) {
    if (m.dllCount <= 0) return true;
    bool bound = true;
    // Leaves every handle null, so a load that fails below needs no clearing and the procedure
    // loop can take null as not loaded.
    m.releaseDlls();
    // Libraries are looked for in the program's folder, whichever module
    // names them.
    const qModule* program = m.owner;
    while (program && program->importer) program = program->importer;
    qString folder = program ? program->getDirectory() : qString();
    if (folder.empty()) folder = "./";

    for (int i = 0; i < m.dllCount; ++i) {
        // With names A, B, A the third entry finds same = 0 and copies that handle. If A failed,
        // it copies null and no second box appears.
        int same = -1;
        for (int j = 0; j < i && same < 0; ++j)
            if (m.dllHasName[j] == m.dllHasName[i] && m.dllNames[j] == m.dllNames[i]) same = j;
        if (same >= 0) {
            // One load per name: the entries share the handle (or its failure).
            m.dllHandles[i] = m.dllHandles[same];
            continue;
        }
        bool noMemory = false;
        kit::SharedLibrary* library = m.dllHasName[i] ? load(m.dllNames[i], folder, &noMemory) : nullptr;
        if (!library) {
            show(noMemory ? qString(treemessages::memoryError)
                          : dllmessages::cannotOpen + ("\"" + m.dllNames[i] + "\""));
            bound = false;
            continue;
        }
        m.dllHandles[i] = library;
        // The symbol is a pointer variable inside the library, so its address is written through
        // to store the call-back there. A library without either spelling still binds.
        void* errorVariable = library->symbol("CorvaneError");
        if (!errorVariable) errorVariable = library->symbol("_CorvaneError");
        if (errorVariable) *static_cast<ErrorEntry*>(errorVariable) = &pelmorDllErrorCallback;
    }

    for (int n = 0; n < m.procCount; ++n) {
        qExFunction* p = m.procs[n];
        if (!p || !p->isDll()) continue;
        qDllFunc& func = p->dllFunc;
        // Cleared first, so a procedure that fails to bind keeps null, which callDll reports as
        // unresolved.
        func.entry = nullptr;
        // An index outside the list gives no library, and the procedure is then reported as
        // unresolved here, since no load failure covered it.
        const bool listed = p->dllIndex >= 0 && p->dllIndex < m.dllCount;
        const kit::SharedLibrary* library = listed ? m.dllHandles[p->dllIndex] : nullptr;
        const qString& name = exportedName(*p);
        if (library) {
            func.entry = library->symbol(name.c_str());
            if (!func.entry) func.entry = library->symbol(("_" + name).c_str());
        }
        if (func.entry) continue;
        // A library that did not load has been reported already.
        if (listed && !library) continue;
        show((func.callerPops < 0 ? dllmessages::unresolvedVariable : dllmessages::unresolvedFunction) +
             ("\"" + name + "\""));
        bound = false;
    }
    return bound;
}

}  // namespace

// A resolved path "libs/calc.DLL" gives "libs/calc.DLL", "libs/calc.so" and "libs/libcalc.so"; the
// directory keeps its slash.
std::vector<qString> dllCandidatePaths(const qString& name, const qString& folder) {
    const qString path = resolveProgramPath(name, folder);
    const std::size_t slash = path.rfind('/');
    const qString directory = slash == qString::npos ? qString("./") : path.substr(0, slash + 1);
    const qString file = slash == qString::npos ? path : path.substr(slash + 1);
    // The stem: the name without a ".dll" in any letter case.
    qString stem = file;
    // A file called just ".dll" keeps its name, as cutting it would leave an empty stem.
    if (stem.size() > 4) {
        qString ext = stem.substr(stem.size() - 4);
        for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (ext == ".dll") stem.resize(stem.size() - 4);
    }
    return {directory + file, directory + stem + ".so", directory + "lib" + stem + ".so"};
}

bool bindUserLibraries(qExModule& main) {
    if (dllcalls::busy()) return false;
    std::vector<qExModule*> tree;
    collectModuleTree(&main, tree);
    bool bound = true;
    // Every module is bound, and every failure shown, before the answer.
    for (qExModule* m : tree)
        if (!bindModule(*m)) bound = false;
    return bound;
}

// --- qExModule's side ----------------------------------------------------------------

void qExModule::releaseDlls() {
    // With handles L, M, L, the first pass clears both L entries before destroying L, so the third
    // pass sees null and nothing is destroyed twice.
    if (dllHandles) {
        for (int i = 0; i < dllCount; ++i) {
            kit::SharedLibrary* library = dllHandles[i];
            if (!library) continue;
            // Entries that name the same library share its handle.
            for (int j = i; j < dllCount; ++j)
                if (dllHandles[j] == library) dllHandles[j] = nullptr;
            destroy(library);
        }
    }
    for (int n = 0; n < procCount && procs; ++n)
        if (procs[n] && procs[n]->isDll()) procs[n]->dllFunc.entry = nullptr;
}

// A null name releases everything in the tree. Otherwise the name must equal the stored one, not
// the path that was opened; finding no match still answers true.
bool qExModule::unloadDll(const char* name) {
    if (dllcalls::busy()) return false;
    std::vector<qExModule*> tree;
    collectModuleTree(this, tree);
    for (qExModule* m : tree) {
        if (!name) {
            m->releaseDlls();
            continue;
        }
        if (!m->dllHandles) continue;
        for (int i = 0; i < m->dllCount; ++i) {
            kit::SharedLibrary* library = m->dllHandles[i];
            if (!library || !m->dllHasName[i] || m->dllNames[i] != name) continue;
            for (int j = i; j < m->dllCount; ++j) {
                if (m->dllHandles[j] != library) continue;
                m->dllHandles[j] = nullptr;
                // Procedures may refer to any of the entries sharing the handle, so entries are
                // cleared for each such index j, not just for i.
                for (int n = 0; n < m->procCount; ++n) {
                    qExFunction* p = m->procs[n];
                    if (p && p->isDll() && p->dllIndex == j) p->dllFunc.entry = nullptr;
                }
            }
            destroy(library);
        }
    }
    return true;
}
