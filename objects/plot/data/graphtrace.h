// One trace of a graph: the Y values, the X values and the error-bar sizes
// E, each named by a reference and bound to a program variable (or held as
// a snapshot), the legend text, and the ranges last computed for the axes.
// A graph owns an array of them.
//
// Stored form: the Y, X and E references and the legend text (four
// strings); the frozen data (mask bits 1 Y, 2 X, 4 E) follows the graph's
// settings when the graph keeps its data.
#pragma once

#include <cstdint>

#include "core/text/qstring.h"
#include "objects/plot/data/boundvars.h"

class qExModule;
class qFileStream;
class qTape;
class qVar;

struct qGraphTrace : qBoundRecord<qGraphTrace> {
    enum { Y, X, E };

    std::uint8_t flags = 0;  // bit 0: frozen
    qString references[3];
    qString bareNames[3];
    qString nameText;
    std::uint32_t indexes[3] = {};
    qVar* current[3] = {};
    qVar* saved[3] = {};
    double yMinimum = 0, yMaximum = 0;
    double xMinimum = 0, xMaximum = 0;

    qGraphTrace() = default;
    ~qGraphTrace() { slots().reset(); }
    qGraphTrace(const qGraphTrace&) = delete;
    qGraphTrace& operator=(const qGraphTrace&) = delete;

    void setYReference(const qString& text) { setReference(Y, text); }
    void setXReference(const qString& text) { setReference(X, text); }
    void setErrorReference(const qString& text) { setReference(E, text); }

    void clearChangedMarks();
    int refersTo(const char* module, const char* name) const;
    // Back to a constructed trace: copies destroyed, nothing bound, no
    // references.
    void reset();

    // Widen an axis accumulator (empty while low > high) by the Y range
    // (with the error bars) or the X range (the point indexes 1 to the
    // count when X has no data). A variable of three or more dimensions,
    // and a range with a limit that is not a finite number, add nothing.
    void mergeYRange(long double* low, long double* high);
    void mergeXRange(long double* low, long double* high);

    // Sizes a tape: texts counted 2 bytes above what they take, the
    // snapshots when frozen.
    std::uint32_t getSavedSize() const;

    boundvars::Slots slots() { return {flags, current, saved, bareNames, 3, nullptr}; }
    boundvars::Slots slots() const {
        auto* self = const_cast<qGraphTrace*>(this);
        return {self->flags, self->current, self->saved, bareNames, 3, nullptr};
    }

    // The saved form: the three references and the legend text.
    template <class Stream>
    Stream& readRecord(Stream& s);
    template <class Stream>
    Stream& writeRecord(Stream& s) const;

private:
    void setReference(int k, const qString& text);
};
