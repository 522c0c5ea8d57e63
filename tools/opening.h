// Opening a program file as the program window opens one, for the tools,
// the tests and the fuzz target: the header, the input-file name and the
// module side of the body (the Report and Draft bodies are passed over
// through the header's offsets).
#pragma once

#include "app/progfileheader.h"
#include "core/qstring.h"

class qProgramTree;

namespace tools {

struct OpenedFile {
    qProgFileHeader header;
    qString inputFile;  // as stored; files of version 1600 or less have none
    bool fileOpened = false;
    bool headerRead = false;
    // The module lists and code sections were read; the program's code may
    // still be missing (tree.code()), as when the window opens it.
    bool bodyRead = false;
};

// Reads the file that tree.programPath names into tree.
OpenedFile readProgramFile(qProgramTree& tree);

}  // namespace tools
