/*
 * Turns a line-based text listing into a ProgramImage and an image back into such text. Reading
 * goes line by line: a splitter makes tokens, and the parser hands them to the statements of the
 * innermost open level (top level, module or procedure). Operands, shared variables, routes and
 * function references may name things declared further down, so they wait as tokens until the
 * module's "end" resolves them to indices. Printing walks the finished image and uses a name just
 * where reading would lead it back to the same index, otherwise #N. Both directions share the code
 * tables, the variable numbering and the rule for which variable table an operand addresses, so a
 * change to one side must be matched on the other.
 */
#include "listing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include "bodybuilder.h"
#include "document/encoding/numbers.h"
#include "document/info/docinfo.h"
#include "eqbuilder.h"
#include "interp/module/optable.h"
#include "objectlisting.h"

namespace tools {

namespace {

// --- shared vocabulary --------------------------------------------------------------------

struct NamedCode {
    const char* name;
    int code;
};

// The words a listing may use for type codes. A code without a word here, such as 4, is printed
// and read as a plain number.
constexpr NamedCode typeNames[] = {{"unset", 0}, {"datafile", 1}, {"string", 2},    {"bool", 3},
                                   {"real", 5},  {"complex", 7},  {"function", 16}, {"boolvector", 17}};
constexpr NamedCode kindNames[] = {{"unset", 0}, {"const", 1}, {"plain", 2}, {"matrix", 3}};

// Searches the table in order and falls back to the decimal code. codeOf takes numbers from 0 to
// 255 as well, so a byte without a word still has a form that can be read back.
std::string nameOfCode(const NamedCode* table, std::size_t n, int code) {
    for (std::size_t i = 0; i < n; ++i)
        if (table[i].code == code) return table[i].name;
    return std::to_string(code);
}

std::string typeName(int code) { return nameOfCode(typeNames, std::size(typeNames), code); }
std::string kindName(int code) { return nameOfCode(kindNames, std::size(kindNames), code); }

// Decides whether a name may stand without quotes. It must start with a letter or '_' and go on
// with letters, digits, '_', '.' or '$'. That keeps a bare name apart from "-" (no name), from #N
// (an index) and from key=value: a.b$1 stays bare, while 1a and x=y get quotes.
bool isIdentifier(const std::string& s) {
    if (s.empty() || s == "-" || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$')) return false;
    return s.back() != ':';
}

// Writes a text so that LineReader::split reads the same bytes back. Control bytes must be escaped
// because the parser works line by line, and a raw line feed would cut the text in two. The \x
// form has exactly two digits, so a line feed followed by 'b' becomes \x0ab and is read as 0a and
// then 'b'.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    // The unsigned type matters: with a signed char, byte 0xE9 would be negative and %02x would
    // print ffffffe9.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// An absent name is a bare "-". A present name whose text happens to be "-" is no identifier and
// so comes out in quotes, and nameFrom tells the two apart by the token's quoted flag.
std::string symbol(const NameImage& n) {
    if (!n.present) return "-";
    return isIdentifier(n.text) ? n.text : quoted(n.text);
}

std::string hex(const Bytes& b) { return hexText(b); }

// Seventeen significant digits are enough for toReal to get the same double back. The price is a
// longer text: 0.1 prints as 0.10000000000000001.
std::string number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// --- the token reader ---------------------------------------------------------------------------

struct Token {
    std::string key;  // before '=' in key=value, else empty
    // The word, or the part after '=', with its quotes removed and its escapes decoded.
    std::string text;
    // Set when the text stood in quotes. Readers need it to tell the text "-" from no name, and
    // the name "#1" from the index 1.
    bool quoted = false;
};

// Cuts a line into tokens without knowing any statement. It keeps no state between lines.
class LineReader {
public:
    // Blanks, tabs and carriage returns separate tokens. A quoted text may form a whole token or
    // the value of a key: x="a b" gives key x, text a b and quoted set. A blank or commented line
    // succeeds with no tokens. On failure, error holds the reason and the tokens read so far
    // remain in the vector.
    static bool split(const std::string& line, std::vector<Token>& tokens, std::string& error) {
        tokens.clear();
        std::size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
                continue;
            }
            // A ';' starts a comment just at the beginning of a token, so a;b is one word.
            if (c == ';') break;
            Token t;
            std::string raw;
            bool inKeyPart = true;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                // The first '=' after at least one character ends the key; later ones belong to
                // the value, so a=b=c gives key a and text b=c. A lone "=" has nothing before it
                // and stays a word, which is the mark variable() looks for before an initial
                // value.
                if (line[i] == '=' && inKeyPart && !raw.empty() && !t.quoted) {
                    t.key = raw;
                    raw.clear();
                    inKeyPart = false;
                    ++i;
                    continue;
                }
                if (line[i] == '"') {
                    // After key= the collected text is empty again, so key="text" passes here
                    // while ab"c" does not.
                    if (!raw.empty()) {
                        error = "a quote inside a word";
                        return false;
                    }
                    ++i;
                    bool closed = false;
                    while (i < line.size()) {
                        char q = line[i++];
                        if (q == '"') {
                            closed = true;
                            break;
                        }
                        if (q == '\\' && i < line.size()) {
                            char e = line[i++];
                            if (e == 'n') {
                                raw += '\n';
                            } else if (e == 't') {
                                raw += '\t';
                            } else if (e == 'x' && i + 1 < line.size() + 1 && i + 2 <= line.size()) {
                                raw += static_cast<char>(std::strtol(line.substr(i, 2).c_str(), nullptr, 16));
                                i += 2;
                            } else if (e == 'o' && i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
                                // \oN: the anchor of object N of the document.
                                std::size_t digits = i;
                                // Digits are taken greedily up to five, so \o12 is the anchor of
                                // object 12 and not that of object 1 followed by a 2.
                                while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])) &&
                                       digits - i < 5)
                                    ++digits;
                                // The anchor goes into the text as raw bytes, zero bytes included,
                                // so it is appended by its range and not as a C string.
                                // PendingDocument::body later searches for these same bytes.
                                const Bytes anchor = code::object(std::atoi(line.substr(i, digits - i).c_str()));
                                raw.append(anchor.begin(), anchor.end());
                                i = digits;
                            } else {
                                raw += e;
                            }
                        } else {
                            raw += q;
                        }
                    }
                    if (!closed) {
                        error = "a text without its closing quote";
                        return false;
                    }
                    t.quoted = true;
                    // A closing quote must be followed by a blank or the end of the line. This
                    // holds for comments too: a ';' directly after the quote is an error.
                    if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                        error = "text after a closing quote";
                        return false;
                    }
                    break;
                }
                raw += line[i++];
            }
            // The token is stored even when its text is empty, so "" counts as a paragraph or
            // value and x= gives key x with an empty text.
            t.text = raw;
            tokens.push_back(t);
        }
        return true;
    }
};

// --- parsing ------------------------------------------------------------------------------------

// A Report or Draft given by paragraphs and object statements: a plain
// document with the objects, whose colour table holds the colours the
// objects added.
struct PendingDocument {
    // The decoded texts in the order given, with anchors still in their plain form. The numbered
    // form is put in by body() on a copy.
    std::vector<std::string> paragraphs;
    // The stored records in statement order; the position of a record here is the N that \oN
    // refers to.
    std::vector<Bytes> objects;
    // Per object: an equation's number (-1 unnumbered), or -2 for any
    // other object. Equations no paragraph anchors end the last paragraph.
    std::vector<int> equations;
    // Made by owner() at the first object statement. While it is null, body() keeps the colours
    // that plainBody gives.
    std::unique_ptr<qDocInfo> info;

    // Tells a document built from statements from one given as hexadecimal bytes, since the latter
    // leaves both lists empty.
    bool given() const { return !paragraphs.empty() || !objects.empty(); }
    // Creates the document information on first use and returns the same one afterwards, so the
    // colours added by one object are there for the next.
    qDocInfo& owner() {
        if (!info) {
            info = std::make_unique<qDocInfo>();
            info->unitsInch = 1;  // as a plain document counts
            info->colorTable.clear();
            // The table starts with the plain document's own colours at their usual positions, and
            // the first user entry is set just behind them. body() later replaces the image's
            // colours with this whole table, so leaving these out would change what the plain
            // document's colour numbers mean.
            const BodyImage plain = plainBody({});
            for (std::size_t i = 0; i < plain.colors.size(); ++i)
                info->colorTable.setEntry(static_cast<int>(i), plain.colors[i][0], plain.colors[i][1], plain.colors[i][2]);
            info->colorTable.setFirstUser(static_cast<int>(plain.colors.size()));
        }
        return *info;
    }
    // Builds the bytes afresh from the paragraphs and objects gathered so far and changes neither.
    // It can therefore run after each statement, and an equation may be declared before or after
    // the paragraph that anchors it.
    Bytes body() const {
        std::vector<std::string> texts = paragraphs;
        for (std::size_t k = 0; k < equations.size(); ++k) {
            if (equations[k] == -2) continue;
            const Bytes plain = code::object(static_cast<int>(k));
            // An equation with a number has a different anchor, which carries both the number and
            // the object index. For an unnumbered one the two anchors are equal, and the search
            // below then just finds out whether a paragraph holds it.
            const Bytes anchor = equations[k] >= 0 ? code::equation(equations[k], static_cast<int>(k)) : plain;
            const std::string from(plain.begin(), plain.end()), to(anchor.begin(), anchor.end());
            bool found = false;
            for (std::string& t : texts)
                for (std::size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size())) {
                    // The search goes on behind the inserted bytes. An unnumbered equation's
                    // anchor is replaced by itself, so searching again from the same place would
                    // not end.
                    t.replace(at, from.size(), to);
                    found = true;
                }
            if (!found) {
                // Without paragraphs, an empty one is made to carry the anchor.
                if (texts.empty()) texts.emplace_back();
                texts.back() += to;
            }
        }
        BodyImage b = plainBody(texts);
        b.objects = objects;
        // The whole colour table replaces the plain colours, so colours the objects added while
        // their records were built are stored with the document.
        if (info) {
            b.colors.clear();
            for (int i = 0; i < info->colorTable.count(); ++i) {
                const qColorEntry& e = info->colorTable.colourOf(i);
                b.colors.push_back({e.red, e.green, e.blue});
            }
        }
        return bodyBytes(b);
    }
};

