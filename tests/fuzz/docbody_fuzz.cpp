// libFuzzer target: any bytes, read as a document body the way a program
// window reads its Report. A body that reads is written, read again and
// written again: the two writes must be equal. The sanitizers judge the
// reading.
//
// The reader works on a file stream, so each input goes through one file of
// a folder private to this process (under /dev/shm where there is one).
#include <cstdint>
#include <cstdlib>

#include "core/streams/stream.h"
#include "kit/system/application.h"
#include "document/body/docmodel.h"
#include "equation/object/register.h"
#include "objects/registry.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

using fuzzfolder::folder;
using fuzzfolder::path;

// Reads a body from `from` into a new document and writes it to `to`;
// false when the body is refused.
bool readAndWrite(const char* from, const char* to) {
    qDocModel doc(folder() + "/");
    {
        qFileStream in(path(from).c_str(), 'r');
        if (!doc.readBody(in)) return false;
    }
    qFileStream out(path(to).c_str(), 'w');
    if (!doc.writeBody(out) || !out.close()) std::abort();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Graphs measure their legends and labels as they are read: the fonts
    // need the window system, here the offscreen one.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static kit::Application app(*argc, *argv);
    registerObjectClasses();
    registerEquationObject();
    fuzzfolder::make("doc");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzzfolder::writeInput(data, size)) return 0;
    if (!readAndWrite("input", "first")) return 0;
    // What was written reads back, and writes the same bytes again.
    if (!readAndWrite("first", "second") || fuzzfolder::readFile("first") != fuzzfolder::readFile("second")) std::abort();
    return 0;
}
