// A complete program file as the test assembler and disassembler see it:
// the header fields that matter, the program's module and the imported
// modules, each with its import list and its compiled code, written out
// as a program file or taken from one. The listing language (README.md)
// is the text form of this image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "interp/module/dllparams.h"
#include "oplist_writer.h"

class qExModule;
class qProgramTree;

namespace tools {

using Bytes = std::vector<std::uint8_t>;

// A variable record in its stream form.
struct VarImage {
    bool hasName = false;
    std::string name;
    std::uint8_t flags = 0x03;
    std::uint8_t kind = 2;
    std::uint8_t type = 0;
    std::int8_t dimCount = 0;
    // With data: the extents (type 16: the reference words) and the raw
    // storage follow the four bytes.
    std::vector<std::uint32_t> dims;
    Bytes data;

    bool withData() const { return (flags & 0x10) != 0; }
    friend bool operator==(const VarImage&, const VarImage&) = default;
};

struct DescImage {
    std::uint8_t cType = 0;
    std::uint8_t dims = 0;
    std::uint8_t byValue = 0;
    std::uint32_t size1 = 0;
    std::uint32_t size2 = 0;
    std::int16_t entries = 0;  // the stored call-back entry count
    std::vector<qBackFunc::Entry> callback;
    friend bool operator==(const DescImage&, const DescImage&) = default;
};

struct NameImage {
    bool present = false;
    std::string text;
    friend bool operator==(const NameImage&, const NameImage&) = default;
};

struct ProcImage {
    std::uint8_t kind = 13;
    bool stub = false;
    NameImage name;
    std::int16_t argCount = -1;
    std::vector<std::uint8_t> argTypes;  // argCount + 1 when argCount >= 0 (kinds 13, 14)
    std::int16_t varCount = 0;
    std::vector<VarImage> vars;          // kind 13: all variables; kind 15: variable 0
    std::vector<NameImage> paramNames;   // kind 13 with argCount >= 0: parameters 1..argCount
    std::int16_t stackSize = 1;
    std::int16_t indexStackSize = 1;
    OpListImage body;
    NameImage alias;                     // kind 15
    std::vector<DescImage> descs;
    std::int16_t callerPops = 0;
    std::int16_t dllIndex = 0;
    Bytes rawAfter;                      // emitted after the record as is
    friend bool operator==(const ProcImage&, const ProcImage&) = default;
};

struct RouteImage {
    std::int16_t first = 0, second = 0;
    std::int32_t value = 0;
    friend bool operator==(const RouteImage&, const RouteImage&) = default;
};

struct ImportImage {
    std::string name;
    std::string file;
    friend bool operator==(const ImportImage&, const ImportImage&) = default;
};

struct ModuleImage {
    std::string name;  // the name importers give it; empty for the program
    std::string folder;
    std::vector<ImportImage> imports;
    bool hasCode = true;
    std::vector<ProcImage> procs;
    std::vector<VarImage> globals;
    std::vector<std::int16_t> shared;
    std::vector<RouteImage> routes;
    std::vector<NameImage> dlls;
    // Counts written in place of the true ones (negative tests).
    std::optional<std::int32_t> procCountOverride, globalCountOverride, sharedCountOverride, routeCountOverride,
        dllCountOverride;
    Bytes rawAfter;
    friend bool operator==(const ModuleImage&, const ModuleImage&) = default;
};

struct ProgramImage {
    std::uint32_t flags = 0x47;
    std::uint32_t codeMode = 0;
    std::string inputFile;
    // The Report and Draft document bodies; empty for the empty body.
    Bytes report;
    Bytes draft;
    // modules[0] is the program; the others are the imported modules'
    // sections, written depth first in the order the imports meet them.
    std::vector<ModuleImage> modules;
    friend bool operator==(const ProgramImage&, const ProgramImage&) = default;
};

// The empty document body that the document reader accepts: the page setup
// with its defaults and the "nothing follows" flag, then empty style, font
// and colour tables.
Bytes emptyDocumentBody();
// The bytes of a document of the image: its body, or the empty body.
inline const Bytes& documentBytes(const Bytes& body) {
    static const Bytes empty = emptyDocumentBody();
    return body.empty() ? empty : body;
}

// The stream form of a variable record.
Bytes variableBytes(const VarImage& v);
// The module body (not its code-section frame).
Bytes moduleBodyBytes(const ModuleImage& m);
// The whole file. Modules reached through the imports by name are written
// once each, the program's own name never; an import that names no module
// section is written nowhere (a missing module). An error text when the
// image breaks a limit of the format.
std::optional<Bytes> programFileBytes(const ProgramImage& p, std::string& error);
bool writeProgramFile(const ProgramImage& p, const std::string& path, std::string& error);

// The image of what a program file holds, read with the system's own
// readers (the verifier off, so that what it would refuse can be listed).
std::optional<ProgramImage> readProgramImage(const std::string& path, std::string& error);

// The stack sizes the assembler computes when the listing gives none: one
// entry per op of the body and its expressions (no op leaves more than one
// new value), and one index frame per PUSH_INDEX_FRAME, at least 1 each.
std::int16_t computedStackSize(const OpListImage& body);
std::int16_t computedIndexStackSize(const OpListImage& body);

}  // namespace tools
