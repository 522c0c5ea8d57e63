// libFuzzer target: any bytes, opened as a program file the way the program
// window opens one, up to a linked program ready to run. The sanitizers
// judge the outcome; the reader itself may accept or refuse the bytes.
//
// The readers work on a file stream, so each input goes through one file of
// a folder private to this process (in memory under /dev/shm where there is
// one, so the disk does not slow the fuzzer down).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "interp/module/moduletree.h"
#include "kit/dialogs/message.h"
#include "app/files/progfile.h"

namespace {

std::string folder;
std::string programPath;

void removeFolder() {
    if (programPath.empty()) return;
    std::remove(programPath.c_str());
    ::rmdir(folder.c_str());
}

bool writeInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(programPath.c_str(), "wb");
    if (!f) return false;
    bool whole = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && whole;
}

void openAsTheProgramWindowDoes() {
    qProgramTree tree(programPath);
    if (!progfile::readProgramFile(tree).bodyRead) return;
    qString message;
    tree.linkForRun(message);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Opening a file shows nothing; a message box on this path would wait
    // for a person, so it is made a crash the fuzzer reports instead.
    kit::refuseUnscriptedMessages(true);

    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "pelmor-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("fuzz_programfile: cannot make its private folder");
        std::exit(1);
    }
    folder = pattern;
    programPath = folder + "/program.cvx";
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!writeInput(data, size)) {
        std::perror("fuzz_programfile: cannot write the input file");
        std::abort();
    }
    openAsTheProgramWindowDoes();
    return 0;
}
