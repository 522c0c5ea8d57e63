// The text forms of a string array: words of a given text, formatted text,
// the run-time input and data files.
#include <ostream>

#include "strarray.h"
#include "strtext.h"
#include "values/file/datafile.h"
#include "values/file/inputreader.h"

// Each call to nextWord moves `at` past one word, and once the text is used up it returns an empty
// string. For "ab cd" and three elements the result is "ab", "cd" and "".
void qStrArray::parseText(const std::uint32_t* dims, const qString& text) {
    const qString source = text;  // may be one of these elements
    std::size_t at = 0;
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) strings_[i] = strtext::nextWord(source, &at);
    // Assigning to an element may move its characters, so the table entries must be set again.
    refreshTable();
}

void qStrArray::parseTextAt(const std::uint32_t* dims, const qData* text, std::uint32_t* offset) {
    const qString source = text->getString();  // may be one of these elements
    // With the read point at or past the end, no element changes and the offset stays.
    if (*offset >= source.size()) return;
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) {
        std::size_t at = *offset;
        const qString word = strtext::nextWord(source, &at);
        if (word.empty()) {
            // Only white space was left: the read point passes it, and the
            // remaining elements keep what they hold.
            *offset = static_cast<std::uint32_t>(source.size());
            break;
        }
        strings_[i] = word;
        *offset = static_cast<std::uint32_t>(at);
    }
    // Also needed after the early break, since elements before it may have been replaced.
    refreshTable();
}

void qStrArray::formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                               const double*) const {
    // A null width counts as 0, which puts one space after each element: "ab" and "c" give "ab c
    // ".
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) strtext::writePadded(stream, strings_[i], width ? *width : 0);
}

// Appends to what strDst already holds: "x" with elements "a" and "b" becomes "xa b ", final space
// included. The result is stored only at the end, so every element is read before strDst changes.
void qStrArray::formatIntoText(const std::uint32_t* dims, qData* strDst, int, int, int, const double*) const {
    qString joined = strDst->getString();
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) {
        joined += strings_[i];
        joined += ' ';
    }
    strDst->setString(joined);
}

void qStrArray::readFromInput(const std::uint32_t* dims, qInputReader* input) {
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) {
        input->skipInputBlanks(1);
        input->readWord(&strings_[i]);
    }
    refreshTable();
}

void qStrArray::readElementFromInput(std::uint32_t i, qInputReader* input) {
    // No dims come with this call, so the index is held against the array's own count.
    if (i >= count_) return;
    input->skipInputBlanks(1);
    input->readWord(&strings_[i]);
    refreshEntry(i);
}

void qStrArray::readStringFromInput(const std::uint32_t* dims, qInputReader* input) {
    // No blanks are skipped before the read here, unlike in the word reads.
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) input->readRestOfLine(&strings_[i]);
    refreshTable();
}

void qStrArray::readFromFile(const std::uint32_t* dims, qDataFile* file) {
    // In a binary file the current length of each element decides how many bytes it takes.
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) strtext::readElementFromFile(file, strings_[i]);
    refreshTable();
}

void qStrArray::readElementFromFile(std::uint32_t i, qDataFile* file) {
    if (i >= count_) return;
    strtext::readElementFromFile(file, strings_[i]);
    refreshEntry(i);
}

void qStrArray::readLineFromFile(const std::uint32_t* dims, qDataFile* file) {
    // Reads by line whether or not the file is binary; at the end of the file the remaining
    // elements become empty.
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) strings_[i] = strtext::readLine(file->stream());
    refreshTable();
}

void qStrArray::writeToFile(const std::uint32_t* dims, qDataFile* file, int width, const double*) const {
    for (std::uint32_t i = 0, n = span(dims); i < n; ++i) strtext::writeToFile(file, strings_[i], width);
}

void qStrArray::writeElementToFile(std::uint32_t i, qDataFile* file, int width, const double*) const {
    if (i < count_) strtext::writeToFile(file, strings_[i], width);
}
