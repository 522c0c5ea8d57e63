// The equation notation read into per-character records, then written as
// the stored form with runs made here (equal neighbours joined, split at
// 255); and the stored form read back into the notation.
#include "eqbuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "bytewriter.h"

namespace tools {

namespace {

// The attributes one character carries; the defaults hold until the notation sets others. 122 is
// the code of the letter z, so text starts as c=z. The struct holds nothing but ints and so has no
// padding, which the memcmp of whole Attrs in dumpEquation relies on.
struct Attrs {
    int cls = 122;
    int size = 100;
    int font = -1;
    int style = 1;
    int styleClass = 0;
    int nx = 0, ny = 0;
    int e[4] = {0, 0, 0, 0};
};

struct Char {
    std::uint8_t byte;
    Attrs a;
};

// The seven values stored after the run arrays. A notation that leaves one out gets the default
// here.
struct Fields {
    int size = 12, gap = 20, zoom = 2, flags = 3, limit = 5, fontA = 0, fontB = 2;
};

// The names stand in the order of the slots in fieldOf, which pairs them by index. A new field
// needs an entry in both, the loop bound there raised, and a write and a read at the end of the
// stored form.
const char* const kFieldNames[] = {"size", "gap", "zoom", "flags", "limit", "fontA", "fontB"};
// The pointer leads into the caller's Fields, so the parser writes through it and the dump reads
// through it. An unknown name gives null.
int* fieldOf(Fields& f, const std::string& name) {
    int* slots[] = {&f.size, &f.gap, &f.zoom, &f.flags, &f.limit, &f.fontA, &f.fontB};
    for (int i = 0; i < 7; ++i)
        if (name == kFieldNames[i]) return slots[i];
    return nullptr;
}

// Returns false so that a parse error can be reported and returned in one statement; a null error
// drops the message.
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// A single character from x to ~ stands for its own code, 120 to 126: "z" gives 122. Other values
// are read as decimal, so "37" gives 37 and "5" gives 5.
int classOf(const std::string& v) {
    if (v.size() == 1 && std::strchr("xyz{|}~", v[0])) return static_cast<unsigned char>(v[0]);
    return std::atoi(v.c_str());
}

// Writes one attribute of all characters as a 16-bit run count, then value and length for each
// run; get picks the attribute. With no characters just the count 0 is written.
template <class Get>
void writeRuns(ByteWriter& out, const std::vector<Char>& chars, bool wide, Get get) {
    std::vector<std::pair<int, int>> runs;
    for (const Char& c : chars) {
        const int v = get(c.a);
        // The length is stored in one byte, so a full run is closed and a new one begun with the
        // same value: 300 equal characters become runs of 255 and 45.
        if (!runs.empty() && runs.back().first == v && runs.back().second < 255)
            ++runs.back().second;
        else
            runs.emplace_back(v, 1);
    }
    out.i16(static_cast<std::int16_t>(runs.size()));
    for (auto [v, n] : runs) {
        if (wide)
            out.i16(static_cast<std::int16_t>(v));
        else
            out.u8(static_cast<std::uint8_t>(v));
        out.u8(static_cast<std::uint8_t>(n));
    }
}

}  // namespace

// One pass over the notation collects the characters, each with a copy of the attributes in force,
// and the stored form is written after that. Braces emit bytes but open no scope: an attribute set
// inside a pair stays in force behind it. On failure result is left as it was.
bool buildEquation(std::string_view s, std::vector<std::uint8_t>& result, std::string* error) {
    Fields fields;
    Attrs now;
    std::vector<Char> chars;
    std::size_t i = 0;
    // Reads up to a stop character or the end of the text and leaves i on the stop. Callers that
    // need the stop must therefore test for the end before they step over it.
    auto word = [&](const char* stops) {
        std::string w;
        while (i < s.size() && !std::strchr(stops, s[i])) w += s[i++];
        return w;
    };
    // Braces and array dimensions take the attributes in force, but with class 0 and no
    // embellishments. dumpEquation recognises them by just that, so the two must change together.
    auto structural = [&](std::uint8_t b) {
        Attrs a = now;
        a.cls = 0;
        a.e[0] = a.e[1] = a.e[2] = a.e[3] = 0;
        chars.push_back({b, a});
    };
    while (i < s.size()) {
        const char c = s[i];
        // Blanks between tokens lay out the notation and make no character; a real space is
        // written \x20.
        if (c == ' ' || c == '\n' || c == '\t') {
            ++i;
        } else if (c == '!') {
            ++i;
            // The value runs to the next blank, so a field must be followed by one: in "!size=14
            // {" the brace is still read as a brace, without the space it would be swallowed with
            // the number.
            const std::string name = word("=");
            if (i >= s.size()) return fail(error, "field without a value: " + name);
            ++i;
            int* field = fieldOf(fields, name);
            if (!field) return fail(error, "unknown field " + name);
            *field = std::atoi(word(" \n\t").c_str());
        } else if (c == '{') {
            ++i;
            structural(30);
        } else if (c == '}') {
            ++i;
            structural(31);
        } else if (c == '<') {
            ++i;
            // Attributes change one by one in now; those not named keep their values. Each takes
            // effect at once, but characters already collected hold their own copies.
            while (i < s.size() && s[i] != '>') {
                if (s[i] == ' ') {
                    ++i;
                    continue;
                }
                const std::string key = word("=>");
                // Stopping at '>' instead of '=' means a key with no value, as in "<c>".
                if (i >= s.size() || s[i] != '=') return fail(error, "attribute without a value: " + key);
                ++i;
                const std::string v = word(" >");
                if (key == "c") now.cls = classOf(v);
                else if (key == "s") now.size = std::atoi(v.c_str());
                else if (key == "f") now.font = std::atoi(v.c_str());
                else if (key == "st") now.style = std::atoi(v.c_str());
                else if (key == "sc") now.styleClass = std::atoi(v.c_str());
                else if (key == "nx") now.nx = std::atoi(v.c_str());
                else if (key == "ny") now.ny = std::atoi(v.c_str());
                else if (key == "e") {
                    int k = 0;
                    // The numbers are separated by dots, and atoi stops at each dot: "3.17" gives
                    // 3, 17, 0, 0. An empty value sets all four to 0, which is how "e=" clears
                    // them; numbers after the fourth are ignored.
                    for (std::size_t p = 0; p < v.size() && k < 4;) {
                        now.e[k++] = std::atoi(v.c_str() + p);
                        const std::size_t dot = v.find('.', p);
                        p = dot == std::string::npos ? v.size() : dot + 1;
                    }
                    while (k < 4) now.e[k++] = 0;
                } else return fail(error, "unknown attribute " + key);
            }
            if (i >= s.size()) return fail(error, "attributes not closed");
            ++i;
        } else if (c == '\\') {
            ++i;
            if (i >= s.size()) return fail(error, "lone backslash");
            if (s[i] == 'x') {
                ++i;
                // Exactly two digits are taken, so text may follow directly: \x20a is a space and
                // then an a.
                if (i + 2 > s.size()) return fail(error, "short \\x");
                const std::string hex(s.substr(i, 2));
                i += 2;
                chars.push_back({static_cast<std::uint8_t>(std::strtol(hex.c_str(), nullptr, 16)), now});
            } else if (s[i] == 'T') {
                ++i;
                const int code = std::atoi(word(":").c_str());
                if (i >= s.size()) return fail(error, "template without a variant");
                ++i;
                const int variant = std::atoi(word(" /{}<\\").c_str());
                Attrs a = now;
                // A template is one character whose class is 32 plus the code and whose byte is
                // the variant: \T4:1 gives class 36 and byte 1.
                a.cls = 32 + code;
                chars.push_back({static_cast<std::uint8_t>(variant), a});
                // Rows and columns follow as two structural bytes, so /2x3 adds the bytes 2 and 3.
                // A slash is accepted here after any code, while dumpEquation looks for the two
                // bytes after codes 29 and 30.
                if (i < s.size() && s[i] == '/') {
                    ++i;
                    const int rows = std::atoi(word("x").c_str());
                    if (i >= s.size()) return fail(error, "array without columns");
                    ++i;
                    const int columns = std::atoi(word(" {}<\\").c_str());
                    structural(static_cast<std::uint8_t>(rows));
                    structural(static_cast<std::uint8_t>(columns));
                }
            } else {
                return fail(error, std::string("unknown escape \\") + s[i]);
            }
        } else if (c == '>' || c == '!') {
            return fail(error, std::string("stray ") + c);
        } else {
            ++i;
            chars.push_back({static_cast<std::uint8_t>(c), now});
        }
    }
    // The stored form has no tags: the count, all bytes, all classes, ten run arrays and the
    // fields are told apart by order alone, and dumpEquation reads them in this same order. An
    // empty notation gives 35 bytes: 4 for the count, 20 for ten empty arrays, 11 for the fields.
    ByteWriter out;
    out.u32(static_cast<std::uint32_t>(chars.size()));
    for (const Char& c : chars) out.u8(c.byte);
    for (const Char& c : chars) out.u8(static_cast<std::uint8_t>(c.a.cls));
    writeRuns(out, chars, true, [](const Attrs& a) { return a.nx; });
    writeRuns(out, chars, true, [](const Attrs& a) { return a.ny; });
    writeRuns(out, chars, true, [](const Attrs& a) { return a.size; });
    writeRuns(out, chars, true, [](const Attrs& a) { return a.font; });
    writeRuns(out, chars, false, [](const Attrs& a) { return a.style; });
    writeRuns(out, chars, false, [](const Attrs& a) { return a.styleClass; });
    for (int k = 0; k < 4; ++k) writeRuns(out, chars, false, [k](const Attrs& a) { return a.e[k]; });
    out.i16(static_cast<std::int16_t>(fields.size));
    out.i16(static_cast<std::int16_t>(fields.gap));
    out.i8(static_cast<std::int8_t>(fields.zoom));
    out.u8(static_cast<std::uint8_t>(fields.flags));
    out.i8(static_cast<std::int8_t>(fields.limit));
    out.i16(static_cast<std::int16_t>(fields.fontA));
    out.i16(static_cast<std::int16_t>(fields.fontB));
    result = std::move(out.bytes);
    return true;
}

// For notations that are part of the program: a mistake in one prints its message and aborts, so
// callers need no error path.
std::vector<std::uint8_t> equationBytes(std::string_view notation) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!buildEquation(notation, bytes, &error)) {
        std::fprintf(stderr, "equation notation: %s\n", error.c_str());
        std::abort();
    }
    return bytes;
}