// Thrown by the parsing helpers for a mistake in the listing. It carries no line, since
// Parser::parse adds lineNo_ when it catches it.
struct Failure {
    std::string message;
};

// Reads a whole text as an integer within lo to hi, both included. Base 0 lets the prefix choose
// the notation: 0x10 is 16, 010 is octal 8 and 10 is ten. Trailing characters are refused through
// *end, and a value too long for long long is clamped by strtoll to a limit that lies outside the
// ranges used here.
long long toInteger(const std::string& s, long long lo, long long hi, const char* what) {
    if (s.empty()) throw Failure{std::string("missing ") + what};
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 0);
    if (*end || v < lo || v > hi) throw Failure{std::string("bad ") + what + " \"" + s + "\""};
    return v;
}

// The reverse of nameOfCode. Words are tried first, then a number from 0 to 255, so for a type
// "function", 16 and 0x10 mean the same.
int codeOf(const NamedCode* table, std::size_t n, const std::string& s, const char* what) {
    for (std::size_t i = 0; i < n; ++i)
        if (s == table[i].name) return table[i].code;
    return static_cast<int>(toInteger(s, 0, 255, what));
}

int typeCode(const std::string& s) { return codeOf(typeNames, std::size(typeNames), s, "type"); }

// Two digits make one byte, and "-" stands for no bytes, which is how variableText writes empty
// data.
Bytes fromHex(const std::string& s) {
    Bytes b;
    if (s == "-") return b;
    if (s.size() % 2) throw Failure{"hex bytes come in pairs of digits"};
    for (std::size_t i = 0; i < s.size(); i += 2) {
        // Both digits are checked first because strtol alone would accept a sign or a blank, as in
        // "+1".
        if (!std::isxdigit(static_cast<unsigned char>(s[i])) || !std::isxdigit(static_cast<unsigned char>(s[i + 1])))
            throw Failure{"bad hex digit"};
        b.push_back(static_cast<std::uint8_t>(std::strtol(s.substr(i, 2).c_str(), nullptr, 16)));
    }
    return b;
}

// The reverse of symbol(): a bare "-" gives an absent name, a quoted one the name "-".
NameImage nameFrom(const Token& t) {
    if (!t.quoted && t.text == "-") return {};
    return NameImage{true, t.text};
}

// The whole text must be a number; an empty text fails although strtod itself would raise no error
// for it.
double toReal(const std::string& s) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end) throw Failure{"bad number \"" + s + "\""};
    return v;
}

// Copies the value in the machine's own byte order. literalOf reads it back with memcpy in the
// same order.
void appendRaw(Bytes& b, const void* p, std::size_t n) {
    const auto* c = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), c, c + n);
}

// Which variable table a variable operand addresses; both sides of the
// listing follow the same rule.
enum class Table { frame, main };

// Follows the ops in the order they are listed, not along jumps. The main table stays selected
// until SELECT_FRAME_VARS or a CALL. Callers run it after handling an op's own operand, so a
// selection takes effect from the next op on.
void trackSelection(int code, Table& table) {
    if (code == static_cast<int>(qOp::SELECT_MAIN_VARS)) table = Table::main;
    if (code == static_cast<int>(qOp::SELECT_FRAME_VARS) || code == static_cast<int>(qOp::CALL)) table = Table::frame;
}

// Returns the first present name that matches, or -1. With the names x, y, x the text x means
// index 0, so the printers write the last one as #2. Absent names do not match, not even an empty
// text.
int findName(const std::vector<NameImage>& names, const std::string& s) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].present && names[i].text == s) return static_cast<int>(i);
    return -1;
}

// Lists a procedure's variables in the order its operands count them. With arguments, the first
// variable comes first, then the parameters, then the other variables: variables r and a with
// parameters p and q give r=0, p=1, q=2, a=3. Without arguments it is the plain variable list.
// Kinds other than 13 give an empty list.
std::vector<NameImage> variableNames(const ProcImage& p) {
    std::vector<NameImage> names;
    if (p.kind != 13) return names;
    if (p.argCount < 0) {
        for (const VarImage& v : p.vars) names.push_back({v.hasName, v.name});
        return names;
    }
    std::size_t next = 0;
    if (!p.vars.empty()) {
        names.push_back({p.vars[0].hasName, p.vars[0].name});
        ++next;
    }
    for (const NameImage& n : p.paramNames) names.push_back(n);
    for (; next < p.vars.size(); ++next) names.push_back({p.vars[next].hasName, p.vars[next].name});
    return names;
}

// Stubs give an absent name instead of being skipped, so a position here equals the index in
// m.procs.
std::vector<NameImage> procNames(const ModuleImage& m) {
    std::vector<NameImage> names;
    for (const ProcImage& p : m.procs) names.push_back(p.stub ? NameImage{} : p.name);
    return names;
}

// Unnamed globals keep their place, so a position here is the index an operand stores.
std::vector<NameImage> globalNames(const ModuleImage& m) {
    std::vector<NameImage> names;
    for (const VarImage& v : m.globals) names.push_back({v.hasName, v.name});
    return names;
}

// An op as written. Its operand may name a label, procedure or global that comes later, so it is
// turned into a number by resolveOps at the end of the module.
struct PendingOp {
    std::string mnemonic;
    Token operand;
    bool hasOperand = false;
    // Set for the form "op CODE OPERAND", where mnemonic holds the code as a number and no name
    // lookup takes place.
    bool raw = false;
    // Where the op stood, so that a failure found at the module's end can point to it.
    int line = 0;
};

// A procedure while its lines are read. Whatever depends on the whole module or the whole body,
// such as operands, label numbers and sizes, stays here until finishModule completes the image.
struct PendingProc {
    ProcImage image;
    std::vector<PendingOp> body;
    // Runs parallel to expressionNames: entry i holds the ops of the expression named by entry i
    // there.
    std::vector<std::vector<PendingOp>> expressions;
    std::vector<std::string> expressionNames;
    // Names from the "labels" statement, which come first in the numbering. The labels left over
    // follow in definitionOrder.
    std::vector<std::string> labelOrder;
    std::vector<std::string> definitionOrder;
    // Maps a label to the number of body ops before it. A label behind the last op thus has the
    // size of the body as its position.
    std::map<std::string, std::uint32_t> labelAt;
    // Values the listing states outright. Where one is empty, finishModule puts in the computed
    // value.
    std::optional<std::int16_t> stack, indexStack, vars;
    // Set by the first "expr" and kept until "endproc", so the body's ops have to come before the
    // expressions.
    bool inExpression = false;
    int line = 0;
};

// A function reference written with procedure names, resolved once the
// module's procedures are known: variable `var` of procedure `proc` (-1: of
// the module's globals).
struct PendingReference {
    int proc = -1;
    // A position in the declared variables (globals or vars), not in the operand numbering of
    // variableNames.
    std::size_t var = 0;
    Token target, receiver;
    std::uint32_t param = 0;
    int line = 0;
};

// A module while it is read. image.procs stays empty until finishModule copies the procedures in,
// so while lines are read the procedure count is procs.size() of this struct.
struct PendingModule {
    ModuleImage image;
    std::vector<PendingProc> procs;
    std::vector<PendingReference> references;
    // The variable's token with its line. The main procedure that declares it may come later in
    // the module.
    std::vector<std::pair<Token, int>> shared;
    // Both ends of a route are procedures by name or #N, resolved once the procedures are known.
    struct Route {
        Token first, second;
        std::int32_t value;
        int line;
    };
    std::vector<Route> routes;
};

// Reads one listing. Two optionals hold the state: module_ is set between "program" or "module"
// and "end", and proc_ between "proc" or "dllproc" and "endproc". The state is not cleared between
// texts, so a parser serves for one call of parse.
class Parser {
public:
    explicit Parser(ListingError& error) : error_(error) {}

    // Splits and handles one line at a time. The first Failure ends the reading, and its message
    // goes to the caller's error together with lineNo_; no partial program is returned.
    std::optional<ProgramImage> parse(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        try {
            while (std::getline(in, line)) {
                ++lineNo_;
                std::string problem;
                if (!LineReader::split(line, t_, problem)) throw Failure{problem};
                if (!t_.empty()) statement();
            }
            // An open procedure implies an open module, so a listing that breaks off before
            // "endproc" is caught here as well.
            if (module_) throw Failure{"the listing ends inside a module (no \"end\")"};
            if (program_.modules.empty()) throw Failure{"the listing has no program"};
            return program_;
        } catch (const Failure& f) {
            error_.line = lineNo_;
            error_.message = f.message;
            return std::nullopt;
        }
    }

private:
    // Gives the whole token for callers that need its key or quoted flag; word() gives just the
    // text. Both turn a token that is not there into a Failure.
    const Token& tok(std::size_t i, const char* what) {
        if (i >= t_.size()) throw Failure{std::string("missing ") + what};
        return t_[i];
    }

