// The private folder of a fuzz target whose reader works on file streams:
// each input goes through files of a folder that only this process uses
// (under /dev/shm where there is one), removed when the process ends.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzzfolder {

inline std::string& folder() {
    static std::string name;
    return name;
}

inline std::string path(const char* name) { return folder() + "/" + name; }

// The files the target writes there, removed with the folder.
inline const char* const kFiles[] = {"input", "first", "second"};

inline void remove() {
    if (folder().empty()) return;
    for (const char* name : kFiles) std::remove(path(name).c_str());
    ::rmdir(folder().c_str());
}

// Makes the folder (named after the target) or ends the process.
inline void make(const char* target) {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    std::string pattern = (base / (std::string("pelmor-fuzz-") + target + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "fuzz_%s: cannot make its private folder\n", target);
        std::exit(1);
    }
    folder() = pattern;
    std::atexit(remove);
}

// The fuzzer's bytes as the file "input".
inline bool writeInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path("input").c_str(), "wb");
    if (!f) return false;
    bool whole = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && whole;
}

inline std::vector<std::uint8_t> readFile(const char* name) {
    std::vector<std::uint8_t> bytes;
    if (std::FILE* f = std::fopen(path(name).c_str(), "rb")) {
        std::uint8_t buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

}  // namespace fuzzfolder