namespace {

// Reads the bytes back into per-character records; false when they are
// short or a run array does not cover the characters.
struct Reader {
    // A reference, so the vector must outlive the reader.
    const std::vector<std::uint8_t>& b;
    std::size_t at = 0;
    // Once false it stays false, so a caller can make many reads and test once at the end.
    bool ok = true;
    // Reads n little-endian bytes, n being 1, 2 or 4. isSigned matters for one byte only; wider
    // values come out signed, so 9C FF gives -100. A read past the end returns 0 and does not
    // move.
    int take(int n, bool isSigned) {
        if (at + static_cast<std::size_t>(n) > b.size()) {
            ok = false;
            return 0;
        }
        int v = 0;
        if (n == 1)
            v = isSigned ? static_cast<std::int8_t>(b[at]) : b[at];
        else if (n == 2)
            v = static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
        else
            v = static_cast<int>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24));
        at += static_cast<std::size_t>(n);
        return v;
    }
    template <class Set>
    void runs(std::vector<Char>& chars, bool wide, Set set) {
        const int count = take(2, true);
        std::size_t pos = 0;
        for (int r = 0; r < count && ok; ++r) {
            // Narrow values are read as signed: a stored 200 becomes -56, which writeRuns turns
            // back into the same byte.
            const int v = wide ? take(2, true) : take(1, true);
            const int n = take(1, false);
            // A run that reaches past the last character is cut there; runs that end too early
            // fail the test below.
            for (int k = 0; k < n && pos < chars.size(); ++k) set(chars[pos++].a, v);
        }
        if (pos != chars.size()) ok = false;
    }
};