    const std::string& word(std::size_t i, const char* what) {
        if (i >= t_.size()) throw Failure{std::string("missing ") + what};
        return t_[i].text;
    }

    // The innermost open level decides what a word means: "raw" inside a procedure goes to that
    // procedure, and outside of one to the module.
    void statement() {
        const std::string& head = t_[0].text;
        if (t_[0].quoted) throw Failure{"a line cannot start with a text"};
        if (!module_) {
            topLevel(head);
            return;
        }
        if (proc_) {
            procLine(head);
            return;
        }
        moduleLine(head);
    }

    // Statements outside a module. The document statements write straight into the program, while
    // "program" and "module" open a module that joins the list at its "end".
    void topLevel(const std::string& head) {
        if (head == "flags") {
            program_.flags = static_cast<std::uint32_t>(toInteger(word(1, "flags"), 0, 0xFFFFFFFFll, "flags"));
        } else if (head == "codemode") {
            program_.codeMode = static_cast<std::uint32_t>(toInteger(word(1, "code mode"), 0, 0xFFFFFFFFll, "code mode"));
        } else if (head == "input") {
            program_.inputFile = word(1, "input file");
        } else if (head == "report" || head == "draft") {
            // May be repeated: the paragraphs add up, and the body is rebuilt with each statement.
            documentParagraphs(head == "report" ? report_ : draft_, head == "report" ? program_.report : program_.draft);
        } else if (head == "reportobject" || head == "draftobject") {
            documentObject(head == "reportobject" ? report_ : draft_,
                           head == "reportobject" ? program_.report : program_.draft);
        } else if (head == "reportbody" || head == "draftbody") {
            Bytes& body = head == "reportbody" ? program_.report : program_.draft;
            // Bytes are given once, on a single line. This refuses a second such line as well as
            // one that follows paragraphs or objects.
            if (!body.empty()) throw Failure{"the document is given twice"};
            for (std::size_t i = 1; i < t_.size(); ++i) {
                Bytes b = fromHex(t_[i].text);
                body.insert(body.end(), b.begin(), b.end());
            }
        } else if (head == "program" || head == "module") {
            // Finished modules are in the list by now, so an empty list means this is the first.
            // The first must be "program" and later ones "module"; either word in the wrong place
            // makes the two sides differ.
            if ((head == "program") != program_.modules.empty())
                throw Failure{"the first module is the \"program\", the others are \"module NAME\""};
            module_.emplace();
            if (head == "module") module_->image.name = word(1, "module name");
        } else {
            throw Failure{"unknown statement \"" + head + "\""};
        }
    }

    // A plain document of the paragraphs given so far (each a text).
    void documentParagraphs(PendingDocument& doc, Bytes& body) {
        // A body that exists without recorded paragraphs or objects came from hexadecimal bytes,
        // and paragraphs cannot be added to those.
        if (!body.empty() && !doc.given()) throw Failure{"the document is given twice"};
        for (std::size_t i = 1; i < t_.size(); ++i) {
            if (!t_[i].quoted) throw Failure{"a paragraph is a text in double quotes"};
            doc.paragraphs.push_back(t_[i].text);
        }
        body = doc.body();
    }

    // An object of the document, written by its class; the colours it adds
    // go into the document's colour table.
    void documentObject(PendingDocument& doc, Bytes& body) {
        if (!body.empty() && !doc.given()) throw Failure{"the document is given twice"};
        std::vector<ObjectWord> words;
        // Words from the third on go to objectRecord as they are, with key and quoted flag, since
        // their meaning depends on the kind of object.
        for (std::size_t i = 2; i < t_.size(); ++i) words.push_back({t_[i].key, t_[i].text, t_[i].quoted});
        Bytes record;
        std::string why;
        const std::string kind = word(1, "object kind");
        if (!objectRecord(kind, words, doc.owner(), record, why)) throw Failure{why};
        doc.objects.push_back(std::move(record));
        // The number is read from the same words again because the anchor in the text needs it. -2
        // keeps body() from treating other objects as equations, whose anchors it would otherwise
        // append to the text.
        int number = -2;
        if (kind == "equation") {
            number = -1;
            for (const ObjectWord& w : words)
                if (w.key == "number") number = static_cast<int>(toInteger(w.text, 0, 32767, "equation number"));
        }
        // Pushed together with the record, so that the two lists keep the same indices.
        doc.equations.push_back(number);
        body = doc.body();
    }

    // Statements of a module outside a procedure. "proc" and "dllproc" open a procedure, while
    // "ref" and "stub" are complete on their own line and join the list at once.
    void moduleLine(const std::string& head) {
        ModuleImage& m = module_->image;
        if (head == "end") {
            finishModule();
        } else if (head == "folder") {
            m.folder = word(1, "folder");
        } else if (head == "import") {
            m.imports.push_back({word(1, "module name"), word(2, "module file")});
        } else if (head == "nocode") {
            m.hasCode = false;
        } else if (head == "global") {
            m.globals.push_back(variable(1));
            // Must follow the push, since the index noted is that of the last global.
            notePendingReference(-1, m.globals.size() - 1);
        } else if (head == "shared") {
            // Just checks that the token is there before t_[1] is used directly.
            word(1, "variable");
            module_->shared.push_back({t_[1], lineNo_});
        } else if (head == "route") {
            // Checking the last of the three tokens makes the direct use of t_[1] to t_[3] valid.
            word(3, "route value");
            module_->routes.push_back(
                {t_[1], t_[2], static_cast<std::int32_t>(toInteger(t_[3].text, INT32_MIN, INT32_MAX, "route value")), lineNo_});
        } else if (head == "dll") {
            m.dlls.push_back(nameFrom(tok(1, "name")));
        } else if (head == "raw") {
            for (std::size_t i = 1; i < t_.size(); ++i) {
                Bytes b = fromHex(t_[i].text);
                m.rawAfter.insert(m.rawAfter.end(), b.begin(), b.end());
            }
        } else if (head == "count") {
            // Stated counts are kept beside the lists and do not change them.
            for (std::size_t i = 1; i < t_.size(); ++i) {
                auto v = static_cast<std::int32_t>(toInteger(t_[i].text, INT32_MIN, INT32_MAX, "count"));
                const std::string& k = t_[i].key;
                if (k == "procs") m.procCountOverride = v;
                else if (k == "globals") m.globalCountOverride = v;
                else if (k == "shared") m.sharedCountOverride = v;
                else if (k == "routes") m.routeCountOverride = v;
                else if (k == "dlls") m.dllCountOverride = v;
                else throw Failure{"unknown count \"" + k + "\""};
            }
        } else if (head == "proc" || head == "dllproc") {
            proc_.emplace();
            proc_->line = lineNo_;
            ProcImage& p = proc_->image;
            // Kind 13 is a procedure with a body of ops, kind 15 one of a library, described by
            // "desc" lines.
            p.kind = head == "proc" ? 13 : 15;
            p.name = nameFrom(tok(1, "name"));
            // A "proc" without args= counts as one without an argument list (-1), the same as with
            // "main"; a "dllproc" starts at zero arguments.
            p.argCount = head == "proc" ? -1 : 0;
            bool declaredArgs = false;
            for (std::size_t i = 2; i < t_.size(); ++i) {
                const Token& t = t_[i];
                if (t.key.empty() && t.text == "main") p.argCount = -1;
                else if (t.key == "args") p.argCount = static_cast<std::int16_t>(toInteger(t.text, -1, 32766, "argument count")), declaredArgs = true;
                else if (t.key == "types") p.argTypes = typeList(t.text);
                else if (t.key == "vars") proc_->vars = static_cast<std::int16_t>(toInteger(t.text, -32768, 32767, "variable count"));
                else if (t.key == "alias" && p.kind == 15) p.alias = nameFrom(Token{"", t.text, t.quoted});
                else if (t.key == "pops" && p.kind == 15) p.callerPops = static_cast<std::int16_t>(toInteger(t.text, -32768, 32767, "pops"));
                else if (t.key == "dll" && p.kind == 15) p.dllIndex = static_cast<std::int16_t>(toInteger(t.text, -32768, 32767, "library index"));
                else throw Failure{"unknown procedure option \"" + (t.key.empty() ? t.text : t.key) + "\""};
            }
            // The type list has one entry more than the arguments, so args=2 without types= gives
            // three entries of code 0 (unset). finishModule insists on this length.
            if (p.kind == 13 && declaredArgs && p.argCount >= 0 && p.argTypes.empty())
                p.argTypes.assign(static_cast<std::size_t>(p.argCount) + 1, 0);
        } else if (head == "ref") {
            PendingProc pp;
            ProcImage& p = pp.image;
            // A procedure of kind 14 has no lines of its own and no "endproc"; finishModule leaves
            // its counts as they are given here.
            p.kind = 14;
            p.name = nameFrom(tok(1, "name"));
            p.argCount = -1;
            for (std::size_t i = 2; i < t_.size(); ++i) {
                const Token& t = t_[i];
                if (t.key == "args") p.argCount = static_cast<std::int16_t>(toInteger(t.text, -1, 32766, "argument count"));
                else if (t.key == "types") p.argTypes = typeList(t.text);
                else if (t.key == "vars") p.varCount = static_cast<std::int16_t>(toInteger(t.text, -32768, 32767, "variable count"));
                else throw Failure{"unknown reference option \"" + t.text + "\""};
            }
            if (p.argCount >= 0 && p.argTypes.empty()) p.argTypes.assign(static_cast<std::size_t>(p.argCount) + 1, 0);
            module_->procs.push_back(std::move(pp));
        } else if (head == "stub") {
            PendingProc pp;
            // A stub holds a place in the numbering, so that the procedures after it keep their
            // indices.
            pp.image.stub = true;
            pp.image.kind = static_cast<std::uint8_t>(toInteger(word(1, "stub kind"), 0, 127, "stub kind"));
            module_->procs.push_back(std::move(pp));
        } else {
            throw Failure{"unknown module statement \"" + head + "\""};
        }
    }

