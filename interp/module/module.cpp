/*
 * Reads a compiled module from its tagged sections and ties it to the modules it imports. Reading
 * fills the procedure table first, since the shared globals are checked against the main body's
 * variables. Linking then walks the whole import tree: it binds references to procedures of
 * imported modules, points equally named shared globals at one variable, binds libraries and
 * checks routes. Each shared-global list keeps the module's own variables while the main body's
 * table may point at another module's, so the table is rebound before procedures are reset in a
 * deep drop or deleted.
 */
#include "module.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "interp/module/activecalls.h"
#include "interp/module/fastcode.h"
#include "interp/module/function.h"
#include "moduletree.h"
#include "values/var/var.h"

namespace {

constexpr std::uint8_t tagProcedures = 11;
constexpr std::uint8_t tagGlobals = 12;
constexpr std::uint8_t tagShared = 13;
constexpr std::uint8_t tagRoutes = 14;
// Marks a main-body variable as owned by the shared-global list. It must equal the constant in
// function.cpp, where freeArrays skips variables that carry it; with different values they would
// be freed twice or not at all.
constexpr std::uint8_t sharedGlobalFlag = 0x20;

}  // namespace

// The walks over a tree visit each compiled module once, however many
// import paths reach it.
void collectModuleTree(qExModule* m, std::vector<qExModule*>& order) {
    // The search before the recursion also ends import cycles. A module is listed before its
    // imports, so with A importing B and C, and B importing C, the order is A, B, C.
    if (!m || std::find(order.begin(), order.end(), m) != order.end()) return;
    order.push_back(m);
    for (int i = 0; i < m->importCount; ++i) collectModuleTree(m->importedModule(i), order);
}

qExModule::DllBinder qExModule::dllBinder = nullptr;

// A type of 0 or below matches anything, and types 1 to 7 match one another; from 8 on, types must
// be equal. So 3 and 7 match, 3 and 8 do not, 8 and 8 do.
bool sharedTypesCompatible(int a, int b) { return a <= 0 || b <= 0 || a == b || (a < 8 && b < 8); }

// --- shared globals and routes ---------------------------------------------------

qGlobalVarList::~qGlobalVarList() {
    if (entries)
        for (int i = 0; i < entryCount; ++i) delete entries[i].sharedVar;
    heap::free(entries);
}

// Takes ownership of the listed variables from the main body. As no variable may be listed twice,
// a count above varCount cannot be valid.
bool qGlobalVarList::read(qFileStream& in, qExFunction& main) {
    std::int32_t count = -1;
    in.readRaw(count);
    if (in.error() || count < 0 || count > main.varCount) return false;
    if (count == 0) {
        ok = 1;
        return true;
    }
    entries = heap::allocArray<Entry>(static_cast<std::size_t>(count));
    if (!entries) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int16_t index = -1;
        in.readRaw(index);
        if (in.error() || index < 0 || index >= main.varCount) return false;
        qVar* v = main.vars[index];
        // A variable listed twice would be owned twice.
        if (!v || (v->flags & sharedGlobalFlag)) return false;
        // The flag, the entry and the count advance together, so if a later entry is refused, each
        // variable flagged so far is in the list and its destructor frees it.
        v->flags |= sharedGlobalFlag;
        entries[i] = Entry{index, v};
        entryCount = i + 1;
    }
    ok = 1;
    return true;
}

// Undoes what link does to the main body's table by putting the module's own variables back at
// their recorded positions.
void qGlobalVarList::rebind(qExFunction& main) {
    for (int i = 0; i < entryCount; ++i)
        if (entries[i].varIndex >= 0 && entries[i].varIndex < main.varCount)
            main.vars[entries[i].varIndex] = entries[i].sharedVar;
}

qExFuncRoute::~qExFuncRoute() {
    heap::free(firstProc);
    heap::free(secondProc);
    heap::free(routeValue);
}

