// Shared pieces of the complex scalar's tests: the committed reference
// values, a complex-aware closeness check, and two small operand doubles.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/qstring.h"
#include "values/value/qdata.h"

namespace complextest {

// One line of tests/data/complex/reference.txt: the function's name, its
// arguments and the value (two parts) that the reference tool computed.
struct Case {
    std::string name;
    std::vector<double> args;
    std::complex<double> want;
};

inline std::vector<Case> referenceCases(const std::string& name) {
    std::vector<Case> cases;
    std::ifstream in(std::string(PELMOR_TEST_DATA) + "/complex/reference.txt");
    EXPECT_TRUE(in.good()) << "cannot read the complex reference values";
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Case c;
        if (!(words >> c.name) || c.name != name) continue;
        std::vector<double> numbers;
        for (std::string w; words >> w;) numbers.push_back(std::strtod(w.c_str(), nullptr));
        if (numbers.size() < 4) continue;
        c.want = {numbers[numbers.size() - 2], numbers.back()};
        numbers.resize(numbers.size() - 2);
        c.args = numbers;
        cases.push_back(c);
    }
    EXPECT_FALSE(cases.empty()) << "no reference cases for " << name;
    return cases;
}

// |got - want| relative to |want|: one measure for both parts, so a part
// that is nearly zero beside a large one is not judged on its own digits.
inline double complexError(std::complex<double> got, std::complex<double> want) {
    if (std::isnan(got.real()) || std::isnan(got.imag())) return INFINITY;
    const double scale = std::abs(want) > 1e-300 ? std::abs(want) : 1.0;
    return std::abs(got - want) / scale;
}

inline bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// A real operand: imaginary part 0 through the defaults.
class qTestReal : public qData {
public:
    explicit qTestReal(double x) : x_(x) {}
    long double getReal() const override { return x_; }
    long double getRealAt(std::uint32_t) const override { return x_; }

private:
    double x_;
};

// A string value, as the target of the text forms and the source of
// parseTextAt.
class qTestText : public qData {
public:
    explicit qTestText(qString text = {}) : text_(std::move(text)) {}
    qString& getString() const override { return text_; }

private:
    mutable qString text_;
};

// A complex vector of the tests: its buffers (the imaginary one may be
// missing, as a real vector's is) and its first element as the scalar.
class qTestComplexVector : public qData {
public:
    qTestComplexVector(std::vector<double> re, std::vector<double> im) : re_(std::move(re)), im_(std::move(im)) {}
    long double getReal() const override { return re_[0]; }
    long double getImag() const override { return im_.empty() ? 0.0 : im_[0]; }
    double* getRealBuffer() const override { return re_.data(); }
    double* getImagBuffer() const override { return im_.empty() ? nullptr : im_.data(); }

private:
    mutable std::vector<double> re_, im_;
};

// A matrix: its rows are element objects, as a nested array's are.
class qTestRows : public qData {
public:
    qTestRows& addRow(std::vector<double> re, std::vector<double> im) {
        rows_.emplace_back(new qTestComplexVector(std::move(re), std::move(im)));
        return *this;
    }
    qData* getElementAt(std::uint32_t i) const override { return rows_[i].get(); }

private:
    std::vector<std::unique_ptr<qTestComplexVector>> rows_;
};

}  // namespace complextest
