// libFuzzer target: the document bodies of fuzz_docbody taken out of the
// system by every road a read document leaves by. A body that reads is
// laid out whole, then
// - saved as RTF through the file stream's ostream, the whole document
//   with every object's RTF (pictures, tables, equations, variable texts,
//   and graphs and images through their RTF metafiles): braces balance;
// - copied, object by object: its clipboard metafile written as a
//   placeable file, and the PNG of that drawing at the copy's resolution
//   put on an in-memory clipboard;
// - printed: its first pages on a recording display that stands for a
//   600 dpi printer, and every object drawn at the printer's scale as the
//   document's printing draws it (an image resampled for it);
// - walked by the caret and hit-tested: each main-text paragraph's
//   offsets found from points across it and the caret moved through it by
//   characters and words, both ways.
// A linked picture finds the files its name asks for in the target's
// folder, the document's own folder, which holds a bitmap, the first
// frames of a sequence, a placeable metafile and a torn bitmap and
// metafile under the names the examples and the seeds link to; a sequence
// is played for a few frames.
//
// The reader works on a file stream, so each input goes through one file of
// a folder private to this process (under /dev/shm where there is one).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/streams/stream.h"
#include "document/body/docmodel.h"
#include "document/embed/object.h"
#include "document/export/docrtf.h"
#include "document/export/filebuf.h"
#include "document/export/objectpicture.h"
#include "document/layout/positions.h"
#include "document/para/paraspec.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/recording_display.h"
#include "kit/metafile/metafile_display.h"
#include "kit/metafile/wmf.h"
#include "kit/window/clipboard.h"
#include "objects/picture/picture.h"
#include "tests/fuzz/document_target.h"
#include "text/store/editstr.h"
#include "tools/pagedriver.h"
#include "tools/pagepaint.h"

namespace {

using fuzzfolder::folder;
using fuzzfolder::path;

// A few pages printed, as fuzz_docbody paints a few. A copy's bitmap is drawn for objects up to 150 mm on a side: a larger one
// takes the fuzzer's time in filling and compressing pixels and reaches no
// other code.
constexpr int kPrintedPages = 3;
constexpr double kMostCopiedMm = 150;
constexpr int kPrinterDpi = 600;
// The caret's walk: so many paragraphs, steps and points at most.
constexpr int kWalkedParagraphs = 40;
constexpr int kSteps = 200;
constexpr int kPointsAcross = 6;

// The files linked pictures find, and what the target writes.
const char* const kLinked[] = {"board.bmp", "board1.bmp", "board2.bmp", "shapes.wmf", "torn.bmp", "torn.wmf"};
const char* const kWritten[] = {"doc.rtf"};

void removeOwnFiles() {
    for (const char* name : kLinked) std::remove(path(name).c_str());
    for (const char* name : kWritten) std::remove(path(name).c_str());
}

#define CHECK(condition)                                                        \
    do {                                                                        \
        if (!(condition)) {                                                     \
            std::fprintf(stderr, "docout_fuzz: %s does not hold\n", #condition); \
            std::abort();                                                       \
        }                                                                       \
    } while (0)

void writeFile(const char* name, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path(name).c_str(), "wb");
    CHECK(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fclose(f) == 0);
}

void writeLinkedFiles() {
    kit::Bitmap board(6, 4, 0x336699);
    board.setPixel(1, 1, 0xFF0000);
    for (const char* name : {"board.bmp", "board1.bmp", "board2.bmp"}) CHECK(board.save(path(name)));
    std::unique_ptr<kit::Display> screen = kit::RasterDisplay::screenInfo();
    kit::MetafileDisplay meta(*screen);
    meta.setFrame({0, 0, 5080, 2540});
    meta.rectangle(10, 10, 200, 100);
    std::vector<std::uint8_t> bytes;
    std::string why;
    CHECK(kit::writePlaceable(meta.close(), &bytes, &why));
    writeFile("shapes.wmf", bytes);
    // The first half of each: files their readers refuse.
    for (const auto& [whole, torn] : {std::pair{"board.bmp", "torn.bmp"}, std::pair{"shapes.wmf", "torn.wmf"}}) {
        bytes = fuzzfolder::readFile(whole);
        bytes.resize(bytes.size() / 2);
        writeFile(torn, bytes);
    }
}

// A document whose folder is the target's: the pictures it links are read
// from there, as a document opened from a file reads them beside the file.
std::unique_ptr<qDocModel> documentInFolder() {
    auto doc = std::make_unique<qDocModel>(folder() + "/");
    doc->docInfo.documentFolder = folder();
    return doc;
}

int dots(double mm, int dpi) { return static_cast<int>(std::ceil(mm * dpi / 25.4)); }

// Braces balance, escaped ones aside.
void checkRtf(const std::vector<std::uint8_t>& rtf) {
    CHECK(!rtf.empty());
    long depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
        } else if (rtf[i] == '{') {
            ++depth;
        } else if (rtf[i] == '}') {
            CHECK(--depth >= 0);
        }
    }
    CHECK(depth == 0);
}

