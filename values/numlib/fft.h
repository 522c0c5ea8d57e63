// The complex fast Fourier transform: radix 2, in place, on one vector
// (real parts and imaginary parts in two f64 arrays) or on a
// multi-dimensional array stored as a table of rows.
//
// X[k] = sum over j of x[j] exp(direction * 2 pi i j k / M) along each
// transformed dimension of length M, direction +1 or -1 (only its sign is
// used; 0 counts as +1), without scaling: a transform with +1 followed by one
// with -1 gives M times the data.
//
// An array of D dimensions with extents d1 .. dD is R = d1 ... d(D-1) rows of
// L = dD complex values; the element (i1, ..., iD) lies in row
// ((i1 d2 + i2) d3 + ...) d(D-1) + i(D-1) at position iD.
//
// Lengths must be powers of two. The callers refuse other lengths with 17
// "Length is not a power of 2" before they transform (fftLengthAccepted is
// that test); the routines refuse them too rather than touch memory outside
// the data, leaving the data as they were. Errors go to the error word, which
// is never cleared: 17, and 36 "Memory allocation failed" when the row buffer
// of a pass along an outer dimension cannot be allocated.
#pragma once

#include <cstdint>

// The callers' test of a transform length: a power of two, and 1 only when
// acceptOne is set (the transform over all dimensions accepts it, the
// transform along one chosen dimension does not).
bool fftLengthAccepted(std::uint64_t length, bool acceptOne);

// Replaces the vector by its transform. Lengths 0 and 1 leave it unchanged.
// Returns false, touching nothing, when m is not a power of two.
bool fftRadix2(std::uint32_t m, double* re, double* im, int direction);

// Transforms along one of the first D-1 dimensions, whole rows at a time: the
// dimension has extent e and consecutive indices of it are nprev rows apart;
// rows are l values long. Allocates one row buffer (36 on failure, nothing
// done); 17 when e is not a power of two, 18 when rowCount is not a multiple
// of e * nprev.
void fftRowsAlong(std::uint32_t rowCount, std::uint32_t e, std::uint32_t l, std::uint32_t nprev,
                  double* const* reRows, double* const* imRows, int direction, int* err);

// Transforms along dimension k (1-based) of the D extents only. A dimension
// number outside 1 .. D stores 8 "Dimension error"; a row count that does not
// match the extents, 18 "Length mismatch".
void fftAlongDimension(std::uint32_t k, std::uint32_t rowCount, std::uint32_t dimCount,
                       const std::uint32_t* extents, double* const* reRows,
                       double* const* imRows, int direction, int* err);

// Transforms along dimensions 1, 2, ... D in turn, stopping after a dimension
// that stores a code (a code of 1 to 4 already in the word lets it go on).
// Every extent is checked (17) before anything is transformed.
void fftAllDimensions(std::uint32_t rowCount, std::uint32_t dimCount, const std::uint32_t* extents,
                      double* const* reRows, double* const* imRows, int direction, int* err);
