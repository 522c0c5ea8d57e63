// One paragraph as RTF. The formatting is written as differences from the
// formatting in force (the caller's state), restarting with "\pard" or
// "\plain" where a field returns to what those words restore; then the text
// with its codes as control words. Lines are folded after a code or a blank
// once they pass 200 characters, never inside a word. Objects other than
// variable texts and equations stand on lines of their own.
//
// The writer counts what it writes through a small counting buffer in
// front of the caller's stream, so the fold works on any stream (a file
// stream cannot tell its position).
#include <algorithm>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "document/embed/object.h"
#include "document/embed/objectlist.h"
#include "document/encoding/fieldtext.h"
#include "document/encoding/scan.h"
#include "document/export/paragraphs.h"
#include "document/format/rtfwords.h"
#include "document/format/styletable.h"
#include "document/layout/pieces.h"
#include "document/para/paraspec.h"
#include "text/store/editstr.h"

namespace {

constexpr long long kFoldAfter = 200;

// Passes everything on to the target buffer and counts it.
class CountingBuf final : public std::streambuf {
public:
    explicit CountingBuf(std::streambuf* target) : target_(target) {}
    long long count() const { return count_; }

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        if (!target_ || traits_type::eq_int_type(target_->sputc(traits_type::to_char_type(ch)), traits_type::eof()))
            return traits_type::eof();
        ++count_;
        return ch;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const std::streamsize put = target_ ? target_->sputn(s, n) : 0;
        count_ += put;
        return put;
    }
    int sync() override { return target_ ? target_->pubsync() : -1; }

private:
    std::streambuf* target_;
    long long count_ = 0;
};

class ParagraphWriter {
public:
    ParagraphWriter(std::ostream& target, qObjectList& objects, const qStyleTable& styles, qRtfState& state)
        : target_(target), buf_(target.rdbuf()), out_(&buf_), objects_(objects), styles_(styles), state_(state) {}

    int write(qEditLine& paragraph) {
        const qParaSpec* spec = paraSpecOf(&paragraph);
        const int styleIndex = spec && spec->style < styles_.count() ? spec->style : 0;
        const qStyleAttr& style = styles_.style(styleIndex);
        const qStyleAttr& builtIn = styles_.defaultEntry();
        qParaAttr para;
        qCharAttr chars;
        if (spec) {
            para = spec->attr;
            chars = spec->chars;
        }
        para.resolve(style.para);
        chars.resolve(style.chars);
        styleChars_ = style.chars;
        builtInChars_ = builtIn.chars;

        lineStart_ = buf_.count();
        if (styleIndex == state_.style) {
            if (qParaAttr::needsParagraphReset(para, state_.para, builtIn.para)) {
                rtf::word(out_, "\\pard");
                state_.para = builtIn.para;
            }
            if (qCharAttr::needsPlainReset(chars, state_.chars, builtIn.chars)) {
                rtf::word(out_, "\\plain");
                state_.chars = builtIn.chars;
            }
        } else {
            state_.style = styleIndex;
            rtf::word(out_, "\\pard\\plain");
            if (styleIndex != 0) rtf::word(out_, "\\s", styleIndex);
            state_.para = builtIn.para;
            state_.chars = builtIn.chars;
        }
        qParaAttr::writeRtf(para, out_, state_.para);
        state_.para = para;
        qCharAttr::writeRtf(chars, out_, state_.chars);
        state_.chars = chars;
        if (buf_.count() > lineStart_) out_.put(' ');

        if (spec && spec->lines && paragraph.text)
            writeText(reinterpret_cast<const std::uint8_t*>(paragraph.text), paragraph.length);
        endRaised();
        rtf::word(out_, "\\par");
        out_.flush();
        if (!out_.good()) target_.setstate(std::ios::badbit);
        return target_.good() ? 1 : 0;
    }

private:
    void writeText(const std::uint8_t* text, std::int32_t length) {
        doctext::Scanner scan(text, length);
        while (!scan.atEnd()) {
            // The characters up to the next blank or code go out as one run.
            const std::int32_t runStart = scan.position();
            std::int32_t runEnd = runStart;
            while (runEnd < length && text[runEnd] > 32) ++runEnd;
            if (runEnd > runStart) {
                flushPending();
                rtf::text(out_, std::string_view(reinterpret_cast<const char*>(text + runStart),
                                                 static_cast<std::size_t>(runEnd - runStart)));
                scan = doctext::Scanner(text, length, runEnd);
                continue;
            }
            const doctext::Unit u = scan.next();
            if (u.kind == doctext::UnitKind::attribute) {
                if (!pendingOpen_) pending_ = state_.chars;
                pendingOpen_ = true;
                doclayout::applyAttributeCode(pending_, text, length, u);
                fold();
                continue;
            }
            if (u.kind == doctext::UnitKind::noOp && u.code == 0) continue;
            flushPending();
            writeUnit(text, length, u, scan);
            if (u.code >= 1 && u.code <= 32) fold();
        }
    }

