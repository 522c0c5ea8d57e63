// An input reader over a text held in memory, for tests of the operations
// that read the run-time input. The text is split at LF (a CR before the LF
// belongs to the line end); "a\n" has two lines, "a" and "".
#pragma once

#include <string_view>
#include <vector>

#include "core/qstring.h"
#include "values/lineinputreader.h"

class qTextInput : public qLineInputReader {
public:
    explicit qTextInput(std::string_view text);

protected:
    std::uint32_t lineCount() const override { return static_cast<std::uint32_t>(lines_.size()); }
    std::string_view lineText(std::uint32_t n) const override { return lines_[n]; }

private:
    std::vector<qString> lines_;
};