void saveAsRtf(qDocModel& doc) {
    qFileStream file(path("doc.rtf").c_str(), 'w');
    CHECK(!file.error());
    {
        qFileOStream out(file);
        const int written = writeRtfDocument(doc, out);
        out.flush();
        CHECK(written == 1);
    }
    CHECK(file.close());
    checkRtf(fuzzfolder::readFile("doc.rtf"));
}

void copyObjects(qDocModel& doc) {
    static kit::MemoryClipboard clipboard;
    static kit::ScopedClipboard scoped(clipboard);
    qDocInfo& info = doc.docInfo;
    for (int i = 0; i < doc.objects.count(); ++i) {
        qObject* o = doc.objects.liveObject(i);
        if (!o) continue;
        clipboard.clear();
        std::vector<std::uint8_t> placeable;
        std::string why;
        const kit::Metafile picture = objectpicture::metafile(info, *o);
        if (!picture.isEmpty() && kit::writePlaceable(picture, &placeable, &why))
            clipboard.setMetafile(std::string_view(reinterpret_cast<const char*>(placeable.data()), placeable.size()));
        if (!(o->getWidth() <= kMostCopiedMm && o->getHeight() <= kMostCopiedMm)) continue;
        const kit::Bitmap drawn = objectpicture::bitmap(info, *o, picture);
        if (!drawn.isEmpty()) CHECK(clipboard.setBitmap(drawn));
    }
}

// Every object at the printer's scale, the device scale left the screen's
// (as the document's printing leaves it), then the first pages.
void print(qDocModel& doc, tools::DocumentLayout& layout, int pages) {
    qDocInfo& info = doc.docInfo;
    kit::RecordingDisplay printer(kit::displaykind::printer, kPrinterDpi, dots(info.paperWidth, kPrinterDpi),
                                  dots(info.paperHeight, kPrinterDpi));
    const double x = info.pxPerMmX, y = info.pxPerMmY;
    kit::Display* const was = info.drawDisplay;
    info.pxPerMmX = info.pxPerMmY = kPrinterDpi / 25.4;
    info.drawDisplay = &printer;
    for (int i = 0; i < doc.objects.count(); ++i) {
        qObject* o = doc.objects.liveObject(i);
        if (!o) continue;
        const int w = dots(o->getWidth(), kPrinterDpi), h = dots(o->getHeight(), kPrinterDpi);
        qDrawInfo draw;
        draw.owner = &info;
        draw.update = {0, 0, w, h};
        o->draw(0, h, w, h, 0, draw, 0);
        printer.clearLog();
    }
    info.drawDisplay = was;
    info.pxPerMmX = x;
    info.pxPerMmY = y;
    for (int page = 0; page < pages && page < kPrintedPages; ++page) {
        layout.paintPage(page, printer);
        printer.clearLog();
    }
}

