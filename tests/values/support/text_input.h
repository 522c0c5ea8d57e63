// An input reader over a text held in memory, for tests of the operations
// that read the run-time input. The text is split at LF (a CR before the LF
// belongs to the line end); "a\n" has two lines, "a" and "". Header only:
// the interpreter's tests read their input text through it too.
#pragma once

#include <string_view>
#include <vector>

#include "core/text/qstring.h"
#include "values/file/lineinputreader.h"

class qTextInput : public qLineInputReader {
public:
    explicit qTextInput(std::string_view text) {
        for (;;) {
            std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines_.emplace_back(line);
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
    }

protected:
    std::uint32_t lineCount() const override { return static_cast<std::uint32_t>(lines_.size()); }
    std::string_view lineText(std::uint32_t n) const override { return lines_[n]; }

private:
    std::vector<qString> lines_;
};
