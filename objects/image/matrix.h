// The one test of whether an image has a matrix to show, used alike by the
// change check, the cell counts, the layout and the raster: a valid real or
// complex variable of exactly two dimensions whose every row has a buffer
// of doubles (a complex row's real parts). What passes can be read row by
// row without further checks.
#pragma once

#include <cstdint>

class qData;
class qVar;

struct qImageMatrix {
    const qData* value = nullptr;
    std::uint32_t rows = 0, columns = 0;

    // Row r's doubles (r below rows).
    const double* row(std::uint32_t r) const;
};

// True, with the matrix's rows, when v is such a matrix.
bool readImageMatrix(const qVar* v, qImageMatrix* out);
inline bool isImageMatrix(const qVar* v) { return readImageMatrix(v, nullptr); }
