// libFuzzer target: any bytes, read as the style sheet "Default.sty" when a
// new document takes its styles. The sheet loads or the built-in styles
// stand; either way every style names a font and a colour of the document's
// tables. The sanitizers judge the reading.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/format/colortable.h"
#include "document/format/docoptions.h"
#include "document/format/fonttable.h"
#include "document/format/styletable.h"

namespace {

std::string folder;

void removeFolder() {
    if (folder.empty()) return;
    std::remove((folder + "/Default.sty").c_str());
    ::rmdir(folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "pelmor-fuzz-sty-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("fuzz_stylesheet: cannot make its private folder");
        std::exit(1);
    }
    folder = pattern;
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen((folder + "/Default.sty").c_str(), "wb");
    if (!f) return 0;
    const bool whole = size == 0 || std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !whole) return 0;
    qFontTable fonts;
    qColorTable colors;
    initDefaultFonts(fonts);
    initDefaultColors(colors, qOptionColors{});
    qStyleTable styles;
    initStyleSheet(styles, fonts, colors, folder + "/");
    for (int i = 0; i < kStyleCount; ++i) {
        const qCharAttr& c = styles.style(i).chars;
        if (c.font >= fonts.count() || c.color >= colors.count()) std::abort();
    }
    return 0;
}
