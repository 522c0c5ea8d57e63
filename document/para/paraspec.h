// The specification of one paragraph, attached to its line of the document's
// line store: style, paragraph attribute with tab stops, base character
// attribute, and the layout part the paragraph layout fills (vertical
// extent and the chain of laid-out lines).
//
// Paragraph record in a document body:
//   u8 5, i16 length (-1 ends a paragraph list and nothing follows it),
//   u8 style, paragraph attribute record (tag 6 with its tag-8 tabs),
//   character attribute record (tag 7); then `length` bytes of text, read
//   and written by the line store.
// On a tape (the clipboard) the same without the three tags.
#pragma once

#include <cstdint>

#include "document/format/paraattr.h"
#include "text/store/lineinfo.h"

class qFileStream;
class qTape;

// One laid-out line of a paragraph; the paragraph's spec owns the chain.
struct qDocLine {
    float height = 0;                 // mm on the reference display, snapped
    std::int16_t displayDescent = 0;  // display pixels
    std::int16_t referenceDescent = 0;
    std::int16_t displayWidth = 0;
    std::int32_t referenceWidth = 0;
    std::int32_t start = 0;  // offset of the line's first byte
    qCharAttr startAttr;     // in force at the line start, relative to the style
    qDocLine* next = nullptr;

    static qDocLine* create();
    // Frees the line and every line after it.
    static void destroyChain(qDocLine* first);
};

class qParaSpec : public qLineInfo {
public:
    static constexpr std::uint8_t kTag = 5;
    // The longest paragraph a document holds.
    static constexpr std::int32_t kMaxLength = 32667;

    qParaSpec() = default;
    ~qParaSpec() override;
    qParaSpec(const qParaSpec&) = delete;
    qParaSpec& operator=(const qParaSpec&) = delete;

    // Reads a record: 1 with `length` the text's byte count, or -1 for the
    // end record; 0 on a wrong tag, a length below -1 or above 32667, a
    // wrong nested record or a stream error.
    int readFromFile(qFileStream& in, std::int32_t& length);
    // Writes a record for a text of `length` bytes; -1 writes the end record.
    int writeToFile(qFileStream& out, std::int32_t length) const;
    void writeToTape(qTape& tape, std::int32_t length) const;
    // The tape bytes of one record without its text.
    std::uint32_t tapeSize() const { return 29 + 5 * static_cast<std::uint32_t>(attr.tabs.count()); }
    static void writeEndToTape(qTape& tape);

    // Style, paragraph attribute (tabs by assignment) and character
    // attribute of another spec.
    void copyFormat(const qParaSpec& other);
    void clearLines();

    std::uint8_t style = 0;
    qParaAttr attr;
    qCharAttr chars;
    double top = 0;
    double bottom = 0;
    qDocLine* lines = nullptr;
    std::uint8_t spaceBefore = 0;  // resolved by the layout, points
    std::uint8_t lineSpacing = 0;
};

class qEditLine;
// The spec a line of the document store carries; null on a separator line.
qParaSpec* paraSpecOf(qEditLine* line);
const qParaSpec* paraSpecOf(const qEditLine* line);