// "key=value", after a space unless it starts the text. The notation is
// appended piece by piece here and below, never as a literal put before a
// temporary string: g++ 12 inlines that into a copy it wrongly takes for an
// overlapping one (-Wrestrict).
void appendAttr(std::string& out, const char* key, const std::string& value) {
    if (!out.empty()) out += ' ';
    out += key;
    out += '=';
    out += value;
}

// Gives the "<...>" that leads from was to a, naming just what differs, or an empty string when
// nothing does. With first set all attributes are named, so the text does not lean on the
// defaults.
std::string attrText(const Attrs& a, const Attrs& was, bool first) {
    std::string out;
    auto put = [&](const char* key, int v, int old) {
        if (!first && v == old) return;
        appendAttr(out, key, std::to_string(v));
    };
    if (first || a.cls != was.cls) {
        // The inverse of classOf. Even '{' or '}' can stand here unescaped, since the parser ends
        // a value at a space or '>'.
        std::string v = (a.cls >= 120 && a.cls <= 126) ? std::string(1, static_cast<char>(a.cls)) : std::to_string(a.cls);
        appendAttr(out, "c", v);
    }
    put("s", a.size, was.size);
    put("f", a.font, was.font);
    put("st", a.style, was.style);
    put("sc", a.styleClass, was.styleClass);
    put("nx", a.nx, was.nx);
    put("ny", a.ny, was.ny);
    if (first || std::memcmp(a.e, was.e, sizeof a.e) != 0) {
        std::string e;
        // Stops at the first zero, as the parser fills the rest with zeros: 3, 17, 0, 0 becomes
        // "e=3.17", and four zeros become "e=".
        for (int k = 0; k < 4 && a.e[k]; ++k) {
            if (k) e += '.';
            e += std::to_string(a.e[k]);
        }
        appendAttr(out, "e", e);
    }
    if (out.empty()) return out;
    std::string marked = "<";
    marked += out;
    marked += '>';
    return marked;
}

}  // namespace

