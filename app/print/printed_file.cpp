// The stream takes at most 4 GB less a byte in one write: a document is
// written in blocks, each checked, so that no size of it is cut short.
#include "app/print/printed_file.h"

#include <algorithm>
#include <cstdint>

#include "app/files/safesave.h"
#include "core/streams/filename.h"
#include "core/streams/stream.h"

namespace printedfile {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 30;

}  // namespace

bool writeDocument(qFileStream& out, std::string_view document) {
    for (std::size_t at = 0; at < document.size() && out.error() == 0; at += kBlock) {
        const std::size_t count = std::min(kBlock, document.size() - at);
        out.writeBytes(document.data() + at, static_cast<std::uint32_t>(count));
    }
    return out.error() == 0;
}

bool save(const qString& file, std::string_view document) {
    const qFileName target(nullptr, file.c_str());
    return safesave::save(target, "Print", 'w', [&](qFileStream& out) { return writeDocument(out, document); }) == 1;
}

}  // namespace printedfile
