// Searching the text of one section of a document's paragraphs.
#pragma once

class qTextStream;

namespace doctext {

// The next match of `pattern` from *paragraph, *start (backward: before it)
// within the section: 1 with the match's paragraph and its offsets
// [*start, *end); 0 when the section holds none or the pattern is empty.
int findText(qTextStream& paragraphs, const char* pattern, bool wholeWord, bool matchCase, bool backwards,
             int* paragraph, int* start, int* end);

}  // namespace doctext