// The pictures that link a file: the sequence check a selection makes, and a
// sequence played for a few frames on a window.
void playLinked(qDocModel& doc) {
    kit::RecordingDisplay window(kit::displaykind::window, 96, 400, 400);
    kit::Display* const was = doc.docInfo.drawDisplay;
    doc.docInfo.drawDisplay = &window;
    for (int i = 0; i < doc.objects.count(); ++i) {
        auto* picture = dynamic_cast<qPicture*>(doc.objects.liveObject(i));
        if (!picture) continue;
        picture->select();
        picture->deselect();
        if (picture->kind != qPicture::kSequence) continue;
        picture->startAnimation();
        qDrawInfo draw;
        draw.owner = &doc.docInfo;
        draw.update = {0, 0, 400, 400};
        qPxRect rect{0, 0, 50, 50};
        for (int frame = 0; frame < 3; ++frame) {
            picture->nextFrame(0, 50, 50, 50, draw);
            picture->animateStep(nullptr, &rect, {0, 0, 400, 400});
            window.clearLog();
        }
        picture->setStateBit2(0);
    }
    doc.docInfo.drawDisplay = was;
}

int lineCount(const qParaSpec& spec) {
    int n = 0;
    for (const qDocLine* l = spec.lines; l; l = l->next) ++n;
    return n;
}

void walkCaret(qDocModel& doc) {
    qDocInfo& info = doc.docInfo;
    const std::vector<qEditLine*> paragraphs = tools::mainTextParagraphs(doc);
    const int count = std::min<int>(static_cast<int>(paragraphs.size()), kWalkedParagraphs);
    for (int i = 0; i < count; ++i) {
        qEditLine* p = paragraphs[i];
        const qParaSpec* spec = paraSpecOf(p);
        if (!spec || !spec->lines) continue;
        const int lines = lineCount(*spec);
        // Points across every line's band and past both ends.
        for (int line = 0; line <= lines && line < kSteps; ++line) {
            for (int k = 0; k <= kPointsAcross; ++k) {
                qParaPosInfo at;
                const qMmPoint point{info.paperWidth * (k - 1) / (kPointsAcross - 1), spec->top + line * 5.0};
                doclayout::positionFromPoint(p, &point, 0, spec->top, &at, &info);
                CHECK(at.offset >= 0 && at.offset <= p->length + 1);
            }
        }
        qCharAttr attr;
        std::uint16_t mask = 0;
        doclayout::rangeCharAttr(p, 0, 0, lines - 1, p->length, &attr, &mask, &info);
        // By characters and by words from the start to the end, and back.
        using Move = void (*)(qEditLine*, qParaPosInfo*, qDocInfo*);
        const Move forward[] = {doclayout::caretCharRight, doclayout::caretWordRight};
        const Move backward[] = {doclayout::caretCharLeft, doclayout::caretWordLeft};
        for (Move move : forward) {
            qParaPosInfo at;
            doclayout::positionFromOffset(p, 0, 0, 0, spec->top, &at, &info);
            for (int step = 0; step < kSteps && at.offset <= p->length; ++step) {
                const std::int32_t before = at.offset;
                move(p, &at, &info);
                CHECK(at.offset > before);
            }
        }
        for (Move move : backward) {
            qParaPosInfo at;
            doclayout::positionFromOffset(p, p->length, lines - 1, 0, spec->top, &at, &info);
            for (int step = 0; step < kSteps && at.offset >= 0; ++step) {
                const std::int32_t before = at.offset;
                move(p, &at, &info);
                CHECK(at.offset < before);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzdoc::start(argc, argv, "docout");
    // Run before the folder's own removal, which ends with the folder.
    std::atexit(removeOwnFiles);
    writeLinkedFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzzfolder::writeInput(data, size)) return 0;
    std::unique_ptr<qDocModel> doc = documentInFolder();
    {
        qFileStream in(path("input").c_str(), 'r');
        if (!doc->readBody(in)) return 0;
    }
    tools::DocumentLayout layout(*doc);
    const int pages = layout.layOut();
    if (!fuzzdoc::paintable(*doc)) return 0;
    saveAsRtf(*doc);
    copyObjects(*doc);
    print(*doc, layout, pages);
    playLinked(*doc);
    walkCaret(*doc);
    return 0;
}
