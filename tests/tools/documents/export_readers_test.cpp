// The Reports of the examples exported as RTF, read by LibreOffice and
// compared with the same Reports printed by the runner: both PDFs are
// rasterised at 100 dpi (the equations at 150, where the corners of their
// tall brackets show) and cut into blocks of inked rows (the lines of
// text, the objects); block by block the ink agrees (intersection over
// union of the dilated ink masks, at the best shift of a few pixels), the
// image's saturated colours are there, and a table, whose rows the reader
// lays out with its own heights, has every rule and every cell text. The
// pictures hold only records every reader draws. All
// five documents go through one LibreOffice start. A missing reader fails
// the test (scripts/deps.sh installs them all).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kit/metafile/reader_records.h"
#include "tests/kit/pixel_files.h"
#include "tests/tools/process_support.h"

namespace {

namespace fs = std::filesystem;
using proctest::quoted;

std::string run(const std::string& command, int* status = nullptr) { return proctest::commandOutput(command, status); }

// A page as pdftoppm writes it (a binary PPM), with what the comparison
// asks of its pixels.
struct Page {
    pixelfiles::Pixels p;
    int width = 0, height = 0;

    explicit Page(const fs::path& path) : p(pixelfiles::readPpm(path.string())), width(p.width), height(p.height) {}
    static int red(std::uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); }
    static int green(std::uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); }
    static int blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
    bool ink(int x, int y) const {
        const std::uint32_t c = p.at(x, y);
        return red(c) + green(c) + blue(c) < 3 * 200;
    }
    bool saturated(int x, int y) const {
        const std::uint32_t c = p.at(x, y);
        return std::max({red(c), green(c), blue(c)}) - std::min({red(c), green(c), blue(c)}) > 80;
    }
};

// A block: rows [top, bottom) between blank gaps, its ink from left to right.
struct Block {
    int top, bottom, left, right;
};

std::vector<Block> blocks(const Page& p) {
    constexpr int kGap = 3;  // blank rows that end a block
    std::vector<Block> out;
    int blank = kGap;
    for (int y = 0; y < p.height; ++y) {
        int left = p.width, right = -1;
        for (int x = 0; x < p.width; ++x)
            if (p.ink(x, y)) left = std::min(left, x), right = std::max(right, x);
        if (right < 0) {
            ++blank;
            continue;
        }
        if (blank >= kGap || out.empty()) out.push_back(Block{y, y + 1, left, right + 1});
        Block& b = out.back();
        b.bottom = y + 1;
        b.left = std::min(b.left, left);
        b.right = std::max(b.right, right + 1);
        blank = 0;
    }
    return out;
}

// The block's ink widened by `r` pixels each way, on a canvas with a margin
// of `m` around the block.
std::vector<std::uint8_t> dilated(const Page& p, const Block& b, int r, int m, int w, int h) {
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h, 0);
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
            if (!p.ink(x, y)) continue;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int cx = x - b.left + m + dx, cy = y - b.top + m + dy;
                    if (cx >= 0 && cy >= 0 && cx < w && cy < h) mask[static_cast<std::size_t>(cy) * w + cx] = 1;
                }
        }
    return mask;
}

// The dilated ink the two blocks share and the ink either has, at the
// shift of up to `s` pixels each way that makes their ratio (the
// intersection over union) largest.
struct Overlap {
    long both = 0, either = 0;
};

Overlap overlap(const Page& a, const Block& ba, const Page& b, const Block& bb, int r = 2, int s = 4) {
    const int m = r + s;
    const int w = std::max(ba.right - ba.left, bb.right - bb.left) + 2 * m;
    const int h = std::max(ba.bottom - ba.top, bb.bottom - bb.top) + 2 * m;
    const std::vector<std::uint8_t> ma = dilated(a, ba, r, m, w, h), mb = dilated(b, bb, r, m, w, h);
    Overlap best;
    for (int dy = -s; dy <= s; ++dy)
        for (int dx = -s; dx <= s; ++dx) {
            Overlap o;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int sx = x + dx, sy = y + dy;
                    const bool ia = ma[static_cast<std::size_t>(y) * w + x] != 0;
                    const bool ib = sx >= 0 && sy >= 0 && sx < w && sy < h && mb[static_cast<std::size_t>(sy) * w + sx] != 0;
                    o.both += ia && ib;
                    o.either += ia || ib;
                }
            if (o.either > 0 && (best.either == 0 || o.both * best.either > best.both * o.either)) best = o;
        }
    return best;
}

