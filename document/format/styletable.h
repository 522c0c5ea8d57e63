// A document's eight styles, their file record and RTF style sheet, the
// style sheet file "Default.sty" from which a new document takes them, and
// the defaults every document starts with (four faces, three reserved
// colours, eight styles).
//
// File record: tag 1, i16 count, count x style entry (tag 4).
// Style sheet file: font table record, colour table record, style table
// record.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/text/qstring.h"
#include "document/format/paraattr.h"

class qColorTable;
class qFontTable;
class qFileStream;
struct qOptionColors;

inline constexpr int kStyleCount = 8;
// The style names by index, as the RTF style sheet writes them.
inline constexpr const char* kStyleNames[kStyleCount] = {"Normal", "MainTitle", "SubTitle", "Caption",
                                                         "User1",  "User2",     "User3",    "User4"};

class qStyleTable {
public:
    static constexpr std::uint8_t kTag = 1;

    // Eight all-inherit entries and an all-inherit default entry. When the
    // entries cannot be allocated the table has none and every lookup
    // answers the default entry.
    qStyleTable();
    ~qStyleTable();
    qStyleTable(const qStyleTable&) = delete;
    qStyleTable& operator=(const qStyleTable&) = delete;

    int count() const { return entries_ ? count_ : 0; }
    bool hasEntries() const { return entries_ != nullptr; }
    // The style of an index: the default entry without entries; entry 0 for
    // an index outside 0 .. count - 1.
    const qStyleAttr& style(int index) const;
    qStyleAttr& style(int index);
    qStyleAttr& defaultEntry() { return default_; }
    const qStyleAttr& defaultEntry() const { return default_; }

    // Entry i takes the whole of the other's entry i (its entry 0 past its
    // last); only when both have entries.
    void copyFrom(const qStyleTable& other);

    // min(count, 8) entries are read (0 without entries), the rest of the
    // table takes the default entry and stored entries past 8 are read and
    // dropped. 0 on a wrong tag, a negative count or one the bytes left
    // cannot hold, or a failed entry.
    int readFromFile(qFileStream& in);
    int writeToFile(qFileStream& out) const;
    bool writeRtf(std::ostream& out) const;

    // Reads the style sheet at `path` into this table, with scratch font and
    // colour tables; maps each style's font and colour into the document's
    // tables (adding what they lack) once all three records were read. 1 on
    // success; on 0 the document's tables are untouched.
    int loadStyleFile(const qString& path, qFontTable& fonts, qColorTable& colors);
    // Writes the three records; the file is removed when a write fails.
    int saveStyleFile(const qString& path, const qFontTable& fonts, const qColorTable& colors) const;

private:
    qStyleAttr* entries_ = nullptr;
    std::int16_t count_ = kStyleCount;
    qStyleAttr default_;
};

// The document defaults, in the order the document runs them.
void initDefaultFonts(qFontTable& fonts);
void initDefaultColors(qColorTable& colors, const qOptionColors& options);
// The "Normal" template as the default entry; the styles from
// programFolder + "Default.sty" when it loads, else the built-in styles.
void initStyleSheet(qStyleTable& styles, qFontTable& fonts, qColorTable& colors, const qString& programFolder);
// Sets every style of the table to the built-in styles.
void setBuiltInStyles(qStyleTable& styles);
