// The executable's entry point.
#include <cstdio>
#include <cerrno>
#include <cstring>

int main(int argc, char** argv) {
    std::printf("Pelmor %s\n", "0.1");
    if (argc > 1) {
        std::FILE* f = std::fopen(argv[1], "rb");
        if (!f) {
            std::fprintf(stderr, "Pelmor: cannot open %s: %s\n", argv[1], std::strerror(errno));
            return 1;
        }
        std::fclose(f);
        std::printf("Pelmor cannot run programs yet: this build has the platform layer and the core services only.\n");
    }
    return 0;
}