// The parts of a block between columns without ink (words, pictures).
std::vector<Block> parts(const Page& p, const Block& b) {
    constexpr int kGap = 3;
    std::vector<Block> out;
    int blank = kGap;
    for (int x = b.left; x < b.right; ++x) {
        bool ink = false;
        for (int y = b.top; y < b.bottom && !ink; ++y) ink = p.ink(x, y);
        if (!ink) {
            ++blank;
            continue;
        }
        if (blank >= kGap || out.empty()) out.push_back(Block{b.top, b.bottom, x, x + 1});
        out.back().right = x + 1;
        blank = 0;
    }
    for (Block& part : out) {
        int top = part.bottom, bottom = part.top;
        for (int y = part.top; y < part.bottom; ++y)
            for (int x = part.left; x < part.right; ++x)
                if (p.ink(x, y)) top = std::min(top, y), bottom = std::max(bottom, y + 1);
        part.top = top, part.bottom = bottom;
    }
    return out;
}

// Where a block of one page lies on the other, which may set it a little
// higher or lower: the shift within `reach` pixels of `around` whose rows
// of ink counts (within the block's columns) differ least from the
// block's. The few pixels of a sideways shift are left to the comparison.
int located(const Page& a, const Block& ba, const Page& b, int around, int reach) {
    auto rowInk = [&](const Page& p, int y) {
        int n = 0;
        if (y < 0 || y >= p.height) return n;
        for (int x = ba.left; x < ba.right; ++x) n += p.ink(x, y);
        return n;
    };
    int shift = around;
    long least = -1;
    for (int d = around - reach; d <= around + reach; ++d) {
        long diff = 0;
        for (int y = ba.top; y < ba.bottom; ++y) diff += std::abs(rowInk(b, y + d) - rowInk(a, y));
        if (least < 0 || diff < least) least = diff, shift = d;
    }
    return shift;
}

Block moved(const Block& b, int dy) { return Block{b.top + dy, b.bottom + dy, b.left, b.right}; }

// The agreement of a block with its place on the other page, part by part:
// each part (a word, a picture) found on its own, so that a picture the
// reader sets higher in its line than this system does is still compared
// with itself.
double agreement(const Page& a, const Block& ba, const Page& b, int dy) {
    Overlap sum;
    for (const Block& part : parts(a, ba)) {
        const Overlap o = overlap(a, part, b, moved(part, located(a, part, b, dy, 12)));
        sum.both += o.both;
        sum.either += o.either;
    }
    return sum.either > 0 ? static_cast<double>(sum.both) / sum.either : 0;
}

int count(const Page& p, bool (Page::*test)(int, int) const) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n += (p.*test)(x, y);
    return n;
}

// Rows whose ink runs on across most of a block: the table's rules (the
// two lines of a double rule, a row or two apart, count as one).
int rules(const Page& p, const Block& b) {
    int n = 0, since = 10;
    for (int y = b.top; y < b.bottom; ++y) {
        int run = 0, longest = 0;
        for (int x = b.left; x < b.right; ++x) {
            run = p.ink(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const bool rule = longest > (b.right - b.left) * 9 / 10;
        n += rule && since > 3;
        since = rule ? 0 : since + 1;
    }
    return n;
}

std::vector<std::string> words(const fs::path& pdf) {
    std::istringstream in(run("pdftotext -layout " + quoted(pdf.string()) + " -"));
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    std::sort(out.begin(), out.end());
    return out;
}

class ExportReaders : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"soffice", "pdftoppm", "pdftotext"}) ASSERT_TRUE(proctest::have(tool)) << tool << " is missing";
        dir = fs::path(::testing::TempDir()) / "pelmor_export_readers";
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    fs::path dir;
};

