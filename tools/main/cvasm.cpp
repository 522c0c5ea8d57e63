// cvasm LISTING OUTPUT: assembles a listing into a program file.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "kit/filenames.h"
#include "tools/listing.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cvasm LISTING OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cvasm: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!tools::assembleListing(text.str(), kit::nameFromFileSystem(argv[2]), error)) {
        std::fprintf(stderr, "cvasm: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
