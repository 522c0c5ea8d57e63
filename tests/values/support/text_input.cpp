/*
 * Splits a text into lines at each LF, dropping one CR before it; what follows the last LF also
 * becomes a line.
 */
#include "values/support/text_input.h"

qTextInput::qTextInput(std::string_view text) {
    for (;;) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}