bool qExFuncRoute::read(qFileStream& in) {
    std::int32_t count = -1;
    in.readRaw(count);
    if (in.error() || count < 0 || count > maxEntries) return false;
    if (count > 0) {
        firstProc = heap::allocArray<std::int16_t>(static_cast<std::size_t>(count));
        secondProc = heap::allocArray<std::int16_t>(static_cast<std::size_t>(count));
        routeValue = heap::allocArray<std::int32_t>(static_cast<std::size_t>(count));
        if (!firstProc || !secondProc || !routeValue) return false;
        for (std::int32_t i = 0; i < count; ++i) {
            in.readRaw(firstProc[i]).readRaw(secondProc[i]).readRaw(routeValue[i]);
            if (in.error()) return false;
        }
    }
    // Set only after all entries are read, as the three arrays are parallel and checkRoutes trusts
    // this count for them.
    entryCount = count;
    ok = 1;
    return true;
}

// --- the module ----------------------------------------------------------------------

void* qExModule::operator new(std::size_t bytes) noexcept { return heap::alloc(bytes); }
void qExModule::operator delete(void* p) noexcept { heap::free(p); }

qExModule::~qExModule() {
    releaseDlls();
    delete routes;
    heap::free(imports);
    // Must come before the procedures are deleted: freeArrays reads the flags of each variable in
    // the table, and after linking some may belong to a module that is already gone.
    if (globalList && mainBody()) globalList->rebind(*mainBody());
    if (procs) {
        for (int i = 0; i < procCount; ++i) delete procs[i];
        heap::free(procs);
    }
    if (globals) {
        for (int i = 0; i < globalCount; ++i) delete globals[i];
        heap::free(globals);
    }
    heap::free(dllHandles);
    if (dllNames) {
        for (int i = 0; i < dllCount; ++i) dllNames[i].~qString();
        heap::free(dllNames);
    }
    heap::free(dllHasName);
    // Comes after the procedures, because their destructors still read the flags of the variables
    // this list frees.
    delete globalList;
}

// Content that is refused, such as a wrong tag, also puts the stream in error, so a caller that
// looks only at the stream sees the failure too.
bool qExModule::read(qFileStream& in, bool allowStubs) {
    if (readContent(in, allowStubs)) return !in.error();
    in.setError();
    return false;
}

