// The variable text of Report documents: the current value of one scalar
// program variable standing in a line of text, in the font of its run, in
// a field as wide as `width` "0" characters. Numbers take a format (the
// three of table cells) and show exponents raised; a value wider than the
// field shows as stars. A saved snapshot (keep data) makes it ignore the
// running program.
//
// Record after the common part: u8 keep, string name, u8 format, i8 width,
// i8 digits; with keep, u8 has value and the variable's stream form. The
// width byte is written back as read; every length made from it counts a
// negative one as 0.
#pragma once

#include <cstdint>

#include "document/embed/object.h"

class qVar;

class qText : public qObject {
public:
    static constexpr std::uint8_t keepData = 0x02;

    qText();
    qText(qDocInfo* owner, bool applyDefaults);
    ~qText() override;

    void applyDefaultStyle();
    // valueText, imagText and sign from the variable; stars when the number
    // is wider than the field on the owner's output display.
    void buildValueText();
    // The font of the run the object stands in.
    qObjectFontSpec runFont() const;
    // Whether `variable` is a valid scalar.
    bool validScalar() const;

    // --- the object interface ------------------------------------------------------------
    void markDataChanged() override;
    char getTypeId() override { return 'X'; }
    int getWidthPx(kit::Display* display) override;
    int getHeightPx(kit::Display* display) override;
    int getBaselinePx(kit::Display* display) override;
    void computeExtent(int* width, int* ascent, int* descent, int* screenWidth, int* screenDescent) override;
    void getTypeName(qString& text) override { text += "Variable"; }
    int editProperties(void*) override { return 0; }
    void draw(int x, int y, int width, int height, int rise, qDrawInfo& info, int number) override;
    void applyState(const std::uint8_t*, int) override {}
    int isProgramBound() override { return 1; }
    void bindVariables(qExModule* scope) override;
    void clearDataChanged() override;
    int refersToVariable(const char* module, const char* name) override;
    int readFromFile(qFileStream& in) override;
    int writeToFile(qFileStream& out) override;
    int writeToFileWithData(qFileStream& out) override;
    void readFromTape(qTape& tape) override;
    void writeToTape(qTape& tape) override;
    void writePlainText(qTape& tape) override;
    int writeRtf(std::ostream& out) override;
    std::uint32_t getSavedSize() override;

    // --- fields ----------------------------------------------------------------------------
    std::uint8_t valueFlags = 0;
    qString name;
    qString valueText;
    qString imagText;
    qString widthTemplate;
    std::uint8_t format = 0;
    std::int8_t width = 0;
    std::int8_t digits = 0;
    char sign = 0;
    std::int32_t refWidthPx = 0, refHeightPx = 0;
    std::int32_t outWidthPx = 0, outHeightPx = 0;
    std::int32_t refAscentPx = 0, outAscentPx = 0;
    qVar* variable = nullptr;
    qVar* liveVariable = nullptr;
    qDocInfo* owner = nullptr;

private:
    int fieldWidth() const { return width > 0 ? width : 0; }
    void makeTemplate();
    void dropSnapshot();
    template <class Stream>
    bool readRecord(Stream& s);
    template <class Stream>
    void writeRecord(Stream& s, std::uint8_t keep);
};

// The font-spec style bits (1 bold, 2 italic, 4 underline) of a document
// style byte, whose attributes are on while their bits 0x20, 0x08 and 0x02
// are clear.
std::uint8_t fontStyleOfDocumentStyle(std::uint8_t documentStyle);