    // Keeps the names of the function reference just read, if it was one.
    void notePendingReference(int proc, std::size_t var) {
        if (!reference_) return;
        reference_->proc = proc;
        reference_->var = var;
        module_->references.push_back(*reference_);
        reference_.reset();
    }

    // Splits at commas. The loop also runs at the end of the text, so an empty list or a trailing
    // comma yields an empty item, which typeCode refuses; "real,string" gives 5 and 2.
    std::vector<std::uint8_t> typeList(const std::string& s) {
        std::vector<std::uint8_t> types;
        std::size_t at = 0;
        while (at <= s.size()) {
            std::size_t comma = s.find(',', at);
            std::string item = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            types.push_back(static_cast<std::uint8_t>(typeCode(item)));
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        return types;
    }

    // Reads NAME TYPE and then options in free order, with at as the position of the name. A
    // function reference given by names leaves its tokens in reference_, and the caller must pass
    // them on with notePendingReference.
    VarImage variable(std::size_t at) {
        reference_.reset();
        VarImage v;
        NameImage n = nameFrom(tok(at, "name"));
        v.hasName = n.present;
        v.name = n.text;
        // The type is read before the options because a literal and the reference words are
        // checked against it.
        v.type = static_cast<std::uint8_t>(typeCode(word(at + 1, "variable type")));
        // Records that a value was given in some form, which decides the default flags below.
        bool data = false;
        std::optional<std::uint8_t> flags;
        for (std::size_t i = at + 2; i < t_.size(); ++i) {
            const Token& t = t_[i];
            if (t.key.empty() && !t.quoted && t.text == "=") {
                literal(v, word(i + 1, "initial value"), t_[i + 1].quoted);
                data = true;
                // Skips the value, which would otherwise be read again as an option.
                ++i;
            } else if (t.key == "rank") {
                v.dimCount = static_cast<std::int8_t>(toInteger(t.text, -128, 127, "rank"));
            } else if (t.key == "dims") {
                v.dims.clear();
                std::size_t p = 0;
                while (p <= t.text.size()) {
                    std::size_t comma = t.text.find(',', p);
                    v.dims.push_back(static_cast<std::uint32_t>(
                        toInteger(t.text.substr(p, comma == std::string::npos ? std::string::npos : comma - p), 0,
                                  0xFFFFFFFFll, "extent")));
                    if (comma == std::string::npos) break;
                    p = comma + 1;
                }
                // The rank follows from the extents: dims=2,3 gives rank 2.
                v.dimCount = static_cast<std::int8_t>(v.dims.size());
                data = true;
            } else if (t.key == "data") {
                v.data = fromHex(t.text);
                data = true;
            } else if (t.key == "flags") {
                flags = static_cast<std::uint8_t>(toInteger(t.text, 0, 255, "flags"));
            } else if (t.key == "target" || t.key == "receiver" || t.key == "param") {
                if (v.type != 16) throw Failure{"only a function variable names a target, receiver and parameter"};
                // The three words may come in any order, and the first of them creates the
                // reference.
                if (!reference_) reference_.emplace();
                if (t.key == "target") reference_->target = t;
                else if (t.key == "receiver") reference_->receiver = t;
                else reference_->param = static_cast<std::uint32_t>(toInteger(t.text, 0, 0xFFFFFFFFll, "parameter position"));
                data = true;
            } else if (t.key.empty() && !t.quoted) {
                v.kind = static_cast<std::uint8_t>(codeOf(kindNames, std::size(kindNames), t.text, "kind"));
            } else {
                throw Failure{"unknown variable option \"" + (t.key.empty() ? t.text : t.key) + "\""};
            }
        }
        // Target and receiver are required, while the parameter position stays 0 if not given.
        if (reference_) {
            if (reference_->target.text.empty() || reference_->receiver.text.empty())
                throw Failure{"a function reference names its target and its receiver"};
            if (!v.dims.empty() || !v.data.empty()) throw Failure{"a function reference is given by names or by dims=, not both"};
            // The words stand in until the names are resolved.
            v.dims.assign(4, 0);
            v.dimCount = 4;
            // A name that cannot be resolved at the module's end is then reported at this line.
            reference_->line = lineNo_;
        }
        // The default is 0x03, or 0x13 when a value was given; flags= overrides both. variableText
        // leaves out exactly these defaults, so the two places must agree.
        v.flags = flags.value_or(static_cast<std::uint8_t>(0x03 | (data ? 0x10 : 0)));
        // Extents and bytes are dropped when the variable carries no data, but dimCount stays.
        // variableText then writes it as rank=.
        if (!v.withData()) {
            v.dims.clear();
            v.data.clear();
        }
        return v;
    }

    // Stores a scalar value in the byte form that literalOf reads, replacing earlier bytes and
    // extents and setting the rank to 0.
    void literal(VarImage& v, const std::string& s, bool isText) {
        v.data.clear();
        v.dims.clear();
        v.dimCount = 0;
        if (v.type == 2) {
            if (!isText) throw Failure{"a string variable takes a text in quotes"};
            // A string is stored as a two-byte length, its characters and a closing zero that the
            // length does not count: "ab" takes 2 + 2 + 1 = 5 bytes.
            std::uint16_t n = static_cast<std::uint16_t>(s.size());
            appendRaw(v.data, &n, 2);
            appendRaw(v.data, s.data(), s.size());
            v.data.push_back(0);
        } else if (v.type == 3) {
            if (s != "true" && s != "false") throw Failure{"a boolean takes true or false"};
            v.data.push_back(s == "true" ? 1 : 0);
        } else if (v.type == 5) {
            double d = toReal(s);
            appendRaw(v.data, &d, 8);
        } else if (v.type == 7) {
            std::size_t comma = s.find(',');
            // Five characters is the shortest form, as in (1,2). Blanks inside would split an
            // unquoted value into several tokens.
            if (s.size() < 5 || s.front() != '(' || s.back() != ')' || comma == std::string::npos)
                throw Failure{"a complex value is written (re,im)"};
            // For (1,2) the comma is at position 2, so the real part is the one character from
            // position 1 and the imaginary part the 5 - 2 - 2 = 1 character from position 3.
            double re = toReal(s.substr(1, comma - 1));
            double im = toReal(s.substr(comma + 1, s.size() - comma - 2));
            appendRaw(v.data, &re, 8);
            appendRaw(v.data, &im, 8);
        } else {
            throw Failure{"only string, bool, real and complex scalars have literals; use data="};
        }
    }

    // Statements inside a procedure. Library procedures have their own small set and return before
    // the ops are considered; in a "proc", a line that is neither a known statement nor a label
    // must be an op.
    void procLine(const std::string& head) {
        PendingProc& p = *proc_;
        ProcImage& img = p.image;
        if (head == "endproc") {
            // The procedure gets its index here, by its place in the list.
            module_->procs.push_back(std::move(*proc_));
            proc_.reset();
            return;
        }
        if (img.kind == 15) {
            if (head == "desc") {
                DescImage d;
                d.cType = static_cast<std::uint8_t>(toInteger(word(1, "C type"), 0, 255, "C type"));
                d.dims = static_cast<std::uint8_t>(toInteger(word(2, "dimensions"), 0, 255, "dimensions"));
                d.byValue = static_cast<std::uint8_t>(toInteger(word(3, "by-value flag"), 0, 255, "by-value flag"));
                d.size1 = static_cast<std::uint32_t>(toInteger(word(4, "size"), 0, 0xFFFFFFFFll, "size"));
                d.size2 = static_cast<std::uint32_t>(toInteger(word(5, "size"), 0, 0xFFFFFFFFll, "size"));
                // -1 means no count was stated. finishModule then uses the number of callback
                // entries for a function type and 0 for the others.
                d.entries = -1;
                if (t_.size() > 6 && t_[6].key == "entries")
                    d.entries = static_cast<std::int16_t>(toInteger(t_[6].text, -32768, 32767, "entry count"));
                img.descs.push_back(d);
            } else if (head == "back") {
                // A callback entry belongs to the last descriptor read, so the order of the lines
                // matters.
                if (img.descs.empty()) throw Failure{"\"back\" belongs to a preceding \"desc\""};
                qBackFunc::Entry e;
                e.cType = static_cast<std::uint8_t>(toInteger(word(1, "C type"), 0, 255, "C type"));
                e.dims = static_cast<std::uint8_t>(toInteger(word(2, "dimensions"), 0, 255, "dimensions"));
                e.byValue = static_cast<std::uint8_t>(toInteger(word(3, "by-value flag"), 0, 255, "by-value flag"));
                e.sizeMode = static_cast<std::int8_t>(toInteger(word(4, "size mode"), -128, 127, "size mode"));
                e.size1 = static_cast<std::uint32_t>(toInteger(word(5, "size"), 0, 0xFFFFFFFFll, "size"));
                e.size2 = static_cast<std::uint32_t>(toInteger(word(6, "size"), 0, 0xFFFFFFFFll, "size"));
                img.descs.back().callback.push_back(e);
            } else if (head == "var") {
                img.vars.push_back(variable(1));
                // The open procedure is not in the list yet, and nothing else can join before its
                // "endproc", so the list's present size is the index it will get.
                notePendingReference(static_cast<int>(module_->procs.size()), img.vars.size() - 1);
            } else if (head == "raw") {
                for (std::size_t i = 1; i < t_.size(); ++i) {
                    Bytes b = fromHex(t_[i].text);
                    img.rawAfter.insert(img.rawAfter.end(), b.begin(), b.end());
                }
            } else {
                throw Failure{"unknown library procedure statement \"" + head + "\""};
            }
            return;
        }
        if (head == "var") {
            img.vars.push_back(variable(1));
            notePendingReference(static_cast<int>(module_->procs.size()), img.vars.size() - 1);
        } else if (head == "param") {
            img.paramNames.push_back(nameFrom(tok(1, "name")));
        } else if (head == "stack") {
            p.stack = static_cast<std::int16_t>(toInteger(word(1, "stack size"), -32768, 32767, "stack size"));
        } else if (head == "indexstack") {
            p.indexStack = static_cast<std::int16_t>(toInteger(word(1, "index-stack size"), -32768, 32767, "index-stack size"));
        } else if (head == "labels") {
            // Fixes the label numbers where they do not follow the order of definition.
            for (std::size_t i = 1; i < t_.size(); ++i) p.labelOrder.push_back(t_[i].text);
        } else if (head == "raw") {
            for (std::size_t i = 1; i < t_.size(); ++i) {
                Bytes b = fromHex(t_[i].text);
                img.rawAfter.insert(img.rawAfter.end(), b.begin(), b.end());
            }
        } else if (head == "expr") {
            p.inExpression = true;
            p.expressions.emplace_back();
            p.expressionNames.push_back(word(1, "expression name"));
        } else if (t_.size() == 1 && head.size() > 1 && head.back() == ':') {
            // Label positions count body ops, so a label among the ops of an expression would have
            // no position to refer to.
            if (p.inExpression) throw Failure{"labels belong to the body, not to an expression"};
            std::string label = head.substr(0, head.size() - 1);
            if (p.labelAt.count(label)) throw Failure{"label \"" + label + "\" defined twice"};
            // The label marks the op that comes next. Several labels may share one position.
            p.labelAt[label] = static_cast<std::uint32_t>(p.body.size());
            p.definitionOrder.push_back(label);
        } else {
            PendingOp op;
            op.line = lineNo_;
            if (head == "op") {
                op.raw = true;
                op.mnemonic = word(1, "op code");
                // A raw op without an operand gets 0.
                op.operand = t_.size() > 2 ? t_[2] : Token{"", "0", false};
                op.hasOperand = true;
            } else {
                // Checked here so that resolveOps can use the looked-up op without testing it
                // again.
                if (!opByName(head)) throw Failure{"unknown op \"" + head + "\""};
                op.mnemonic = head;
                if (t_.size() > 2) throw Failure{"an op takes at most one operand"};
                if (t_.size() == 2) {
                    op.operand = t_[1];
                    op.hasOperand = true;
                }
            }
            (p.inExpression ? p.expressions.back() : p.body).push_back(op);
        }
    }

    // Operands are resolved once the whole module is known: procedures and
    // globals may be named before they are declared.
    std::int16_t operandValue(const PendingOp& op, const qOpInfo& info, const PendingProc& p, const ModuleImage& m,
                              Table table) {
        const Token& t = op.operand;
        // An op without an operand stores 0, and a written operand is an error, not ignored.
        if (info.operand == qOperandKind::none) {
            if (op.hasOperand) throw Failure{std::string(info.name) + " takes no operand"};
            return 0;
        }
        if (!op.hasOperand) throw Failure{std::string(info.name) + " needs an operand"};
        // #N gives the stored number directly, without checking that something has this index.
        // Quotes turn the same characters into a name.
        if (!t.quoted && t.text.size() > 1 && t.text[0] == '#')
            return static_cast<std::int16_t>(toInteger(t.text.substr(1), -32768, 32767, "operand"));
        auto byName = [&](const std::vector<NameImage>& names, const char* what) {
            int i = findName(names, t.text);
            if (i < 0) throw Failure{std::string("no ") + what + " named \"" + t.text + "\""};
            return static_cast<std::int16_t>(i);
        };
        switch (info.operand) {
            case qOperandKind::variable:
                // After SELECT_MAIN_VARS the name is looked up among the variables of the module's
                // first procedure, otherwise among those of the procedure itself.
                return byName(table == Table::main && !m.procs.empty() ? variableNames(m.procs[0]) : variableNames(p.image),
                              "variable");
            case qOperandKind::global: return byName(globalNames(m), "global");
            case qOperandKind::procedure: return byName(procNames(m), "procedure");
            // The label's number is its place in labels_, which finishModule has filled for this
            // procedure.
            case qOperandKind::label: {
                for (std::size_t i = 0; i < labels_.size(); ++i)
                    if (labels_[i] == t.text) return static_cast<std::int16_t>(i);
                throw Failure{"no label named \"" + t.text + "\""};
            }
            case qOperandKind::expression: {
                for (std::size_t i = 0; i < p.expressionNames.size(); ++i)
                    if (p.expressionNames[i] == t.text) return static_cast<std::int16_t>(i);
                throw Failure{"no expression named \"" + t.text + "\""};
            }
            default: return static_cast<std::int16_t>(toInteger(t.text, -32768, 32767, "operand"));
        }
    }

    // Turns pending ops into stored words. The frame table is assumed at the start, for the body
    // and again for each expression, just as printOps does.
    std::vector<qExOp> resolveOps(const std::vector<PendingOp>& ops, const PendingProc& p, const ModuleImage& m) {
        std::vector<qExOp> out;
        Table table = Table::frame;
        for (const PendingOp& op : ops) {
            // Lets a Failure raised below refer to this op's line and not to the module's "end".
            lineNo_ = op.line;
            qExOp word{};
            if (op.raw) {
                word.code = static_cast<std::int16_t>(toInteger(op.mnemonic, -32768, 32767, "op code"));
                word.operand = static_cast<std::int16_t>(toInteger(op.operand.text, -32768, 32767, "operand"));
            } else {
                const qOpInfo* info = opByName(op.mnemonic);
                word.code = info->code;
                word.operand = operandValue(op, *info, p, m, table);
            }
            // Runs for raw ops too, since a selection written as a number changes the table just
            // the same. It comes after the operand, which still belongs to the table selected
            // before this op.
            trackSelection(word.code, table);
            out.push_back(word);
        }
        return out;
    }

    // Completes the module at its "end". The order matters: the procedures are copied in first so
    // that names can be found, then the variable counts and library descriptors are settled, then
    // the bodies are resolved, and last the shared variables, routes and references. pm and m
    // refer into module_ and end with its reset.
    void finishModule() {
        PendingModule& pm = *module_;
        ModuleImage& m = pm.image;
        for (PendingProc& p : pm.procs) m.procs.push_back(p.image);
        // Variable counts first: operands name variables through them.
        for (std::size_t i = 0; i < pm.procs.size(); ++i) {
            PendingProc& p = pm.procs[i];
            ProcImage& img = m.procs[i];
            // Stubs and kind 14 have nothing to derive; their stated values stand.
            if (img.stub || img.kind == 14) continue;
            // With an argument list the parameters count as variables too: two declared variables
            // and two arguments make 4. For a library procedure just the declared variables count.
            std::int16_t natural = static_cast<std::int16_t>(img.kind == 13 && img.argCount >= 0
                                                                 ? img.vars.size() + static_cast<std::size_t>(img.argCount)
                                                                 : img.vars.size());
            img.varCount = p.vars.value_or(natural);
            if (img.kind == 15) {
                lineNo_ = p.line;
                // One descriptor is needed for the result and one per argument, so args=2 takes
                // three "desc" lines.
                if (img.argCount < 0 || img.descs.size() != static_cast<std::size_t>(img.argCount) + 1)
                    throw Failure{"library procedure " + img.name.text + " needs " + std::to_string(img.argCount + 1) +
                                  " descriptors (the result first)"};
                if (img.vars.size() != 1)
                    throw Failure{"library procedure " + img.name.text + " needs one variable, its result"};
                for (DescImage& d : img.descs)
                    if (d.entries < 0)
                        d.entries = static_cast<std::int16_t>(d.cType == ctype::function ? d.callback.size() : 0);
            }
        }
        for (std::size_t i = 0; i < pm.procs.size(); ++i) {
            PendingProc& p = pm.procs[i];
            ProcImage& img = m.procs[i];
            if (img.stub || img.kind != 13) continue;
            lineNo_ = p.line;
            // Each argument needs its "param" line, since variableNames numbers the later
            // variables behind the parameters.
            if (img.argCount >= 0 && img.paramNames.size() != static_cast<std::size_t>(img.argCount))
                throw Failure{"procedure " + img.name.text + " declares " + std::to_string(img.argCount) +
                              " arguments but names " + std::to_string(img.paramNames.size())};
            if (img.argCount >= 0 && img.argTypes.size() != static_cast<std::size_t>(img.argCount) + 1)
                throw Failure{"procedure " + img.name.text + " needs " + std::to_string(img.argCount + 1) + " types"};
            // Label numbers: the declared order, then the order of definition.
            labels_ = p.labelOrder;
            // Labels not listed in "labels" follow in the order of definition: with b declared,
            // and a, b, c defined, the numbers are b=0, a=1, c=2.
            for (const std::string& l : p.definitionOrder)
                if (std::find(labels_.begin(), labels_.end(), l) == labels_.end())
                    labels_.push_back(l);
            std::vector<std::uint32_t> positions;
            // Goes through the labels in number order, so positions[i] belongs to label i. A label
            // that was declared but not defined is found here.
            for (const std::string& l : labels_) {
                auto it = p.labelAt.find(l);
                if (it == p.labelAt.end()) throw Failure{"label \"" + l + "\" is never defined"};
                positions.push_back(it->second);
            }
            std::vector<qExOp> body = resolveOps(p.body, p, m);
            std::vector<std::vector<qExOp>> expressions;
            for (const auto& e : p.expressions) expressions.push_back(resolveOps(e, p, m));
            // Resolving the ops moved lineNo_, so it is set back to the procedure for the messages
            // that follow.
            lineNo_ = p.line;
            // Arranges the flat op lists and label positions in their stored form; an empty result
            // means a limit was passed.
            auto laid = layOut(body, positions, expressions);
            if (!laid) throw Failure{"procedure " + img.name.text + " breaks a limit of the op lists"};
            img.body = *laid;
            // The body has to be in place before this, because both sizes are computed from it
            // unless the listing states them.
            img.stackSize = p.stack.value_or(computedStackSize(img.body));
            img.indexStackSize = p.indexStack.value_or(computedIndexStackSize(img.body));
        }
        // Shared variables are those of the first procedure and use the same numbering as its
        // operands.
        std::vector<NameImage> mainVars = m.procs.empty() ? std::vector<NameImage>{} : variableNames(m.procs[0]);
        for (auto& [t, line] : pm.shared) {
            lineNo_ = line;
            if (!t.quoted && t.text.size() > 1 && t.text[0] == '#')
                m.shared.push_back(static_cast<std::int16_t>(toInteger(t.text.substr(1), -32768, 32767, "index")));
            else {
                int i = findName(mainVars, t.text);
                if (i < 0) throw Failure{"no main-body variable named \"" + t.text + "\""};
                m.shared.push_back(static_cast<std::int16_t>(i));
            }
        }
        std::vector<NameImage> procs = procNames(m);
        // Resolves a procedure by name or by #N, for routes and references alike.
        auto proc = [&](const Token& t) {
            if (!t.quoted && t.text.size() > 1 && t.text[0] == '#')
                return static_cast<std::int16_t>(toInteger(t.text.substr(1), -32768, 32767, "index"));
            int i = findName(procs, t.text);
            if (i < 0) throw Failure{"no procedure named \"" + t.text + "\""};
            return static_cast<std::int16_t>(i);
        };
        for (auto& r : pm.routes) {
            lineNo_ = r.line;
            m.routes.push_back({proc(r.first), proc(r.second), r.value});
        }
        for (const PendingReference& r : pm.references) {
            lineNo_ = r.line;
            // -1 stands for the module's globals; otherwise the index is that of the procedure in
            // m.procs, which has the order of pm.procs.
            VarImage& v = r.proc < 0 ? m.globals[r.var] : m.procs[static_cast<std::size_t>(r.proc)].vars[r.var];
            // Replaces the four zero words set by variable(). The first word stays 0, which
            // symbolicReference expects when the variable is printed.
            v.dims = {0, static_cast<std::uint32_t>(proc(r.target)), static_cast<std::uint32_t>(proc(r.receiver)), r.param};
        }
        program_.modules.push_back(m);
        module_.reset();
    }

    // Belongs to the caller and must outlive the parser; it is written just on failure.
    ListingError& error_;
    ProgramImage program_;
    PendingDocument report_, draft_;
    std::optional<PendingModule> module_;
    // Set just while module_ is set, because "proc" is a statement of a module.
    std::optional<PendingProc> proc_;
    // The tokens of the current line, overwritten by the next one. The head passed to the
    // statement methods refers into it.
    std::vector<Token> t_;
    // The label names of the procedure being resolved, in number order. finishModule sets it
    // before resolveOps uses it.
    std::vector<std::string> labels_;
    // Carries a function reference from variable() to notePendingReference and is empty in
    // between.
    std::optional<PendingReference> reference_;
    // The line a Failure is reported at. While names are resolved it is set to the line of the
    // statement concerned.
    int lineNo_ = 0;
};

// --- printing -------------------------------------------------------------------------------------

std::string literalOf(const VarImage& v) {
    const Bytes& d = v.data;
    if (v.type == 5 && d.size() == 8) {
        double x;
        std::memcpy(&x, d.data(), 8);
        // Infinities and not-a-number values are left to the data= form, which keeps their exact
        // bits.
        if (std::isfinite(x)) return number(x);
    }
    // A boolean byte other than 0 or 1 has no word and is written as data.
    if (v.type == 3 && d.size() == 1 && d[0] <= 1) return d[0] ? "true" : "false";
    if (v.type == 7 && d.size() == 16) {
        double re, im;
        std::memcpy(&re, d.data(), 8);
        std::memcpy(&im, d.data() + 8, 8);
        if (std::isfinite(re) && std::isfinite(im)) return "(" + number(re) + "," + number(im) + ")";
    }
    if (v.type == 2 && d.size() >= 3) {
        std::uint16_t n;
        std::memcpy(&n, d.data(), 2);
        // The size must be the two length bytes, n characters and the closing zero, so n = 2 needs
        // exactly 5 bytes. Anything else cannot be written as a text.
        if (d.size() == static_cast<std::size_t>(n) + 3 && d.back() == 0)
            return quoted(std::string(reinterpret_cast<const char*>(d.data() + 2), n));
    }
    return {};
}

// A procedure number as the listing names it: its name when that names it
// alone, else #N.
std::string procedureText(const std::vector<NameImage>& procs, std::uint32_t i) {
    // The lookup must lead back to i itself. For a second procedure of the same name it finds the
    // first, so the second is written as #N.
    if (i < procs.size() && procs[i].present && isIdentifier(procs[i].text) &&
        findName(procs, procs[i].text) == static_cast<int>(i))
        return procs[i].text;
    return "#" + std::to_string(i);
}

// A function reference as stored (the entry word 0, the target, the
// receiving library procedure and the parameter position) is written with
// the procedures' names.
bool symbolicReference(const VarImage& v) {
    // Indices above 32767 do not fit what the parser accepts for a procedure, so such words are
    // written with dims= instead.
    return v.type == 16 && v.withData() && v.dimCount == 4 && v.dims.size() == 4 && v.dims[0] == 0 && v.data.empty() &&
           v.dims[1] <= 32767 && v.dims[2] <= 32767;
}

// Writes a variable in the form variable() reads, leaving out what it would fill in itself: the
// kind "plain" and the flags that follow from the value.
std::string variableText(const VarImage& v, const ModuleImage& m) {
    std::string s = symbol(NameImage{v.hasName, v.name}) + " " + typeName(v.type);
    if (v.kind != 2) s += " " + kindName(v.kind);
    if (symbolicReference(v)) {
        const std::vector<NameImage> procs = procNames(m);
        s += " target=" + procedureText(procs, v.dims[1]) + " receiver=" + procedureText(procs, v.dims[2]) +
             " param=" + std::to_string(v.dims[3]);
        // 0x13 is the parser's default for a variable with a value (0x03 and 0x10), and a
        // reference counts as one.
        if (v.flags != 0x13) {
            char buf[16];
            std::snprintf(buf, sizeof buf, " flags=0x%02x", v.flags);
            s += buf;
        }
        return s;
    }
    bool data = v.withData();
    // Extents are written when data is there, since dims= also implies a value for the parser.
    // Otherwise a nonzero rank is written by itself.
    if (data && !v.dims.empty()) {
        s += " dims=";
        for (std::size_t i = 0; i < v.dims.size(); ++i) s += (i ? "," : "") + std::to_string(v.dims[i]);
    } else if (v.dimCount != 0) {
        s += " rank=" + std::to_string(v.dimCount);
    }
    std::uint8_t natural = static_cast<std::uint8_t>(0x03 | (data ? 0x10 : 0));
    if (v.flags != natural) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " flags=0x%02x", v.flags);
        s += buf;
    }
    if (!data) return s;
    // Literals exist for scalars alone, so a variable with a rank gets the data= form.
    std::string lit = v.dimCount == 0 ? literalOf(v) : std::string();
    // Without a literal, the bytes are written in hexadecimal, or as "-" when there are none.
    // Extents with no bytes need no data=, because dims= already marks the variable as having a
    // value.
    if (!lit.empty())
        s += " = " + lit;
    else if (v.dims.empty() || !v.data.empty())
        s += " data=" + (v.data.empty() ? std::string("-") : hex(v.data));
    return s;
}

