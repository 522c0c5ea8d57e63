// Writes the seeds of the DIB, metafile, document-body, style-sheet,
// layout, object and equation fuzz targets, made by the system's own
// writers (for metafiles the record writer and the metafile display), so
// the seeds follow the writers as they change:
//   fuzz_seeds FOLDER [LISTING...]
//                       writes FOLDER/dib/*, wmf/*, docbody/*, stylesheet/*,
//                       layout/*, objects/* and equation/* (equations from
//                       the builder); the Report and Draft bodies of the
//                       listings given join the document bodies
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/system/application.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/dib.h"
#include "kit/fonts/font.h"
#include "kit/metafile/metafile_display.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/region.h"
#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf_writer.h"
#include "document/format/colortable.h"
#include "document/format/fonttable.h"
#include "document/format/styletable.h"
#include "objects/graph/graph.h"
#include "objects/image/image.h"
#include "objects/table/table.h"
#include "objects/value/valuetext.h"
#include "tools/listing/bodybuilder.h"
#include "tools/listing/eqbuilder.h"
#include "tools/listing/listing.h"
#include "tools/listing/progimage.h"

namespace {

// The folder of the kind being written, set by main before each maker runs. The makers and save
// build their paths from it, so calling a maker earlier would write relative to the current
// directory.
std::filesystem::path folder;
// Absolute paths, made so by main, because docbodySeeds takes each listing's parent folder and
// makes it the current directory.
std::vector<std::filesystem::path> listings;

// Writes one seed under the current kind's folder, replacing a file of the same name, and ends the
// program with status 1 on any failure. An empty vector gives an empty file, since zero bytes
// written equals its size.
void save(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = folder / name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The result of fclose counts as well: buffered bytes may reach the disk only there, so a full
    // disk can show up after a complete fwrite.
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// Colours repeat along the rows, pixel (x, y) taking index (y * 7 + x) % colours; colours must not
// be 0. With 12, pixel (5, 1) has index 12 % 12 = 0 again. The width of 7 leaves DIB rows that
// need padding to four bytes at 1, 4, 8 and 24 bits: 7 pixels of 24 bits are 21 bytes, padded to
// 24.
kit::Bitmap picture(int colours) {
    kit::Bitmap b(7, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) b.setPixel(x, y, static_cast<std::uint32_t>((y * 7 + x) % colours) * 0x3F1F0F);
    return b;
}

// Five depths, two row orders and two containers give 20 files, from "1.dib" to "32-top.bmp". The
// packed and the file form come from the same DibParts, so they differ only in their wrapping.
void dibSeeds() {
    for (int b : {1, 4, 8, 24, 32})
        for (bool topDown : {false, true}) {
            kit::DibParts dib;
            std::string why;
            // One bit per pixel can tell only two colours apart, hence the picture of 2; the 12
            // colours used otherwise fit the 16 that four bits can index.
            if (!kit::writeDib(picture(b == 1 ? 2 : 12), b, &dib, &why, topDown)) {
                std::fprintf(stderr, "fuzz_seeds: %s\n", why.c_str());
                std::exit(1);
            }
            const std::string name = std::to_string(b) + (topDown ? "-top" : "");
            save(name + ".dib", kit::packDib(dib));
            save(name + ".bmp", kit::bmpFile(dib));
        }
}

// Builds the record stream by hand, call by call. The create calls return the object numbers that
// selectObject and deleteObject take, so each number is kept until its object is deleted at the
// end.
std::vector<std::uint8_t> scene() {
    kit::WmfWriter w;
    w.setMapMode(8);
    w.setWindowOrg(0, 0);
    w.setWindowExt(100, 80);
    w.saveDC();
    const int pen = w.createPen(0, 2, 0x102030);
    w.selectObject(pen);
    const int brush = w.createBrush(2, 0x00FF00, 4);
    w.selectObject(brush);
    w.rectangle({1, 2, 30, 40});
    w.ellipse({5, 5, 50, 25});
    const kit::WmfPoint points[] = {{0, 0}, {10, 30}, {20, 5}, {3, 3}};
    // Takes only the first three of the four points; the fourth serves polyPolygon and polyline
    // below.
    w.polygon(points, 3);
    // The counts must add up to the points in the array: 3 + 1 = 4. The second polygon has a
    // single point, an edge case for readers.
    const std::size_t counts[] = {3, 1};
    w.polyPolygon(points, counts, 2);
    w.polyline(points, 4);
    w.moveTo(3, 4);
    w.lineTo(60, 70);
    kit::WmfFont font;
    font.height = -12;
    font.escapement = 900;
    font.face = "Times New Roman";
    const int f = w.createFont(font);
    w.selectObject(f);
    w.setTextColor(0x0000FF);
    w.setBkMode(2);
    w.textOut(10, 10, "Text");
    const kit::WmfRect box{0, 0, 20, 10};
    // One advance for each character of "abc"; the two lengths must stay equal.
    const std::int32_t advances[] = {5, 6, 7};
    w.extTextOut(10, 20, 6, &box, "abc", advances);
    w.intersectClipRect({0, 0, 90, 70});
    w.patBlt({2, 2, 12, 12}, 0x00550009);
    kit::DibParts dib;
    std::string why;
    kit::writeDib(picture(12), 8, &dib, &why);
    // The source rectangle is the whole 7 by 3 picture, so it has to change along with the size in
    // picture().
    w.dibStretchBlt({40, 40, 60, 60}, {0, 0, 7, 3}, 0x00CC0020, kit::packDib(dib));
    // Answers the saveDC above and brings back the objects selected before it, so the font, brush
    // and pen are no longer selected when they are deleted.
    w.restoreDC(-1);
    w.deleteObject(f);
    w.deleteObject(brush);
    w.deleteObject(pen);
    return w.bytes();
}

// A picture drawn through the metafile display: every kind of call it
// records.
kit::Metafile displayScene() {
    // Declared before the metafile display that is built on it, so that it is destroyed after it.
    auto screen = kit::RasterDisplay::screenInfo();
    kit::MetafileDisplay m(*screen);
    m.setFrame({0, 0, 2540, 1905});
    m.setMapMode(kit::mapmode::anisotropic);
    m.setWindowOrg(0, 0);
    m.setWindowExt(96, 72);
    m.pushPen(kit::Pen::solid(0x0000C0, 2));
    m.pushBrush(kit::Brush::hatched(kit::hatch::diagonalCross, 0xC00000));
    m.setBackgroundColor(0xFFFF00);
    m.rectangle(2, 2, 40, 30);
    m.saveState();
    // Replaces the top brush instead of pushing another, so the single popBrush further down still
    // matches the single pushBrush.
    m.replaceBrush(kit::Brush::solid(0x00FF00));
    m.ellipse(44, 2, 90, 30);
    // The fill mode matters for the next polygon, a five-pointed star whose edges cross: winding
    // fills its middle, the alternate rule would leave it open.
    m.setPolyFillMode(kit::polyfill::winding);
    m.polygon(std::vector<kit::Point>{{10, 60}, {20, 34}, {30, 60}, {6, 44}, {34, 44}});
    m.restoreState();
    m.popPen();
    m.moveTo(2, 66);
    m.lineTo(90, 66);
    m.fillRect({50, 34, 70, 50}, kit::Brush::solid(0x4080C0));
    m.patBlt(60, 40, 20, 20, kit::rop::dstInvert);
    kit::FontRequest request;
    request.face = "Arial";
    request.height = -10;
    request.escapement = 450;
    std::unique_ptr<kit::Font> font = kit::Font::create(request);
    // Only the plain pointer is handed over; the font object stays owned here and must live at
    // least until popFont.
    m.pushFont(font.get());
    m.setBackgroundMode(kit::bkmode::transparent);
    m.textOut(40, 60, "Pelmor \x80");
    m.popFont();
    kit::Bitmap picture = kit::Bitmap::compatible(3, 2);
    picture.setPixel(1, 1, 0xFF0000);
    m.stretchBlt(72, 50, 12, 8, *m.createBitmapDisplay(picture), 0, 0, 3, 2);
    // Two overlapping rectangles whose union is not itself a rectangle, so the clip cannot be put
    // as one box.
    const kit::Region region = kit::Region(kit::Rect{0, 0, 20, 20}).united(kit::Region(kit::Rect{10, 10, 40, 30}));
    m.selectClipRegion(&region);
    m.intersectClipRect(0, 0, 30, 30);
    m.popBrush();
    // Drawn while the clip is still in force; the region is dropped only after it.
    m.rectangle(0, 0, 96, 72);
    m.selectClipRegion(nullptr);
    return m.close();
}

// Turns the hand-made records into a metafile and writes that back in placeable form, so a stream
// that the system's own reader refuses stops the run before any metafile seed is saved.
void wmfSeeds() {
    const std::vector<std::uint8_t> bytes = scene();
    kit::Metafile m;
    std::string why;
    std::vector<std::uint8_t> placeable;
    // The frame of 2540 by 2032 has the proportions of scene()'s window, 100 by 80, and the 8 is
    // the map mode set there; change them together. If the first call fails the second is skipped,
    // and the message in why belongs to the one that failed.
    if (!kit::metafileFromBits(bytes.data(), bytes.size(), 8, 2540, 2032, &m, &why) ||
        !kit::writePlaceable(m, &placeable, &why)) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", why.c_str());
        std::exit(1);
    }
    save("scene.wmf", bytes);
    save("scene-placeable.wmf", placeable);
    // A writer that was given no records, for the shortest stream it produces.
    save("empty.wmf", kit::WmfWriter().bytes());
    const kit::Metafile drawn = displayScene();
    std::vector<std::uint8_t> drawnPlaceable;
    if (!kit::writePlaceable(drawn, &drawnPlaceable, &why)) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", why.c_str());
        std::exit(1);
    }
    save("display-scene.wmf", drawn.bytes);
    save("display-scene-placeable.wmf", drawnPlaceable);
}

