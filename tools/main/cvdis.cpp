// cvdis PROGRAM: prints the listing of a program file.
#include <cstdio>

#include "kit/filenames.h"
#include "tools/listing.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cvdis PROGRAM\n");
        return 2;
    }
    std::string error;
    auto listing = tools::disassembleFile(kit::nameFromFileSystem(argv[1]), error);
    if (!listing) {
        std::fprintf(stderr, "cvdis: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::fputs(listing->c_str(), stdout);
    return 0;
}
