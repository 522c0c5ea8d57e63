// Searching the text of one section: a pattern, with or without case
// (Windows-1252 letters), as a whole word or anywhere, from a position
// forward or backward through the section's paragraphs, never past its
// separator. Attribute codes inside the text are passed over between the
// pattern's characters; a marker's field matches only as its whole text,
// and a symbol marker is not searched.
#include "document/para/search.h"

#include <algorithm>
#include <string>

#include "document/encoding/codes.h"
#include "document/encoding/letters.h"
#include "document/encoding/scan.h"
#include "document/para/paraspec.h"
#include "document/para/textmoves.h"
#include "text/store/editstr.h"
#include "text/store/textstream.h"

namespace {

bool isDigitOrMarkerSign(std::uint8_t c) { return (c >= '0' && c <= '9') || c == '-' || c == '_'; }

// The marker code whose leading text holds pos (walking back at most five
// characters over digits, '-' and '_'); -1 when none.
std::int32_t markerLeading(const doctext::Para& p, std::int32_t pos) {
    for (std::int32_t k = pos - 1, n = 0; k >= 0 && n <= 5; --k, ++n) {
        const std::uint8_t b = doctext::byteAt(p.text, p.length, k);
        if (doctext::isMarkerCode(b)) return doctext::markerEnd(p.text, p.length, k) >= 0 ? k : -1;
        if (!isDigitOrMarkerSign(b)) return -1;
    }
    return -1;
}

}  // namespace

namespace doctext {

int findText(qTextStream& paragraphs, const char* pattern, bool wholeWord, bool matchCase, bool backwards,
             int* paragraph, int* start, int* end) {
    std::string pat(pattern ? pattern : "");
    if (pat.empty()) return 0;
    if (!matchCase)
        for (char& c : pat) c = static_cast<char>(doctext::lowerCase(static_cast<std::uint8_t>(c)));
    const auto patLength = static_cast<std::int32_t>(pat.size());
    int p = *paragraph;
    qEditLine* para = paragraphs.lineRecord(p);
    if (!paraSpecOf(para)) return 0;
    doctext::Para text = doctext::Para::of(*para);
    std::int32_t pos = *start;
    auto advance = [&](std::int32_t& at) {
        const std::int32_t was = at;
        if (backwards) {
            if (wholeWord) doctext::wordBack(text, at); else doctext::stepBack(text, at);
            if (at >= was) at = was - 1;
        } else {
            if (wholeWord) doctext::wordForward(text, at); else doctext::stepForward(text, at);
            if (at <= was) at = was + 1;
        }
    };
    if (backwards) {
        if (wholeWord) doctext::wordBack(text, pos); else doctext::stepBack(text, pos);
    } else if (wholeWord && pos > 0) {
        doctext::stepBack(text, pos);
        doctext::wordForward(text, pos);
    }
    for (;;) {
        // The paragraph is exhausted: on to the next (or previous) one of the
        // section; its separator ends the search.
        while ((!backwards && pos >= text.length) || (backwards && pos < 0)) {
            p += backwards ? -1 : 1;
            para = paragraphs.lineRecord(p);
            if (!paraSpecOf(para)) return 0;
            text = doctext::Para::of(*para);
            if (backwards) {
                pos = text.length;
                if (wholeWord) doctext::wordBack(text, pos); else doctext::stepBack(text, pos);
                if (text.length == 0) pos = -1;
            } else {
                pos = 0;
                if (text.length == 0) pos = 1;
            }
        }
        const std::int32_t candidate = pos;
        std::int32_t at = pos;
        if (doctext::byteAt(text.text, text.length, at) == 0 && at < text.length) at += backwards ? -1 : 1;
        if (at < 0) {
            pos = at;
            continue;
        }
        doctext::skipAttributeCodes(text, at);
        std::int32_t code = markerLeading(text, at);
        if (code < 0 && doctext::isMarkerCode(doctext::byteAt(text.text, text.length, at)) &&
            doctext::markerEnd(text.text, text.length, at) >= 0)
            code = at;
        const bool inMarker = code >= 0;
        // Past the marker in the search's direction.
        const std::int32_t pastMarker = !inMarker ? 0
                                        : backwards ? code - 1
                                                    : doctext::markerEnd(text.text, text.length, code) + 1;
        if (inMarker) {
            const std::uint8_t first = doctext::byteAt(text.text, text.length, code + 1);
            if (first == '-' || first == '_') {
                // A symbol marker is not searched.
                pos = pastMarker;
                continue;
            }
            at = code + 1;
        }
        std::int32_t t = at;
        std::int32_t i = 0;
        for (; i < patLength; ++i) {
            if (i > 0) doctext::skipAttributeCodes(text, t);
            if (t >= text.length) break;
            std::uint8_t c = text.text[t];
            if (!matchCase) c = doctext::lowerCase(c);
            if (c != static_cast<std::uint8_t>(pat[static_cast<std::size_t>(i)])) break;
            ++t;
        }
        if (i == patLength) {
            const std::uint8_t after = doctext::byteAt(text.text, text.length, t);
            const bool accepted = inMarker ? after == 0 && t < text.length : !(wholeWord && after > 32);
            if (accepted) {
                *paragraph = p;
                *start = at;
                *end = t;
                return 1;
            }
        }
        if (inMarker) {
            pos = pastMarker;
        } else {
            // Each rejection moves the search on, whatever the skips did.
            pos = backwards ? std::min(at, candidate) : std::max(at, candidate);
            advance(pos);
        }
    }
}

}  // namespace doctext