TEST_F(ExportReaders, LibreOfficeShowsTheExamplesAsTheyPrint) {
    const std::string examples = std::string(PELMOR_TEST_DATA) + "/../../examples";
    const char* names[] = {"graph", "image", "table", "equations", "pictures"};
    auto dpi = [](const std::string& name) { return name == "equations" ? 150 : 100; };
    std::string rtfs;
    for (const char* name : names) {
        const fs::path program = dir / (std::string(name) + ".cvx");
        int status = 0;
        const std::string assembled = run("cd " + quoted(examples) + " && " + quoted(PELMOR_CVASM) + " " + name +
                                              ".lst " + quoted(program.string()) + " 2>&1",
                                          &status);
        ASSERT_EQ(status, 0) << assembled;
        const fs::path rtf = dir / (std::string(name) + ".rtf"), printed = dir / (std::string(name) + "-print.pdf");
        const std::string ran = run("QT_QPA_PLATFORM=offscreen " + quoted(PELMOR_CVRUN) + " --report-rtf " +
                                        quoted(rtf.string()) + " --report-pdf " + quoted(printed.string()) + " " +
                                        quoted(program.string()) + " 2>&1 </dev/null",
                                    &status);
        ASSERT_EQ(status, 0) << ran;
        rtfs += " " + quoted(rtf.string());
        // Every picture: fills every reader draws, text with its advances, a
        // font record only where the font changes.
        const std::vector<kit::Metafile> pictures = readerrecords::rtfMetafiles(proctest::readAll(rtf));
        EXPECT_EQ(pictures.empty(), std::string(name) == "table") << name;  // a table is an RTF table
        for (const kit::Metafile& m : pictures) {
            const readerrecords::Counts c = readerrecords::count(m);
            EXPECT_EQ(c.patBlts, 0) << name;
            EXPECT_EQ(c.textOuts, 0) << name;
            EXPECT_EQ(c.textsWithoutAdvances, 0) << name;
            EXPECT_EQ(c.fontsRepeated, 0) << name;
            EXPECT_LE(c.fonts, c.texts) << name;
        }
    }
    // One LibreOffice start for all five, with a profile of its own.
    const fs::path read = dir / "read";
    int status = 0;
    const std::string converted =
        run("soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                " --headless --convert-to pdf --outdir " + quoted(read.string()) + rtfs + " 2>&1",
            &status);
    ASSERT_EQ(status, 0) << converted;

    for (const char* name : names) {
        SCOPED_TRACE(name);
        const fs::path printedPdf = dir / (std::string(name) + "-print.pdf"), readPdf = read / (std::string(name) + ".pdf");
        ASSERT_TRUE(fs::exists(readPdf)) << converted;
        for (const fs::path& pdf : {printedPdf, readPdf})
            run("pdftoppm -r " + std::to_string(dpi(name)) + " -f 1 -l 1 -singlefile " + quoted(pdf.string()) + " " +
                quoted((pdf.parent_path() / pdf.stem()).string()));
        const Page printed(dir / (std::string(name) + "-print.ppm"));
        const Page shown(read / (std::string(name) + ".ppm"));
        ASSERT_GT(printed.width, 0);
        // The two A4 pages may round to pixels a column apart.
        ASSERT_NEAR(shown.width, printed.width, 1);
        const std::vector<Block> mine = blocks(printed), theirs = blocks(shown);
        for (std::size_t i = 0; i < mine.size(); ++i) {
            const Block& block = mine[i];
            // The linked bitmap is not there: the print says so in its
            // words ("Bitmap file not found!"), the export in its own.
            if (std::string(name) == "pictures" && i + 1 == mine.size()) continue;
            if (std::string(name) == "table" && block.bottom - block.top > 60) {
                // The reader's table, whose rows are of its own heights: the
                // tallest block of its page.
                const auto there = std::max_element(theirs.begin(), theirs.end(), [](const Block& x, const Block& y) {
                    return x.bottom - x.top < y.bottom - y.top;
                });
                ASSERT_NE(there, theirs.end());
                EXPECT_EQ(rules(shown, *there), rules(printed, block)) << "the table's rules";
                continue;
            }
            const double iou = agreement(printed, block, shown, located(printed, block, shown, 0, 60));
            EXPECT_GE(iou, 0.8) << "the block at rows " << block.top << "-" << block.bottom;
        }
        if (std::string(name) == "table") {
            EXPECT_EQ(words(readPdf), words(printedPdf));
        }
        const int colours = count(printed, &Page::saturated), readColours = count(shown, &Page::saturated);
        EXPECT_NEAR(readColours, colours, 0.3 * colours) << "saturated pixels";
    }
}

}  // namespace