bool qExModule::readContent(qFileStream& in, bool allowStubs) {
    std::uint8_t tag = 0;
    in.readByte(tag);
    std::int16_t count = -1;
    in.readRaw(count);
    if (in.error() || tag != tagProcedures || count < 1) return false;
    procs = heap::allocArray<qExFunction*>(static_cast<std::size_t>(count));
    if (!procs) return false;
    // Set before the entries are read, so that after a failure partway the destructor reaches the
    // procedures already made.
    procCount = count;
    bool allOk = true;
    for (int i = 0; i < count; ++i) {
        procs[i] = new qExFunction;
        if (!procs[i] || !procs[i]->read(in, this, allowStubs)) return false;
        // A procedure that was read whole but is not ok, such as one with parameters and no body
        // in its op list, does not stop the reading; it only leaves the module's ok at 0.
        allOk = allOk && procs[i]->ok;
    }
    // Procedure 0 is the main body: the shared globals and the variable
    // paths look into its table.
    qExFunction* main = procs[0];
    // A stub in this place is refused even when stubs are allowed, since isProcedure is false for
    // it.
    if (!main->isProcedure() || main->argCount != -1) return false;

    in.readByte(tag);
    count = -1;
    in.readRaw(count);
    if (in.error() || tag != tagGlobals || count < 0) return false;
    if (count > 0) {
        globals = heap::allocArray<qVar*>(static_cast<std::size_t>(count));
        if (!globals) return false;
        globalCount = count;
        for (int i = 0; i < count; ++i) {
            globals[i] = new qVar;
            if (!globals[i] || !readVariableRecord(in, *globals[i])) return false;
            // The shared flag is dropped whatever the file says: the shared-global list takes
            // variables from the main body only, and these belong to the module's own table.
            globals[i]->flags = static_cast<std::uint8_t>((globals[i]->flags | qVar::VAR_IN_TABLE) & ~sharedGlobalFlag);
        }
    }

    in.readByte(tag);
    if (in.error() || tag != tagShared) return false;
    globalList = new qGlobalVarList;
    if (!globalList || !globalList->read(in, *main)) return false;

    in.readByte(tag);
    if (in.error() || tag != tagRoutes) return false;
    routes = new qExFuncRoute;
    if (!routes || !routes->read(in)) return false;

    count = -1;
    in.readRaw(count);
    if (in.error() || count < 0) return false;
    if (count > 0) {
        dllNames = heap::allocArray<qString>(static_cast<std::size_t>(count), false);
        if (!dllNames) return false;
        for (int i = 0; i < count; ++i) new (&dllNames[i]) qString;
        // Adopted only once the strings are constructed, because the destructor runs the string
        // destructor on this many entries.
        dllCount = count;
        dllHasName = heap::allocArray<std::uint8_t>(static_cast<std::size_t>(count));
        dllHandles = heap::allocArray<kit::SharedLibrary*>(static_cast<std::size_t>(count));
        if (!dllHasName || !dllHandles) return false;
        for (int i = 0; i < count; ++i) {
            bool present = false;
            if (!readCountedName(in, present, dllNames[i])) return false;
            dllHasName[i] = present ? 1 : 0;
        }
    }
    ok = allOk ? 1 : 0;
    return true;
}

qExModule* qExModule::importedModule(int i) const {
    if (i < 0 || i >= importCount || !imports[i]) return nullptr;
    return imports[i]->exModule();
}

bool qExModule::setImportCount(int count) {
    heap::free(imports);
    imports = nullptr;
    importCount = 0;
    if (count <= 0) return true;
    imports = heap::allocArray<qModule*>(static_cast<std::size_t>(count));
    if (!imports) return false;
    importCount = static_cast<std::int16_t>(count);
    return true;
}

// Closes the gap instead of leaving an empty slot and keeps the order, which decides which import
// linkExternalCalls tries first. Removing B from A, B, C leaves A, C and a count of 2. Only the
// first occurrence goes.
void qExModule::removeImport(qModule* record) {
    for (int i = 0; i < importCount; ++i) {
        if (imports[i] != record) continue;
        for (int j = i + 1; j < importCount; ++j) imports[j - 1] = imports[j];
        --importCount;
        return;
    }
}

// A shallow call returns this module's procedures to their link-time bindings. A deep one cuts the
// imports of the whole tree and drops the links themselves. The tree is collected first because
// the walk follows the imports that are freed here.
void qExModule::dropImports(bool deep) {
    std::vector<qExModule*> tree;
    if (deep)
        collectModuleTree(this, tree);
    else
        tree.push_back(this);
    for (qExModule* m : tree) {
        if (deep) {
            heap::free(m->imports);
            m->imports = nullptr;
            m->importCount = 0;
            // Done before the procedures are reset: resetForRelink releases the values of the main
            // body's variables, and without this it would release another module's and miss the
            // module's own.
            if (m->globalList && m->mainBody()) m->globalList->rebind(*m->mainBody());
        }
        for (int i = 0; i < m->procCount; ++i)
            if (m->procs[i]) m->procs[i]->resetForRelink(deep);
    }
}

bool qExModule::unbindFromModule(const qExModule* other) {
    bool any = false;
    for (int i = 0; i < procCount; ++i) {
        qExFunction* p = procs[i];
        // An unlinked reference has a null boundModule, so without the test of other a null
        // argument would match it.
        if (p && p->boundModule == other && other) {
            p->unbindExternal();
            any = true;
        }
    }
    return any;
}

