/*
 * Holds the text work on single strings: comparing, changing case, cutting and inserting,
 * splitting into words, and reading from and writing to streams. Positions count from 0, and
 * positions and counts out of range are clamped rather than reported. The file functions choose by
 * isBinary: binary files move raw bytes, with the length of the string as the record length, while
 * text files go through the word readers and writePadded. Stream reads peek before they take a
 * byte, so a byte that ends a read can be left for the next one.
 */
#include "strtext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "values/file/datafile.h"

namespace strtext {

namespace {

// A word or line that reaches its limit ends there; the rest of a word stays in the stream for the
// next read.
constexpr std::size_t kScalarWordLimit = 32000;
constexpr std::size_t kElementWordLimit = 31999;
constexpr std::size_t kLineLimit = 31999;

// The view points into s, so it holds only until s is changed.
std::string_view beforeNul(const qString& s) {
    const void* nul = std::memchr(s.data(), '\0', s.size());
    return nul ? std::string_view(s.data(), static_cast<std::size_t>(static_cast<const char*>(nul) - s.data()))
               : std::string_view(s);
}

// Only bytes from `from` to `to` move by shift; all others, accented letters included, stay as
// they are.
qString mapLetters(std::string_view text, char from, char to, int shift) {
    qString out(text);
    for (char& c : out)
        if (c >= from && c <= to) c = static_cast<char>(c + shift);
    return out;
}

void skipWhite(std::istream& in) {
    for (int c = in.peek(); c != std::char_traits<char>::eof() && isWhite(c); c = in.peek()) in.get();
}

}  // namespace

int compare(std::string_view a, std::string_view b) {
    // string_view compares through char_traits<char>, which orders by
    // unsigned byte value, so byte 200 comes after every ASCII byte.
    const int c = a.compare(b);
    // Brings the result, of which only the sign is defined, to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Texts that differ only after their first NUL count as equal, so neither sorts before the other.
bool sortsBefore(const qString& a, const qString& b) { return compare(beforeNul(a), beforeNul(b)) < 0; }

qString upper(std::string_view text) { return mapLetters(text, 'a', 'z', 'A' - 'a'); }

qString lower(std::string_view text) { return mapLetters(text, 'A', 'Z', 'a' - 'A'); }

// The bounds lie one outside the range and are excluded, because the cast drops the fraction:
// 2147483647.9 still gives 2147483647. Anything beyond gives -1, which the functions below treat
// as position 0 or as a count of 0.
std::int32_t toInt(long double value) {
    // Written so that NaN fails the test too, and compared quietly: text
    // operations report no errors, so a NaN must not leave the
    // invalid-operation flag for the next operation's check.
    if (!(std::isgreater(value, -2147483649.0L) && std::isless(value, 2147483648.0L))) return -1;
    return static_cast<std::int32_t>(value);
}

// A negative start counts as 0 without shortening the count. For "hello", start 3 and count 10,
// two characters remain and the result is "lo".
qString substring(const qString& text, std::int32_t start, bool hasCount, std::int32_t count) {
    const std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
    if (from >= text.size()) return qString();
    const std::size_t rest = text.size() - from;
    std::size_t k = rest;
    if (hasCount) k = count < 0 ? 0 : std::min(rest, static_cast<std::size_t>(count));
    return text.substr(from, k);
}

// A position past the end appends, and a negative one inserts at the front.
void insertAt(qString& text, std::int32_t position, const qString& inserted) {
    const std::size_t p = position < 0 ? 0 : std::min(text.size(), static_cast<std::size_t>(position));
    text.insert(p, inserted);
}

void deleteAt(qString& text, std::int32_t position, bool hasCount, std::int32_t count) {
    const std::size_t p = position < 0 ? 0 : static_cast<std::size_t>(position);
    // Must come first: erase throws when the position is past the end.
    if (p >= text.size()) return;
    if (!hasCount) {
        text.erase(p);
        return;
    }
    const std::size_t k = count < 0 ? 0 : static_cast<std::size_t>(count);
    text.erase(p, std::min(k, text.size() - p));
}

// Growing adds spaces, and a negative length empties the text.
void setLength(qString& text, std::int32_t length) { text.resize(length < 0 ? 0 : static_cast<std::size_t>(length), ' '); }

void cutAtNul(qString& text) { text.resize(beforeNul(text).size()); }

// *at must not be past the end of text, or substr throws. From 0 in "  ab c" the word is "ab" and
// *at becomes 4, the space after it; the next call skips that space.
qString nextWord(std::string_view text, std::size_t* at) {
    std::size_t i = *at;
    while (i < text.size() && isWhite(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isWhite(static_cast<unsigned char>(text[i]))) ++i;
    *at = i;
    return qString(text.substr(start, i - start));
}

// Width 0 means one separating space. Otherwise the text is filled up to width: length 3 in width
// 5 gives 2, while a text that fills the width, or a negative width, gives 0.
std::size_t paddingAfter(std::size_t length, int width) {
    if (width == 0) return 1;
    if (width < 0 || length >= static_cast<std::size_t>(width)) return 0;
    return static_cast<std::size_t>(width) - length;
}

// A text longer than width is written whole, never cut.
void writePadded(std::ostream& out, const qString& text, int width) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    for (std::size_t n = paddingAfter(text.size(), width); n > 0; --n) out.put(' ');
}

qString readScalarWord(std::istream& in) {
    skipWhite(in);
    qString word;
    while (word.size() < kScalarWordLimit) {
        const int c = in.peek();
        if (c == std::char_traits<char>::eof()) break;
        // Takes the byte before testing it, so the white space that ends the word is consumed too.
        in.get();
        if (isWhite(c)) break;
        word += static_cast<char>(c);
    }
    return word;
}

qString readElementWord(std::istream& in) {
    skipWhite(in);
    qString word;
    while (word.size() < kElementWordLimit) {
        const int c = in.peek();
        // The space is only peeked at and stays in the stream, where skipWhite of the next call
        // passes it.
        if (c == std::char_traits<char>::eof() || c == ' ') break;
        word += static_cast<char>(in.get());
    }
    return word;
}

// Overwrites text in place and never changes its size, so an empty text reads nothing.
void readRecord(std::istream& in, qString& text) {
    std::size_t k = 0;
    while (k < text.size()) {
        const int c = in.peek();
        if (c == std::char_traits<char>::eof() || c == '\n') break;
        text[k++] = static_cast<char>(in.get());
    }
    // A short record is marked by a NUL: with size 4 and "ab" before the line feed, text holds
    // 'a', 'b', NUL and its old fourth byte.
    if (k < text.size()) text[k] = '\0';
}

qString readLine(std::istream& in) {
    qString line;
    int c = in.peek();
    while (line.size() < kLineLimit && c != std::char_traits<char>::eof() && c != '\n') {
        in.get();
        // Control characters and bytes above 127 become spaces, so a tab turns into one space and
        // a line ending in "\r\n" keeps a space at its end.
        line += (c < 32 || c > 127) ? ' ' : static_cast<char>(c);
        c = in.peek();
    }
    // The line feed, or the byte after a line cut at the limit. Nothing to
    // skip at the end of the file.
    if (c != std::char_traits<char>::eof()) in.get();
    return line;
}

void readScalarFromFile(qDataFile* file, qString& text) {
    if (file->isBinary())
        readRecord(file->stream(), text);
    else
        text = readScalarWord(file->stream());
}

void readElementFromFile(qDataFile* file, qString& text) {
    if (file->isBinary())
        readRecord(file->stream(), text);
    else
        text = readElementWord(file->stream());
}

// Width matters only for text files; a binary write adds neither padding nor a separator.
void writeToFile(qDataFile* file, const qString& text, int width) {
    std::ostream& out = file->stream();
    if (file->isBinary())
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    else
        writePadded(out, text, width);
}

}  // namespace strtext
