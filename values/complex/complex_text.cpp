// qComplex: text forms, the run-time input, data files, tapes and file
// streams.
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

#include "complex.h"
#include "core/streams/stream.h"
#include "core/text/numformat.h"
#include "values/file/datafile.h"
#include "values/file/inputreader.h"
#include "values/file/scanners.h"
#include "values/file/streamnumber.h"
#include "values/formatscratch.h"
#include "values/signword.h"
#include "values/zerothreshold.h"

namespace {

// A part as it is written under the zero threshold; a null threshold turns
// the zeroing off. onAtNineTenths: whether zeroing is still on at exactly 0.9.
long double shown(double x, const double* threshold, bool onAtNineTenths = true) {
    return threshold && writesAsZero(x, *threshold, onAtNineTenths) ? 0.0L : static_cast<long double>(x);
}

// Eight raw bytes from a binary data file, taken together or not at all.
bool readRawPart(std::istream& in, double* part) {
    char bytes[sizeof(double)];
    in.read(bytes, sizeof bytes);
    if (in.gcount() != static_cast<std::streamsize>(sizeof bytes)) return false;
    std::memcpy(part, bytes, sizeof bytes);
    return true;
}

void writeRawPart(std::ostream& out, double part) {
    out.write(reinterpret_cast<const char*>(&part), sizeof part);
}

}  // namespace

void qComplex::readParts(std::istream& in) {
    for (double* part : {&re_, &im_}) {
        if (!skipToNextNumber(in) || !readNumber(in, part)) return;
    }
}

// --- text ----------------------------------------------------------------------------

void qComplex::formatInto(qData* strDst, const std::uint32_t*) const {
    if (strDst == nullptr) return;
    // "%G + %Gi": six significant digits, capital exponent letter.
    constexpr numformat::StreamFormat g{6, 0, numformat::fmtUppercase, ' '};
    numformat::BoundedText& scratch = formatScratch();
    scratch.writeReal(re_, g);
    scratch.write(" + ");
    scratch.writeReal(im_, g);
    scratch.write("i");
    strDst->getString().assign(scratch.view());
}

void qComplex::formatToStream(const std::uint32_t*, std::ostream& stream, const int* width,
                              const double* zeroThreshold) const {
    const int w = width ? *width : 0;
    // The stream's own settings, with the width for the real part only. The
    // sign is read before the threshold applies, so a tiny negative
    // imaginary part is written "-0i". Zeroing stops at 0.9 itself here.
    numformat::StreamFormat format = streamnumber::formatOf(stream);
    format.width = w;
    qString text;
    numformat::appendReal(text, shown(re_, zeroThreshold, false), format);
    text += signword::partIsNegative(im_) ? '-' : '+';
    format.width = 0;
    numformat::appendReal(text, shown(std::fabs(im_), zeroThreshold, false), format);
    text += 'i';
    // Padded to twice the width: the whole number takes two fields.
    if (w == 0)
        text += ' ';
    else if (text.size() < 2 * static_cast<std::size_t>(w))
        text.append(2 * static_cast<std::size_t>(w) - text.size(), ' ');
    stream.width(0);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void qComplex::formatIntoText(const std::uint32_t*, qData* strDst, int precision, int width, int flags,
                              const double* zeroThreshold) const {
    if (strDst == nullptr) return;
    const numformat::StreamFormat format{precision, width, static_cast<unsigned>(flags), ' '};
    numformat::BoundedText& scratch = formatScratch();
    for (double part : {re_, im_}) {
        if (scratch.full()) break;
        scratch.writeReal(shown(part, zeroThreshold), format);
        if (width == 0) scratch.write(" ");
    }
    strDst->getString().append(scratch.view());
}

void qComplex::parseText(const std::uint32_t*, const qString& text) {
    std::istringstream in(text);
    readParts(in);
}

void qComplex::parseTextAt(const std::uint32_t*, const qData* text, std::uint32_t* offset) {
    const qString& all = text->getString();
    if (!(all.size() > *offset)) return;
    std::istringstream in(all.substr(*offset));
    readParts(in);
    // Everything taken counts, skipped characters included. The buffer's
    // position is asked because the stream's state may already say end.
    const std::streamoff taken = in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    *offset += taken < 0 ? static_cast<std::uint32_t>(all.size() - *offset) : static_cast<std::uint32_t>(taken);
}

// --- the run-time input --------------------------------------------------------------

void qComplex::readFromInput(const std::uint32_t*, qInputReader* input) { readElementFromInput(0, input); }

void qComplex::readElementFromInput(std::uint32_t, qInputReader* input) {
    if (input == nullptr) return;
    for (double* part : {&re_, &im_}) {
        if (!input->skipToNumber()) return;
        input->readNumber(part);
    }
}

// --- data files --------------------------------------------------------------------------

void qComplex::readFromFile(const std::uint32_t*, qDataFile* file) {
    if (file == nullptr) return;
    if (!file->isBinary()) {
        readParts(file->stream());
        return;
    }
    // A short read at the end of the file leaves that part and the next.
    if (readRawPart(file->stream(), &re_)) readRawPart(file->stream(), &im_);
}

void qComplex::readElementFromFile(std::uint32_t, qDataFile* file) {
    if (file) readParts(file->stream());
}

void qComplex::writeToFile(const std::uint32_t*, qDataFile* file, int width, const double* zeroThreshold) const {
    if (file == nullptr) return;
    if (!file->isBinary()) {
        writeElementToFile(0, file, width, zeroThreshold);
        return;
    }
    writeRawPart(file->stream(), re_);
    writeRawPart(file->stream(), im_);
}

void qComplex::writeElementToFile(std::uint32_t, qDataFile* file, int width, const double* zeroThreshold) const {
    if (file == nullptr) return;
    std::ostream& out = file->stream();
    for (double part : {re_, im_}) {
        out.width(width);
        streamnumber::writeNumber(out, shown(part, zeroThreshold));
        if (width == 0) out.put(' ');
    }
}

// --- raw storage ---------------------------------------------------------------------------

void qComplex::readFromTape(const std::uint32_t*, qTape& tape) {
    tape.readRaw(re_);
    tape.readRaw(im_);
}

void qComplex::writeToTape(const std::uint32_t*, qTape& tape) const {
    tape.writeRaw(re_);
    tape.writeRaw(im_);
}

int qComplex::readFromFileStream(const std::uint32_t*, qFileStream& stream) {
    // Each part is kept when its block cannot be read whole; after a failure
    // the sticky flag skips the second block.
    stream.readRaw(re_);
    stream.readRaw(im_);
    return stream.error() == 0;
}

int qComplex::writeToFileStream(const std::uint32_t*, qFileStream& stream) const {
    stream.writeRaw(re_);
    stream.writeRaw(im_);
    return stream.error() == 0;
}
