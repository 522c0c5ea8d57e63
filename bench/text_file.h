// The plain-text file of the text benchmarks: 200,000 lines of words and
// numbers, about 50 characters each (10 MB in all), CR LF line ends, made
// once per run from a fixed seed and removed at exit.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/brief.h"

namespace benchtext {

inline const int fileLines = benchbrief::pick(200000, 5000);

inline const std::string& textFile() {
    static std::string path;
    if (!path.empty()) return path;
    path = "/tmp/pelmor-bench-text-" + std::to_string(::getpid()) + ".txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::mt19937 rng(1);
    const char* words[] = {"alpha", "beta", "gamma", "delta", "x", "0.125", "1e-3", "value", "\xe9t\xe9"};
    for (int i = 0; i < fileLines; ++i) {
        std::string line;
        const std::size_t want = 20 + rng() % 60;
        while (line.size() < want) line += std::string(words[rng() % 9]) + ' ';
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    std::atexit([] { std::remove(path.c_str()); });
    return path;
}

}  // namespace benchtext
