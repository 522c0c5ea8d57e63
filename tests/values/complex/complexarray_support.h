// Shared helpers of the complex array's tests: making arrays from lists,
// reading them back, and the committed reference values.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "values/complex/complexarray.h"
#include "values/real/realarray.h"

namespace complexarraytest {

using Z = std::complex<double>;

// Takes braced lists written in the tests. The array is sized from the list, both parts are
// written straight into its buffers, and the caller owns the result.
inline std::unique_ptr<qComplexArray> complexArray(std::initializer_list<Z> values) {
    auto a = std::make_unique<qComplexArray>(static_cast<std::uint32_t>(values.size()));
    std::uint32_t i = 0;
    for (Z z : values) {
        a->realData()[i] = z.real();
        // The index moves on here, after both parts of the element are written.
        a->imagData()[i++] = z.imag();
    }
    return a;
}

// Serves the case tables, which keep their values in vectors. An empty vector gives an array of
// length 0.
inline std::unique_ptr<qComplexArray> complexArray(const std::vector<Z>& values) {
    auto a = std::make_unique<qComplexArray>(static_cast<std::uint32_t>(values.size()));
    for (std::uint32_t i = 0; i < values.size(); ++i) {
        a->realData()[i] = values[i].real();
        a->imagData()[i] = values[i].imag();
    }
    return a;
}

inline std::unique_ptr<qRealArray> realArray(std::initializer_list<double> values) {
    auto a = std::make_unique<qRealArray>(static_cast<std::uint32_t>(values.size()));
    std::uint32_t i = 0;
    for (double x : values) a->data()[i++] = x;
    return a;
}

// The count must not exceed the array's length, as nothing here checks it. A smaller count reads
// just the front.
inline std::vector<Z> elements(const qComplexArray& a, std::uint32_t n) {
    std::vector<Z> out;
    for (std::uint32_t i = 0; i < n; ++i) out.emplace_back(a.realData()[i], a.imagData()[i]);
    return out;
}

// Unlike ==, this tells -0.0 from 0.0 and finds a NaN equal to one with the same bits.
inline bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// |got - want| relative to |want| (absolute near zero).
inline double complexError(Z got, Z want) {
    // Infinity fails any finite upper bound, so a NaN can't pass as a small error.
    if (std::isnan(got.real()) || std::isnan(got.imag())) return INFINITY;
    const double scale = std::abs(want) > 1e-300 ? std::abs(want) : 1.0;
    return std::abs(got - want) / scale;
}

// The lines of tests/data/complexarray/reference.txt whose first two words
// are kind and name, as their numbers.
inline std::vector<std::vector<double>> referenceLines(const std::string& kind, const std::string& name) {
    std::vector<std::vector<double>> out;
    std::ifstream in(std::string(PELMOR_TEST_DATA) + "/complexarray/reference.txt");
    EXPECT_TRUE(in.good()) << "cannot read the complex array reference values";
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string k, n;
        // Blank lines and lines of one word fail the extraction and are skipped like lines of
        // another kind.
        if (!(words >> k >> n) || k != kind || n != name) continue;
        std::vector<double> numbers;
        // Reading words and converting them with strtod also accepts "inf" and "nan".
        for (std::string w; words >> w;) numbers.push_back(std::strtod(w.c_str(), nullptr));
        out.push_back(numbers);
    }
    EXPECT_FALSE(out.empty()) << "no reference lines for " << kind << " " << name;
    return out;
}

// An fft line: the count, then re im pairs.
inline std::vector<Z> referenceVector(const std::string& name) {
    std::vector<Z> v;
    const auto lines = referenceLines("fft", name);
    // The missing line has already been recorded as a test failure, and this return keeps lines[0]
    // from being read in an empty vector.
    if (lines.empty()) return v;
    const auto& nums = lines[0];
    const std::size_t n = static_cast<std::size_t>(nums[0]);
    // For the numbers 2 1 0 0 1 the count is 2, and the pairs at 1, 2 and 3, 4 give 1+0i and 0+1i.
    for (std::size_t i = 0; i < n; ++i) v.emplace_back(nums[1 + 2 * i], nums[2 + 2 * i]);
    return v;
}

}  // namespace complexarraytest
