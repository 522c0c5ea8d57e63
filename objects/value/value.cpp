// The variable text: construction, binding and change checks, the file and
// tape records and the saved size (valuetext.h).
#include "objects/value/valuetext.h"

#include "core/runtime/saturate.h"
#include "core/streams/stream.h"
#include "document/format/streamio.h"
#include "objects/plot/data/boundvars.h"
#include "objects/records/io.h"
#include "interp/module/module.h"
#include "values/value/qdata.h"
#include "values/var/var.h"

// The document's bits are inverted: a clear bit turns the attribute on. For example 0x0A has only
// 0x20 clear and gives 1, bold; 0x2A gives 0, and 0 gives 7.
std::uint8_t fontStyleOfDocumentStyle(std::uint8_t s) {
    std::uint8_t bits = 0;
    if (!(s & 0x20)) bits |= 1;
    if (!(s & 0x08)) bits |= 2;
    if (!(s & 0x02)) bits |= 4;
    return bits;
}

qText::qText() { qObject::markDataChanged(); }

qText::qText(qDocInfo* owner, bool applyDefaults) : owner(owner) {
    qObject::markDataChanged();
    if (applyDefaults) applyDefaultStyle();
}

qText::~qText() { dropSnapshot(); }

// The variable belongs to this object only under keepData; otherwise it is the program's and is
// just let go. The flag itself stays set, so a caller that wants a live field must clear it
// afterwards.
void qText::dropSnapshot() {
    if (valueFlags & keepData) delete variable;
    variable = liveVariable = nullptr;
}

// Must run after each change of width, since the field is measured from this text. A width of 6
// gives "000000", a negative one an empty text.
void qText::makeTemplate() { widthTemplate.assign(static_cast<std::size_t>(fieldWidth()), '0'); }

void qText::applyDefaultStyle() {
    setFlagBit6(1);
    setSizeLocked(1);
    refWidthPx = refHeightPx = outWidthPx = outHeightPx = refAscentPx = outAscentPx = 0;
    setWidth(0);
    setHeight(0);
    // Has to come before the flags are zeroed: keepData tells whether the variable is owned, and
    // clearing it first would leak the snapshot.
    dropSnapshot();
    valueFlags = 0;
    format = 0;
    width = 6;
    digits = 2;
    sign = 0;
    makeTemplate();
    valueText = widthTemplate;
    imagText.clear();
}

qObjectFontSpec qText::runFont() const {
    if (!owner) return {};
    return {fontStyleOfDocumentStyle(owner->currentStyle), static_cast<std::int16_t>(owner->currentFont < 0 ? 0 : owner->currentFont),
            static_cast<std::int8_t>(owner->currentSize)};
}

bool qText::validScalar() const {
    return variable && variable->value && variable->value->isValid() && variable->dimCount == 0;
}

// A change counts only when the bound variable carries its changed flag. A snapshot ignores the
// program, so with keepData nothing is marked.
void qText::markDataChanged() {
    if (valueFlags & keepData) return;
    if (variable && (variable->flags & qVar::VAR_CHANGED)) qObject::markDataChanged();
}

void qText::bindVariables(qExModule* scope) {
    qVar* found = scope && !name.empty() ? scope->findVariableByPath(name.c_str(), false) : nullptr;
    if (valueFlags & keepData) {
        liveVariable = found;
        return;
    }
    variable = found;
    // Calls the base version on purpose: the override above would skip a newly bound variable
    // whose changed flag is clear, or a null one, and the old text would stay.
    qObject::markDataChanged();
}

void qText::clearDataChanged() {
    if (variable) variable->flags &= static_cast<std::uint8_t>(~qVar::VAR_CHANGED);
}

int qText::refersToVariable(const char* module, const char* wanted) {
    return boundvars::refersTo(name, module, wanted);
}

// --- records -----------------------------------------------------------------------------------

template <class Stream>
bool qText::readRecord(Stream& s) {
    // Resetting first frees a snapshot from earlier use and clears keepData, so the object can be
    // read into again and a failed read leaves no stale value.
    applyDefaultStyle();
    if (!plotio::readCommon(*this, s)) {
        s.setError();
        return false;
    }
    const std::uint8_t keep = docio::u8(s);
    qString text;
    if (!s.error()) s.readString(text);
    const std::uint8_t f = docio::u8(s), w = docio::u8(s), d = docio::u8(s);
    if (s.error()) return false;
    name = text;
    format = f;
    width = static_cast<std::int8_t>(w);
    digits = static_cast<std::int8_t>(d);
    makeTemplate();
    valueText = widthTemplate;
    if (keep != 0) {
        // Set before the variable is allocated, so that the object owns it and dropSnapshot()
        // frees it even when reading its contents fails. Any nonzero keep byte ends up as this one
        // bit.
        valueFlags |= keepData;
        const std::uint8_t has = docio::u8(s);
        if (!s.error() && has != 0) {
            variable = new qVar();
            if (!variable)
                s.setError();
            else
                plotio::readVar(s, variable);
        }
        // With no stored value this leaves the zeros of the template as the text.
        if (!s.error()) buildValueText();
    }
    // A field read is drawn anew: its text is made for the display then.
    qObject::markDataChanged();
    return s.error() == 0;
}

template <class Stream>
void qText::writeRecord(Stream& s, std::uint8_t keep) {
    plotio::writeCommon(*this, s);
    s.writeByte(keep);
    s.writeString(name);
    s.writeByte(format);
    s.writeByte(static_cast<std::uint8_t>(width));
    s.writeByte(static_cast<std::uint8_t>(digits));
    if (keep == 0) return;
    // The flag byte is written even without a valid scalar, because readRecord() expects it
    // whenever keep is nonzero.
    const bool has = validScalar();
    s.writeByte(has ? 1 : 0);
    if (!has) return;
    plotio::writeVar(s, variable);
}

int qText::readFromFile(qFileStream& in) { return readRecord(in) ? 1 : 0; }

void qText::readFromTape(qTape& tape) { readRecord(tape); }

int qText::writeToFile(qFileStream& out) {
    writeRecord(out, valueFlags & keepData);
    return out.error() ? 0 : 1;
}

int qText::writeToFileWithData(qFileStream& out) {
    writeRecord(out, 1);
    return out.error() ? 0 : 1;
}

void qText::writeToTape(qTape& tape) { writeRecord(tape, valueFlags & keepData); }

std::uint32_t qText::getSavedSize() {
    // Follows what writeToTape() writes, so the value is counted only under keepData. A name of 2
    // characters adds 11 to kTapeSize, and a snapshot without a valid value 1 more.
    std::uint64_t size = kTapeSize + 9 + name.length();
    if (valueFlags & keepData) {
        size += 1;
        if (validScalar()) size += plotio::varTapeSize(variable);
    }
    return truncateSaturated<std::uint32_t>(static_cast<long double>(size));
}