// Turns the stored form back into notation that buildEquation reads. An empty string means the
// bytes are short, the runs do not fit or an array's dimensions cannot be expressed. Bytes after
// the last field are not looked at.
std::string dumpEquation(const std::vector<std::uint8_t>& bytes) {
    Reader r{bytes};
    const int len = r.take(4, false);
    // The bytes and classes are indexed directly below, so both arrays must be known to fit first.
    // A count of 2^31 or more comes out negative and is refused here.
    if (!r.ok || len < 0 || bytes.size() < 4 + 2 * static_cast<std::size_t>(len)) return "";
    std::vector<Char> chars(static_cast<std::size_t>(len));
    for (int k = 0; k < len; ++k) chars[static_cast<std::size_t>(k)].byte = bytes[4 + static_cast<std::size_t>(k)];
    for (int k = 0; k < len; ++k) chars[static_cast<std::size_t>(k)].a.cls = bytes[4 + static_cast<std::size_t>(len + k)];
    // Moves the reader past the two arrays that were read without it.
    r.at = 4 + 2 * static_cast<std::size_t>(len);
    r.runs(chars, true, [](Attrs& a, int v) { a.nx = v; });
    r.runs(chars, true, [](Attrs& a, int v) { a.ny = v; });
    r.runs(chars, true, [](Attrs& a, int v) { a.size = v; });
    r.runs(chars, true, [](Attrs& a, int v) { a.font = v; });
    r.runs(chars, false, [](Attrs& a, int v) { a.style = v; });
    r.runs(chars, false, [](Attrs& a, int v) { a.styleClass = v; });
    for (int k = 0; k < 4; ++k) r.runs(chars, false, [k](Attrs& a, int v) { a.e[k] = v; });
    Fields f;
    f.size = r.take(2, true);
    f.gap = r.take(2, true);
    f.zoom = r.take(1, true);
    f.flags = r.take(1, false);
    f.limit = r.take(1, true);
    f.fontA = r.take(2, true);
    f.fontB = r.take(2, true);
    if (!r.ok) return "";
    std::string out;
    // All seven are written, defaults too; the space ends each value for the parser.
    for (const char* name : kFieldNames) {
        out += '!';
        out += name;
        out += '=';
        out += std::to_string(*fieldOf(f, name));
        out += ' ';
    }
    // The attributes in force: structural bytes carry the same ones with
    // class 0 and no embellishments, so those two are compared only at
    // characters.
    Attrs now;
    bool first = true;
    // Dimension bytes still to come after an array template. They may hold any value, so position
    // and not the byte marks them as structural.
    int skip = 0;
    for (const Char& c : chars) {
        const bool structuralByte = c.a.cls == 0 && c.a.e[0] == 0 && (skip > 0 || c.byte == 30 || c.byte == 31);
        Attrs want = c.a;
        if (structuralByte) {
            // Takes over the class and embellishments in force, so that a brace between two z
            // characters does not produce a switch to class 0 and back.
            want.cls = now.cls;
            std::memcpy(want.e, now.e, sizeof want.e);
        } else if (c.a.cls >= 32 && c.a.cls <= 119) {
            want.cls = now.cls;  // the template token gives its own class
        }
        out += attrText(want, now, first);
        first = false;
        now = want;
        if (structuralByte && skip > 0) {
            --skip;
            continue;  // written with its template
        }
        if (structuralByte) {
            out += c.byte == 30 ? "{" : "}";
        } else if (c.a.cls >= 32 && c.a.cls <= 119) {
            const int code = c.a.cls - 32;
            out += "\\T";
            out += std::to_string(code);
            out += ':';
            out += std::to_string(c.byte);
            if (code == 29 || code == 30) {
                // c refers to an element of chars, so the pointer difference is its index.
                const std::size_t at = static_cast<std::size_t>(&c - chars.data());
                if (at + 2 >= chars.size()) return "";
                out += '/';
                out += std::to_string(chars[at + 1].byte);
                out += 'x';
                out += std::to_string(chars[at + 2].byte);
                out += ' ';
                skip = 2;
                // The dimension bytes must carry what the builder gives them.
                for (int k = 1; k <= 2; ++k) {
                    // The notation has no place for attributes on the dimensions, so bytes that
                    // differ from what structural would make give up the whole dump. Having
                    // passed, they also add no attribute text when the loop reaches them.
                    Attrs d = chars[at + static_cast<std::size_t>(k)].a;
                    Attrs expect = now;
                    expect.cls = 0;
                    std::memset(expect.e, 0, sizeof expect.e);
                    if (std::memcmp(&d, &expect, sizeof d) != 0) return "";
                }
            } else {
                // The space ends the variant; without it a digit that follows as text would be
                // read into the number.
                out += " ";
            }
        } else if (c.byte > 32 && c.byte < 127 && !std::strchr("{}<>\\!", c.byte)) {
            // Printable characters stand for themselves except those the notation uses; these, the
            // space and bytes from 127 up go out in hex, a backslash as \x5C.
            out += static_cast<char>(c.byte);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c.byte);
            out += hex;
        }
    }
    return out;
}

