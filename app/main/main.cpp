// The executable's entry point.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/filenames.h"

int main(int argc, char** argv) {
    std::printf("Pelmor %s\n", "0.1");
    if (argc > 1) {
        // The command line is UTF-8; names inside the system are Windows-1252.
        bool exact = false;
        const std::string name = kit::nameFromFileSystem(argv[1], &exact);
        if (!exact) {
            std::fprintf(stderr, "Pelmor: cannot open %s: the name has characters outside Windows-1252\n", argv[1]);
            return 1;
        }
        std::FILE* f = kit::openFile(name, "rb");
        if (!f) {
            std::fprintf(stderr, "Pelmor: cannot open %s: %s\n", argv[1], std::strerror(errno));
            return 1;
        }
        std::fclose(f);
        std::printf("Pelmor cannot run programs yet: this build has the platform layer and the core services only.\n");
    }
    return 0;
}
