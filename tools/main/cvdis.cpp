// cvdis PROGRAM: prints the listing of a program file. A Report of
// equations is printed back as equation statements, checked by writing
// them again, which starts the offscreen window system (objects measure
// their texts with the platform's fonts); the process then ends without
// taking it down, as cvasm does.
#include <cstdio>

#include "kit/system/application.h"
#include "kit/system/filenames.h"
#include "kit/system/headless.h"
#include "tools/listing/listing.h"

namespace {

int finish(int status) {
    std::fflush(stdout);
    if (kit::Application::instance()) kit::endProcessNow(status);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cvdis PROGRAM\n");
        return 2;
    }
    std::string error;
    auto listing = tools::disassembleFile(kit::nameFromFileSystem(argv[1]), error);
    if (!listing) {
        std::fprintf(stderr, "cvdis: %s: %s\n", argv[1], error.c_str());
        return finish(1);
    }
    std::fputs(listing->c_str(), stdout);
    return finish(0);
}
