/*
 * Reads the header, then the stored input name and the modules, and returns early if the header
 * cannot be read.
 */
#include "tools/opening.h"

#include "core/stream.h"
#include "interp/moduletree.h"

namespace tools {

OpenedFile readProgramFile(qProgramTree& tree) {
    OpenedFile opened;
    qFileStream in(tree.programPath.c_str(), 'r');
    opened.header.setDefaults();
    opened.fileOpened = !in.error();
    // The && skips the read when the open failed, so the header keeps its defaults.
    opened.headerRead = opened.fileOpened && opened.header.read(in) == 1;
    if (!opened.headerRead) return opened;
    const qProgFileHeader& h = opened.header;
    if (h.version > 1600) in.readString(opened.inputFile);
    qProgramLayout layout{h.version, h.flags, h.codeMode, h.moduleListOffset, h.codeOffset, h.subVersionTag};
    opened.bodyRead = tree.readModules(in, layout) == 1;
    return opened;
}

}  // namespace tools