// The builder's bodies, and the documents of the listings given: real
// Reports and Drafts with objects of every kind laid out in their text
// (the files a listing embeds are found beside it).
void docbodySeeds() {
    save("empty.body", tools::emptyDocumentBody());
    save("plain.body", tools::bodyBytes(tools::plainBody({"A paragraph", "and another"})));
    save("long.body", tools::bodyBytes(tools::longFormBody()));
    for (const std::filesystem::path& listing : listings) {
        std::FILE* f = std::fopen(listing.c_str(), "rb");
        std::string text;
        // A file that did not open skips the loop, and the test after it reports both a failed
        // open and a failed close.
        for (int c; f && (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
        if (!f || std::fclose(f) != 0) {
            std::fprintf(stderr, "fuzz_seeds: cannot read %s\n", listing.c_str());
            std::exit(1);
        }
        const std::filesystem::path here = std::filesystem::current_path();
        // The listing names its embedded files relative to itself, so it is parsed from within its
        // own folder.
        std::filesystem::current_path(listing.parent_path());
        tools::ListingError error;
        const std::optional<tools::ProgramImage> program = tools::parseListing(text, error);
        // Restored before anything is saved: the output folder may be a relative path and would
        // otherwise be looked up beside the listing.
        std::filesystem::current_path(here);
        if (!program) {
            std::fprintf(stderr, "fuzz_seeds: %s: %s\n", listing.c_str(), error.text().c_str());
            std::exit(1);
        }
        // Only the file name without its extension is kept, so listings from different folders
        // need different names or the later one replaces the earlier one's seeds.
        const std::string name = listing.stem().string();
        // A listing may yield a report, a draft, both or neither; an empty body gives no seed.
        if (!program->report.empty()) save(name + "-report.body", program->report);
        if (!program->draft.empty()) save(name + "-draft.body", program->draft);
    }
}

void stylesheetSeeds() {
    qFontTable fonts;
    for (const char* f : {"Times New Roman", "Arial", "Garamond"}) fonts.addFont(f, -1);
    qColorTable colors;
    // The first component runs 0, 50, 100, 150, 200. A seventh entry would make 300, which no
    // longer fits the byte.
    for (int i = 0; i < 5; ++i) colors.setEntry(i, static_cast<std::uint8_t>(50 * i), 10, 20);
    qStyleTable styles;
    setBuiltInStyles(styles);
    styles.style(4).para.tabs.addTab(1, 25, 0.1f);
    styles.style(5).chars.font = 2;
    styles.style(6).chars.color = 4;
    // The style table writes its file itself, so the path is put together here and save is not
    // used.
    const std::string path = (folder / "built-in.sty").string();
    if (!styles.saveStyleFile(path, fonts, colors)) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// Each paragraph of the long-form document behind the layout target's
// header: justified, a room of 1900 dots, 12 points, stops at 10 mm (left)
// and 60 mm (right).
void layoutSeeds() {
    const tools::BodyImage body = tools::longFormBody();
    int n = 0;
    for (const auto& list : body.lists)
        for (const tools::ParagraphImage& p : list) {
            // The header as layout_fuzz.cpp reads it: 3 | 4 is alignment 3 with special characters
            // shown, and bit 4 is clear, so stray bytes stay; 100 * 20 - 100 = 1900 dots; the size
            // byte 12 is read as 12 % 16 + 6 = 18; then two stops, kind 0 at 20 * 0.5 = 10 mm and
            // kind 2 at 120 * 0.5 = 60 mm. The text starts at byte 8. The target skips inputs
            // above 4096 bytes, so a paragraph longer than 4088 is not run.
            std::vector<std::uint8_t> seed = {3 | 4, 100, 12, 2, 0, 20, 2, 120};
            seed.insert(seed.end(), p.text.begin(), p.text.end());
            save("paragraph-" + std::to_string(n++), seed);
        }
}

// Graph records as the graph writes them, in file and tape form: the body
// builder's fixtures read back (with and without frozen data) and a graph
// with every setting away from its default.
void objectsSeeds() {
    // Shared by the objects below and declared first, so it outlives them.
    qDocInfo owner;
    // Numbers the graphs and, at the end of this function, the pictures: six fixtures and one full
    // graph take 0 to 6, so the pictures start at 7.
    int n = 0;
    // Writes one graph in both forms under one number. withData affects the file form only; the
    // tape form has a single writer.
    auto both = [&](qGraph& g, bool withData) {
        const std::string name = "graph-" + std::to_string(n++);
        const std::string file = (folder / (name + ".file")).string();
        qFileStream out(file.c_str(), 'w');
        if (!(withData ? g.writeToFileWithData(out) : g.writeToFile(out)) || !out.close()) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", file.c_str());
            std::exit(1);
        }
        // The saved size is just the tape's initial size; what counts as written is the position
        // afterwards, and the seed is cut there.
        qTape tape(g.getSavedSize());
        g.writeToTape(tape);
        save(name + ".tape", std::vector<std::uint8_t>(tape.buffer(), tape.buffer() + tape.position()));
    };
    for (int traces : {0, 3, 17}) {
        for (bool withData : {false, true}) {
            const tools::Bytes record = tools::record::graph(76.2, 50.8, traces, withData);
            // The record's first byte is dropped, because readFromFile starts behind it.
            std::vector<std::uint8_t> bytes(record.begin() + 1, record.end());
            qGraph fromFile(&owner, false);
            // The reader needs a file stream, so the record goes through a file in the seed
            // folder; it is removed after reading, or it would stay there as a seed.
            const std::string scratch = (folder / "scratch").string();
            {
                std::FILE* f = std::fopen(scratch.c_str(), "wb");
                if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::exit(1);
            }
            qFileStream s(scratch.c_str(), 'r');
            if (!fromFile.readFromFile(s)) {
                std::fprintf(stderr, "fuzz_seeds: the graph fixture does not read\n");
                std::exit(1);
            }
            std::remove(scratch.c_str());
            both(fromFile, withData);
        }
    }
    qGraph full(&owner, true);
    full.titles.flags = 0x3F;
    full.titles.text[0] = "Speed \\i v";
    full.yAxes.scale.flags = qGraphScale::scaleLogarithmic;
    full.xAxes.scale.minimumText = "-2.5";
    full.xAxes.scale.stepText = "0.5";
    full.legend.offsetX = 3.5f;
    both(full, false);

    // Image records behind the letter 'I' that tells the target an image:
    // the builder's fixtures read back, with and without frozen data, and an
    // image with its settings away from the defaults.
    int images = 0;
    // Unlike a graph, an image needs a letter in front of its record, so the writer's output goes
    // to the scratch file first and is copied behind the 'I'.
    auto image = [&](qImage& im, bool withData) {
        const std::string name = "image-" + std::to_string(images++);
        const std::string file = (folder / "scratch").string();
        {
            qFileStream out(file.c_str(), 'w');
            if (!(withData ? im.writeToFileWithData(out) : im.writeToFile(out)) || !out.close()) {
                std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", file.c_str());
                std::exit(1);
            }
        }
        std::vector<std::uint8_t> bytes{'I'};
        {
            std::FILE* f = std::fopen(file.c_str(), "rb");
            if (!f) std::exit(1);
            // c is an int so that a byte 0xFF in the record is not taken for the end of the file.
            for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
            std::fclose(f);
        }
        std::remove(file.c_str());
        save(name + ".file", bytes);
        qTape tape(im.getSavedSize());
        im.writeToTape(tape);
        std::vector<std::uint8_t> onTape{'I'};
        onTape.insert(onTape.end(), tape.buffer(), tape.buffer() + tape.position());
        save(name + ".tape", onTape);
    };
    for (bool withData : {false, true}) {
        const tools::Bytes record = tools::record::image(60, 40, withData);
        const std::string scratch = (folder / "scratch").string();
        {
            std::FILE* f = std::fopen(scratch.c_str(), "wb");
            // Leaves out the record's first byte, so the record must not be empty; the lambda puts
            // the 'I' in front when it saves.
            if (!f || std::fwrite(record.data() + 1, 1, record.size() - 1, f) != record.size() - 1 ||
                std::fclose(f) != 0)
                std::exit(1);
        }
        qImage fromFile(&owner, false);
        {
            qFileStream s(scratch.c_str(), 'r');
            if (!fromFile.readFromFile(s)) {
                std::fprintf(stderr, "fuzz_seeds: the image fixture does not read\n");
                std::exit(1);
            }
        }
        std::remove(scratch.c_str());
        image(fromFile, withData);
    }
    qImage turned(&owner, true);
    turned.orientation = 3;
    turned.imageFlags = qImage::mirrorVertical | qImage::directColor | qImage::fixedZoom;
    turned.zoom = -3;
    turned.titles.flags = 0x0F;
    turned.titles.text[1] = "x \\i cells";
    turned.xAxes.scale.flags = 0;
    // The limits are texts, and these two fit a double but lie far outside a float's range.
    turned.xAxes.scale.minimumText = "-1e300";
    turned.xAxes.scale.maximumText = "1e300";
    turned.colourScale.stepText = "1e-9";
    image(turned, false);
    // Tables and value texts read every unmarked input too: the body
    // builder's records in file form, and the tape form of a table of three
    // columns and of a value text as their classes write them.
    const tools::Bytes unmarked[] = {tools::record::table(60, 20), tools::record::variableText(12, 4, false),
                                     tools::record::variableText(12, 4, true)};
    // Runs on through both loops: the three records become table-0 to table-2 in file form, the
    // table and the value text table-3 and table-4 in tape form.
    int tables = 0;
    for (const tools::Bytes& record : unmarked)
        save("table-" + std::to_string(tables++) + ".file", std::vector<std::uint8_t>(record.begin() + 1, record.end()));
    qTable table(&owner, true);
    std::vector<qVar*> none(4, nullptr);
    // All variable pointers are null; the columns get their references as text in the loop below.
    // The array must hold at least as many entries as the count passed, here 4 for 3.
    table.setColumns(none.data(), none.data(), 3);
    const char* const references[] = {"t", "m.2", "Lib.MAIN:s"};
    // Relies on columnCount being the 3 set above, as references has just three entries.
    for (int i = 0; i < table.columnCount; ++i) table.columns[i].setReference(references[i]);
    table.columns[1].format = 2;
    table.tableFlags = 0x0E;
    qText value(&owner, true);
    value.name = "speed";
    value.width = -3;
    for (qObject* o : {static_cast<qObject*>(&table), static_cast<qObject*>(&value)}) {
        qTape tape(o->getSavedSize());
        o->writeToTape(tape);
        save("table-" + std::to_string(tables++) + ".tape",
             std::vector<std::uint8_t>(tape.buffer(), tape.buffer() + tape.position()));
    }
    // Picture records behind their 'P': the body builder's three, in file
    // and tape form (the tape without the common record's tag).
    const tools::Bytes pictures[] = {tools::record::bitmapPicture(20, 20),
                                     tools::record::linkedPicture(30, 30, "C:\\pics\\a.bmp"),
                                     tools::record::metafilePicture(25.4, 12.7)};
    for (const tools::Bytes& record : pictures) {
        std::vector<std::uint8_t> file(record.begin(), record.end());
        std::vector<std::uint8_t> tape{'P'};
        // Skips two bytes, the letter already put in front and the tag after it: a record of P,
        // tag, rest becomes P, rest.
        tape.insert(tape.end(), record.begin() + 2, record.end());
        const std::string name = "picture-" + std::to_string(n++);
        save(name + ".file", file);
        save(name + ".tape", tape);
    }
}

// Equations of every class and template, with accents, nudges, special
// characters and an array.
void equationSeeds() {
    const char* const notations[] = {
        "{x}",
        "{a<c=x>=<c=z>{\\T4:0 {b<e=1.2>c<e=>}{<nx=3>d}}<c=y>e\\x0F<c=}>\\x02<c=~>\\x09}",
        "{<c=|>\\x13\\x15\\x16<c=y>\\x11\\x12\\x19<e=6.7.8>q}",
        "{\\T29:1/2x2 {a}{b}{c}{d}}",
        "!flags=0 !limit=6 {sin<c=x>(<c=z>x<c=x>)<c=z>cosine}",
    };
    int n = 0;
    // The number in the name is the position in the list, so inserting a notation in the middle
    // renames the seeds after it.
    for (const char* notation : notations) save("equation-" + std::to_string(n++), tools::equationBytes(notation));
    // One equation per template code, with the same three slots between a and b. Codes 29 and 30
    // also get a size: 5 gives "{a{\T5:1 {x}{y}{z}}b}", 29 gives "{a{\T29:1/1x1 {x}{y}{z}}b}".
    for (int code = 1; code <= 30; ++code)
        save("template-" + std::to_string(code),
             tools::equationBytes("{a{\\T" + std::to_string(code) + ":1" + (code >= 29 ? "/1x1" : "") +
                                  " {x}{y}{z}}b}"));
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts are measured and made by the platform's font system.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Built after the platform is chosen, since the choice is read when the application starts,
    // and before any maker needs a font. A platform already set in the environment is kept.
    kit::Application app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER [LISTING...]\n");
        return 2;
    }
    // Made absolute while the current directory is still the caller's.
    for (int i = 2; i < argc; ++i) listings.push_back(std::filesystem::absolute(argv[i]));
    // Ties each subfolder name to its maker. A new kind needs a line here; without it its function
    // is not run.
    const struct {
        const char* kind;
        void (*make)();
    } kinds[] = {{"dib", dibSeeds}, {"wmf", wmfSeeds}, {"docbody", docbodySeeds}, {"stylesheet", stylesheetSeeds},
                  {"layout", layoutSeeds}, {"objects", objectsSeeds}, {"equation", equationSeeds}};
    for (const auto& k : kinds) {
        folder = std::filesystem::path(argv[1]) / k.kind;
        // An existing folder is fine and is not emptied, so seeds of an earlier run whose names
        // are no longer written stay behind.
        std::filesystem::create_directories(folder);
        k.make();
    }
    return 0;
}
