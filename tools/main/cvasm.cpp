// cvasm LISTING OUTPUT: assembles a listing into a program file. A listing
// with objects starts the offscreen window system (objects measure their
// texts with the platform's fonts) in a private home made for it then, as
// the headless runner does; the process then ends without taking it down.
// The output's name is refused as cvrun refuses a name (status 2) when it
// has no Windows-1252 form: written under its stand-in it would be another
// file.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "kit/system/application.h"
#include "kit/system/filenames.h"
#include "kit/system/headless.h"
#include "tools/listing/listing.h"
#include "tools/scripted_user.h"

namespace {

int finish(int status) {
    if (kit::Application::instance()) kit::endProcessNow(status);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    kit::failWritesPastFileSizeLimit();
    constexpr const char* usage = "usage: cvasm LISTING OUTPUT\n";
    if (argc != 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string output, error;
    if (!tools::commandLineText(argv[2], output, error)) {
        std::fprintf(stderr, "cvasm: %s\n%s", error.c_str(), usage);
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
    if (!tools::assembleListing(text.str(), output, error)) {
        std::fprintf(stderr, "cvasm: %s: %s\n", argv[1], error.c_str());
        return finish(1);
    }
    return finish(0);
}
