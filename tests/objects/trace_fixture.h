// Program variables for the trace and legend tests: real scalars, vectors
// and matrices with given values, owned by the test.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

// Builds a real test variable whose shape follows the length of dims (none a scalar, one a vector,
// two a matrix), filled from a flat, row-ordered list that must hold a number for every element.
inline std::unique_ptr<qVar> realVar(std::vector<std::uint32_t> dims, const std::vector<double>& values) {
    auto v = std::make_unique<qVar>();
    int err = 0;
    v->makeWithShape(qVar::KIND_PLAIN, kTypeReal, static_cast<int>(dims.size()), dims.empty() ? nullptr : dims.data(),
                     &err);
    if (dims.empty()) {
        v->value->setReal(values.at(0));
    } else if (dims.size() == 1) {
        std::memcpy(v->value->getRealBuffer(), values.data(), dims[0] * sizeof(double));
    } else {
        // Each row has its own buffer: with dims {2, 3}, row 1 takes values[3] to values[5].
        for (std::uint32_t r = 0; r < dims[0]; ++r)
            std::memcpy(v->value->getElementAt(r)->getRealBuffer(), values.data() + r * dims[1],
                        dims[1] * sizeof(double));
    }
    return v;
}

// Counts up from 1, so 3 gives 1, 2, 3; zero or less gives an empty list.
inline std::vector<double> oneTo(int n) {
    std::vector<double> v;
    for (int i = 1; i <= n; ++i) v.push_back(i);
    return v;
}
