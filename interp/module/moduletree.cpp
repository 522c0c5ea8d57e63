#include "moduletree.h"

#include <cctype>
#include <cstdio>

#include "core/streams/filename.h"
#include "core/streams/stream.h"
#include "interp/module/activecalls.h"
#include "module.h"
#include "verifier.h"

namespace {

constexpr std::uint8_t listMarker = 0xA0;
constexpr std::uint8_t codeMarker = 0x0B;
constexpr std::uint8_t flagRead = 0x01;
// Imports nest this deep at most: each level is a recursion of the loader
// and of the walks, so a file must not choose the depth.
constexpr int maxImportDepth = 64;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

qString lowerCased(qString s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Removes the first ".." with the path segment before it.
qString collapseOnce(const qString& path) {
    std::size_t dots = path.find("..");
    if (dots == qString::npos || dots < 2 || !isSeparator(path[dots - 1])) return path;
    std::size_t segmentStart = path.find_last_of("\\/", dots - 2);
    if (segmentStart == qString::npos) return path;
    return path.substr(0, segmentStart) + path.substr(dots + 2);
}

// The program itself has no name of its own in the file: its file name
// stands for it.
qString moduleLabel(const qModule& m) {
    qString name = m.name.empty() && !m.importer ? m.file.name + m.file.extension : m.name;
    return "Module \"" + name + "\"";
}

// A string of the program body: u16 length, the bytes, a 0. Text holding a
// 0 of its own, or not ending in one, is damage.
bool readBodyString(qFileStream& in, qString& text) {
    std::uint16_t length = 0;
    in.readRaw(length);
    if (in.error()) return false;
    qString bytes(static_cast<std::size_t>(length) + 1, '\0');
    in.readBytes(bytes.data(), static_cast<std::uint32_t>(length) + 1);
    if (in.error() || bytes[length] != 0 || bytes.find('\0') != length) return false;
    bytes.pop_back();
    text = bytes;
    return true;
}

}  // namespace

qString treemessages::openFailure(const qString& fileName, const qString& reason, std::uint32_t status) {
    char bits[16];
    std::snprintf(bits, sizeof bits, "%4x", status);
    return "Unable to open " + fileName + ": " + reason + "\n[" + bits + "]   ";
}

qPathParts qPathParts::split(const qString& path, const char* defaultExtension) {
    const qFileName f(nullptr, path.c_str());
    qPathParts p{f.drive, f.dir, f.name, f.ext};
    // A module named without an extension is a source program.
    if (p.extension.empty() && !p.name.empty() && defaultExtension) p.extension = defaultExtension;
    return p;
}

// --- code sections -------------------------------------------------------------------

qProc::~qProc() { delete code; }

int qProc::readCode(qFileStream& in, bool allowStubs, qProgramTree* tree) {
    delete code;
    code = nullptr;
    std::uint8_t tag = 0;
    std::uint8_t hasCode = 0;
    in.readByte(tag).readByte(hasCode);
    if (in.error() || tag != codeMarker) return 0;
    if (hasCode == 0) return 1;
    qExModule* m = new qExModule(module);
    if (!m) return 1;
    if (!m->read(in, allowStubs)) {
        delete m;
        return 1;
    }
    qString problem;
    if (tree && tree->verify && !verifyModule(*m, problem)) {
        // Refused like a module that failed to read; the stream stands
        // after the module, so the file goes on being read. The opening
        // then fails with this reason.
        tree->problems.push_back(moduleLabel(*module) + " is damaged: " + problem);
        if (tree->refusal.empty()) tree->refusal = tree->problems.back();
        delete m;
        return 1;
    }
    code = m;
    return 1;
}

// --- records ---------------------------------------------------------------------------

qModule::~qModule() { unlink(); }

namespace {

// Whether m stands among r's importers, that is, r lies in m's imports.
bool isImportedUnder(const qModule* r, const qModule* m) {
    for (const qModule* i = r->importer; i; i = i->importer)
        if (i == m) return true;
    return false;
}

// Only the import table of m's importer can name m. The entry is emptied,
// so no table keeps a record that no longer exists; the next run's
// attachImports builds the tables afresh from the records left.
void leaveImportTable(qModule& m) {
    qExModule* code = m.importer && m.importer->proc ? m.importer->proc->code : nullptr;
    if (!code) return;
    for (int i = 0; i < code->importCount; ++i)
        if (code->imports[i] == &m) code->imports[i] = nullptr;
}

void freeCodeAndImports(qModule& m) {
    delete m.proc;
    m.proc = nullptr;
    qModuleList* list = m.imports;
    m.imports = nullptr;
    delete list;  // its records leave the tree in turn
}

void clearFields(qModule& m) {
    m.flags = 0;
    m.importer = m.prev = m.next = nullptr;
    m.version = 0;
    m.name.clear();
    m.storedFile.clear();
    m.file = qPathParts{};
    m.resolvedPath.clear();
    m.proc = nullptr;
    m.imports = nullptr;
}

}  // namespace

void qModule::unlink() {
    qModule* first = resolveLink();
    qModuleList* shared = first->imports;
    const bool ownedShared = shared && shared->owner == this;
    qModule* successor = nullptr;
    if (first == this)
        for (qModule* r = next; r && !successor; r = r->next)
            if (!isImportedUnder(r, this)) successor = r;

    qModule* newFirst = nullptr;
    if (first == this && !successor) {
        // Whatever else the chain holds lies in this record's imports and
        // goes with them.
        for (qModule* r = next; r;) {
            qModule* after = r->next;
            r->prev = r->next = nullptr;
            r = after;
        }
        next = nullptr;
        if (importer && proc && tree) tree->releaseModule(*this);
        leaveImportTable(*this);
        freeCodeAndImports(*this);
    } else if (first != this) {
        prev->next = next;
        if (next) next->prev = prev;
        newFirst = first;
        leaveImportTable(*this);
    } else {
        qModule* direct = next;
        if (imports)
            for (qModule* r : imports->modules) r->importer = successor;
        successor->flags = flags;
        successor->proc = proc;
        successor->imports = imports;
        if (proc) {
            proc->module = successor;
            if (proc->code) proc->code->owner = successor;
        }
        proc = nullptr;
        imports = nullptr;
        if (direct != successor) {
            // The records in between lie in the imports just handed over;
            // they follow the end of the successor's chain.
            qModule* lastBetween = successor->prev;
            lastBetween->next = nullptr;
            qModule* end = successor;
            while (end->next) end = end->next;
            end->next = direct;
            direct->prev = end;
        }
        successor->prev = nullptr;
        next = nullptr;
        newFirst = successor;
        leaveImportTable(*this);
    }

    if (ownedShared && newFirst) {
        qModule* owner = newFirst;
        int depth = owner->importerDepth();
        for (qModule* r = newFirst->next; r; r = r->next) {
            int d = r->importerDepth();
            if (d < depth) {
                owner = r;
                depth = d;
            }
        }
        shared->owner = owner;
    }
    clearFields(*this);
}

void qModule::clear() {
    if (importer && proc && tree) tree->releaseModule(*this);
    leaveImportTable(*this);
    freeCodeAndImports(*this);
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    clearFields(*this);
}

bool qModule::read(qFileStream& in) {
    qString path;
    if (!readBodyString(in, name) || !readBodyString(in, path)) {
        in.setError();
        return false;
    }
    storedFile = path;
    file = qPathParts::split(path, ".cvp");
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return !in.error();
}

qModule* qModule::resolveLink() {
    qModule* m = this;
    while (m->prev) m = m->prev;
    return m;
}

const qModule* qModule::resolveLink() const { return const_cast<qModule*>(this)->resolveLink(); }

qExModule* qModule::exModule() const {
    const qModule* first = resolveLink();
    return first->proc ? first->proc->code : nullptr;
}

int qModule::importerDepth() const {
    int depth = 0;
    for (const qModule* m = importer; m; m = m->importer) ++depth;
    return depth;
}

void qModule::linkTo(qModule* h) {
    if (prev || next || h == this) return;
    qModule* last = h;
    while (last->next) last = last->next;
    last->next = this;
    prev = last;
    qModule* first = resolveLink();
    if (first->imports && first->imports->owner && importerDepth() < first->imports->owner->importerDepth())
        first->imports->owner = this;
}

qString qModule::getDirectory() const {
    if (!importer && tree) {
        qPathParts p = qPathParts::split(tree->programPath);
        return p.drive + p.directory;
    }
    return file.drive + file.directory;
}

bool qModule::attachImports(bool deep) {
    qExModule* code = proc ? proc->code : nullptr;
    if (code) code->dropImports(deep);
    if (!imports) return true;
    int counted = 0;
    for (qModule* m : imports->modules)
        if (m->resolveLink()->proc) ++counted;
    if (counted > 0) {
        if (!code || !code->setImportCount(counted)) return false;
        int next = 0;
        for (qModule* m : imports->modules)
            if (m->resolveLink()->proc) code->imports[next++] = m;
    }
    for (qModule* m : imports->modules)
        if (m->proc && !m->attachImports(deep)) return false;
    return true;
}

void qModule::detachImports() {
    if (proc && proc->code) proc->code->dropImports(false);
    if (imports)
        for (qModule* m : imports->modules)
            if (m->proc) m->detachImports();
}

// --- lists ---------------------------------------------------------------------------------

qModuleList::~qModuleList() {
    for (qModule* m : modules) delete m;
}

void qModuleList::clearAll() {
    for (qModule* m : modules) m->clear();
}

qString qModuleList::getDirectory() const {
    if (owner) {
        qString d = owner->getDirectory();
        if (!d.empty()) return d;
    }
    return ".\\";
}

int qModuleList::read(qFileStream& in) {
    std::uint8_t marker = 0;
    in.readByte(marker);
    if (in.error() || marker != listMarker) return 0;
    qString folder;
    if (!readBodyString(in, folder)) return 0;
    storedFolder = folder;
    if (relocate) folder = getDirectory();
    directory = qPathParts::split(folder);
    std::int16_t count = -1;
    in.readRaw(count);
    if (in.error() || count < 0 || count > maxCount) return 0;
    for (int i = 0; i < count; ++i) {
        qModule* m = new qModule;
        m->importer = owner;
        m->version = version;
        m->tree = tree;
        modules.push_back(m);
        if (!m->read(in)) return 0;
    }
    return in.error() ? 0 : 1;
}

qString qModuleList::resolvePath(const qPathParts& f) const {
    bool unc = f.directory.size() >= 2 && isSeparator(f.directory[0]) && f.directory[0] == f.directory[1];
    qString path;
    if (f.drive.empty() && !unc) {
        path = directory.drive;
        if (f.directory.empty() || !isSeparator(f.directory[0])) path += directory.directory;
        path += f.directory + f.name + f.extension;
    } else {
        path = f.full();
    }
    return lowerCased(collapseOnce(path));
}

qModule* qModuleList::findByPath(const qModuleList* stop, int stopIndex, const qString& path) {
    int limit = this == stop ? stopIndex : static_cast<int>(modules.size());
    for (int i = 0; i < limit; ++i) {
        qModule* m = modules[static_cast<std::size_t>(i)];
        if (m->resolvedPath == path) return m;
        if (m->imports)
            if (qModule* found = m->imports->findByPath(stop, stopIndex, path)) return found;
    }
    if (this == stop) return modules[static_cast<std::size_t>(stopIndex)];
    return nullptr;
}

namespace {

int loadModule(qModule& m, qFileStream& in, bool allowStubs, qProgramTree* tree);

}

int qModuleList::loadImports(qFileStream& in, bool allowStubs) {
    int result = 1;
    qModuleList& rootList = tree->rootList();
    for (std::size_t i = 0; i < modules.size(); ++i) {
        qModule* m = modules[i];
        if (m->resolveLink()->proc) continue;
        if (m->file.name.empty()) continue;
        m->resolvedPath = resolvePath(m->file);
        qModule& root = tree->rootRecord();
        if (m->resolvedPath == root.resolvedPath) {
            m->linkTo(&root);
            continue;
        }
        qModule* found = rootList.findByPath(this, static_cast<int>(i), m->resolvedPath);
        if (found && found != m) {
            m->linkTo(found);
            continue;
        }
        if (!loadModule(*m, in, allowStubs, tree)) result = 0;
    }
    return result;
}

namespace {

int loadModule(qModule& m, qFileStream& in, bool allowStubs, qProgramTree* tree) {
    delete m.proc;
    m.proc = nullptr;
    delete m.imports;
    m.imports = nullptr;
    m.flags = 0;
    if (in.error() || m.importerDepth() > maxImportDepth) return 0;
    m.imports = new qModuleList(tree, &m, m.version, false);
    bool fine = m.imports->read(in) != 0;
    if (fine) {
        m.proc = new qProc(&m);
        fine = m.proc->readCode(in, allowStubs, tree) && m.proc->code && m.proc->code->ok;
    }
    if (fine && m.imports->modules.empty()) {
        delete m.imports;
        m.imports = nullptr;
    }
    if (fine && m.imports) fine = m.imports->loadImports(in, allowStubs) != 0;
    if (!fine) {
        delete m.proc;
        m.proc = nullptr;
        delete m.imports;
        m.imports = nullptr;
        return 0;
    }
    m.flags |= flagRead;
    return 1;
}

}  // namespace

// --- the tree ---------------------------------------------------------------------------------

qProgramTree::qProgramTree(const qString& path) : programPath(path) {
    root_.tree = this;
    root_.file = qPathParts::split(path);
    root_.resolvedPath = lowerCased(collapseOnce(path));
    root_.proc = new qProc(&root_);
}

qProgramTree::~qProgramTree() {
    // The program's imports are cleared first; the root record, then alone,
    // frees the program's code and its list.
    if (rootList_) rootList_->clearAll();
    root_.next = nullptr;
    root_.unlink();
    rootList_ = nullptr;
}

qExModule* qProgramTree::code() const { return root_.proc ? root_.proc->code : nullptr; }

void qProgramTree::releaseModule(qModule& m) {
    if (resetRun) resetRun();
    qExModule* main = code();
    qExModule* gone = m.proc ? m.proc->code : nullptr;
    if (&m != &root_ && main && gone && main != gone && main->unbindFromModule(gone) && rebindObjects)
        rebindObjects();
}

int qProgramTree::readModules(qFileStream& in, const qProgramLayout& layout) {
    auto fail = [&](const qString& reason = treemessages::readError) {
        failureBits |= failureBody;
        failureText = treemessages::openFailure(root_.file.name + root_.file.extension, reason, failureBits);
        return 0;
    };
    delete rootList_;
    rootList_ = new qModuleList(this, &root_, static_cast<std::uint32_t>(layout.version),
                                (layout.flags & flagImportsBesideFile) != 0);
    root_.imports = rootList_;
    if (!root_.proc) root_.proc = new qProc(&root_);
    root_.version = static_cast<std::uint32_t>(layout.version);
    if (in.error()) return 0;
    if (layout.moduleListOffset == 0 || layout.moduleListOffset > 0x7FFFFFFFu) return fail();
    in.seek(layout.moduleListOffset);
    if (in.error() || !rootList_->read(in)) return fail();
    if (layout.codeOffset > 0 && layout.codeOffset <= 0x7FFFFFFFu) {
        in.seek(layout.codeOffset);
        if (in.error()) return fail();
        bool allowStubs = layout.codeMode == 0;
        qProc& proc = *root_.proc;
        const bool read = layout.subVersionTag == "[1704]" && proc.readCode(in, allowStubs, this);
        // The header places a code section here: a file that ends before
        // the section does is cut, not a program stored without code.
        if (in.endReached()) return fail();
        if (read && proc.code) {
            if (allowStubs) rootList_->loadImports(in, allowStubs);
            refuseCycles();
            qPathParts self = qPathParts::split(programPath);
            rootList_->directory.drive = self.drive;
            rootList_->directory.directory = self.directory;
        }
    }
    // A module that the verifier refused is a damaged file, not a program
    // without code: the opening says which module and why.
    if (!refusal.empty()) return fail(refusal);
    return 1;
}

void qProgramTree::refuseCycles() {
    // Records holding code, and the records their imports lead to.
    std::vector<qModule*> holders;
    std::vector<int> state;  // 0 unvisited, 1 on the walk, 2 done
    auto indexOf = [&](qModule* m) {
        for (std::size_t i = 0; i < holders.size(); ++i)
            if (holders[i] == m) return static_cast<int>(i);
        holders.push_back(m);
        state.push_back(0);
        return static_cast<int>(holders.size() - 1);
    };
    auto visit = [&](auto& self, qModule* m) -> void {
        int i = indexOf(m);
        state[static_cast<std::size_t>(i)] = 1;
        if (m->imports) {
            for (qModule* record : m->imports->modules) {
                qModule* target = record->resolveLink();
                if (!target->proc || !target->proc->code) continue;
                if (!m->proc || !m->proc->code) break;
                int t = indexOf(target);
                if (state[static_cast<std::size_t>(t)] == 1) {
                    problems.push_back(moduleLabel(*m) + " is refused: its imports lead back to it through \"" +
                                       record->name + "\"");
                    // Refused like a module that failed to load: no proc,
                    // so the import tables pass over it. The root's proc
                    // belongs to the tree and only loses its code.
                    if (m == &root_) {
                        delete m->proc->code;
                        m->proc->code = nullptr;
                    } else {
                        delete m->proc;
                        m->proc = nullptr;
                        m->flags = 0;
                    }
                    break;
                }
                if (state[static_cast<std::size_t>(t)] == 0) self(self, target);
            }
        }
        state[static_cast<std::size_t>(indexOf(m))] = 2;
    };
    visit(visit, &root_);
}

bool qProgramTree::linkForRun(qString& message) {
    message.clear();
    qExModule* main = code();
    if (!main) {
        message = treemessages::noCode;
        return false;
    }
    // Nothing of a tree is touched while library calls or nested runs are
    // in progress: the link would be refused anyway.
    if (dllcalls::busy()) {
        message = treemessages::missingFunctions;
        return false;
    }
    if (!root_.attachImports(true)) {
        message = treemessages::importTablesFailed;
        return false;
    }
    main->dropStubProcedures();
    if (!main->link()) {
        message = treemessages::missingFunctions;
        return false;
    }
    // With every call's target known, the table selection is checked once
    // more where a reference's target decided it.
    qString problem;
    if (verify)
        if (const qExModule* refused = verifyLinkedTree(*main, problem)) {
            message = (refused->owner ? moduleLabel(*refused->owner) : qString("Module")) + " is damaged: " + problem +
                      "   ";
            return false;
        }
    return true;
}
