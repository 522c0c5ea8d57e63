// The real array's text forms (strings, the run-time input, text data
// files) and its raw forms (binary data files, tapes, file streams).
#include <istream>
#include <ostream>
#include <sstream>

#include "core/streams/stream.h"
#include "core/text/numformat.h"
#include "realarray.h"
#include "values/arraystore.h"
#include "values/file/datafile.h"
#include "values/file/inputreader.h"
#include "values/file/scanners.h"
#include "values/file/streamnumber.h"
#include "values/formatscratch.h"
#include "values/zerothreshold.h"

using arraystore::countOf;

namespace {

// The threshold affects only what is written, never the stored element; a null threshold turns it
// off.
long double shown(double x, const double* threshold) {
    return threshold && writesAsZero(x, *threshold) ? 0.0L : static_cast<long double>(x);
}

// Reads numbers into x[0..n) from the stream; returns the count read. At
// the end of the text the rest keep their values.
std::uint32_t readNumbers(std::istream& in, double* x, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        // The index doubles as the count: if four numbers are wanted and the text holds two, this
        // returns 2 and x[2] and x[3] are untouched.
        if (!skipToNextNumber(in)) return i;
        readNumber(in, &x[i]);
    }
    return n;
}

void writeOne(std::ostream& stream, int width, long double x) {
    // Set before each number, since standard formatted output resets the stream's width to 0 after
    // use.
    stream.width(width);
    streamnumber::writeNumber(stream, x);
    // Without a field width nothing would part the numbers, and 1 and 2 would run together as 12.
    // The space also follows the last number.
    if (width == 0) stream.put(' ');
}

}  // namespace

void qRealArray::parseText(const std::uint32_t* dims, const qString& text) {
    const std::uint32_t n = countOf(dims);
    std::istringstream in(text);
    // Starts where readNumbers stopped, so elements the text has no number for become 0 instead of
    // keeping old values.
    for (std::uint32_t i = readNumbers(in, buffer_, n); i < n; ++i) buffer_[i] = 0.0;
}

// Reads on from *offset and advances it, so repeated calls walk through one text. Unlike
// parseText, it leaves elements without a number as they were.
void qRealArray::parseTextAt(const std::uint32_t* dims, const qData* text, std::uint32_t* offset) {
    const qString& all = text->getString();
    // Also guards the substr below, which throws for a start beyond the end.
    if (all.size() <= *offset) return;
    // The stream sees only the remainder, so the position found afterwards is relative and is
    // added to the offset: 3 plus 2 characters taken gives 5.
    std::istringstream in(all.substr(*offset));
    readNumbers(in, buffer_, countOf(dims));
    // The buffer's own position: the stream's state may already say end.
    const std::streamoff taken = in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    *offset += taken < 0 ? static_cast<std::uint32_t>(all.size() - *offset) : static_cast<std::uint32_t>(taken);
}

void qRealArray::formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                                const double* zeroThreshold) const {
    // No width given counts as 0, which makes writeOne separate the numbers with spaces.
    const int w = width ? *width : 0;
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) writeOne(stream, w, shown(buffer_[i], zeroThreshold));
}

void qRealArray::formatIntoText(const std::uint32_t* dims, qData* strDst, int precision, int width, int flags,
                                const double* zeroThreshold) const {
    if (strDst == nullptr) return;
    numformat::BoundedText& scratch = formatScratch();
    const numformat::StreamFormat format{precision, width, static_cast<unsigned>(flags), ' '};
    const std::uint32_t n = countOf(dims);
    // Formatting stops as soon as the scratch reports full, so the elements after that point are
    // not written.
    for (std::uint32_t i = 0; i < n && !scratch.full(); ++i) {
        scratch.writeReal(shown(buffer_[i], zeroThreshold), format);
        // The same separator rule as in writeOne.
        if (width == 0) scratch.write(" ");
    }
    // Appends, so text already in the destination stays in front.
    strDst->getString().append(scratch.view());
}

void qRealArray::readFromInput(const std::uint32_t* dims, qInputReader* input) {
    if (input == nullptr) return;
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Input that ends early leaves this element and those after it unchanged.
        if (!input->skipToNumber()) return;
        input->readNumber(&buffer_[i]);
    }
}

void qRealArray::readElementFromInput(std::uint32_t i, qInputReader* input) {
    if (input && input->skipToNumber()) input->readNumber(&buffer_[i]);
}

void qRealArray::readFromFile(const std::uint32_t* dims, qDataFile* file) {
    if (file == nullptr) return;
    const std::uint32_t n = countOf(dims);
    // Binary files hold the elements as raw doubles in memory layout, 3 elements being 24 bytes,
    // with no count in front; the dimensions alone decide how much is read.
    if (file->isBinary())
        file->stream().read(reinterpret_cast<char*>(buffer_), static_cast<std::streamsize>(n) * sizeof(double));
    else
        readNumbers(file->stream(), buffer_, n);
}

void qRealArray::readElementFromFile(std::uint32_t i, qDataFile* file) {
    // The element is written only if a further number is found; otherwise it keeps its value.
    if (file && skipToNextNumber(file->stream())) readNumber(file->stream(), &buffer_[i]);
}

void qRealArray::writeToFile(const std::uint32_t* dims, qDataFile* file, int width,
                             const double* zeroThreshold) const {
    if (file == nullptr) return;
    const std::uint32_t n = countOf(dims);
    // The binary branch ignores width and threshold: values that the text form would show as zero
    // go out with their full bits.
    if (file->isBinary())
        file->stream().write(reinterpret_cast<const char*>(buffer_), static_cast<std::streamsize>(n) * sizeof(double));
    else
        formatToStream(dims, file->stream(), &width, zeroThreshold);
}

void qRealArray::writeElementToFile(std::uint32_t i, qDataFile* file, int width,
                                    const double* zeroThreshold) const {
    // Uses the same steps as formatToStream, so writing the elements one by one gives the same
    // text as writing the whole array.
    if (file) writeOne(file->stream(), width, shown(buffer_[i], zeroThreshold));
}

void qRealArray::readFromTape(const std::uint32_t* dims, qTape& tape) {
    // The byte count comes from the dimensions, so they must match the buffer and, for a sensible
    // result, those used when writing.
    arraystore::readRaw(tape, buffer_, byteSize(dims));
}

void qRealArray::writeToTape(const std::uint32_t* dims, qTape& tape) const {
    arraystore::writeRaw(tape, buffer_, byteSize(dims));
}

int qRealArray::readFromFileStream(const std::uint32_t* dims, qFileStream& stream) {
    // Passes the helper's result on to the caller, which the tape form does not.
    return arraystore::readRaw(stream, buffer_, byteSize(dims));
}

int qRealArray::writeToFileStream(const std::uint32_t* dims, qFileStream& stream) const {
    return arraystore::writeRaw(stream, buffer_, byteSize(dims));
}
