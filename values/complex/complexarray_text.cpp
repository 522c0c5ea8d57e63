// The complex array's text forms (the display form, string values, the
// run-time input, text data files) and its binary data-file form, which is
// the raw two-block layout: all real parts, then all imaginary parts.
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "complexarray.h"
#include "core/text/numformat.h"
#include "values/arraystore.h"
#include "values/file/datafile.h"
#include "values/file/inputreader.h"
#include "values/file/scanners.h"
#include "values/file/streamnumber.h"
#include "values/formatscratch.h"
#include "values/signword.h"
#include "values/zerothreshold.h"

using arraystore::countOf;

namespace {

// A part as the formatted text and the data files write it: zeroing is
// still on at a threshold of exactly 0.9.
long double written(double x, const double* threshold) {
    return threshold && writesAsZero(x, *threshold) ? 0.0L : static_cast<long double>(x);
}

// A part as the display form writes it: zeroing stops at 0.9 itself.
long double displayed(double x, const double* threshold) {
    return threshold && writesAsZero(x, *threshold, false) ? 0.0L : static_cast<long double>(x);
}

// The next number of the stream into *part; false when the text has none.
bool readPart(std::istream& in, double* part) { return skipToNextNumber(in) && readNumber(in, part); }

bool readPart(qInputReader* input, double* part) {
    if (!input->skipToNumber()) return false;
    input->readNumber(part);
    return true;
}

// Reads elements in order, re then im, and stops at the first number that is
// not there; returns the index of the element it stopped in (n when all were
// read). The part read before a missing one stays.
template <class Source>
std::uint32_t readElements(Source& source, double* re, double* im, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!readPart(source, &re[i]) || !readPart(source, &im[i])) return i;
    }
    return n;
}

void writePart(std::ostream& stream, int width, long double x) {
    stream.width(width);
    streamnumber::writeNumber(stream, x);
    if (width == 0) stream.put(' ');
}

}  // namespace

// --- strings ---------------------------------------------------------------------------------------

void qComplexArray::formatInto(qData* strDst, const std::uint32_t* dims) const {
    if (strDst == nullptr) return;
    // "%G + %Gi": six significant digits, capital exponent letter.
    constexpr numformat::StreamFormat g{6, 0, numformat::fmtUppercase, ' '};
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        numformat::BoundedText& scratch = formatScratch();
        scratch.writeReal(realBuffer_[i], g);
        scratch.write(" + ");
        scratch.writeReal(imagBuffer_[i], g);
        scratch.write("i");
        strDst->setStringAt(i, qString(scratch.view()));
    }
}

void qComplexArray::formatIntoText(const std::uint32_t* dims, qData* strDst, int precision, int width, int flags,
                                   const double* zeroThreshold) const {
    if (strDst == nullptr) return;
    const numformat::StreamFormat format{precision, width, static_cast<unsigned>(flags), ' '};
    numformat::BoundedText& scratch = formatScratch();
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n && !scratch.full(); ++i) {
        for (double part : {realBuffer_[i], imagBuffer_[i]}) {
            scratch.writeReal(written(part, zeroThreshold), format);
            if (width == 0) scratch.write(" ");
        }
    }
    strDst->getString().append(scratch.view());
}

void qComplexArray::parseText(const std::uint32_t* dims, const qString& text) {
    const std::uint32_t n = countOf(dims);
    std::istringstream in(text);
    // The element that ran out of numbers and every later one become 0,
    // a real part already read for it included.
    for (std::uint32_t i = readElements(in, realBuffer_, imagBuffer_, n); i < n; ++i) {
        realBuffer_[i] = 0.0;
        imagBuffer_[i] = 0.0;
    }
}

void qComplexArray::parseTextAt(const std::uint32_t* dims, const qData* text, std::uint32_t* offset) {
    const qString& all = text->getString();
    if (!(all.size() > *offset)) return;
    std::istringstream in(all.substr(*offset));
    readElements(in, realBuffer_, imagBuffer_, countOf(dims));
    // Everything taken counts, skipped characters included. The buffer's
    // position is asked because the stream's state may already say end.
    const std::streamoff taken = in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    *offset += taken < 0 ? static_cast<std::uint32_t>(all.size() - *offset) : static_cast<std::uint32_t>(taken);
}

