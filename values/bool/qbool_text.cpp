// The boolean scalar's text and storage forms. A boolean is one character:
// read as the next digit ("0" false, any other digit true), written "1" or
// "0" into texts and data files and "T" or "F" on an output stream.
#include <istream>
#include <ostream>
#include <algorithm>
#include <sstream>

#include "core/streams/stream.h"
#include "core/text/numformat.h"
#include "qbool.h"
#include "values/file/datafile.h"
#include "values/file/inputreader.h"
#include "values/file/scanners.h"
#include "values/file/streamnumber.h"
#include "values/formatscratch.h"

namespace {

// Moves the boolean between its byte and its outside forms. Text input runs through a scan for the
// next digit, which this function turns into 0 or 1, so "7" reads as true; input without a digit
// leaves the old value standing. Text output picks a character from the zero test and pads it to a
// width. Binary files, tapes and file streams skip both steps and carry the raw byte.
std::int8_t fromDigit(int c) { return c == '0' ? 0 : 1; }

// The next digit of the stream into *b; without one *b keeps its value.
void readNextDigit(std::istream& in, std::int8_t* b) {
    // sbumpc takes the digit itself off the buffer, so the next read starts behind it. Of "10"
    // only the "1" is used.
    if (skipToNextDigit(in)) *b = fromDigit(in.rdbuf()->sbumpc());
}

void writeCharacter(std::ostream& stream, char c, int width) {
    stream.width(width);
    streamnumber::writePadded(stream, std::string_view(&c, 1));
    // Without a field width nothing would separate neighbouring values, so a space follows: true
    // on an output stream becomes "T ".
    if (width == 0) stream.put(' ');
}

}  // namespace

void qBool::parseText(const std::uint32_t*, const qString& text) {
    std::istringstream in(text);
    readNextDigit(in, &value);
}

void qBool::parseTextAt(const std::uint32_t*, const qData* text, std::uint32_t* offset) {
    const qString& all = text->getString();
    // An offset at or past the end leaves both the value and the offset as they were; it also
    // keeps substr from throwing.
    if (!(all.size() > *offset)) return;
    std::istringstream in(all.substr(*offset));
    readNextDigit(in, &value);
    // The buffer position counts the characters consumed from the old offset. For "ab1cd" at
    // offset 0 it is 3, so the next call starts at "cd". A failed query gives a negative position
    // and moves the offset to the end of the text.
    const std::streamoff taken = in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    *offset += taken < 0 ? static_cast<std::uint32_t>(all.size() - *offset) : static_cast<std::uint32_t>(taken);
}

void qBool::formatToStream(const std::uint32_t*, std::ostream& stream, const int* width, const double*) const {
    writeCharacter(stream, value != 0 ? 'T' : 'F', width ? *width : 0);
}

void qBool::formatIntoText(const std::uint32_t*, qData* strDst, int, int width, int, const double*) const {
    if (strDst == nullptr) return;
    // The width alone shapes the text: precision, flags and threshold play
    // no part, so the digit stands right in its field.
    numformat::BoundedText& scratch = formatScratch();
    // The digit takes one column itself: width 5 gives four spaces and then the digit. Widths of 1
    // or less give no padding, and larger ones are capped at maxWidth.
    const int pad = width > 1 ? std::min(width, numformat::maxWidth) - 1 : 0;
    scratch.writeFill(' ', static_cast<std::size_t>(pad));
    scratch.write(value != 0 ? "1" : "0");
    if (width == 0) scratch.write(" ");
    strDst->getString().append(scratch.view());
}

void qBool::readFromInput(const std::uint32_t*, qInputReader* input) { readElementFromInput(0, input); }

void qBool::readElementFromInput(std::uint32_t, qInputReader* input) {
    if (input == nullptr || !input->skipToDigit()) return;
    // Preset so that c is defined, and reads as false, should readChar store nothing.
    char c = '0';
    input->readChar(&c);
    value = fromDigit(static_cast<unsigned char>(c));
}

void qBool::readFromFile(const std::uint32_t*, qDataFile* file) {
    if (file == nullptr) return;
    if (!file->isBinary()) {
        readElementFromFile(0, file);
        return;
    }
    char byte = 0;
    // The byte is taken over only if one was really read; at the end of the file the old value
    // stays.
    if (file->stream().read(&byte, 1).gcount() == 1) value = static_cast<std::int8_t>(byte);
}

void qBool::readElementFromFile(std::uint32_t, qDataFile* file) {
    if (file) readNextDigit(file->stream(), &value);
}

void qBool::writeToFile(const std::uint32_t*, qDataFile* file, int width, const double* zeroThreshold) const {
    if (file == nullptr) return;
    if (file->isBinary())
        file->stream().put(static_cast<char>(value));
    else
        writeElementToFile(0, file, width, zeroThreshold);
}

void qBool::writeElementToFile(std::uint32_t, qDataFile* file, int width, const double*) const {
    if (file) writeCharacter(file->stream(), value != 0 ? '1' : '0', width);
}

void qBool::readFromTape(const std::uint32_t*, qTape& tape) {
    // Starting from the current value means that a read which stores nothing leaves the boolean
    // unchanged.
    std::uint8_t byte = static_cast<std::uint8_t>(value);
    tape.readByte(byte);
    value = static_cast<std::int8_t>(byte);
}

void qBool::writeToTape(const std::uint32_t*, qTape& tape) const {
    tape.writeByte(static_cast<std::uint8_t>(value));
}

int qBool::readFromFileStream(const std::uint32_t*, qFileStream& stream) {
    std::uint8_t byte = static_cast<std::uint8_t>(value);
    stream.readByte(byte);
    value = static_cast<std::int8_t>(byte);
    return stream.error() == 0;
}

int qBool::writeToFileStream(const std::uint32_t*, qFileStream& stream) const {
    stream.writeByte(static_cast<std::uint8_t>(value));
    return stream.error() == 0;
}
