/*
 * Converts a program between its file and a ProgramImage, the plain form that listings work with.
 * For writing, bodyBytes checks the op lists and builds everything after the header in memory,
 * noting two offsets that writeProgramFile then puts into the header. For reading,
 * readProgramImage has the program loaded into a qProgramTree, copies its modules into images and
 * takes the document bytes straight from the file. Module 0 of an image is the program itself in
 * both directions, and the modules it imports follow.
 */
#include "progimage.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/files/progfileheader.h"
#include "core/streams/stream.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/module/moduletree.h"
#include "interp/module/optable.h"
#include "kit/system/filenames.h"
#include "kit/system/headless.h"
#include "bytewriter.h"
#include "app/files/progfile.h"
#include "values/var/var.h"

namespace tools {

namespace {

// A name of a compiled module: i16 length counting the 0; 0 = none.
void writeName(ByteWriter& w, const NameImage& n) {
    // An absent name and an empty one differ in the file: absent is length 0 alone, while a
    // present empty text is length 1 and its 0 byte.
    if (!n.present) {
        w.i16(0);
        return;
    }
    w.i16(static_cast<std::int16_t>(n.text.size() + 1));
    w.raw(n.text.data(), n.text.size());
    w.u8(0);
}

// Offsets in the header count from the start of the file, so positions in the body are shifted by
// this size. writeProgramFile checks that the header written really has this length.
constexpr std::size_t headerBytes = 72;

// Writes one procedure record. A stub is its kind byte with the top bit set, followed by nothing
// but rawAfter; kinds 13 and 15 have their own tails, and other kinds end after varCount. The
// order here must stay in step with what imageOfProc collects.
void writeProc(ByteWriter& w, const ProcImage& p) {
    w.u8(static_cast<std::uint8_t>(p.kind | (p.stub ? 0x80 : 0)));
    if (!p.stub) {
        writeName(w, p.name);
        w.i16(p.argCount);
        if (p.kind != 15 && p.argCount >= 0) w.raw(p.argTypes.data(), p.argTypes.size());
        w.i16(p.varCount);
        if (p.kind == 15) {
            writeName(w, p.alias);
            for (const DescImage& d : p.descs) {
                w.u8(d.cType);
                w.u8(d.dims);
                w.u8(d.byValue);
                w.u32(d.size1);
                w.u32(d.size2);
                w.i16(d.entries);
                // The callback's entries are written for this type alone, so entries listed on a
                // desc of another type do not reach the file.
                if (d.cType == ctype::function)
                    for (const qBackFunc::Entry& e : d.callback) {
                        w.u8(e.cType);
                        w.u8(e.dims);
                        w.u8(e.byValue);
                        w.u8(static_cast<std::uint8_t>(e.sizeMode));
                        w.u32(e.size1);
                        w.u32(e.size2);
                    }
            }
            for (const VarImage& v : p.vars) w.append(variableBytes(v));
            w.i16(p.callerPops);
            w.i16(p.dllIndex);
        } else if (p.kind == 13) {
            std::size_t next = 0;
            // Variable 0 comes before the parameter names and the other variables after them. With
            // argCount 2 and varCount 5, imageOfProc collects variables 0, 3 and 4, and the file
            // gets variable 0, two names, then 3 and 4. With a negative argCount no variable is
            // put ahead of the names.
            if (p.argCount >= 0 && !p.vars.empty()) w.append(variableBytes(p.vars[next++]));
            for (const NameImage& n : p.paramNames) writeName(w, n);
            for (; next < p.vars.size(); ++next) w.append(variableBytes(p.vars[next]));
            w.i16(p.stackSize);
            w.i16(p.indexStackSize);
            // The op list writer needs a stream, so the list goes to a tape first and the bytes
            // used are copied from there. For a whole program, bodyBytes has already checked that
            // each such list fits the format.
            qTape tape(0);
            writeOpList(tape, p.body);
            w.raw(tape.buffer(), tape.position());
        }
    }
    w.append(p.rawAfter);
}

// Looks among the imported modules only: the search starts at 1 because module 0 is the program.
// The first of several modules with one name is taken.
const ModuleImage* findModule(const ProgramImage& p, const std::string& name) {
    for (std::size_t i = 1; i < p.modules.size(); ++i)
        if (p.modules[i].name == name) return &p.modules[i];
    return nullptr;
}

void writeModuleList(ByteWriter& w, const ModuleImage& m) {
    w.u8(0xA0);
    w.string(m.folder);
    w.i16(static_cast<std::int16_t>(m.imports.size()));
    for (const ImportImage& i : m.imports) {
        w.string(i.name);
        w.string(i.file);
    }
}

// A module without code still gets its section, as the tag and a 0 byte, so each module list is
// followed by a code section.
void writeCodeSection(ByteWriter& w, const ModuleImage& m) {
    w.u8(0x0B);
    w.u8(m.hasCode ? 1 : 0);
    if (m.hasCode) w.append(moduleBodyBytes(m));
}

// Writes the imported modules depth first, each name once, at the first import that reaches it. If
// the program imports A and B, and A imports B, the file holds A, then B, and the program's own
// import of B is passed over.
void writeImports(ByteWriter& w, const ProgramImage& p, const ModuleImage& m, std::vector<std::string>& written) {
    for (const ImportImage& i : m.imports) {
        const ModuleImage* target = findModule(p, i.name);
        // An import that has no module in the image stays a mere entry in its importer's list. The
        // program itself is already written, so an import of it is passed over too.
        if (!target || i.name == p.modules[0].name) continue;
        bool done = false;
        for (const std::string& n : written) done = done || n == i.name;
        if (done) continue;
        // The name must be noted before the recursion below; otherwise two modules that import
        // each other would recurse without end.
        written.push_back(i.name);
        writeModuleList(w, *target);
        writeCodeSection(w, *target);
        writeImports(w, p, *target, written);
    }
}

// The reverse of variableBytes, for a buffer that holds exactly one variable. Gives nothing when
// the bytes end before a field is complete or the name's length is negative.
std::optional<VarImage> parseVariable(const std::uint8_t* b, std::size_t n) {
    VarImage v;
    std::size_t at = 0;
    auto take = [&](void* out, std::size_t k) {
        // A field is copied only when all its bytes are there; a failed take moves nothing
        // forward.
        if (at + k > n) return false;
        std::memcpy(out, b + at, k);
        at += k;
        return true;
    };
    std::int16_t length = 0;
    if (!take(&length, 2) || length < 0) return std::nullopt;
    if (length > 0) {
        if (at + static_cast<std::size_t>(length) > n) return std::nullopt;
        v.hasName = true;
        // The text ends at its first 0, but the position moves on by the stored length, so the
        // fields behind the name are found even when the two differ.
        v.name.assign(reinterpret_cast<const char*>(b + at), std::strlen(reinterpret_cast<const char*>(b + at)));
        at += static_cast<std::size_t>(length);
    }
    if (!take(&v.flags, 1) || !take(&v.kind, 1) || !take(&v.type, 1) || !take(&v.dimCount, 1)) return std::nullopt;
    if (v.withData()) {
        for (int i = 0; i < v.dimCount; ++i) {
            std::uint32_t d = 0;
            if (!take(&d, 4)) return std::nullopt;
            v.dims.push_back(d);
        }
        // No length is stored for the data: whatever follows the dimensions belongs to it. This is
        // why the buffer must end with the variable.
        v.data.assign(b + at, b + n);
    }
    return v;
}

// Has the variable write itself to a tape and parses the result, so the image holds the value in
// its file form. A null variable or a tape in error gives nothing.
std::optional<VarImage> imageOfVariable(const qVar* v) {
    if (!v) return std::nullopt;
    qTape tape(0);
    v->writeToTape(tape);
    if (tape.error()) return std::nullopt;
    return parseVariable(tape.buffer(), tape.position());
}

NameImage nameOf(bool present, const qString& text) { return NameImage{present, present ? text : std::string()}; }

std::optional<ProcImage> imageOfProc(const qExFunction& f, std::string& error) {
    ProcImage p;
    p.kind = f.kind;
    p.stub = f.stub != 0;
    // A stub has no more than its kind in the file, so the other fields keep their defaults.
    if (p.stub) return p;
    p.name = nameOf(f.hasName, f.name);
    p.argCount = f.argCount;
    // There is one type more than there are arguments, so a procedure with argCount 0 still has
    // one entry.
    if (f.argTypes && f.argCount >= 0) p.argTypes.assign(f.argTypes, f.argTypes + f.argCount + 1);
    p.varCount = f.varCount;
    auto addVar = [&](int i) {
        auto v = imageOfVariable(f.vars[i]);
        if (!v) return false;
        p.vars.push_back(*v);
        return true;
    };
    if (f.kind == 15) {
        p.alias = nameOf(f.dllFunc.hasAlias, f.dllFunc.alias);
        // Runs from 0 to argCount inclusive, which gives argCount + 1 descs; writeProc writes them
        // without a count of their own, so a reader depends on argCount for it.
        for (int i = 0; i <= f.argCount; ++i) {
            const qDllParamDesc& d = f.dllParams[i];
            DescImage di{d.cType, d.dims, d.byValue, d.storedSize1, d.size2, d.storedEntries, {}};
            if (d.callback) di.callback.assign(d.callback->entries, d.callback->entries + d.callback->entryCount);
            p.descs.push_back(di);
        }
        // Of this kind only variable 0 is listed, while varCount keeps the number the function
        // holds.
        if (!addVar(0)) {
            error = "a variable cannot be listed";
            return std::nullopt;
        }
        p.callerPops = f.dllFunc.callerPops;
        p.dllIndex = f.dllIndex;
    } else if (f.kind == 13) {
        for (int i = 0; i < f.varCount; ++i) {
            // The variables of the arguments are left out; their names, collected below, stand for
            // them in the record.
            if (i >= 1 && i <= f.argCount) continue;
            if (!addVar(i)) {
                error = "a variable cannot be listed";
                return std::nullopt;
            }
        }
        for (int i = 1; i <= f.argCount; ++i) p.paramNames.push_back(nameOf(f.paramHasName[i], f.paramNames[i]));
        p.stackSize = f.stackSize;
        p.indexStackSize = f.indexStackSize;
        p.body = imageOf(f.opList);
    }
    return p;
}

// Copies one module. Without a list the folder and imports stay empty, and without code the image
// ends there with hasCode false. One procedure or global that cannot be listed fails the whole
// module, so no partial image comes back.
std::optional<ModuleImage> imageOfModule(const qModule& record, const qModuleList* list, std::string& error) {
    ModuleImage m;
    m.name = record.name;
    if (list) {
        m.folder = list->storedFolder;
        for (const qModule* i : list->modules) m.imports.push_back({i->name, i->storedFile});
    }
    const qExModule* code = record.exModule();
    m.hasCode = code != nullptr;
    if (!code) return m;
    // Shared globals are listed on the variables, so their values come from
    // the module's own records even after a link.
    for (int i = 0; i < code->procCount; ++i) {
        auto p = imageOfProc(*code->procs[i], error);
        if (!p) return std::nullopt;
        m.procs.push_back(*p);
    }
    for (int i = 0; i < code->globalCount; ++i) {
        auto v = imageOfVariable(code->globals[i]);
        if (!v) {
            error = "a global cannot be listed";
            return std::nullopt;
        }
        m.globals.push_back(*v);
    }
    if (code->globalList) {
        for (int i = 0; i < code->globalList->entryCount; ++i) m.shared.push_back(code->globalList->entries[i].varIndex);
        // The list marks its variables in memory; the reader drops the mark
        // from what the file holds, so the listing never carries it.
        for (VarImage& v : m.procs[0].vars) v.flags &= static_cast<std::uint8_t>(~0x20);
    }
    if (code->routes)
        for (int i = 0; i < code->routes->entryCount; ++i)
            m.routes.push_back({code->routes->firstProc[i], code->routes->secondProc[i], code->routes->routeValue[i]});
    for (int i = 0; i < code->dllCount; ++i) m.dlls.push_back(nameOf(code->dllHasName[i], code->dllNames[i]));
    return m;
}

// Adds each module ahead of the modules it imports, the same depth-first order in which
// writeImports writes them. A record without a proc is passed over together with its imports.
bool collectModules(const qModuleList* list, ProgramImage& out, std::string& error) {
    if (!list) return true;
    for (const qModule* record : list->modules) {
        if (!record->proc) continue;
        auto m = imageOfModule(*record, record->imports, error);
        if (!m) return false;
        out.modules.push_back(*m);
        if (!collectModules(record->imports, out, error)) return false;
    }
    return true;
}

}  // namespace

// The fixed bytes of a document without content. readProgramImage compares each document with them
// and lists a match as no bytes at all, so a change here would make such documents show up in
// full.
Bytes emptyDocumentBody() {
    ByteWriter w;
    w.u8(11);
    w.u16(0x2000);
    w.i16(2);
    w.i16(2);
    for (double v : {12.7, 210.0, 297.0, 31.75, 25.4, 31.75, 25.4, 12.7, 12.7}) w.f64(v);
    for (std::uint8_t tag : {1, 2, 3}) {
        w.u8(tag);
        w.i16(0);
    }
    return w.bytes;
}

// The dimensions and data are written only for a variable that carries data. dimCount comes from
// its own field, not from the size of dims; the two must agree for parseVariable to read the
// variable back.
Bytes variableBytes(const VarImage& v) {
    ByteWriter w;
    writeName(w, NameImage{v.hasName, v.name});
    w.u8(v.flags);
    w.u8(v.kind);
    w.u8(v.type);
    w.u8(static_cast<std::uint8_t>(v.dimCount));
    if (v.withData()) {
        for (std::uint32_t d : v.dims) w.u32(d);
        w.append(v.data);
    }
    return w.bytes;
}

// Writes a module's code in the fixed order of procedures, globals, shared globals, routes and DLL
// names; the DLL names have no tag byte before their count. An override replaces only the number
// written: two procedures with an override of 5 give the count 5 followed by two records.
Bytes moduleBodyBytes(const ModuleImage& m) {
    ByteWriter w;
    w.u8(11);
    w.i16(static_cast<std::int16_t>(m.procCountOverride.value_or(static_cast<std::int32_t>(m.procs.size()))));
    for (const ProcImage& p : m.procs) writeProc(w, p);
    w.u8(12);
    w.i16(static_cast<std::int16_t>(m.globalCountOverride.value_or(static_cast<std::int32_t>(m.globals.size()))));
    for (const VarImage& v : m.globals) w.append(variableBytes(v));
    w.u8(13);
    w.i32(m.sharedCountOverride.value_or(static_cast<std::int32_t>(m.shared.size())));
    for (std::int16_t s : m.shared) w.i16(s);
    w.u8(14);
    w.i32(m.routeCountOverride.value_or(static_cast<std::int32_t>(m.routes.size())));
    for (const RouteImage& r : m.routes) {
        w.i16(r.first);
        w.i16(r.second);
        w.i32(r.value);
    }
    w.i16(static_cast<std::int16_t>(m.dllCountOverride.value_or(static_cast<std::int32_t>(m.dlls.size()))));
    for (const NameImage& n : m.dlls) writeName(w, n);
    w.append(m.rawAfter);
    return w.bytes;
}

namespace {

// Builds all that follows the header and reports where the program's module list and code section
// start, counted from the start of the file.
std::optional<Bytes> bodyBytes(const ProgramImage& p, std::uint32_t& listOffset, std::uint32_t& codeOffset,
                               std::string& error) {
    if (p.modules.empty()) {
        error = "the listing has no program module";
        return std::nullopt;
    }
    // Checked before anything is built, because writeOpList adds no bytes for a list that does not
    // fit, and the procedure's record would lack its op list.
    for (const ModuleImage& m : p.modules)
        for (const ProcImage& proc : m.procs)
            if (proc.kind == 13 && !proc.stub && !fitsFormat(proc.body)) {
                error = "procedure " + proc.name.text + " of module " + m.name + " breaks a limit of the op lists";
                return std::nullopt;
            }
    ByteWriter body;
    body.string(p.inputFile);
    body.append(documentBytes(p.report));
    body.append(documentBytes(p.draft));
    // Must be taken right before the list is written: with 300 bytes in the body so far, the list
    // starts at 72 + 300 = 372.
    listOffset = static_cast<std::uint32_t>(headerBytes + body.bytes.size());
    writeModuleList(body, p.modules[0]);
    codeOffset = static_cast<std::uint32_t>(headerBytes + body.bytes.size());
    writeCodeSection(body, p.modules[0]);
    // Imported modules go into the file only in code mode 0; in any other mode it ends with the
    // program's own code section.
    if (p.codeMode == 0) {
        std::vector<std::string> written;
        writeImports(body, p, p.modules[0], written);
    }
    return body.bytes;
}

}  // namespace

// The body is complete before the file is opened, so a program that bodyBytes refuses does not
// touch a file already at that path.
bool writeProgramFile(const ProgramImage& p, const std::string& path, std::string& error) {
    std::uint32_t listOffset = 0;
    std::uint32_t codeOffset = 0;
    auto body = bodyBytes(p, listOffset, codeOffset, error);
    if (!body) return false;
    qProgFileHeader h;
    h.setDefaults();
    h.flags = p.flags;
    h.codeMode = p.codeMode;
    h.moduleListOffset = listOffset;
    h.codeOffset = codeOffset;
    qFileStream out(path.c_str(), 'w');
    h.write(out);
    // The offsets were computed for a header of headerBytes; a header of another length, or one
    // not fully written, would make them point to the wrong places.
    if (out.tell() != headerBytes) {
        error = "cannot write " + path;
        return false;
    }
    out.writeBytes(body->data(), static_cast<std::uint32_t>(body->size()));
    if (!out.close()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Goes through a temporary file, because writeProgramFile writes to a path, and reads the bytes
// back.
std::optional<Bytes> programFileBytes(const ProgramImage& p, std::string& error) {
    static unsigned serial = 0;
    kit::needPrivateHome();
    // The serial keeps names apart within one run, and the random number keeps apart runs that
    // share the temporary folder.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("pelmor_asm_" + std::to_string(std::random_device{}()) + "_" +
                                  std::to_string(++serial) + ".cvx");
    if (!writeProgramFile(p, kit::nameFromFileSystem(path.string()), error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the removal, since Windows does not normally remove a file that is still open.
    // A failed removal is ignored: the bytes are already in memory.
    in.close();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return bytes;
}

// Checks each stage of the loading in turn, so the message names the first one that failed:
// opening, header, documents, module list, code. No image is returned unless all of them succeed.
std::optional<ProgramImage> readProgramImage(const std::string& path, std::string& error) {
    qProgramTree tree(path);
    tree.verify = false;
    const progfile::OpenedFile opened = progfile::readProgramFile(tree);
    if (!opened.fileOpened) {
        error = "cannot open " + path + ": " + opened.refusal;
        return std::nullopt;
    }
    if (!opened.headerRead) {
        error = "not a program file (header)";
        return std::nullopt;
    }
    const qProgFileHeader& header = opened.header;
    ProgramImage p;
    p.flags = header.flags;
    p.codeMode = header.codeMode;
    p.inputFile = opened.inputFile;
    if (opened.failureBits) {
        error = "the documents cannot be read";
        return std::nullopt;
    }
    // The document bodies as the file holds them.
    {
        qFileStream in(path.c_str(), 'r');
        // Reads the bytes from one offset up to the next, or none when the second is not larger. A
        // body equal to the empty document becomes no bytes.
        auto take = [&](std::uint32_t from, std::uint32_t to) {
            Bytes b(to > from ? to - from : 0);
            in.seek(from).readBytes(b.data(), static_cast<std::uint32_t>(b.size()));
            return b == emptyDocumentBody() ? Bytes{} : b;
        };
        p.report = take(opened.reportOffset, opened.draftOffset);
        p.draft = take(opened.draftOffset, opened.bodiesEnd);
        if (in.error()) {
            error = "the documents cannot be read";
            return std::nullopt;
        }
    }
    if (!opened.bodyRead) {
        error = "the module list cannot be read";
        return std::nullopt;
    }
    auto program = imageOfModule(tree.rootRecord(), &tree.rootList(), error);
    if (!program) return std::nullopt;
    // Missing code is an error only when the header gives a place for it; with a code offset of 0
    // the program is listed without code.
    if (!tree.code() && header.codeOffset > 0) {
        error = "the program's code cannot be read";
        return std::nullopt;
    }
    // The program has to go in first: bodyBytes takes module 0 as the program, and findModule
    // leaves it out.
    p.modules.push_back(*program);
    if (!collectModules(&tree.rootList(), p, error)) return std::nullopt;
    return p;
}

// Derives the size from the number of ops in the body and all expressions, plus one, without
// following what the ops do: 10 body ops and 3 in expressions give 14. The cap keeps the result
// within 16 bits.
std::int16_t computedStackSize(const OpListImage& body) {
    std::size_t ops = 0;
    for (const auto& b : body.blocks) ops += b.size();
    for (const auto& e : body.expressions)
        for (const auto& b : e) ops += b.size();
    return static_cast<std::int16_t>(std::min<std::size_t>(ops + 1, 32767));
}

// Counts the ops that push an index frame wherever they stand, nested or not, and adds one: two of
// them give 3. It has the same cap as computedStackSize.
std::int16_t computedIndexStackSize(const OpListImage& body) {
    std::size_t frames = 0;
    auto count = [&](const OpListImage::Block& b) {
        for (const qExOp& op : b)
            if (op.code == static_cast<std::int16_t>(qOp::PUSH_INDEX_FRAME)) ++frames;
    };
    for (const auto& b : body.blocks) count(b);
    for (const auto& e : body.expressions)
        for (const auto& b : e) count(b);
    return static_cast<std::int16_t>(std::min<std::size_t>(frames + 1, 32767));
}

}  // namespace tools
