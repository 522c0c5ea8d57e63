// The three writers of one paragraph: its RTF (the RTF export), its plain
// text and its raw bytes (the two text sections of the clipboard copy). Each
// walks the paragraph with the one scanner of paragraph text, so a code that
// does not fit its paragraph is a one-byte no-op here as everywhere, and no
// writer reads past the paragraph's end.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "document/format/paraattr.h"

class qEditLine;
class qObjectList;
class qStyleTable;
class qTape;

// The formatting in force in the RTF written so far, carried from paragraph
// to paragraph of one paragraph list. A list starts with the style -1 (the
// first paragraph opens with "\pard\plain") and all-inherit attributes.
struct qRtfState {
    int style = -1;
    qParaAttr para;
    qCharAttr chars;
};

// The paragraph as RTF, ending with "\par" (the caller separates
// paragraphs). Only a laid-out paragraph writes its text; one that is not
// writes its formatting alone. 1 when the stream is good afterwards.
int writeRtfParagraph(qEditLine& paragraph, std::ostream& out, qObjectList& objects, const qStyleTable& styles,
                      qRtfState& state);

// The plain text of offsets from .. to - 1 (to clamped to the length); CR LF
// when `to` passes the paragraph's end. Nothing for a paragraph without its qParaSpec
// or without laid-out lines.
void writePlainParagraph(qEditLine& paragraph, qTape& tape, std::int32_t from, std::int32_t to,
                         qObjectList& objects);

// The bytes of offsets from .. min(to, length) - 1 as they are, then LF when
// `to` passes the paragraph's end.
void writeRawParagraph(const qEditLine& paragraph, qTape& tape, std::int32_t from, std::int32_t to);
