/*
 * Finds text and word starts on the characters of a line store, one line at a time, so a hit never
 * spans two lines. findTextIn settles the start position, then walks the lines up or down and
 * tries columns with a Matcher. The two word functions stay on the given line and see it as runs
 * of word characters, runs of operator characters and gaps. Positions pass by reference and are
 * written only on success.
 */
#include "textsearch.h"

#include <algorithm>
#include <string>

#include "text/store/textstream.h"

namespace {

// The characters of a line and its length (null for an empty line).
struct LineView {
    const unsigned char* text;
    int length;
};

LineView viewOf(qTextStream& store, int line) {
    int n = store.lineLength(line);
    const char* p = n > 0 ? store.textAt(line, 0) : nullptr;
    // Without a pointer the length is 0 too, so callers need to test only the length before they
    // read.
    if (!p) n = 0;
    return {reinterpret_cast<const unsigned char*>(p), n};
}

// Keeps references to the classes and options, so both must outlive it. The pattern is its own
// copy, folded once up front, which leaves only the text to fold during the search.
class Matcher {
public:
    Matcher(const qCharClasses& classes, const char* text, int len, const qSearchOptions& options)
        : classes_(classes), options_(options), pattern_(text, static_cast<std::size_t>(len)) {
        if (!options_.matchCase)
            for (char& c : pattern_) c = static_cast<char>(foldUpper(static_cast<unsigned char>(c)));
    }

    int length() const { return static_cast<int>(pattern_.size()); }

    // Needs c >= 0 and c + length() <= l.length, since only the neighbours outside the hit are
    // range-checked here.
    bool at(const LineView& l, int c) const {
        const auto* p = reinterpret_cast<const unsigned char*>(pattern_.data());
        const int n = length();
        if (fold(l.text[c]) != p[0]) return false;
        if (options_.wholeWord && c > 0 && classes_.isWordChar(l.text[c - 1])) return false;
        for (int k = 1; k < n; ++k)
            if (fold(l.text[c + k]) != p[k]) return false;
        if (options_.wholeWord && c + n < l.length && classes_.isWordChar(l.text[c + n])) return false;
        return true;
    }

private:
    unsigned char fold(unsigned char c) const { return options_.matchCase ? c : foldUpper(c); }

    const qCharClasses& classes_;
    const qSearchOptions& options_;
    std::string pattern_;
};

bool isTokenChar(const qCharClasses& classes, unsigned char c) {
    return classes.isWordChar(c) || classes.isOperatorChar(c);
}

}  // namespace

int findTextIn(qTextStream& store, const qCharClasses& classes, const char* text, int len,
               const qSearchOptions& options, int lineLimit, int& line, int& col) {
    const int lines = store.lineCount();
    if (!text || len <= 0 || lines <= 0) return 0;
    const Matcher matcher(classes, text, len, options);
    int startLine = line;
    int startCol = std::max(col, 0);
    if (startLine >= lines) {
        startLine = lines - 1;
        startCol = lineLimit;
    }
    if (startLine < 0) {
        // Nothing lies above the first line; downward the search begins there.
        if (options.up) return 0;
        startLine = 0;
        startCol = 0;
    }
    startCol = std::min(startCol, store.lineLength(startLine));

    for (int l = startLine; l >= 0 && l < lines; l += options.up ? -1 : 1) {
        const LineView view = viewOf(store, l);
        const int limit = (options.up && l == startLine) ? startCol : view.length;
        // The last column where the pattern still fits: 3 characters under an upward limit of 10
        // give 7, a hit on columns 7 to 9. A negative value skips the line, which also keeps the
        // null text of an empty line away from the matcher.
        const int last = limit - matcher.length();
        if (last < 0) continue;
        if (options.up) {
            for (int c = last; c >= 0; --c)
                if (matcher.at(view, c)) return line = l, col = c, 1;
        } else {
            for (int c = l == startLine ? startCol : 0; c <= last; ++c)
                if (matcher.at(view, c)) return line = l, col = c, 1;
        }
    }
    return 0;
}

int nextWordStartIn(qTextStream& store, const qCharClasses& classes, int line, int& col) {
    const LineView view = viewOf(store, line);
    int c = col;
    if (view.length == 0 || c >= view.length) return 0;
    if (c < 0) {
        c = 0;
        if (isTokenChar(classes, view.text[0])) return col = 0, 1;
    }
    // A run ends where the kind of character changes, with or without a gap. On "foo += bar", with
    // = and + as operators, column 1 leads to 4 and column 4 to 7.
    if (classes.isWordChar(view.text[c])) {
        while (c < view.length && classes.isWordChar(view.text[c])) ++c;
    } else if (classes.isOperatorChar(view.text[c])) {
        while (c < view.length && classes.isOperatorChar(view.text[c])) ++c;
    }
    while (c < view.length && !isTokenChar(classes, view.text[c])) ++c;
    if (c >= view.length) return 0;
    col = c;
    return 1;
}

int prevWordStartIn(qTextStream& store, const qCharClasses& classes, int line, int& col) {
    const LineView view = viewOf(store, line);
    if (view.length == 0) return 0;
    int c = std::min(col, view.length);
    if (c < 1) return 0;
    // Starting one to the left makes a caret already on a run's start go to the run before it.
    --c;
    while (c >= 0 && !isTokenChar(classes, view.text[c])) --c;
    if (c < 0) return 0;
    if (classes.isWordChar(view.text[c])) {
        while (c > 0 && classes.isWordChar(view.text[c - 1])) --c;
    } else {
        while (c > 0 && classes.isOperatorChar(view.text[c - 1])) --c;
    }
    col = c;
    return 1;
}