void qExModule::dropStubProcedures() {
    callBindings::changed();
    std::vector<qExModule*> tree;
    collectModuleTree(this, tree);
    for (qExModule* m : tree)
        for (int i = 0; i < m->procCount; ++i)
            if (m->procs[i] && m->procs[i]->stub) {
                delete m->procs[i];
                // The slot stays, as bindings and routes name procedures by position; moving later
                // ones down would make those indexes point at the wrong procedure.
                m->procs[i] = nullptr;
            }
}

void qExModule::closeAllDataFiles() {
    std::vector<qExModule*> tree;
    collectModuleTree(this, tree);
    for (qExModule* m : tree)
        for (int i = 0; i < m->procCount; ++i)
            if (m->procs[i]) m->procs[i]->closeDataFiles();
}

// Binds r to the first procedure here with its entry name and, if r gives one, its argument count.
// References are passed over, so a binding leads straight to a body or a library procedure. The
// main body is not considered.
bool qExModule::findMatchingProcedure(qExFunction& r) {
    for (int n = 1; n < procCount; ++n) {
        qExFunction* p = procs[n];
        if (!p || !(p->isProcedure() || p->isDll()) || !p->hasName || p->name != r.entryName) continue;
        if (r.argCount >= 0 && p->argCount != r.argCount) continue;
        if (p->isDll() && r.argCount >= 0) {
            // A structure travels as a boolean vector: the reference must
            // declare it so at the same position.
            for (int i = 1; i <= p->argCount; ++i) {
                if (p->dllParams[i].cType != ctype::structure) continue;
                // This ends the search at once, whereas a different argument count only moves on
                // to the next procedure.
                if (i > r.argCount || !r.argTypes || r.argTypes[i] != 17) return false;
            }
        }
        callBindings::changed();
        r.routedModule = r.boundModule = this;
        r.routedIndex = r.boundIndex = static_cast<std::int16_t>(n);
        // A reference without a count takes the target's. The nonzero varCount lets resetForRelink
        // recognise this later and put argCount back to -1 when references are dropped.
        if (r.argCount < 0) {
            r.argCount = p->argCount;
            r.varCount = 1;
        }
        return true;
    }
    return false;
}

// Own procedures have had a routedModule since they were read, so only unbound records are
// handled, also on a repeated call. Imports are tried in order and the first match wins. A failure
// does not stop the loop, and bindings already made stay.
bool qExModule::linkExternalCalls() {
    bool linked = true;
    for (int n = 1; n < procCount; ++n) {
        qExFunction* r = procs[n];
        if (!r || r->routedModule) continue;
        bool bound = false;
        for (int i = 0; i < importCount && !bound; ++i) {
            qModule* record = imports[i];
            if (!record) continue;
            // A reference read as STATS.MEAN has the module name STATS and the entry name MEAN, so
            // only an import recorded as STATS is searched for it.
            if (r->hasModuleName && r->moduleName != record->name) continue;
            qExModule* c = record->exModule();
            if (!c) continue;
            // The qualified entry MAIN means procedure 0 of the import, which
            // findMatchingProcedure would not find because it starts at 1. A module may not bind
            // to its own main body this way.
            if (r->hasModuleName && r->entryName == "MAIN") {
                if (c == this) continue;
                callBindings::changed();
                r->routedModule = r->boundModule = c;
                r->routedIndex = r->boundIndex = 0;
                bound = true;
            } else {
                bound = c->findMatchingProcedure(*r);
            }
        }
        if (!bound) linked = false;
    }
    return linked;
}

// Needs linked references, whose adopted argument counts are compared here. Entries that name a
// missing procedure are passed over, not counted as failures.
bool qExModule::checkRoutes() const {
    bool fine = true;
    if (!routes) return true;
    for (int i = 0; i < routes->entryCount; ++i) {
        int a = routes->firstProc[i];
        int b = routes->secondProc[i];
        if (a < 0 || b < 0 || a >= procCount || b >= procCount || !procs[a] || !procs[b]) continue;
        if (procs[a]->argCount != procs[b]->argCount) fine = false;
    }
    return fine;
}

