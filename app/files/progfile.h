// Opening a program file as the program window opens one, without a window:
// the header, the input-file name, the Report and Draft documents and the
// module side of the body. A document file (header flag 0x20) holds one
// document body instead. The program window reads its files through this;
// the tools, the tests and the fuzz target call it alone. Only an ordinary
// file is opened (kit/system/open_to_read.h): a program file is read with
// seeks, and a pipe or a device under its name could make the open or the
// reading wait for ever.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/text/qstring.h"
#include "docfile.h"
#include "document/body/docmodel.h"
#include "progfileheader.h"

class qProgramTree;

namespace progfile {

struct OpenedFile {
    qProgFileHeader header;
    qString inputFile;  // as stored; files of version 1600 or less have none
    bool fileOpened = false;
    // Why the file was not opened: the system's reason ("Permission
    // denied") or, for what is no ordinary file, its kind's ("Is a named
    // pipe").
    qString refusal;
    bool headerRead = false;
    // The header was read but the caller's acceptance refused it: nothing
    // after it was read.
    bool headerRefused = false;
    // The documents were read (both of a program, or the one of a document
    // file); null on failure.
    std::unique_ptr<qDocModel> report;
    std::unique_ptr<qDocModel> draft;
    std::unique_ptr<qDocModel> document;
    // Where the document bodies lie in the file (a program's Report starts
    // at reportOffset, its Draft at draftOffset and ends at bodiesEnd; a
    // document file's body runs from reportOffset to bodiesEnd).
    std::uint32_t reportOffset = 0;
    std::uint32_t draftOffset = 0;
    std::uint32_t bodiesEnd = 0;
    // The module lists and code sections were read; the program's code may
    // still be missing (tree.code()), as when the window opens it.
    bool bodyRead = false;
    // The window's open failure: its bits (0x40 a program body, 0x80 a
    // document body) and its text ("Read error.").
    std::uint32_t failureBits = 0;
    qString failure;
};

struct OpenOptions {
    // Where documents look for "Default.sty" (the executable's folder by
    // default).
    qString programFolder = qDocModel::defaultProgramFolder();
    // Makes the models the bodies are read into (null: plain models).
    docfile::ModelMaker makeModel;
    // Asked once the header was read; false stops the reading there.
    std::function<bool(const qProgFileHeader&)> acceptHeader;
};

// Reads the file that tree.programPath names into tree.
OpenedFile readProgramFile(qProgramTree& tree, const OpenOptions& options = {});

}  // namespace progfile
