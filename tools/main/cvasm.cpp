// cvasm LISTING OUTPUT: assembles a listing into a program file. A listing
// with objects starts the offscreen window system (objects measure their
// texts with the platform's fonts) in a private home made for it then, as
// the headless runner does; the process then ends without taking it down.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "kit/system/application.h"
#include "kit/system/filenames.h"
#include "kit/system/headless.h"
#include "tools/listing/listing.h"

namespace {

int finish(int status) {
    if (kit::Application::instance()) kit::endProcessNow(status);
    return status;
}

}  // namespace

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
    kit::PrivateHome home(kit::PrivateHome::Made::atFirstNeed);
    std::string error;
    if (!tools::assembleListing(text.str(), kit::nameFromFileSystem(argv[2]), error)) {
        std::fprintf(stderr, "cvasm: %s: %s\n", argv[1], error.c_str());
        return finish(1);
    }
    return finish(0);
}