std::string typeListText(const std::vector<std::uint8_t>& types) {
    std::string s;
    for (std::size_t i = 0; i < types.size(); ++i) s += (i ? "," : "") + typeName(types[i]);
    return s;
}

// The reverse of operandValue. An index is written as a name if that name leads back to it, and as
// #N if it is out of range, unnamed, not an identifier or a later duplicate.
std::string operandText(const qExOp& op, const qOpInfo& info, const ProcImage& p, const ModuleImage& m, Table table) {
    int k = op.operand;
    auto byName = [&](const std::vector<NameImage>& names) {
        if (k >= 0 && static_cast<std::size_t>(k) < names.size() && names[static_cast<std::size_t>(k)].present &&
            isIdentifier(names[static_cast<std::size_t>(k)].text) &&
            findName(names, names[static_cast<std::size_t>(k)].text) == k)
            return names[static_cast<std::size_t>(k)].text;
        return "#" + std::to_string(k);
    };
    switch (info.operand) {
        case qOperandKind::variable:
            return byName(table == Table::main && !m.procs.empty() ? variableNames(m.procs[0]) : variableNames(p));
        case qOperandKind::global: return byName(globalNames(m));
        case qOperandKind::procedure: return byName(procNames(m));
        case qOperandKind::label:
            // The image holds numbers for labels and expressions, so printed ones are called L0,
            // L1 and E0, E1 by their index.
            return k >= 0 && static_cast<std::size_t>(k) < p.body.labels.size() ? "L" + std::to_string(k)
                                                                                   : "#" + std::to_string(k);
        case qOperandKind::expression:
            return k >= 0 && static_cast<std::size_t>(k) < p.body.expressions.size() ? "E" + std::to_string(k)
                                                                                        : "#" + std::to_string(k);
        default: return std::to_string(k);
    }
}