    void writeUnit(const std::uint8_t* text, std::int32_t length, const doctext::Unit& u, doctext::Scanner& scan) {
        switch (u.kind) {
            case doctext::UnitKind::character: {
                const char c = static_cast<char>(u.code);
                rtf::text(out_, std::string_view(&c, 1));
                break;
            }
            case doctext::UnitKind::tab: out_ << "\\tab "; break;
            case doctext::UnitKind::oneByte:
                out_ << (u.code == doctext::codeHardSpace ? "\\~" : u.code == doctext::codePageBreak ? "\\page " : "\\line ");
                break;
            case doctext::UnitKind::marker: {
                const std::uint8_t next = doctext::byteAt(text, length, u.start + 1);
                if (next == '-' || next == '_') {
                    out_.put(next == '-' ? '?' : '_');
                } else {
                    // Only the code byte is passed: the marker's text is
                    // written as text.
                    scan = doctext::Scanner(text, length, u.start + 1);
                }
                break;
            }
            case doctext::UnitKind::object: {
                qObject* o = objects_.liveObject(doclayout::anchorIndex(text, length, u));
                if (!o) break;
                const char type = o->getTypeId();
                if (type == 'X' || type == 'E') {
                    o->writeRtf(out_);
                } else {
                    ownLine([&] { o->writeRtf(out_); });
                }
                break;
            }
            case doctext::UnitKind::equation: {
                // Only an equation writes a numbered equation; whatever else
                // a damaged file names here writes nothing.
                qObject* o = objects_.liveObject(doclayout::anchorIndex(text, length, u));
                if (!o || o->getTypeId() != 'E') break;
                const int number = doctext::numberAt(text, length, u.start + 1);
                ownLine([&] { o->writeRtfNumbered(out_, number); });
                break;
            }
            case doctext::UnitKind::number: {
                const doctext::FieldText f = doctext::numberFieldText(u.code, doctext::numberAt(text, length, u.start + 1));
                out_.write(f.text, f.length);
                break;
            }
            case doctext::UnitKind::pageNumber: out_ << "\\chpgn "; break;
            case doctext::UnitKind::date: out_ << "\\chdate "; break;
            default: break;  // a byte that is no code, or a code that does not fit
        }
    }

    // An object on lines of its own.
    template <class Write>
    void ownLine(Write write) {
        if (buf_.count() > lineStart_) out_.put('\n');
        write();
        out_.put('\n');
        lineStart_ = buf_.count();
    }

    void fold() {
        if (buf_.count() - lineStart_ <= kFoldAfter) return;
        out_.put('\n');
        lineStart_ = buf_.count();
    }

    // The attribute codes just passed, as control words.
    void flushPending() {
        if (!pendingOpen_) return;
        pendingOpen_ = false;
        qCharAttr resolved = pending_;
        resolved.resolve(styleChars_);
        if (qCharAttr::needsPlainReset(resolved, state_.chars, builtInChars_)) {
            endRaised();
            out_ << "\\plain ";
            state_.chars = builtInChars_;
        }
        if (!(resolved == state_.chars)) {
            // A difference that no control word shows writes no blank
            // either: the blank would be text.
            const long long before = buf_.count();
            qCharAttr::writeRtf(resolved, out_, state_.chars);
            state_.chars = resolved;
            if (buf_.count() > before) out_.put(' ');
        }
    }

    // Raised or lowered text is ended by its own word before "\plain",
    // "\pard" or "\par" end it: some readers keep superscript text aside
    // until "\nosupersub" and lose it otherwise.
    void endRaised() {
        if (state_.chars.offset == 0 || state_.chars.offset == qCharAttr::kInheritOffset) return;
        rtf::word(out_, "\\nosupersub");
        state_.chars.offset = 0;
    }

    std::ostream& target_;
    CountingBuf buf_;
    std::ostream out_;
    qObjectList& objects_;
    const qStyleTable& styles_;
    qRtfState& state_;
    qCharAttr styleChars_;
    qCharAttr builtInChars_;
    qCharAttr pending_;
    bool pendingOpen_ = false;
    long long lineStart_ = 0;
};

}  // namespace

int writeRtfParagraph(qEditLine& paragraph, std::ostream& out, qObjectList& objects, const qStyleTable& styles,
                      qRtfState& state) {
    ParagraphWriter writer(out, objects, styles, state);
    return writer.write(paragraph);
}
