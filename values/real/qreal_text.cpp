// The real scalar's text and storage forms: parsing and formatting, the
// run-time input, data files, tapes and file streams.
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

#include "core/streams/stream.h"
#include "core/text/numformat.h"
#include "qreal.h"
#include "values/file/datafile.h"
#include "values/file/inputreader.h"
#include "values/file/scanners.h"
#include "values/file/streamnumber.h"
#include "values/formatscratch.h"
#include "values/zerothreshold.h"

namespace {

// x as it is written under the zero threshold (null: no zeroing).
long double shown(double x, const double* threshold) {
    return threshold && writesAsZero(x, *threshold) ? 0.0L : static_cast<long double>(x);
}

// The next number of the stream into *x; without one *x keeps its value.
void readNextNumber(std::istream& in, double* x) {
    if (skipToNextNumber(in)) readNumber(in, x);
}

bool isBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

}  // namespace

void qReal::parseFrom(const qData* strSrc, const std::uint32_t*) {
    // A number where the text starts (after blanks), as a stream's number
    // extraction reads it; a text without one gives 0, as extraction leaves
    // its target when it fails, so no earlier content of this value remains.
    const qString& text = strSrc->getString();
    std::size_t start = 0;
    while (start < text.size() && isBlank(text[start])) ++start;
    std::istringstream in(text.substr(start));
    double x = 0.0;
    readNumber(in, &x);
    value = x;
}

void qReal::formatInto(qData* strDst, const std::uint32_t*) const {
    if (strDst == nullptr) return;
    // "%G": six significant digits, capital exponent letter, INF and NAN.
    numformat::BoundedText& scratch = formatScratch();
    scratch.writeReal(value, numformat::StreamFormat{6, 0, numformat::fmtUppercase, ' '});
    strDst->getString().assign(scratch.view());
}

void qReal::parseText(const std::uint32_t*, const qString& text) {
    std::istringstream in(text);
    readNextNumber(in, &value);
}

void qReal::parseTextAt(const std::uint32_t*, const qData* text, std::uint32_t* offset) {
    const qString& all = text->getString();
    if (!(all.size() > *offset)) return;
    std::istringstream in(all.substr(*offset));
    readNextNumber(in, &value);
    // Everything taken counts, the skipped characters included; the
    // buffer's own position is read because the stream's state may already
    // say end of text.
    const std::streamoff taken = in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    *offset += taken < 0 ? static_cast<std::uint32_t>(all.size() - *offset) : static_cast<std::uint32_t>(taken);
}

void qReal::formatToStream(const std::uint32_t*, std::ostream& stream, const int* width,
                           const double* zeroThreshold) const {
    const int w = width ? *width : 0;
    stream.width(w);
    streamnumber::writeNumber(stream, shown(value, zeroThreshold));
    if (w == 0) stream.put(' ');
}

void qReal::formatIntoText(const std::uint32_t*, qData* strDst, int precision, int width, int flags,
                           const double* zeroThreshold) const {
    if (strDst == nullptr) return;
    numformat::BoundedText& scratch = formatScratch();
    scratch.writeReal(shown(value, zeroThreshold),
                      numformat::StreamFormat{precision, width, static_cast<unsigned>(flags), ' '});
    if (width == 0) scratch.write(" ");
    strDst->getString().append(scratch.view());
}

void qReal::readFromInput(const std::uint32_t*, qInputReader* input) { readElementFromInput(0, input); }

void qReal::readElementFromInput(std::uint32_t, qInputReader* input) {
    if (input && input->skipToNumber()) input->readNumber(&value);
}

void qReal::readFromFile(const std::uint32_t*, qDataFile* file) {
    if (file == nullptr) return;
    if (!file->isBinary()) {
        readElementFromFile(0, file);
        return;
    }
    // The 8 bytes are taken together or not at all: a short read at the end
    // of the file leaves the value as it was.
    char bytes[sizeof value];
    file->stream().read(bytes, sizeof bytes);
    if (file->stream().gcount() == static_cast<std::streamsize>(sizeof bytes)) std::memcpy(&value, bytes, sizeof value);
}

void qReal::readElementFromFile(std::uint32_t, qDataFile* file) {
    if (file) readNextNumber(file->stream(), &value);
}

void qReal::writeToFile(const std::uint32_t*, qDataFile* file, int width, const double* zeroThreshold) const {
    if (file == nullptr) return;
    if (file->isBinary())
        file->stream().write(reinterpret_cast<const char*>(&value), sizeof value);
    else
        writeElementToFile(0, file, width, zeroThreshold);
}

void qReal::writeElementToFile(std::uint32_t, qDataFile* file, int width, const double* zeroThreshold) const {
    if (file) formatToStream(nullptr, file->stream(), &width, zeroThreshold);
}

void qReal::readFromTape(const std::uint32_t*, qTape& tape) { tape.readRaw(value); }

void qReal::writeToTape(const std::uint32_t*, qTape& tape) const { tape.writeRaw(value); }

int qReal::readFromFileStream(const std::uint32_t*, qFileStream& stream) {
    stream.readRaw(value);
    return stream.error() == 0;
}

int qReal::writeToFileStream(const std::uint32_t*, qFileStream& stream) const {
    stream.writeRaw(value);
    return stream.error() == 0;
}
