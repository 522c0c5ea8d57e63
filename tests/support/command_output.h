// What a command line writes to its standard output, for the tests that
// read files back with outside tools (poppler's for printed PDFs).
#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace testsupport
