// An input reader over a text held in memory, for tests of the operations
// that read the run-time input. The text is split into lines as the input
// file's store loads a file (text/store/plainlines.h): at LF or CR LF, a
// final line end making no empty line after it, so "a\n" is the one line
// "a" and "" has none, and lines cut at the store's length limit. Header
// only: the interpreter's tests read their input text through it too.
#pragma once

#include <string_view>
#include <vector>

#include "core/text/qstring.h"
#include "text/store/editstr.h"
#include "text/store/plainlines.h"
#include "values/file/lineinputreader.h"

class qTextInput : public qLineInputReader {
public:
    explicit qTextInput(std::string_view text) {
        Sink sink{lines_};
        std::vector<char> work(qEditStr::maxLength);
        qPlainLines<Sink> split(sink, work.data(), qEditStr::maxLength);
        split.feed(text.data(), text.data() + text.size());
        split.finish();
    }

protected:
    std::uint32_t lineCount() const override { return static_cast<std::uint32_t>(lines_.size()); }
    std::string_view lineText(std::uint32_t n) const override { return lines_[n]; }

private:
    struct Sink {
        bool line(const char* bytes, int len, bool) {
            lines.emplace_back(bytes, static_cast<std::size_t>(len));
            return true;
        }
        std::vector<qString>& lines;
    };

    std::vector<qString> lines_;
};