// Prints ops one per line with the labels in front of the op they mark. labelsAt is null for
// expressions, which have no labels. The table is followed exactly as in resolveOps, so both sides
// look an operand up in the same list.
void printOps(std::string& out, const std::vector<qExOp>& ops, const ProcImage& p, const ModuleImage& m,
              const std::multimap<std::uint32_t, int>* labelsAt) {
    Table table = Table::frame;
    auto printLabels = [&](std::uint32_t at) {
        if (!labelsAt) return;
        // Labels at one position come out in the order they were inserted, which is by rising
        // number.
        auto range = labelsAt->equal_range(at);
        for (auto it = range.first; it != range.second; ++it) out += "L" + std::to_string(it->second) + ":\n";
    };
    for (std::size_t i = 0; i < ops.size(); ++i) {
        printLabels(static_cast<std::uint32_t>(i));
        const qExOp& op = ops[i];
        const qOpInfo* info = opInfo(op.code);
        // The raw form is used where a mnemonic would not do: for codes the op table does not know
        // or marks as unused, and for a nonzero operand on an op that takes none, which the
        // mnemonic form would lose.
        if (!info || !info->used || (info->operand == qOperandKind::none && op.operand != 0)) {
            out += "    op " + std::to_string(op.code) + " " + std::to_string(op.operand) + "\n";
        } else {
            out += "    " + std::string(info->name);
            if (info->operand != qOperandKind::none) out += " " + operandText(op, *info, p, m, table);
            out += "\n";
        }
        trackSelection(op.code, table);
    }
    // Labels that point behind the last op have no op to stand before, so they are printed at the
    // end.
    printLabels(static_cast<std::uint32_t>(ops.size()));
}

