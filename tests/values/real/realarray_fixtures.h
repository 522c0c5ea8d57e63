// Small helpers of the real and boolean array tests: arrays made from
// lists, their elements read back, and stand-ins for the operands that
// other classes provide (a matrix of real rows, a complex vector).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "values/bool/boolarray.h"
#include "values/real/realarray.h"

namespace arrays {

inline std::unique_ptr<qRealArray> reals(std::initializer_list<double> xs) {
    auto a = std::make_unique<qRealArray>(static_cast<std::uint32_t>(xs.size()));
    std::uint32_t i = 0;
    for (double x : xs) a->data()[i++] = x;
    return a;
}

inline std::unique_ptr<qRealArray> reals(const std::vector<double>& xs) {
    auto a = std::make_unique<qRealArray>(static_cast<std::uint32_t>(xs.size()));
    for (std::uint32_t i = 0; i < xs.size(); ++i) a->data()[i] = xs[i];
    return a;
}

inline std::unique_ptr<qBoolArray> bools(std::initializer_list<int> bs) {
    auto a = std::make_unique<qBoolArray>(static_cast<std::uint32_t>(bs.size()));
    std::uint32_t i = 0;
    for (int b : bs) a->data()[i++] = static_cast<std::uint8_t>(b);
    return a;
}

inline std::vector<double> values(const qRealArray& a, std::uint32_t n) {
    return std::vector<double>(a.data(), a.data() + n);
}

inline std::vector<int> truths(const qBoolArray& a, std::uint32_t n) {
    return std::vector<int>(a.data(), a.data() + n);
}

// The same double, bit for bit (tells -0.0 from 0.0 and matches NaNs).
inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A matrix as the nested arrays hand it over: its elements are its rows.
class qTestMatrix : public qData {
public:
    qTestMatrix(std::initializer_list<std::initializer_list<double>> rows) {
        for (auto r : rows) rows_.push_back(reals(r));
    }
    qData* getElementAt(std::uint32_t i) const override { return i < rows_.size() ? rows_[i].get() : nullptr; }
    std::vector<std::unique_ptr<qRealArray>> rows_;
};

// A complex vector: a real-part and an imaginary-part buffer.
class qTestComplexVector : public qData {
public:
    qTestComplexVector(std::vector<double> re, std::vector<double> im) : re_(std::move(re)), im_(std::move(im)) {}
    double* getRealBuffer() const override { return const_cast<double*>(re_.data()); }
    double* getImagBuffer() const override { return const_cast<double*>(im_.data()); }
    long double getRealAt(std::uint32_t i) const override { return re_[i]; }
    long double getImagAt(std::uint32_t i) const override { return im_[i]; }
    std::vector<double> re_, im_;
};

}  // namespace arrays
