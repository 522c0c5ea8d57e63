// A compiled module: its procedures (0 is the main body), its global
// variables, the main-body variables it shares by name with other modules,
// its route table and the names of the user libraries its procedures call;
// the reader of its body, and the linker that binds the calls into imported
// modules and the shared globals of a module tree before a run.
//
// Body form (little-endian; every tag one byte):
//   u8 11, i16 procCount (1 or more), the procedure records
//   u8 12, i16 globalCount, the global variables
//   u8 13, i32 shared count, that many i16 main-body variable indexes
//   u8 14, i32 route count, {i16 first, i16 second, i32 value} each
//   i16 library count, {i16 length, bytes with their 0} each
#pragma once

#include <cstdint>
#include <vector>

#include "core/text/qstring.h"

namespace kit { class SharedLibrary; }
class qFileStream;
class qExFunction;
class qModule;
class qVar;

// The main-body variables of a module that are shared by name. The list,
// not the main body, owns them (they carry flag bit 0x20).
struct qGlobalVarList {
    struct Entry {
        std::int16_t varIndex = -1;
        qVar* sharedVar = nullptr;
    };

    qGlobalVarList() = default;
    ~qGlobalVarList();
    qGlobalVarList(const qGlobalVarList&) = delete;
    qGlobalVarList& operator=(const qGlobalVarList&) = delete;

    // Reads the count and the indexes; every index must name a distinct
    // variable of the main body.
    bool read(qFileStream& in, qExFunction& main);
    // Puts each entry's own variable back at its index of the main body.
    void rebind(qExFunction& main);

    std::int32_t ok = 0;
    std::int32_t entryCount = 0;
    Entry* entries = nullptr;
};

struct qExFuncRoute {
    // Route tables are small; a larger count is a damaged file.
    static constexpr std::int32_t maxEntries = 65536;

    qExFuncRoute() = default;
    ~qExFuncRoute();
    qExFuncRoute(const qExFuncRoute&) = delete;
    qExFuncRoute& operator=(const qExFuncRoute&) = delete;

    bool read(qFileStream& in);

    std::int32_t ok = 0;
    std::int32_t entryCount = 0;
    std::int16_t* firstProc = nullptr;
    std::int16_t* secondProc = nullptr;
    // Kept as read; nothing uses it.
    std::int32_t* routeValue = nullptr;
};

class qExModule {
public:
    // The seam through which user libraries are bound when the tree is
    // linked (and bound again before a run): the program window installs
    // bindUserLibraries (interp/libraries/dllbind.h). Without one installed the
    // libraries stay unloaded and their procedures unbound (entry null), and
    // binding succeeds; a call of such a procedure then fails as unresolved.
    // The second hook links the function-valued variables that a library
    // receives as call-backs (callbacks::linkFunctionValues unless replaced).
    using DllBinder = bool (*)(qExModule& main);
    static DllBinder dllBinder;
    static DllBinder functionValueLinker;

    explicit qExModule(qModule* owner = nullptr) : owner(owner) {}
    ~qExModule();
    qExModule(const qExModule&) = delete;
    qExModule& operator=(const qExModule&) = delete;

    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* p) noexcept;

    // Reads a body; false at the first failure (the module is then only fit
    // to be deleted). `ok` tells whether every procedure record was ok.
    bool read(qFileStream& in, bool allowStubs);

    // Links the tree rooted here: calls into imported modules, shared
    // globals, user libraries, routes and function values. All references
    // are tried before a failure is answered.
    bool link();
    bool bindDlls();
    // Releases the user library of that name (every one with null) in this
    // module and the modules of its tree, unbinding the procedures that use
    // it. False, and nothing changed, while a library call or a nested run
    // is in progress.
    bool unloadDll(const char* name);
    // Releases this module's own library handles (each shared one once) and
    // unbinds its library procedures.
    void releaseDlls();

    bool setImportCount(int count);
    void removeImport(qModule* record);
    void dropImports(bool deep);
    bool unbindFromModule(const qExModule* other);
    void dropStubProcedures();
    // Closes the data files of every procedure of the tree.
    void closeAllDataFiles();
    bool findMatchingProcedure(qExFunction& reference);
    qVar* findVariableByPath(const char* path, bool includeParams) const;

    qExFunction* mainBody() const { return procCount > 0 ? procs[0] : nullptr; }
    // The compiled module of import i (through a shared record), or null.
    qExModule* importedModule(int i) const;

    std::int32_t ok = 0;
    qModule* owner = nullptr;
    qModule** imports = nullptr;
    // One per library name; entries that name the same library share one.
    kit::SharedLibrary** dllHandles = nullptr;
    qString* dllNames = nullptr;
    std::uint8_t* dllHasName = nullptr;
    qExFunction** procs = nullptr;
    qVar** globals = nullptr;
    qGlobalVarList* globalList = nullptr;
    qExFuncRoute* routes = nullptr;
    std::int16_t importCount = 0;
    std::int16_t procCount = 0;
    std::int16_t globalCount = 0;
    std::int16_t dllCount = 0;

private:
    bool readContent(qFileStream& in, bool allowStubs);
    bool linkExternalCalls();
    bool checkRoutes() const;
};

// Whether two type codes may share one variable: either is not typed yet,
// they are equal, or both are below 8.
bool sharedTypesCompatible(int a, int b);

// The compiled modules of the tree rooted at m, each once, m first.
void collectModuleTree(qExModule* m, std::vector<qExModule*>& order);
