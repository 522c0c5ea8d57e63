// The module tree of an opened program: one record for the program itself
// (the root), the list of its imports and, below each imported module, its
// own import list. A file imported more than once is read once: its other
// records join the chain of the first one, which holds the compiled code.
//
// Program body, after the header (strings: u16 length, bytes, 0):
//   string input-file name (versions above 1600), the Report and Draft
//   document bodies (passed over here: the module side is reached through
//   the header's offsets), the program's module list at moduleListOffset,
//   its code section at codeOffset, then, with codeMode 0, each imported
//   module met for the first time, depth first: its module list, its code
//   section, then its own imports the same way.
//   module list   u8 0xA0, string folder, i16 count, count x {string name,
//                 string file}
//   code section  u8 0x0B, u8 has-code, the module body when has-code is 1
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/text/qstring.h"

class qFileStream;
class qExModule;
class qModule;
class qModuleList;
class qProgramTree;

// Texts that the program window shows.
namespace treemessages {
inline constexpr const char* readError = "Read error.";
inline constexpr const char* fileNotFound = "File not found.";
inline constexpr const char* memoryError = "Memory allocation error.";
inline constexpr const char* noCode = "No compiled code.   ";
inline constexpr const char* missingFunctions = "Missing functions - cannot run program   ";
inline constexpr const char* importTablesFailed = "Memory allocation error   ";
// "Unable to open " name ": " reason "\n[" status as %4x "]   ".
qString openFailure(const qString& fileName, const qString& reason, std::uint32_t status);
}  // namespace treemessages

// The parts of a file name as a Windows path has them: "C:", "\dir\",
// "name", ".ext". Both slashes separate.
struct qPathParts {
    qString drive, directory, name, extension;
    static qPathParts split(const qString& path, const char* defaultExtension = nullptr);
    qString full() const { return drive + directory + name + extension; }
};

// The binding of a record to its compiled code (owned; null without code).
class qProc {
public:
    explicit qProc(qModule* module) : module(module) {}
    ~qProc();
    qProc(const qProc&) = delete;
    qProc& operator=(const qProc&) = delete;

    // Reads a code section: 0 on a wrong tag or a short read, else 1; a
    // module that fails to read or to verify leaves the code null (the
    // problem, naming the module, goes to the tree).
    int readCode(qFileStream& in, bool allowStubs, qProgramTree* tree);

    qModule* module;
    qExModule* code = nullptr;
};

class qModule {
public:
    qModule() = default;
    // Leaves the tree through unlink().
    ~qModule();
    qModule(const qModule&) = delete;
    qModule& operator=(const qModule&) = delete;

    bool read(qFileStream& in);
    qExModule* exModule() const;
    qModule* resolveLink();
    const qModule* resolveLink() const;
    int importerDepth() const;
    // Appends this record to h's chain (only when it is in none).
    void linkTo(qModule* h);
    bool attachImports(bool deep);
    void detachImports();
    // The program's folder for the root record, else its own file's.
    qString getDirectory() const;

    // Takes the record out of the tree. A first record whose chain goes on
    // outside its own imports hands its code, flags and import list to the
    // first such record; otherwise it frees them (the tree is told that the
    // code goes away). The owner of a shared import list moves to the
    // shallowest record left in the chain. Every field is cleared after.
    void unlink();
    // Frees code and import list without handing them over, leaves the
    // chain and clears every field: the window's teardown.
    void clear();

    std::uint8_t flags = 0;
    qModule* importer = nullptr;
    qModule* prev = nullptr;
    qModule* next = nullptr;
    std::uint32_t version = 0;
    qString name;
    qString storedFile;  // the file as the record stores it
    qPathParts file;     // and as it is used: ".cvp" when it has no extension
    qProc* proc = nullptr;
    qModuleList* imports = nullptr;
    qProgramTree* tree = nullptr;
    // The path that identified the file when the tree was built.
    qString resolvedPath;
};

class qModuleList {
public:
    qModuleList(qProgramTree* tree, qModule* owner, std::uint32_t version, bool relocate)
        : tree(tree), owner(owner), version(version), relocate(relocate) {}
    ~qModuleList();
    qModuleList(const qModuleList&) = delete;
    qModuleList& operator=(const qModuleList&) = delete;

    // Module list records hold few entries; more is a damaged file.
    static constexpr std::int16_t maxCount = 4096;

    int read(qFileStream& in);
    int loadImports(qFileStream& in, bool allowStubs);
    // The lower-cased full path of a module file against this list.
    qString resolvePath(const qPathParts& file) const;
    qString getDirectory() const;
    qModule* findByPath(const qModuleList* stop, int stopIndex, const qString& path);
    void clearAll();

    qProgramTree* tree;
    qModule* owner;
    std::uint32_t version;
    bool relocate;
    // The folder string as the file holds it, and the directory in force.
    qString storedFolder;
    qPathParts directory;
    std::vector<qModule*> modules;
};

// What the program window keeps of its file's program side.
struct qProgramLayout {
    std::int32_t version = 0;
    std::uint32_t flags = 0;
    std::uint32_t codeMode = 0;
    std::uint32_t moduleListOffset = 0;
    std::uint32_t codeOffset = 0;
    qString subVersionTag;
};

class qProgramTree {
public:
    static constexpr std::uint32_t flagImportsBesideFile = 0x40;
    static constexpr std::uint32_t failureBody = 0x40;

    // programPath: the program file as opened (its folder resolves the
    // program's imports and is the root record's directory).
    explicit qProgramTree(const qString& programPath);
    ~qProgramTree();
    qProgramTree(const qProgramTree&) = delete;
    qProgramTree& operator=(const qProgramTree&) = delete;

    // Reads the module lists and code sections (items 5 to 8 of the body).
    // 1 on success; on failure adds failureBody to failureBits and sets
    // `failureText` to the open-failure message with "Read error.", or, when
    // the verifier refused a module, with the module's name and the reason.
    int readModules(qFileStream& in, const qProgramLayout& layout);

    // Run preparation: import tables, stubs dropped, link, and (with
    // `verify`) the verifier over the linked tree. False with the message
    // the window shows.
    bool linkForRun(qString& message);

    qExModule* code() const;
    qModule& rootRecord() { return root_; }
    qModuleList& rootList() { return *rootList_; }

    // An imported module's code goes away: the run is reset, the program's
    // code drops its bindings into that module and, when any was dropped,
    // the documents bind their objects again.
    void releaseModule(qModule& m);
    // The window's side of that (not set: nothing to do).
    std::function<void()> resetRun;
    std::function<void()> rebindObjects;

    bool verify = true;  // run the load-time verifier on every module read
    std::uint32_t failureBits = 0;
    qString failureText;
    // One line per module that was refused, naming it.
    std::vector<qString> problems;
    // The first module the verifier refused: the reason the opening fails.
    qString refusal;
    qString programPath;

private:
    void refuseCycles();

    qModule root_;
    qModuleList* rootList_ = nullptr;
};
