// Small stand-ins for the tests of the string values and data files: number
// arguments (positions, counts, lengths), boolean masks with a buffer, and a
// private scratch folder that disappears with the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/text/qstring.h"
#include "values/value/qdata.h"

// A number argument: one value for every index, or one per index.
class qTestNumbers : public qData {
public:
    qTestNumbers(std::initializer_list<double> values) : values_(values) {}
    explicit qTestNumbers(double value) : values_{value} {}
    long double getReal() const override { return values_[0]; }
    long double getRealAt(std::uint32_t i) const override { return values_[values_.size() == 1 ? 0 : i]; }

private:
    std::vector<double> values_;
};

// A boolean array: a mask that acts through its buffer.
class qTestBools : public qData {
public:
    qTestBools(std::initializer_list<std::uint8_t> values) : values_(values) {}
    std::int8_t getBool() const override { return values_[0] != 0; }
    std::int8_t getBoolAt(std::uint32_t i) const override { return values_[i] != 0; }
    std::uint8_t* getBoolBuffer() const override { return values_.data(); }

private:
    mutable std::vector<std::uint8_t> values_;
};

// A folder of its own under the system's temporary folder, removed with all
// it holds when the test ends.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device entropy;
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            auto candidate = base / ("pelmor-strings-" + std::to_string(entropy()));
            if (std::filesystem::create_directory(candidate)) path_ = candidate;
        }
        if (path_.empty()) ADD_FAILURE() << "no scratch folder could be made";
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    qString text() const { return path_.string(); }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

    // The exact bytes of a file in the folder; empty when it is missing.
    std::string bytes(const char* name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void write(const char* name, const std::string& content) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out << content;
    }

private:
    std::filesystem::path path_;
};