// Joins the blocks into one list, the form in which layOut takes the ops when the listing is read.
std::vector<qExOp> flatten(const std::vector<OpListImage::Block>& blocks) {
    std::vector<qExOp> ops;
    for (const auto& b : blocks) ops.insert(ops.end(), b.begin(), b.end());
    return ops;
}

// Writes a procedure by its kind: stubs and kind 14 in one line, library procedures with their
// descriptors, and the rest with variables, sizes, labels and ops. Values that finishModule would
// compute alike are left out.
void printProc(std::string& out, const ProcImage& p, const ModuleImage& m) {
    if (p.stub) {
        out += "  stub " + std::to_string(p.kind) + "\n";
        return;
    }
    if (p.kind == 14) {
        out += "  ref " + symbol(p.name) + " args=" + std::to_string(p.argCount);
        if (p.argCount >= 0) out += " types=" + typeListText(p.argTypes);
        out += " vars=" + std::to_string(p.varCount) + "\n";
        return;
    }
    if (p.kind == 15) {
        out += "  dllproc " + symbol(p.name) + " args=" + std::to_string(p.argCount);
        // The count is written just where it differs from the number of declared variables, which
        // the parser would assume.
        if (p.varCount != static_cast<std::int16_t>(p.vars.size())) out += " vars=" + std::to_string(p.varCount);
        if (p.alias.present) out += " alias=" + quoted(p.alias.text);
        if (p.callerPops != 0) out += " pops=" + std::to_string(p.callerPops);
        if (p.dllIndex != 0) out += " dll=" + std::to_string(p.dllIndex);
        out += "\n";
        for (const DescImage& d : p.descs) {
            out += "    desc " + std::to_string(d.cType) + " " + std::to_string(d.dims) + " " + std::to_string(d.byValue) +
                   " " + std::to_string(d.size1) + " " + std::to_string(d.size2);
            // The same rule as in finishModule, so entries= appears just for a count that differs
            // from it.
            std::int16_t natural = static_cast<std::int16_t>(d.cType == ctype::function ? d.callback.size() : 0);
            if (d.entries != natural) out += " entries=" + std::to_string(d.entries);
            out += "\n";
            for (const qBackFunc::Entry& e : d.callback)
                out += "      back " + std::to_string(e.cType) + " " + std::to_string(e.dims) + " " +
                       std::to_string(e.byValue) + " " + std::to_string(e.sizeMode) + " " + std::to_string(e.size1) +
                       " " + std::to_string(e.size2) + "\n";
        }
        for (const VarImage& v : p.vars) out += "    var " + variableText(v, m) + "\n";
        out += "  endproc\n";
        return;
    }
    out += "  proc " + symbol(p.name);
    if (p.argCount < 0)
        out += " main";
    else
        out += " args=" + std::to_string(p.argCount) + " types=" + typeListText(p.argTypes);
    // Mirrors the count finishModule derives: the parameters are added when there is an argument
    // list.
    std::size_t natural = p.argCount >= 0 ? p.vars.size() + static_cast<std::size_t>(p.argCount) : p.vars.size();
    if (static_cast<std::size_t>(p.varCount) != natural || p.varCount < 0) out += " vars=" + std::to_string(p.varCount);
    out += "\n";
    std::size_t next = 0;
    // With an argument list the first variable comes before the parameters and the others after
    // them, so the lines appear in the order variableNames numbers them.
    if (p.argCount >= 0 && !p.vars.empty()) out += "    var " + variableText(p.vars[next++], m) + "\n";
    for (const NameImage& n : p.paramNames) out += "    param " + symbol(n) + "\n";
    for (; next < p.vars.size(); ++next) out += "    var " + variableText(p.vars[next], m) + "\n";
    // Both sizes are compared with the computed ones and written just when they differ.
    if (p.stackSize != computedStackSize(p.body)) out += "    stack " + std::to_string(p.stackSize) + "\n";
    if (p.indexStackSize != computedIndexStackSize(p.body))
        out += "    indexstack " + std::to_string(p.indexStackSize) + "\n";

    // Labels by their op number in the body.
    std::vector<std::uint32_t> starts;
    std::uint32_t total = 0;
    for (const auto& b : p.body.blocks) {
        starts.push_back(total);
        total += static_cast<std::uint32_t>(b.size());
    }
    std::multimap<std::uint32_t, int> labelsAt;
    std::vector<std::pair<std::uint32_t, int>> order;
    for (std::size_t i = 0; i < p.body.labels.size(); ++i) {
        const auto& l = p.body.labels[i];
        std::uint32_t at = starts[static_cast<std::size_t>(l.block)] + static_cast<std::uint32_t>(l.index);
        labelsAt.insert({at, static_cast<int>(i)});
        order.push_back({at, static_cast<int>(i)});
    }
    // The stable sort leaves labels that share a position in number order, so sharing alone does
    // not count as out of order.
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // If the numbers rise along the body, the order of definition gives them back and no "labels"
    // line is needed. With L0 at op 5 and L1 at op 2, the parser would meet L1 first, so the line
    // "labels L0 L1" has to state the order.
    bool inOrder = true;
    for (std::size_t i = 0; i < order.size(); ++i) inOrder = inOrder && order[i].second == static_cast<int>(i);
    if (!inOrder) {
        out += "    labels";
        for (std::size_t i = 0; i < p.body.labels.size(); ++i) out += " L" + std::to_string(i);
        out += "\n";
    }
    printOps(out, flatten(p.body.blocks), p, m, &labelsAt);
    for (std::size_t e = 0; e < p.body.expressions.size(); ++e) {
        out += "  expr E" + std::to_string(e) + "\n";
        printOps(out, flatten(p.body.expressions[e]), p, m, nullptr);
    }
    out += "  endproc\n";
}

