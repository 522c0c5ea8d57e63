// Shared pieces of the nested-array tests: a built array that releases
// itself, element access by walking the nesting (never through the leaf
// tables, so the tables can be checked against it), and the committed
// reference values of tools/numref/dataarray.py.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "values/data/dataarray.h"
#include "values/typecodes.h"

namespace nestedtest {

using Dims = std::vector<std::uint32_t>;

// The leaves of a nested value in row-major order, found by walking the
// element pointers.
inline void collectLeaves(const qData* value, std::uint32_t depth, const std::uint32_t* dims,
                          std::vector<qData*>* out) {
    for (std::uint32_t i = 0; i < dims[0]; ++i) {
        qData* e = value->getElementAt(i);
        if (depth == 2)
            out->push_back(e);
        else if (e)
            collectLeaves(e, depth - 1, dims + 1, out);
    }
}

// A nested array built for dims and type, released and destroyed with it.
class Array {
public:
    Array(Dims dims, int type) : dims_(std::move(dims)), type_(type), value_(new qDataArray(dims_[0])) {
        value_->build(dims_.data(), depth(), type_, &err_);
    }
    ~Array() {
        if (value_) {
            value_->release(dims_.data());
            delete value_;
        }
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    qDataArray* operator->() const { return value_; }
    qDataArray* get() const { return value_; }
    const Dims& dims() const { return dims_; }
    const std::uint32_t* d() const { return dims_.data(); }
    std::uint32_t depth() const { return static_cast<std::uint32_t>(dims_.size()); }
    int err() const { return err_; }
    // After a resize the array has a new shape.
    void setDims(Dims dims) { dims_ = std::move(dims); }

    std::uint32_t rowLength() const { return dims_.back(); }
    std::vector<qData*> leaves() const {
        std::vector<qData*> out;
        collectLeaves(value_, depth(), dims_.data(), &out);
        return out;
    }

    // Writes the values in row-major order through the leaves' buffers.
    void set(const std::vector<double>& re, const std::vector<double>& im = {}) const {
        std::size_t at = 0;
        for (qData* leaf : leaves()) {
            for (std::uint32_t j = 0; j < rowLength(); ++j, ++at) {
                leaf->getRealBuffer()[j] = re.at(at);
                if (!im.empty()) leaf->getImagBuffer()[j] = im.at(at);
            }
        }
    }
    std::vector<double> re() const { return parts(false); }
    std::vector<double> im() const { return parts(true); }

private:
    std::vector<double> parts(bool imaginary) const {
        std::vector<double> out;
        for (qData* leaf : leaves()) {
            const double* p = imaginary ? leaf->getImagBuffer() : leaf->getRealBuffer();
            for (std::uint32_t j = 0; j < rowLength(); ++j) out.push_back(p ? p[j] : NAN);
        }
        return out;
    }

    Dims dims_;
    int type_;
    qDataArray* value_;
    int err_ = 0;
};

// One line of tests/data/dataarray/reference.txt.
struct Reference {
    Dims dims;
    bool complex = false;
    std::vector<double> re, im;
};

inline const Reference& reference(const std::string& name) {
    static const std::map<std::string, Reference> all = [] {
        std::map<std::string, Reference> lines;
        std::ifstream in(std::string(PELMOR_TEST_DATA) + "/dataarray/reference.txt");
        EXPECT_TRUE(in.good()) << "cannot read the nested-array reference values";
        std::string text;
        while (std::getline(in, text)) {
            std::istringstream words(text);
            std::string key, kind;
            std::uint32_t rank = 0;
            if (!(words >> key) || key[0] == '#' || !(words >> kind >> rank)) continue;
            Reference r;
            r.complex = kind == "c";
            r.dims.resize(rank);
            for (auto& e : r.dims) words >> e;
            for (std::string w; words >> w;) {
                const double x = std::strtod(w.c_str(), nullptr);
                if (r.complex && r.re.size() > r.im.size())
                    r.im.push_back(x);
                else
                    r.re.push_back(x);
            }
            lines[key] = r;
        }
        return lines;
    }();
    static const Reference missing;
    auto found = all.find(name);
    EXPECT_NE(found, all.end()) << "no reference line " << name;
    return found == all.end() ? missing : found->second;
}

// Element-wise closeness relative to the size of the expected values.
inline void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance,
                       const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    double scale = 1.0;
    for (double w : want) scale = std::max(scale, std::fabs(w));
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance * scale) << what << " at " << i;
}

// A nested array of the reference's shape holding its values.
inline void load(const Array& array, const Reference& r) { array.set(r.re, r.im); }

}  // namespace nestedtest
