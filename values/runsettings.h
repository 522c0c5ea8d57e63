// The fields of the running program's interpreter state that the value
// engine reads or stores: the error word and the name that goes with it,
// the index origin, the list count, the output settings of the print and
// data-file operations, and the working directory that a new data file
// copies. The interpreter's executor owns one and hands it (or its fields)
// to the values and the op-code routines.
#pragma once

#include <cstdint>
#include <utility>

#include "core/text/qstring.h"

struct qRunSettings {
    // The error word: routines store a run-time error code here, 0 = none.
    int errorCode = 0;
    // The offending variable's display name (else its name), stored together
    // with a code above 4 that a record caused; not owned.
    const char* errorName = nullptr;
    // Subtracted from every subscript.
    int indexBase = 1;
    // The number of stacked values that the next list operation takes.
    int listCount = 0;

    // Output settings handed to value formatting and data-file writing.
    int fieldWidth = 0;
    int precision = 4;
    std::uint32_t formatFlags = 0;  // the classic stream flags
    double zeroThreshold = 1e-15;   // magnitudes below it are written as 0

    // Non-zero: the Fourier-transform built-ins centre the spectrum.
    int fftCentring = 0;

    // Initially the program's folder; a new data file copies it.
    qString workDir;

    // Every field with a default back to it, as a new run needs; the
    // working directory is kept.
    void resetSettings() {
        qString keep = std::move(workDir);
        *this = qRunSettings();
        workDir = std::move(keep);
    }
};