// --- the display form -------------------------------------------------------------------------------------

void qComplexArray::formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                                   const double* zeroThreshold) const {
    const int w = width ? *width : 0;
    // Columns count from where the text began, so each element lines up on
    // a multiple of two fields even after an earlier one overran its share.
    const std::streamoff start = stream.tellp();
    std::uint64_t column = start < 0 ? 0 : static_cast<std::uint64_t>(start);
    std::uint64_t target = column;
    numformat::StreamFormat format = streamnumber::formatOf(stream);
    const std::uint32_t n = countOf(dims);
    qString text;
    for (std::uint32_t i = 0; i < n; ++i) {
        text.clear();
        format.width = w;
        numformat::appendReal(text, displayed(realBuffer_[i], zeroThreshold), format);
        // The sign comes from the part as it is, before any zeroing.
        text += signword::partIsNonNegative(imagBuffer_[i]) ? '+' : '-';
        format.width = 0;
        numformat::appendReal(text, displayed(std::fabs(imagBuffer_[i]), zeroThreshold), format);
        text += 'i';
        column += text.size();
        if (w == 0) {
            text += ' ';
            ++column;
        } else {
            target += 2 * static_cast<std::uint64_t>(w);
            if (column < target) {
                text.append(static_cast<std::size_t>(target - column), ' ');
                column = target;
            }
        }
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    stream.width(0);
}

// --- the run-time input -------------------------------------------------------------------------------------

void qComplexArray::readFromInput(const std::uint32_t* dims, qInputReader* input) {
    if (input) readElements(input, realBuffer_, imagBuffer_, countOf(dims));
}

void qComplexArray::readElementFromInput(std::uint32_t i, qInputReader* input) {
    if (input == nullptr) return;
    readPart(input, &realBuffer_[i]);
    readPart(input, &imagBuffer_[i]);
}

// --- data files -------------------------------------------------------------------------------------------------

void qComplexArray::readFromFile(const std::uint32_t* dims, qDataFile* file) {
    if (file == nullptr) return;
    const std::uint32_t n = countOf(dims);
    std::iostream& in = file->stream();
    if (file->isBinary()) {
        const std::streamsize bytes = static_cast<std::streamsize>(n) * static_cast<std::streamsize>(sizeof(double));
        in.read(reinterpret_cast<char*>(realBuffer_), bytes);
        if (in) in.read(reinterpret_cast<char*>(imagBuffer_), bytes);
        return;
    }
    readElements(in, realBuffer_, imagBuffer_, n);
}

void qComplexArray::readElementFromFile(std::uint32_t i, qDataFile* file) {
    if (file == nullptr) return;
    readPart(file->stream(), &realBuffer_[i]);
    readPart(file->stream(), &imagBuffer_[i]);
}

void qComplexArray::writeToFile(const std::uint32_t* dims, qDataFile* file, int width,
                                const double* zeroThreshold) const {
    if (file == nullptr) return;
    const std::uint32_t n = countOf(dims);
    std::iostream& out = file->stream();
    if (file->isBinary()) {
        const std::streamsize bytes = static_cast<std::streamsize>(n) * static_cast<std::streamsize>(sizeof(double));
        out.write(reinterpret_cast<const char*>(realBuffer_), bytes);
        if (out) out.write(reinterpret_cast<const char*>(imagBuffer_), bytes);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) writeElementToFile(i, file, width, zeroThreshold);
}

void qComplexArray::writeElementToFile(std::uint32_t i, qDataFile* file, int width,
                                       const double* zeroThreshold) const {
    if (file == nullptr) return;
    writePart(file->stream(), width, written(realBuffer_[i], zeroThreshold));
    writePart(file->stream(), width, written(imagBuffer_[i], zeroThreshold));
}
