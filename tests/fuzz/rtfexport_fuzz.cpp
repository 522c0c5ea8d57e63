// libFuzzer target: any bytes as one paragraph through the three export
// writers (RTF, plain text, raw bytes), with an object list of the input's
// choosing. The paragraph lies in a buffer of exactly its length, so the
// sanitizers see any access outside it. The RTF must hold no byte below 32
// but LF, and its braces must balance (escaped ones aside); the raw bytes
// must be the range itself.
//
// Input: byte 0 bit 0 laid out or not, bits 1-3 the style index (8 and up
// are outside the table), bits 4-7 the paragraph's size code; byte 1 the
// four entries of the object list, two bits each (none, a graph, a
// variable text, an equation); bytes 2 and 3 the range's ends (x 2 and
// past the end); the rest is the paragraph.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "core/streams/stream.h"
#include "document/embed/object.h"
#include "document/embed/objectlist.h"
#include "document/export/paragraphs.h"
#include "document/format/styletable.h"
#include "document/para/paraspec.h"
#include "text/store/editstr.h"

namespace {

class Stub : public qObject {
public:
    explicit Stub(char type) : type_(type) {}
    char getTypeId() override { return type_; }
    void getTypeName(qString& text) override { text = "Stub"; }
    int editProperties(void*) override { return 0; }
    void draw(int, int, int, int, int, qDrawInfo&, int) override {}
    void applyState(const std::uint8_t*, int) override {}
    int writeRtf(std::ostream& out) override {
        out << "{\\pict\\wmetafile8 0100}";
        return out.good() ? 1 : 0;
    }
    int writeRtfNumbered(std::ostream& out, int number) override {
        out << "{\\eq " << number << "}";
        return out.good() ? 1 : 0;
    }

private:
    char type_;
};

#define CHECK(condition)                                                          \
    do {                                                                          \
        if (!(condition)) {                                                       \
            std::fprintf(stderr, "rtfexport_fuzz: %s does not hold\n", #condition); \
            std::abort();                                                         \
        }                                                                         \
    } while (0)

// Braces balance (a backslash escapes the next byte) and no byte below 32
// but LF occurs.
void checkRtf(const std::string& rtf) {
    int depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(rtf[i]);
        CHECK(c >= 32 || c == '\n');
        if (c == '\\') {
            ++i;
            if (i < rtf.size()) CHECK(static_cast<unsigned char>(rtf[i]) >= 32);
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
            CHECK(depth >= 0);
        }
    }
    CHECK(depth == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || size > 40000) return 0;
    const std::int32_t len = static_cast<std::int32_t>(size - 4);
    std::unique_ptr<char[]> bytes(new char[len > 0 ? len : 1]);
    for (std::int32_t i = 0; i < len; ++i) bytes[i] = static_cast<char>(data[4 + i]);

    qStyleTable styles;
    for (int i = 0; i < styles.count(); ++i) {
        styles.style(i).chars = {0, static_cast<std::uint8_t>(10 + i), 0, 0, 0x2A};
        styles.style(i).para.base.alignment = static_cast<std::uint8_t>(i % 4);
    }
    qObjectList objects;
    for (int k = 0; k < 4; ++k) {
        const int kind = (data[1] >> (2 * k)) & 3;
        static const char letters[4] = {0, 'G', 'X', 'E'};
        if (kind) objects.add(new Stub(letters[kind]));
    }

    // The line holds the buffer only while the writers run: it never owns
    // it.
    qEditLine line;
    line.text = bytes.get();
    line.length = static_cast<std::int16_t>(len > 32667 ? 32667 : len);
    auto* spec = new qParaSpec;
    spec->style = static_cast<std::uint8_t>((data[0] >> 1) & 7 ? ((data[0] >> 1) & 7) + 4 : 0);
    spec->chars.size = (data[0] >> 4) ? static_cast<std::uint8_t>(data[0] >> 4) : qCharAttr::kInherit;
    if (data[0] & 1) spec->lines = qDocLine::create();
    line.attach(spec);
    const std::int32_t length = line.length;

    std::ostringstream out;
    qRtfState state;
    CHECK(writeRtfParagraph(line, out, objects, styles, state) == 1);
    CHECK(writeRtfParagraph(line, out, objects, styles, state) == 1);
    checkRtf(out.str());

    const std::int32_t from = data[2] * 2 % (length + 1);
    const std::int32_t to = from + data[3] * 2;
    qTape plain(0);
    writePlainParagraph(line, plain, from, to, objects);
    qTape raw(0);
    writeRawParagraph(line, raw, from, to);
    const std::int32_t end = to < length ? to : length;
    const std::uint32_t expected = static_cast<std::uint32_t>(end - from) + (to > length ? 1 : 0);
    CHECK(raw.position() == expected);
    for (std::int32_t i = from; i < end; ++i) CHECK(raw.buffer()[i - from] == static_cast<std::uint8_t>(bytes[i]));

    line.text = nullptr;
    line.length = 0;
    return 0;
}
