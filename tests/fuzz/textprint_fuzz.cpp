// libFuzzer target: the input file out of the system, on paper and on the
// screen. The bytes after the first four are an input file, loaded by a real
// input-file view (tools' InputView: the text store's loader, tabs, control
// bytes, long lines cut); the first four choose the paper and the view:
//   byte 0  the printable width, 40 to 4885 pixels (from one character of
//           the printer's 600 dpi font to a page and more)
//   byte 1  the page's height, 3 to 66 printed rows (a header and its rule
//           take two)
//   byte 2  the first cell of the view, scrolled right so far
//   byte 3  bit 0: the selection is printed (from a column of line 0 to a
//           later line), not the whole text
// The text is printed on a recording display that stands for the printer,
// page by page: the header, wide lines wrapped over rows and pages, TABs
// expanded to their tab stops. What holds, or the target aborts:
// - the pages end, no more of them than the text has rows;
// - every run of text lands on the page (x from 0 to the printable width, y
//   below the header), holding no TAB and no other control byte;
// - printing the whole text, every byte reaches the paper but the TABs,
//   which are gaps, once each;
// - the rows of the view paint, the caret placed at columns of the first
//   lines is found there again.
// The sanitizers judge the rest.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text/controlbytes.h"
#include "kit/draw/recording_display.h"
#include "kit/system/application.h"
#include "tests/fuzz/fuzz_folder.h"
#include "text/input/editor.h"
#include "tools/inputview.h"

namespace {

#define CHECK(condition)                                                           \
    do {                                                                           \
        if (!(condition)) {                                                        \
            std::fprintf(stderr, "textprint_fuzz: %s does not hold\n", #condition); \
            std::abort();                                                          \
        }                                                                          \
    } while (0)

constexpr int kPrinterDpi = 600;
// A text that takes more pages than this is printed so far, without the
// count of its bytes: the pages past it reach no other code.
constexpr int kMostPages = 40;
constexpr int kPlacedLines = 8;

// The printer: each text the editor prints is checked and counted, and
// nothing is logged (a long text would fill the log).
class CheckingPrinter : public kit::RecordingDisplay {
public:
    CheckingPrinter(int width, int height)
        : kit::RecordingDisplay(kit::displaykind::printer, kPrinterDpi, width, height), width_(width),
          height_(height) {}

    bool textOut(int x, int y, const char* text, int count) override {
        if (y == 0) return true;  // the header
        CHECK(count > 0);
        CHECK(x >= 0 && x <= width_);
        CHECK(y > 0 && y < height_);
        for (int i = 0; i < count; ++i) CHECK(!isControlByte(static_cast<unsigned char>(text[i])));
        printed += static_cast<std::uint64_t>(count);
        return true;
    }

    std::uint64_t printed = 0;

private:
    int width_;
    int height_;
};

tools::InputView* view = nullptr;

// Prints the range set on the editor; answers whether every page printed.
bool printAll(qEditor& e, CheckingPrinter& printer, std::uint64_t rowsAtMost) {
    CHECK(e.printSetup(printer) == 1);
    const kit::Rect page{0, 0, printer.size().cx, printer.size().cy};
    for (std::uint64_t pages = 1;; ++pages) {
        printer.setUpdateRect(page);
        CHECK(e.printPage(printer) == 1);
        printer.clearLog();
        if (!e.nextPage()) return true;
        CHECK(pages <= rowsAtMost);
        if (pages == kMostPages) return false;
    }
}

void paintAndPlace(qEditor& e, int firstCell) {
    e.paneScroller().scrollHorzTo(firstCell);
    kit::RecordingDisplay screen(kit::displaykind::window, 96, 400, 300);
    screen.setUpdateRect({0, 0, 400, 300});
    e.draw(screen);
    for (int line = 0; line < std::min(e.lineCount(), kPlacedLines); ++line) {
        const int length = e.lineLength(line);
        for (int col : {0, length / 2, length, length + 3}) {
            e.placeCaret(line, col);
            int l = -1, c = -1;
            e.getCaretPosition(l, c);
            CHECK(l == line && c == col);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static kit::Application app(*argc, *argv);
    fuzzfolder::make("textprint");
    static tools::InputView input;
    view = &input;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || !fuzzfolder::writeInput(data + 4, size - 4)) return 0;
    std::string why;
    if (!view->load(fuzzfolder::path("input"), why)) return 0;
    qEditor& e = view->editor();
    const int width = 40 + data[0] * 19;
    const int rows = 3 + data[1] % 64;

    // The rows the text can take at most: a row per empty line, else a row
    // per byte at worst.
    std::uint64_t rowsAtMost = 1;
    std::uint64_t bytes = 0, tabs = 0;
    for (int line = 0; line < e.lineCount(); ++line) {
        const int length = e.lineLength(line);
        rowsAtMost += static_cast<std::uint64_t>(std::max(length, 1));
        bytes += static_cast<std::uint64_t>(length);
        for (int col = 0; col < length; ++col) tabs += e.charAt(line, col) == '\t';
    }

    // The height of a printed row, from the printer's font.
    {
        kit::RecordingDisplay probe(kit::displaykind::printer, kPrinterDpi, width, 1000);
        e.setPrintRange(0, "Input");
        CHECK(e.printSetup(probe) == 1);
    }
    const int printerHeight = rows * e.printLineHeight;
    {
        CheckingPrinter printer(width, printerHeight);
        e.setPrintRange(0, "Input");
        if (printAll(e, printer, rowsAtMost)) CHECK(printer.printed + tabs == bytes);
    }
    if ((data[3] & 1) && e.lineCount() > 1) {
        CheckingPrinter printer(width, printerHeight);
        e.selectDisplayRange(std::min(e.lineLength(0), static_cast<int>(data[2] % 16)), 0, 0, e.lineCount());
        e.setPrintRange(1, "Selection");
        printAll(e, printer, rowsAtMost);
        e.selectDisplayRange(0, 0, 0, 0);
    }
    paintAndPlace(e, data[2]);
    e.paneScroller().scrollHorzTo(0);
    return 0;
}
