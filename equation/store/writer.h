// The equation writer: one equation read from its stored bytes into a line
// store of two lines (the characters, and one class byte per character) and
// ten run arrays of attributes, with everything a layout, a drawing or the
// font bookkeeping needs while one engine operation lasts. Nothing keeps a
// writer between operations; each is built from the bytes and discarded.
//
// Stored bytes come from documents, so reading trusts none of them: the
// length is checked against the bytes left before anything is allocated,
// every run count against the bytes after it, and any short read leaves the
// writer invalid, which makes the engine leave the equation alone (its bytes
// are kept as they are). The group tree is built only from a well-formed
// text; walks over it are bounded by the group ends the build recorded.
#pragma once

#include <cstdint>
#include <memory>

#include "equation/store/runlen.h"
#include "equation/store/types.h"
#include "text/store/textstream.h"

class qDocInfo;
class qEqEditor;
class qEqGroupList;
class qEqInk;
class qEqTemplates;
class qFontTable;
class qTape;
namespace kit {
class Display;
class Font;
}  // namespace kit

class qEqWriter : public qTextStream {
public:
    // The longest equation: a line of the store.
    static constexpr std::int32_t kMaxLength = qTextStream::lineLimit;
    // Every engine operation reads at most this many characters per
    // character of the equation (the tree's build, two layouts and a
    // drawing, each walk reading a character a bounded number of times).
    static constexpr int kReadBudget = 24;

    // The full writer, for layout and drawing. `tape`'s written bytes
    // (buffer, position) are the data; an empty tape gives an empty writer.
    qEqWriter(const qTape& tape, qEqTemplates* templates, qDocInfo* docInfo);
    // The light writer, for the font bookkeeping only: no displays, no
    // group tree.
    qEqWriter(const qTape& tape, qDocInfo* docInfo);
    ~qEqWriter() override;

    // The stored form; readData answers false (the writer invalid) when the
    // bytes are short or break the format. writeData writes to any tape;
    // callers check its error flag.
    bool readData(qTape& tape);
    void writeData(qTape& tape);
    // Writes the data to a fresh tape and, only when that succeeded, makes
    // it the content of `tape`. False (the tape unchanged) otherwise.
    bool rewrite(qTape& tape);

    // Both lines of one length, every array with its runs, the data read
    // whole and, for a full writer, the group tree complete.
    bool isValid() const;
    // Every byte of the data was read without a fault.
    bool readWhole() const { return readWhole_; }

    void markUsedFonts();
    void remapFonts(const qFontTable& target, const qFontTable& source);
    int baseFontId() const;
    void setTemplateVariant(qEqGroup* group, int offset, std::uint8_t variant);

    // --- the characters ----------------------------------------------------------
    int length() const { return length_; }
    // The byte of line 0 and the class of line 1 at a position; 0 outside.
    std::uint8_t byteAt(int position);
    std::uint8_t classAt(int position);
    void readCharInfo(qEqCharInfo& info);  // at `position`
    void readChar(qEqCharInfo& info);      // then position + 1
    void readCharInfoAt(int position, qEqCharInfo& info);
    // Characters read through the calls above since the writer was made:
    // the bound every walk is held to.
    std::uint64_t charsRead() const { return charsRead_; }

    // --- size arithmetic (64-bit, held to i32) -------------------------------------
    static int levelPercent(int level);
    std::int32_t scaled(int level, std::int32_t v) const;
    std::int32_t scaledFull(std::int32_t v) const;
    std::int32_t sizeInDevice() const { return scaledFull(100); }
    std::int32_t levelPercentOfSize(int level, std::int32_t v) const;
    static std::int32_t applyLevel(int level, std::int32_t v);
    std::int32_t arrowGap(int level) const;
    std::int32_t axisAt(int level) const;
    std::int32_t nudgeToDevice(std::int16_t v) const;