// Twelve terms without templates, the six words used twice, with = and + in turn after them. The
// attributes change at each word and each sign, so runs stay short. The words set no f, so from
// the second on they keep the f=2 of the sign before.
std::string flatBenchmarkEquation() {
    std::string s = "{";
    const char* const words[] = {"x", "sin", "alpha", "y2", "cos", "z"};
    for (int i = 0; i < 12; ++i) {
        s += std::string("<c=z st=1>") + words[i % 6];
        s += i % 2 ? "<c=x st=0 f=2>+" : "<c=x st=0 f=2>=";
    }
    return s + "<c=y st=0>42}";
}

// Each entry nests templates in braces, with their parts as brace groups behind them. In
// \T29:2/3x3 the variant is 2 and nine cells follow for 3 rows and 3 columns; {b} and {c} name no
// f and keep the 3 set in the cell before.
std::vector<std::string> templateBenchmarkSet() {
    return {
        "{<f=0>a<c=x f=2>+<c=z>{\\T4:1 {<f=1>x<c=x f=2>-<c=z f=1>1}{<f=4>y<c=x f=2>+<c=z f=4>2}}}",
        "{{\\T6:0 {<f=5>3}{<f=0>x<c=x f=2>+<c=z f=0>1}}}",
        "{{\\T16:229 {<f=6>n}{<f=0>x{\\T8:0 {<f=0>i}}}{<f=6>i<c=x f=2>=<c=z f=6>1}}}",
        "{{\\T21:1 {<f=7>b}{<f=0>f(x)dx}{<f=7>a}}}",
        "{{\\T2:17 {\\T29:2/3x3 {<f=3>a}{b}{c}{<f=5>d}{e}{f}{<f=1>g}{h}{i}}}}",
        "{{\\T26:174 {<f=4>v<c=x f=2>+<c=z f=4>w}}}",
        "{<f=5>x{\\T9:0 {<f=7>i}{<f=1>2}}<c=x f=2>+<c=z f=0>y{\\T8:1 {<f=3>k}}}",
    };
}

// The template set uses f numbers 0 to 7 and this list has eight entries; Symbol stands at index
// 2, the number the signs + - = carry there.
std::vector<std::string> benchmarkFaces() {
    return {"Times New Roman", "Arial", "Symbol", "Courier New", "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono",
            "Nimbus Sans Narrow"};
}

}  // namespace tools