// A plain document whose objects are all equations, as its paragraphs and
// equation statements (`\oN` for the anchors); empty when the body is not
// such a document or the statements would not give its bytes back.
std::string equationDocument(const std::string& name, const Bytes& body) {
    BodyImage empty = plainBody({});
    empty.lists[6].clear();
    const Bytes head = bodyBytes(empty);
    BodyImage headerOnly = empty;
    headerOnly.flags |= 0x2000;
    // The length of this image serves as the offset at which the object list starts.
    const std::size_t p = bodyBytes(headerOnly).size();
    // The header (its flags word aside) as a plain document's, then the
    // object records.
    if (body.size() < p + 3 || !std::equal(head.begin() + 3, head.begin() + static_cast<long>(p), body.begin() + 3) ||
        !std::equal(head.begin(), head.begin() + 3, body.begin()) || body[p] != 10)
        return {};
    // The list starts with a byte 10 at p and a two-byte count at p + 1, so the records begin at p
    // + 3.
    std::int16_t count = 0;
    std::memcpy(&count, body.data() + p + 1, 2);
    if (count <= 0) return {};
    struct Found {
        std::string notation;
        int number = -1;
    };
    std::vector<Found> objects;
    std::size_t at = p + 3;
    for (int k = 0; k < count; ++k) {
        // 'E', tag, f64 width, f64 height, flags, kind, u32 length, data.
        if (at + 24 > body.size() || body[at] != 'E') return {};
        // The fields before the length take 1 + 1 + 8 + 8 + 1 + 1 = 20 bytes, and with the four
        // bytes of the length the data starts at 24.
        std::uint32_t len = 0;
        std::memcpy(&len, body.data() + at + 20, 4);
        // Written as a subtraction so that a huge length cannot wrap the sum. The test above has
        // made sure that 24 bytes are there, so the right side is not negative.
        if (len > body.size() - at - 24) return {};
        const std::vector<std::uint8_t> data(body.begin() + static_cast<long>(at + 24),
                                             body.begin() + static_cast<long>(at + 24 + len));
        Found f;
        f.notation = dumpEquation(data);
        if (f.notation.empty()) return {};
        objects.push_back(f);
        at += 24 + len;
    }
    // The same document with an object count of zero, so that plainParagraphs can read its text as
    // that of a plain one.
    Bytes plain(body.begin(), body.begin() + static_cast<long>(p));
    plain.insert(plain.end(), {10, 0, 0});
    plain.insert(plain.end(), body.begin() + static_cast<long>(at), body.end());
    std::vector<std::string> paragraphs;
    if (!plainParagraphs(plain, paragraphs)) return {};
    // The anchors back to \oN, numbers to the statements.
    PendingDocument doc;
    std::vector<std::string> printed;
    for (const std::string& t : paragraphs) {
        // text holds the paragraph with raw anchors for the rebuilt document, and shown holds the
        // same paragraph as it will be printed.
        std::string text, shown;
        std::size_t from = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const auto c = static_cast<std::uint8_t>(t[i]);
            // An object's anchor is four bytes: 21, two bytes of the object number and 0. A
            // numbered equation's has six: 22, two bytes of the equation number, two of the object
            // number and 0.
            const bool object = c == 21 && i + 3 < t.size() && t[i + 3] == 0;
            const bool numbered = c == 22 && i + 5 < t.size() && t[i + 5] == 0;
            if (!object && !numbered) continue;
            const int k = doctext::decodeNumber(static_cast<std::uint8_t>(t[i + (numbered ? 3 : 1)]),
                                                static_cast<std::uint8_t>(t[i + (numbered ? 4 : 2)]));
            // An anchor to an object that is not in the list cannot be written as \oN.
            if (k < 0 || k >= count) return {};
            if (numbered)
                objects[static_cast<std::size_t>(k)].number =
                    doctext::decodeNumber(static_cast<std::uint8_t>(t[i + 1]), static_cast<std::uint8_t>(t[i + 2]));
            const std::string before = t.substr(from, i - from);
            // The plain anchor is used even for a numbered equation, because body() turns it into
            // the numbered one from the object's number.
            const Bytes anchor = code::object(k);
            text += before + std::string(anchor.begin(), anchor.end());
            const std::string q = quoted(before);
            // The quotes that quoted() adds are cut off, and the anchor is added afterwards;
            // passed through quoted(), its backslash would be doubled.
            shown += q.substr(1, q.size() - 2) + "\\o" + std::to_string(k);
            // Moves to the anchor's last byte, and the loop's own step then passes it: 5 + 1 = 6
            // bytes for a numbered one, 3 + 1 = 4 for the other.
            i += numbered ? 5 : 3;
            from = i + 1;
        }
        const std::string rest = t.substr(std::min(from, t.size()));
        text += rest;
        const std::string q = quoted(rest);
        shown += q.substr(1, q.size() - 2);
        doc.paragraphs.push_back(text);
        printed.push_back("\"" + shown + "\"");
    }
    std::string out = name;
    for (const std::string& pr : printed) out += " " + pr;
    out += "\n";
    for (const Found& f : objects) {
        std::vector<ObjectWord> words{{"", f.notation, true}};
        if (f.number >= 0) words.push_back({"number", std::to_string(f.number), false});
        Bytes record;
        std::string why;
        // The parser accepts equation numbers up to 32767, so a larger one cannot be expressed.
        // The record is built anew from the notation, not copied, which makes the comparison below
        // meaningful.
        if (f.number > 32767 || !objectRecord("equation", words, doc.owner(), record, why)) return {};
        doc.objects.push_back(record);
        doc.equations.push_back(f.number);
        out += name + "object equation " + quoted(f.notation) + (f.number >= 0 ? " number=" + std::to_string(f.number) : "") +
               "\n";
    }
    // Whatever the statements do not carry, such as a size or colour that comes out differently,
    // shows up as a difference here. The document is then not written in this form.
    if (doc.body() != body) return {};
    return out;
}

}  // namespace

// Each call uses a new parser, so nothing carries over between listings. On failure the result is
// empty, and error holds the line and the message.
std::optional<ProgramImage> parseListing(const std::string& text, ListingError& error) {
    return Parser(error).parse(text);
}

// Prints the program settings and documents first and then the modules in order, because the
// parser takes the first module as the program. Settings with their usual value and empty parts
// are left out.
std::string printListing(const ProgramImage& program) {
    std::string out;
    if (program.flags != 0x47) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "flags 0x%x\n", program.flags);
        out += buf;
    }
    if (program.codeMode != 0) out += "codemode " + std::to_string(program.codeMode) + "\n";
    if (!program.inputFile.empty()) out += "input " + quoted(program.inputFile) + "\n";
    for (const auto& [name, body] : {std::pair{"report", &program.report}, std::pair{"draft", &program.draft}}) {
        if (body->empty()) continue;
        std::vector<std::string> paragraphs;
        // The forms are tried from the most readable on: plain paragraphs, then paragraphs with
        // equation statements, and at last the whole body in hexadecimal, which can hold any
        // bytes.
        const std::string equations = plainParagraphs(*body, paragraphs) ? std::string() : equationDocument(name, *body);
        if (!equations.empty()) {
            out += equations;
        } else if (!paragraphs.empty() || plainParagraphs(*body, paragraphs)) {
            out += name;
            for (const std::string& p : paragraphs) out += " " + quoted(p);
            out += "\n";
        } else {
            out += std::string(name) + "body " + hex(*body) + "\n";
        }
    }
    for (std::size_t k = 0; k < program.modules.size(); ++k) {
        const ModuleImage& m = program.modules[k];
        // The first module is printed as "program" without its name; the others need a name, in
        // quotes when it is no identifier.
        out += k == 0 ? std::string("program\n") : "module " + (isIdentifier(m.name) ? m.name : quoted(m.name)) + "\n";
        if (!m.folder.empty()) out += "  folder " + quoted(m.folder) + "\n";
        for (const ImportImage& i : m.imports)
            out += "  import " + (isIdentifier(i.name) ? i.name : quoted(i.name)) + " " + quoted(i.file) + "\n";
        // A module without code ends after its folder and imports, and none of its other lists is
        // printed.
        if (!m.hasCode) {
            out += "  nocode\n";
            out += "end\n";
            continue;
        }
        for (const VarImage& g : m.globals) out += "  global " + variableText(g, m) + "\n";
        std::vector<NameImage> mainVars = m.procs.empty() ? std::vector<NameImage>{} : variableNames(m.procs[0]);
        for (std::int16_t s : m.shared) {
            // The name is used if looking it up among the main variables gives s again; otherwise
            // the index is written, as for operands.
            bool named = s >= 0 && static_cast<std::size_t>(s) < mainVars.size() && mainVars[static_cast<std::size_t>(s)].present &&
                         isIdentifier(mainVars[static_cast<std::size_t>(s)].text) &&
                         findName(mainVars, mainVars[static_cast<std::size_t>(s)].text) == s;
            out += "  shared " + (named ? mainVars[static_cast<std::size_t>(s)].text : "#" + std::to_string(s)) + "\n";
        }
        std::vector<NameImage> procs = procNames(m);
        // The same rule as procedureText, but for a signed index, so a negative one comes out as
        // it is, for example #-1.
        auto procText = [&](int i) {
            if (i >= 0 && static_cast<std::size_t>(i) < procs.size() && procs[static_cast<std::size_t>(i)].present &&
                isIdentifier(procs[static_cast<std::size_t>(i)].text) &&
                findName(procs, procs[static_cast<std::size_t>(i)].text) == i)
                return procs[static_cast<std::size_t>(i)].text;
            return "#" + std::to_string(i);
        };
        for (const RouteImage& r : m.routes)
            out += "  route " + procText(r.first) + " " + procText(r.second) + " " + std::to_string(r.value) + "\n";
        // Library names are quoted even when they are identifiers; an absent one is a bare "-",
        // which nameFrom reads as no name.
        for (const NameImage& d : m.dlls) out += "  dll " + (d.present ? quoted(d.text) : std::string("-")) + "\n";
        for (const ProcImage& p : m.procs) printProc(out, p, m);
        out += "end\n";
    }
    return out;
}

// Nothing is written when the listing does not parse; error then holds the message with its line.
// Otherwise the result and the error are those of writeProgramFile.
bool assembleListing(const std::string& text, const std::string& outPath, std::string& error) {
    ListingError e;
    auto image = parseListing(text, e);
    if (!image) {
        error = e.text();
        return false;
    }
    return writeProgramFile(*image, outPath, error);
}

// An empty result means the file could not be read as a program, with the reason in error.
std::optional<std::string> disassembleFile(const std::string& path, std::string& error) {
    auto image = readProgramImage(path, error);
    if (!image) return std::nullopt;
    return printListing(*image);
}

}  // namespace tools