    // --- fonts ---------------------------------------------------------------------
    void selectFont(int level, int fontIndex, int percent, std::uint8_t style);
    void selectFontFor(int level, const qEqCharInfo& info);
    bool isFunctionName(const char* word, int length) const;
    void applyAutoItalic(const qEqCharInfo& first, int start, int length);
    // The font index the character draws with (its own, or its class's).
    int fontIndexFor(const qEqCharInfo& info) const;
    void clearFontKey();

    // --- glyph measures ------------------------------------------------------------
    void prepareSizeTables();
    void glyphBox(std::uint8_t glyph, int level, qEqRect& r) const;
    void measureInk(qEqCharInfo& info);
    // Ink of a glyph in the current font relative to its cell's top-left;
    // false when no bitmap could be made.
    bool inkRect(std::uint8_t glyph, qEqRect& r, int divisor);
    // For the glyphs the templates draw: every pixel the glyph touches,
    // kept by the engine per font and glyph; false when it cannot be found.
    bool glyphInk(std::uint8_t glyph, qEqRect& r);
    void measureEmbellishments(int level, qEqCharInfo& info, qEqRect& r);
    void drawEmbellishments(int level, const qEqCharInfo& info, int x, int y);
    static std::uint8_t substituteOf(std::uint8_t special);
    void measureSpecial(int level, int x, qEqCharInfo& info, qEqRect& r);
    void measureSpecialSymbol(int level, qEqCharInfo& info);
    void drawSpecial(int level, int baseline, int x, int top, const qEqCharInfo& info);
    // One character of the drawing walk: a symbol, or a text character with
    // accents or a special code (the primes have their own road).
    void drawSymbol(int level, int baseline, int& x, qEqCharInfo& info);
    // The walk passes x with any italic correction before a closing
    // character already applied.
    void drawEmbellishedChar(int level, int baseline, int& x, qEqCharInfo& info);
    // The text width of a character as the layout advances by it.
    int charWidth(int level, const qEqCharInfo& info);

    // --- fields -----------------------------------------------------------------------
    qRunLen<short> inkTops, inkCentres, nudgesX, nudgesY, sizes, fonts;
    qRunLen<char> styles, styleClasses;
    qRunLen<char> embellishments[4];

    qEqGroupList* groups = nullptr;
    qEqTemplates* templates = nullptr;
    qDocInfo* docInfo = nullptr;
    qEqEditor* engine = nullptr;  // font caches and cached glyph measures
    qEqInk* ink = nullptr;        // where glyph ink is found
    // Set while the layout gathers the ink of the templates: their drawing
    // then adds to it instead of reaching a display.
    qEqInkBox* inkBox = nullptr;
    kit::Display* measureDisplay = nullptr;
    kit::Display* drawDisplay = nullptr;
    std::unique_ptr<kit::Display> ownDisplay;
    const kit::Font* ownFont = nullptr;
    qEqSizeTables sizeTables;
    std::int32_t marginX = 0, marginY = 0;
    qEqLayoutParams layout;
    std::uint16_t fontIndex = 0xFFFF, fontSize = 0xFFFF;
    std::uint8_t fontStyle = 0xFF;
    std::int16_t position = 0;
    double unitsPerMmX = 0, unitsPerMmY = 0;
    std::int32_t italicPending = 0;
    std::int32_t remeasure = 0;
    std::int16_t size = 12;
    std::int16_t documentSize = 12;
    std::int16_t storedGap = 20;
    std::int8_t zoom = 2;
    std::uint8_t flags = 3;
    std::int8_t wordLimit = 5;
    std::int32_t autoSpacing = 1;
    std::int32_t followDocumentSize = 1;
    std::int16_t baseFontA = 0, baseFontB = 2;

private:
    void makeLines();
    bool putLine(int line, const char* bytes, int len);

    int length_ = 0;
    bool readWhole_ = false;
    std::uint64_t charsRead_ = 0;
};
