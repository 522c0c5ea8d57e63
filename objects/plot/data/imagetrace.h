// The data of an image: the x and y values of its columns and rows, the
// matrix of its cells and a colour map, each named by a reference (an
// index part is cut off and ignored) and bound to a program variable or
// held as a snapshot, and the ranges last computed.
//
// Stored form: the x, y, matrix and colour-map references (four strings);
// the frozen data (mask bits 1 x, 2 y, 4 matrix, 8 colour map; the matrix
// only with two dimensions) follows the image's settings.
#pragma once

#include <cstdint>

#include "core/text/qstring.h"
#include "objects/plot/data/boundvars.h"

class qExModule;
class qFileStream;
class qTape;
class qVar;

struct qImageTrace : qBoundRecord<qImageTrace> {
    enum { X, Y, Matrix, ColorMap };

    std::uint8_t flags = 0;  // bit 0: frozen
    qString references[4];
    qString bareNames[4];
    qVar* current[4] = {};
    qVar* saved[4] = {};
    double xMinimum = 0, xMaximum = 0;
    double yMinimum = 0, yMaximum = 0;
    double valueMinimum = 0, valueMaximum = 0;

    qImageTrace() = default;
    ~qImageTrace() { slots().reset(); }
    qImageTrace(const qImageTrace&) = delete;
    qImageTrace& operator=(const qImageTrace&) = delete;

    void setXReference(const qString& text) { setReference(X, text); }
    void setYReference(const qString& text) { setReference(Y, text); }
    void setMatrixReference(const qString& text) { setReference(Matrix, text); }
    void setColorMapReference(const qString& text) { setReference(ColorMap, text); }

    void clearDataChanged();
    int refersToVariable(const char* module, const char* name) const;
    void reset();

    // Widen an accumulator by the x (y) values, or without them by the
    // cells of a two-dimensional matrix, 0 to the count of columns (rows)
    // as the orientation (0 to 3) lays them; the image's range fields take
    // the result. Values of more than one dimension add nothing.
    void getXRange(long double* low, long double* high, int orientation);
    void getYRange(long double* low, long double* high, int orientation);
    // Widen it by the values of a two-dimensional matrix.
    void getValueRange(long double* low, long double* high);

    std::uint32_t getSavedSize() const;

    boundvars::Slots slots() { return {flags, current, saved, bareNames, 4, wanted}; }
    boundvars::Slots slots() const {
        auto* self = const_cast<qImageTrace*>(this);
        return {self->flags, self->current, self->saved, bareNames, 4, wanted};
    }

    // The saved form: the four references.
    template <class Stream>
    Stream& readRecord(Stream& s);
    template <class Stream>
    Stream& writeRecord(Stream& s) const;

private:
    static bool wanted(int slot, const qVar* v);
    void setReference(int k, const qString& text);
    void getAxisRange(int slot, bool columns, long double* low, long double* high, double* min, double* max);
};
