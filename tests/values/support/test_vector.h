// A minimal flat real vector for tests of the value interface: a heap buffer
// made through the same allocation paths as a real value class, the factory
// pattern, and the mask rules on assignment and clearing. Element i reads as
// true when it is non-zero, so a test vector also serves as a mask.
#pragma once

#include <cstdint>

#include "values/value/qdata.h"

class qTestVector : public qData {
public:
    // A zero-filled buffer of n elements; isValid answers 0 when it failed.
    explicit qTestVector(std::uint32_t n);
    ~qTestVector() override;

    int isValid() const override { return buffer_ != nullptr; }
    long double getRealAt(std::uint32_t i) const override { return buffer_[i]; }
    std::int8_t getBoolAt(std::uint32_t i) const override { return buffer_[i] != 0.0; }
    double* getRealBuffer() const override { return buffer_; }
    void setRealAt(std::uint32_t i, const double* x) override { buffer_[i] = *x; }

    qData* newOfSameType(const std::uint32_t* dims, int* err) const override;
    qData* clone(const std::uint32_t* dims, int* err) const override;

    void assignFrom(const qData* src, const std::uint32_t* dims, const qData* mask, int sense) override;
    void clearByMask(const std::uint32_t* dims, const qData* mask, int zeroWhereFalse) override;

private:
    double* buffer_;
    std::uint32_t count_;
};

// A boolean scalar: one flag that answers for every index, as a scalar mask.
class qTestFlag : public qData {
public:
    explicit qTestFlag(std::int8_t b) : b_(b) {}
    std::int8_t getBool() const override { return b_; }
    std::int8_t getBoolAt(std::uint32_t) const override { return b_; }

private:
    std::int8_t b_;
};