bool qExModule::bindDlls() { return dllBinder ? dllBinder(*this) : true; }

bool qExModule::link() {
    // Relinking while a library call or a nested run is in progress would
    // pull the code from under it.
    if (dllcalls::busy()) return false;
    std::vector<qExModule*> tree;
    collectModuleTree(this, tree);
    bool linked = true;
    for (qExModule* m : tree)
        if (!m->linkExternalCalls()) linked = false;
    if (!linked) return false;

    // Shared globals: each module after the first takes the variables of
    // the same name that a module earlier in the walk shares.
    for (std::size_t k = 1; k < tree.size(); ++k) {
        qExModule* m = tree[k];
        qExFunction* main = m->mainBody();
        if (!m->globalList || !main) continue;
        for (int e = 0; e < m->globalList->entryCount; ++e) {
            qGlobalVarList::Entry& own = m->globalList->entries[e];
            if (!own.sharedVar || !own.sharedVar->name) continue;
            qVar* found = nullptr;
            // The search starts at the root and reads the lists, not the tables, so if three
            // modules share X with compatible types, the second and third both take the first
            // one's.
            for (std::size_t j = 0; j < k && !found; ++j) {
                qGlobalVarList* list = tree[j]->globalList;
                if (!list) continue;
                for (int f = 0; f < list->entryCount && !found; ++f) {
                    qVar* other = list->entries[f].sharedVar;
                    if (other && other->name && std::strcmp(other->name, own.sharedVar->name) == 0 &&
                        sharedTypesCompatible(other->type, own.sharedVar->type))
                        found = other;
                }
            }
            if (!found) continue;
            // An untyped variable takes the type of the first module that joins it, which narrows
            // later matches: once 0 has become 3, a module sharing the name with type 9 no longer
            // fits.
            if (found->type == 0) {
                found->kind = own.sharedVar->kind;
                found->type = own.sharedVar->type;
                found->dimCount = own.sharedVar->dimCount;
            }
            // Only the table changes. The entry keeps the module's own variable, which rebind and
            // the list's destructor rely on.
            main->vars[own.varIndex] = found;
        }
    }

    if (!bindDlls()) return false;
    for (qExModule* m : tree)
        if (!m->checkRoutes()) linked = false;
    if (!linked) return false;
    return functionValueLinker ? functionValueLinker(*this) : true;
}

// A plain name is looked up in the main body, and P:X means X in procedure P. An empty path, or
// nothing on either side of the colon, gives null. The first procedure with the name decides, even
// if it has no such variable.
qVar* qExModule::findVariableByPath(const char* path, bool includeParams) const {
    if (!path || !*path || *path == ':' || !mainBody()) return nullptr;
    const char* colon = std::strchr(path, ':');
    if (!colon) return mainBody()->variableByName(path, includeParams);
    qString procName(path, static_cast<std::size_t>(colon - path));
    if (!colon[1]) return nullptr;
    for (int n = 1; n < procCount; ++n) {
        qExFunction* p = procs[n];
        if (!p || !p->hasName || p->name != procName) continue;
        if (!p->routedModule) return nullptr;
        qExFunction* target = p;
        // A linked reference has no variable table of its own, so the search moves to the
        // procedure it is bound to. Own procedures keep the index -1 from reading and are searched
        // directly.
        if (p->boundIndex >= 0) {
            qExModule* m = p->boundModule;
            if (!m || p->boundIndex >= m->procCount || !m->procs[p->boundIndex]) return nullptr;
            target = m->procs[p->boundIndex];
        }
        return target->variableByName(colon + 1, includeParams);
    }
    return nullptr;
}
