// The picture object: its records against the body builder's fixtures and
// the BMP fixtures of every depth, data parts kept byte for byte, the
// readers, drawing, RTF, sequences and the pictures made from images.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/embed/factories.h"
#include "objects/draw_fixture.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/dib.h"
#include "kit/metafile/metafile_display.h"
#include "kit/pixel_files.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/wmf.h"
#include "objects/object_bytes.h"
#include "objects/picture/picture.h"
#include "objects/picture/fixture.h"
#include "objects/registry.h"
#include "tools/listing/bodybuilder.h"

namespace {

using objtest::Bytes;
namespace fs = std::filesystem;

// A record of the body builder without its type letter.
Bytes body(const Bytes& withLetter) { return Bytes(withLetter.begin() + 1, withLetter.end()); }

// The common part a tape holds: the file's without the tag.
Bytes toTape(const Bytes& file) { return Bytes(file.begin() + 1, file.end()); }

// A file that cannot be opened gives empty bytes and no error here; the mistake then shows in the
// checks of the caller.
Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

using picturetest::writeAll;

// Shifting puts the low byte first whatever the byte order of the host: 44 becomes 2C 00 00 00.
void u32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An embedded bitmap record from a BMP file's DIB (H the info bytes, S the
// bits), in the file form without the letter.
Bytes embeddedRecord(const Bytes& bmp) {
    // Splits the BMP file into header and bits and drops the file header, which a record does not
    // hold.
    kit::DibBytes dib;
    std::string why;
    EXPECT_TRUE(kit::bmpDib(bmp.data(), bmp.size(), &dib, &why)) << why;
    kit::DibLayout layout;
    EXPECT_TRUE(kit::readDibLayout(dib.info, dib.infoSize, &layout, &why)) << why;
    Bytes r = tools::record::common(10, 10, 0);
    r.push_back(0);  // kind
    r.push_back(0);
    r.push_back(0);
    r.push_back(0);  // empty path
    // H counts the colour table or masks along with the header, so the bits start H bytes after
    // the start of the header.
    const std::size_t h = layout.infoSize;
    u32(r, static_cast<std::uint32_t>(h));
    Bytes info(dib.info, dib.info + h);
    const auto s = static_cast<std::uint32_t>(layout.bitsSize);
    // Offset 20 of the info header is the image size, which BMP files may leave at 0 for
    // uncompressed bits. The record has no other field for the length of the bits, so the real
    // size is filled in, on a copy of the header.
    std::memcpy(info.data() + 20, &s, 4);
    r.insert(r.end(), info.begin(), info.end());
    r.insert(r.end(), dib.bits, dib.bits + s);
    return r;
}

using pixelfiles::Pixels;

// An ImageMagick txt: listing.
Pixels listing(const std::string& path) { return pixelfiles::readListing(path); }

std::string dibFixture(const std::string& name) { return std::string(PELMOR_TEST_DATA) + "/dib/" + name; }

using picturetest::Owner;

// Each record goes through a picture read from a file and a second one read from a tape, so
// neither reader can lean on what the other left behind. Both must write back the bytes they were
// given.
TEST(PictureRecord, BuilderFixturesRoundTripByteExactInFileAndTape) {
    // The factory at the end of the test looks the class up by its letter, so the classes have to
    // be registered first.
    registerObjectClasses();
    const std::vector<Bytes> records = {body(tools::record::bitmapPicture(20, 20)),
                                        body(tools::record::linkedPicture(30, 30, "C:\\pics\\a.bmp")),
                                        body(tools::record::metafilePicture(25.4, 12.7))};
    for (const Bytes& file : records) {
        Owner o;
        qPicture p(&o.doc);
        const auto r = objtest::readFile(p, file);
        ASSERT_TRUE(r.ok);
        // Nothing may be left over: in a document the next record starts right behind this one.
        EXPECT_EQ(r.left, 0u);
        EXPECT_EQ(objtest::fileRecord(p), file);
        EXPECT_EQ(objtest::tapeRecord(p), toTape(file));
        // The saved size is checked as an upper bound, not as the exact length.
        EXPECT_GE(p.getSavedSize(), toTape(file).size());
        qPicture t(&o.doc);
        const auto rt = objtest::readTape(t, toTape(file));
        ASSERT_TRUE(rt.ok);
        EXPECT_EQ(rt.left, 0u);
        EXPECT_EQ(objtest::tapeRecord(t), toTape(file));
    }
    // The factory makes pictures now.
    Owner o;
    std::unique_ptr<qObject> made(objectMaker('P')(&o.doc));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<qPicture*>(made.get()), nullptr);
}

TEST(PictureRecord, EmbeddedBitmapsOfEveryDepthShowTheirPixelsAndSaveUnchanged) {
    for (const char* name : {"bits1", "bits4", "bits8", "bits16", "bits16x565", "bits24", "bits32"}) {
        const Bytes record = embeddedRecord(readAll(dibFixture(std::string(name) + ".bmp")));
        Owner o;
        qPicture p(&o.doc);
        ASSERT_TRUE(objtest::readFile(p, record).ok) << name;
        ASSERT_NE(p.bitmap, nullptr) << name;
        // After reading, the kept drawing is the bitmap itself and not a copy; the two pointers
        // must not be freed separately.
        EXPECT_EQ(p.cacheBitmap, p.bitmap);
        // The expected pixels come from another program's listing, so an error shared by the kit's
        // own reader and writer cannot hide.
        const Pixels want = listing(dibFixture(std::string(name) + ".txt"));
        ASSERT_EQ(p.bitmap->width(), want.width) << name;
        ASSERT_EQ(p.bitmap->height(), want.height) << name;
        // Mismatches are counted, so a wrong decoder gives one failure per file and not one per
        // pixel.
        int wrong = 0;
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x) {
                std::uint32_t px = 0;
                p.bitmap->pixel(x, y, &px);
                // The listing holds its pixels row by row from the top: in a picture 10 wide,
                // pixel (3, 2) is entry 23.
                if (px != want.pixels[static_cast<std::size_t>(y * want.width + x)]) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << name;
        // The record has to come from the bytes that were read. Encoding the decoded pixels again
        // would give a 32-bit picture with H = 44, whatever depth the file had.
        EXPECT_EQ(objtest::fileRecord(p), record) << name;
        EXPECT_EQ(objtest::tapeRecord(p), toTape(record)) << name;
    }
}

// Data that cannot be decoded is no read error: the picture loads with nothing to show and must
// write the same bytes back, so that opening and saving a document does not lose them.
TEST(PictureRecord, KindNoneAndRefusedDataPartsAreKeptByteForByte) {
    // Kind -1: no data part at all.
    Bytes none = tools::record::common(5, 5, 0);
    // 0xFF is the kind -1 as a signed byte; the last 0 ends an empty path, and the record stops
    // there.
    none.insert(none.end(), {0xFF, 0, 0, 0});
    // A bitmap whose header the codec refuses (7 bits per pixel).
    Bytes refused = body(tools::record::bitmapPicture(20, 20));
    // 18 common bytes, 4 for kind and path, 4 for H, then offset 14 of the info header, the bits
    // per pixel: index 40.
    refused[18 + 4 + 4 + 14] = 7;
    // A metafile whose bytes are no metafile.
    Bytes badMeta = body(tools::record::metafilePicture(25.4, 12.7));
    // The metafile's own bytes begin 16 bytes into the data part. The first of them is the type in
    // its header, and 9 is not a valid one.
    badMeta[18 + 4 + 16] = 9;
    for (const Bytes* file : {&none, &refused, &badMeta}) {
        Owner o;
        qPicture p(&o.doc);
        ASSERT_TRUE(objtest::readFile(p, *file).ok);
        EXPECT_EQ(p.bitmap, nullptr);
        EXPECT_EQ(p.metafilePicture, nullptr);
        EXPECT_EQ(objtest::fileRecord(p), *file);
        EXPECT_EQ(objtest::tapeRecord(p), toTape(*file));
    }
}

TEST(PictureRecord, DamagedRecordsFailWithoutCrashing) {
    const Bytes good = body(tools::record::bitmapPicture(20, 20));
    // A header under 40 bytes, and sizes past the bytes left.
    Bytes shortHeader = good;
    // Index 22 is the low byte of H, which becomes 39, one less than the 40 bytes of the smallest
    // info header allowed here.
    shortHeader[22] = 39;
    Bytes hugeBits = good;
    // The top byte of the image size in the info header: the record now claims about 2 GB of bits,
    // which the reader has to refuse against the bytes left.
    hugeBits[22 + 4 + 20 + 3] = 0x7F;
    Bytes hugeMeta = body(tools::record::metafilePicture(25.4, 12.7));
    // The same for the metafile's length, the first field of its data part.
    hugeMeta[22 + 3] = 0x7F;
    for (const Bytes* bad : {&shortHeader, &hugeBits, &hugeMeta}) {
        Owner o;
        qPicture p(&o.doc);
        EXPECT_FALSE(objtest::readFile(p, *bad).ok);
        qPicture t(&o.doc);
        EXPECT_FALSE(objtest::readTape(t, toTape(*bad)).ok);
    }
    // Every prefix fails; every single-byte change reads or fails cleanly.
    for (const Bytes& rec : {good, body(tools::record::metafilePicture(25.4, 12.7))}) {
        // Starts at 1 because toTape drops the first byte, which an empty record does not have.
        // The full length is left out, since that record is good.
        for (std::size_t n = 1; n < rec.size(); ++n) {
            Owner o;
            qPicture p(&o.doc);
            EXPECT_FALSE(objtest::readTape(p, toTape(Bytes(rec.begin(), rec.begin() + static_cast<long>(n)))).ok)
                << n;
        }
        // The changes start behind the 18 common bytes, at the kind.
        for (std::size_t i = 18; i < rec.size(); ++i) {
            Bytes m = rec;
            // XOR with a value other than 0 changes the byte whatever it held, so no round repeats
            // the good record.
            m[i] ^= 0xA5;
            Owner o;
            qPicture p(&o.doc);
            // Refusing a damaged record is a valid result; the checks below are for those that
            // still read.
            if (!objtest::readTape(p, toTape(m)).ok) continue;
            // A changed data part is kept as it was read; a changed kind or
            // path NUL reads as what it says, and what is written rereads
            // unchanged.
            const Bytes written = objtest::tapeRecord(p);
            // Indexes 18 to 21 hold the kind and the path's NUL. A change there can alter how the
            // rest is read, so equality with the input is asked for only from 22 on.
            if (i > 21) { EXPECT_EQ(written, toTape(m)) << i; }
            qPicture again(&o.doc);
            // What was written must read back and then write the same bytes again, even where it
            // differs from the damaged input.
            ASSERT_TRUE(objtest::readTape(again, written).ok) << i;
            EXPECT_EQ(objtest::tapeRecord(again), written) << i;
        }
    }
}

TEST(PictureRecord, BitmapsFromFilesAreEncodedWithTheirOwnHeader) {
    Owner o;
    auto* image = new kit::Bitmap(3, 2, 0x123456);
    qPicture p(&o.doc, image);
    const Bytes tape = objtest::tapeRecord(p);
    // Common part, kind, empty path, then H = 44 for the kit's 32-bit pixels.
    std::uint32_t h = 0;
    std::memcpy(&h, tape.data() + 17 + 4, 4);
    EXPECT_EQ(h, 44u);
    // 17 common bytes, 4 for kind and path, 4 for H, 44 of header and 3 x 2 pixels of 4 bytes: 93
    // in all.
    EXPECT_EQ(tape.size(), 17u + 4 + 4 + 44 + 3 * 2 * 4);
    qPicture back(&o.doc);
    ASSERT_TRUE(objtest::readTape(back, tape).ok);
    std::uint32_t px = 0;
    ASSERT_NE(back.bitmap, nullptr);
    // The bottom right pixel, the last of the image, shows that the size and both axes were read.
    back.bitmap->pixel(2, 1, &px);
    EXPECT_EQ(px, 0x123456u);
    // Nothing to write: a 0 data part.
    qPicture empty(&o.doc, static_cast<kit::Bitmap*>(nullptr));
    const Bytes e = objtest::tapeRecord(empty);
    // Kind and empty path take the first four bytes; the other four are an H of 0, with neither
    // header nor bits behind it.
    EXPECT_EQ(Bytes(e.begin() + 17, e.end()), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
}

// A folder with files for the linked pictures and sequences.
struct Folder {
    // The counter keeps folders apart within one process, the process id those of different
    // processes, so no test finds the frames of another.
    Folder() {
        dir = fs::temp_directory_path() / ("pelmor-picture-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(counter++));
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
    void bmp(const std::string& name, std::uint32_t colour, int w = 2, int h = 2) {
        kit::DibParts dib;
        std::string why;
        // A failed ASSERT leaves bmp() but not the test that called it; the file is then missing
        // when the test looks for it.
        ASSERT_TRUE(kit::writeDib(kit::Bitmap(w, h, colour), 24, &dib, &why)) << why;
        writeAll(dir / name, kit::bmpFile(dib));
    }
    fs::path dir;
    static inline int counter = 0;
};

TEST(PictureLinked, WindowsPathsResolveAgainstTheDocumentFolder) {
    Folder f;
    f.bmp("a.bmp", 0x00FF00);
    Owner o;
    // Set before the record is read, because reading already loads the linked file.
    o.doc.documentFolder = f.dir.string();
    // The folder in the path does not exist here, so the file can be found only by its last part,
    // a.bmp, in the document's folder.
    Bytes rec = body(tools::record::linkedPicture(30, 30, "C:\\missing folder\\a.bmp"));
    qPicture p(&o.doc);
    ASSERT_TRUE(objtest::readFile(p, rec).ok);
    ASSERT_NE(p.bitmap, nullptr);
    std::uint32_t px = 0;
    p.bitmap->pixel(0, 0, &px);
    EXPECT_EQ(px, 0x00FF00u);
    // The path is saved as the document had it, not as the place where the file was found.
    EXPECT_EQ(objtest::fileRecord(p), rec);
    qString name;
    p.getTypeName(name);
    EXPECT_EQ(name, "Picture [C:\\missing folder\\a.bmp]");
    // A missing file: no bitmap, path saved unchanged.
    Bytes gone = body(tools::record::linkedPicture(30, 30, "C:\\pics\\gone.bmp"));
    qPicture q(&o.doc);
    ASSERT_TRUE(objtest::readFile(q, gone).ok);
    EXPECT_EQ(q.bitmap, nullptr);
    EXPECT_EQ(objtest::fileRecord(q), gone);
    // A path naming a pipe reads as a missing file instead of waiting for
    // a writer that never comes.
    ASSERT_EQ(::mkfifo((f.dir / "pipe.bmp").c_str(), 0600), 0);
    Bytes pipe = body(tools::record::linkedPicture(30, 30, "pipe.bmp"));
    qPicture r(&o.doc);
    ASSERT_TRUE(objtest::readFile(r, pipe).ok);
    EXPECT_EQ(r.bitmap, nullptr);
    // Selecting looks at files as well, in search of a next frame, so it is run on the pipe too.
    r.select();
    EXPECT_EQ(r.kind, qPicture::kBitmap);
}

TEST(PictureRecord, ATopDownBitmapAndALinkedPlaceableMetafileFromTheKitsWriters) {
    // A top-down DIB: its first row is the top one.
    kit::Bitmap image(3, 2, 0x808080);
    // Two marks in opposite corners reveal a flip in either direction: read bottom row first, (0,
    // 0) would show the grey 0x808080.
    image.setPixel(0, 0, 0xFF0000);
    image.setPixel(2, 1, 0x0000FF);
    kit::DibParts dib;
    std::string why;
    ASSERT_TRUE(kit::writeDib(image, 24, &dib, &why, true)) << why;
    const Bytes record = embeddedRecord(kit::bmpFile(dib));
    Owner o;
    qPicture p(&o.doc);
    ASSERT_TRUE(objtest::readFile(p, record).ok);
    ASSERT_NE(p.bitmap, nullptr);
    std::uint32_t px = 0;
    p.bitmap->pixel(0, 0, &px);
    EXPECT_EQ(px, 0xFF0000u);
    p.bitmap->pixel(2, 1, &px);
    EXPECT_EQ(px, 0x0000FFu);
    EXPECT_EQ(objtest::fileRecord(p), record);

    // A placeable file of a recorded metafile, linked by its bare name.
    const kit::Metafile recorded =
        picturetest::rectangleMetafile(300, 150, 3000, 1500, kit::Rect{10, 10, 290, 140}, 0x00FF00);
    Bytes placeable;
    ASSERT_TRUE(kit::writePlaceable(recorded, &placeable, &why)) << why;
    Folder f;
    writeAll(f.dir / "shape.wmf", placeable);
    o.doc.documentFolder = f.dir.string();
    Bytes linked = body(tools::record::linkedPicture(30, 15, "shape.wmf"));
    // The builder writes linked bitmaps, so the kind byte is changed by hand; it decides how the
    // linked file is read.
    linked[18] = static_cast<std::uint8_t>(qPicture::kMetafile);
    qPicture m(&o.doc);
    ASSERT_TRUE(objtest::readFile(m, linked).ok);
    ASSERT_NE(m.metafilePicture, nullptr);
    // The size goes out as the placeable header's box and comes back as hundredths of a
    // millimetre, 3000 x 1500, without loss. The bytes compared below no longer include that
    // header.
    EXPECT_EQ(m.metafilePicture->xExt, recorded.xExt);
    EXPECT_EQ(m.metafilePicture->yExt, recorded.yExt);
    EXPECT_EQ(m.metafilePicture->bytes, recorded.bytes);
    EXPECT_EQ(objtest::fileRecord(m), linked);
}

// A window display over the pixels of a canvas, for the pictures whose
// kept drawing is made on a window.
struct WindowOwner : Owner {
    // The window display draws into the pixel store of the display over canvas, which is how at()
    // can read the result from canvas. Members are built in the order of their declaration, so
    // canvas must stay before pixels and pixels before window.
    WindowOwner() : canvas(64, 64, 0x808080), pixels(canvas), window(kit::qt::makeWindowDisplay(pixels.pixelStore())) {
        doc.drawDisplay = window.get();
    }
    std::uint32_t at(int x, int y) const {
        std::uint32_t px = 0;
        canvas.pixel(x, y, &px);
        return px;
    }
    kit::Bitmap canvas;
    kit::RasterDisplay pixels;
    std::unique_ptr<kit::RasterDisplay> window;
};

TEST(PictureDraw, NaturalSizeKeepsTheBitmapAsTheDrawingAndStretchesByNearestPixel) {
    WindowOwner window;
    auto* image = new kit::Bitmap(2, 2, 0);
    image->setPixel(0, 0, 0xFF0000);
    image->setPixel(1, 0, 0x00FF00);
    image->setPixel(0, 1, 0x0000FF);
    image->setPixel(1, 1, 0xFFFFFF);
    qPicture p(&window.doc, image);
    qDrawInfo info;
    info.owner = &window.doc;
    // The area to repaint, wide enough to take in both places the picture is drawn at.
    info.update = {0, 0, 2000, 2000};
    // The second argument is the bottom edge: 12 with a height of 2 covers rows 10 and 11. The 4 x
    // 4 drawing below uses 14 and so starts at the same row 10.
    p.draw(10, 12, 2, 2, 0, info, 0);
    EXPECT_EQ(p.cacheBitmap, p.bitmap);  // no second bitmap
    EXPECT_EQ(window.at(10, 10), 0xFF0000u);
    EXPECT_EQ(window.at(11, 11), 0xFFFFFFu);
    p.draw(10, 14, 4, 4, 0, info, 0);
    ASSERT_NE(p.cacheBitmap, nullptr);
    // A stretched drawing is a bitmap of its own, since the picture's pixels have to stay as they
    // are.
    EXPECT_NE(p.cacheBitmap, p.bitmap);
    // 2x repeats each pixel exactly.
    const std::uint32_t want[4][4] = {{0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00},
                                      {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00},
                                      {0x0000FF, 0x0000FF, 0xFFFFFF, 0xFFFFFF},
                                      {0x0000FF, 0x0000FF, 0xFFFFFF, 0xFFFFFF}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint32_t px = 0;
            p.cacheBitmap->pixel(x, y, &px);
            EXPECT_EQ(px, want[y][x]) << x << "," << y;
            EXPECT_EQ(window.at(10 + x, 10 + y), want[y][x]) << x << "," << y;
        }
    // Back at natural size the bitmap serves again; dropping the state
    // keeps one owner (the sanitizer catches a double free here).
    p.draw(10, 12, 2, 2, 0, info, 0);
    EXPECT_EQ(p.cacheBitmap, p.bitmap);
    const std::uint8_t drop = 1;
    // Here both pointers name the same bitmap, so dropping the kept drawing may only clear
    // cacheBitmap and must leave the picture its pixels.
    p.applyState(&drop, 1);
    EXPECT_EQ(p.cacheBitmap, nullptr);
    ASSERT_NE(p.bitmap, nullptr);
}

TEST(PictureDraw, MessagesAreCentredAndClampedAtZero) {
    struct Case {
        Bytes record;
        const char* message;
    };
    const std::vector<Case> cases = {
        {body(tools::record::linkedPicture(30, 30, "C:\\pics\\gone.bmp")), "Bitmap file not found!"},
        {[] {
             Bytes b = body(tools::record::bitmapPicture(20, 20));
             b[18 + 4 + 4 + 14] = 7;
             return b;
         }(),
         "Error in Bitmap!"},
        {[] {
             Bytes b = body(tools::record::metafilePicture(25.4, 12.7));
             b[18 + 4 + 16] = 9;
             return b;
         }(),
         "Error in Picture!"}};
    for (const Case& c : cases) {
        // 1600 dots leave room to centre the message; 4 are fewer than the text needs, so the
        // centred position would be negative and is clamped to 0.
        for (int size : {1600, 4}) {
            DrawOwner printer(kit::displaykind::printer, 600);
            qPicture p(&printer.doc);
            ASSERT_TRUE(objtest::readFile(p, c.record).ok);
            qDrawInfo info;
            info.owner = &printer.doc;
            // With the bottom edge at size and a height of size, the place starts at (0, 0), so
            // the text's position can be compared without an offset.
            p.draw(0, size, size, size, 0, info, 0);
            const auto texts = linesOf(printer.display, {"text "});
            ASSERT_EQ(texts.size(), 1u) << c.message;
            EXPECT_NE(texts[0].find(c.message), std::string::npos) << texts[0];
            const kit::Extent e = printer.display.textExtent(c.message);
            const int tx = std::max(0, (size - e.cx) / 2), ty = std::max(0, (size - e.cy) / 2);
            // rfind with position 0 tests for a prefix. The blank after the second number stops a
            // position of 75 from matching 750.
            EXPECT_EQ(texts[0].rfind("text " + std::to_string(tx) + " " + std::to_string(ty) + " ", 0), 0u) << texts[0];
        }
    }
}

TEST(PictureDraw, MetafilesPlayIntoThePlaceOnABitmapDisplay) {
    // The builder's metafile is empty: the place is filled with the
    // background brush and nothing else is drawn.
    kit::Bitmap canvas(20, 20, 0x000000);
    kit::RasterDisplay d(canvas);
    d.setBackgroundBrush(kit::Brush::solid(0x00FF00));
    Owner o;
    o.doc.drawDisplay = &d;
    qPicture p(&o.doc);
    ASSERT_TRUE(objtest::readFile(p, body(tools::record::metafilePicture(25.4, 12.7))).ok);
    ASSERT_NE(p.metafilePicture, nullptr);
    qDrawInfo info;
    info.owner = &o.doc;
    // The place covers columns and rows 5 to 14, so (5, 5) is its first pixel and (4, 5) lies just
    // outside.
    p.draw(5, 15, 10, 10, 0, info, 0);
    std::uint32_t in = 0, out = 0;
    canvas.pixel(5, 5, &in);
    canvas.pixel(4, 5, &out);
    EXPECT_EQ(in, 0x00FF00u);
    EXPECT_EQ(out, 0x000000u);
    // Nothing is drawn for the changed-only pass or an empty size.
    canvas = kit::Bitmap(20, 20, 0);
    info.changedOnly = 1;
    p.draw(5, 15, 10, 10, 0, info, 0);
    canvas.pixel(5, 5, &in);
    EXPECT_EQ(in, 0u);
}

// The scale is the object's size over the metafile's natural size, written only where the two
// differ: 50.8 mm over 25.40 mm gives 200. An extent of 0 gives nothing to divide by, so no scale
// is written.
TEST(PictureRtf, ScalesAgainstTheNaturalSize) {
    Owner o;
    struct Case {
        double width;
        std::uint32_t xExt;
        const char* scale;  // expected, or null for none
    };
    const std::vector<Case> cases = {{25.4, 2540, nullptr}, {50.8, 2540, "\\picscalex200"}, {30, 0, nullptr}};
    for (const Case& c : cases) {
        Bytes rec = body(tools::record::metafilePicture(c.width, 12.7));
        // The horizontal extent lies 8 bytes into the data part, which starts at 22; the builder's
        // value is replaced by that of the case.
        std::memcpy(rec.data() + 22 + 8, &c.xExt, 4);
        qPicture p(&o.doc);
        ASSERT_TRUE(objtest::readFile(p, rec).ok);
        std::ostringstream out;
        EXPECT_EQ(p.writeRtf(out), 1);
        const std::string rtf = out.str();
        EXPECT_NE(rtf.find("{\\pict\\wmetafile8"), std::string::npos) << rtf;
        EXPECT_EQ(rtf.find("\\picscaley"), std::string::npos) << rtf;
        if (c.scale)
            EXPECT_NE(rtf.find(c.scale), std::string::npos) << rtf;
        else
            EXPECT_EQ(rtf.find("\\picscalex"), std::string::npos) << rtf;
        // Without an extent the goal comes from the object's own width: 30 / 25.4 x 1440 = 1700.8,
        // rounded to 1701 twips.
        if (c.xExt == 0) { EXPECT_NE(rtf.find("\\picwgoal1701"), std::string::npos) << rtf; }
    }
    // A picture without data writes a plain text in place of a picture group.
    qPicture none(&o.doc);
    std::ostringstream out;
    none.writeRtf(out);
    EXPECT_EQ(out.str(), "CANNOT DRAW PICTURE");
}

TEST(PictureRtf, BitmapsAreWrappedIntoAMetafileOfTheirNaturalSize) {
    Owner o;
    qPicture p(&o.doc, new kit::Bitmap(96, 48, 0xFF0000));
    std::ostringstream out;
    ASSERT_EQ(p.writeRtf(out), 1);
    const std::string rtf = out.str();
    // One inch by half an inch at 96 dpi: 2540 x 1270 hundredths, 1440 x
    // 720 twips.
    EXPECT_NE(rtf.find("\\picw2540\\pich1270\\picwgoal1440\\pichgoal720"), std::string::npos) << rtf.substr(0, 80);
    std::string hex;
    // 11 is the length of "pichgoal720", so collecting starts right behind it. Line breaks and the
    // closing brace are skipped because they are no hex digits.
    for (char ch : rtf.substr(rtf.find("pichgoal720") + 11))
        if (std::isxdigit(static_cast<unsigned char>(ch))) hex += ch;
    Bytes wmf;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) wmf.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    kit::WmfHeader header;
    std::string why;
    // The collected bytes must form a valid metafile, not just look like hex.
    EXPECT_TRUE(kit::checkMetafile(wmf.data(), wmf.size(), &header, &why)) << why;
}

TEST(PictureSequence, NumberedFilesFollowEachOther) {
    Folder f;
    // Frame 7 is alone at first, so the first select() finds no successor. Adding frame 8 and
    // selecting again shows that the search is repeated at each selection.
    f.bmp("frame7.bmp", 0xFF0000);
    Owner o;
    o.doc.documentFolder = f.dir.string();
    auto linked = [&](const std::string& name) {
        auto p = std::make_unique<qPicture>(&o.doc);
        EXPECT_TRUE(objtest::readFile(*p, body(tools::record::linkedPicture(10, 10, name))).ok);
        return p;
    };
    auto p = linked("frame7.bmp");
    p->select();
    EXPECT_EQ(p->kind, qPicture::kBitmap);  // no frame8 yet
    EXPECT_EQ(p->isSelected(), 1);
    f.bmp("frame8.bmp", 0x0000FF);
    p->select();
    EXPECT_EQ(p->kind, qPicture::kSequence);
    EXPECT_EQ(p->queryDrawMode(), 1);

    // 7, 8, 7, 8 with both; 7, 7 with frame 7 alone.
    auto colours = [&](qPicture& pic, int n) {
        std::vector<std::uint32_t> seen;
        // Canvas, frames and place are all 2 x 2, so a single pixel tells which frame was drawn.
        kit::Bitmap canvas(2, 2, 0);
        kit::RasterDisplay d(canvas);
        o.doc.drawDisplay = &d;
        qDrawInfo info;
        info.owner = &o.doc;
        for (int i = 0; i < n; ++i) {
            pic.nextFrame(0, 2, 2, 2, info);
            std::uint32_t px = 0;
            canvas.pixel(0, 0, &px);
            seen.push_back(px);
        }
        // The display is local to the lambda, and the document must not keep a pointer to it.
        o.doc.drawDisplay = nullptr;
        return seen;
    };
    p->startAnimation();
    EXPECT_EQ(p->testStateBit2(), 1);
    EXPECT_EQ(p->isSelected(), 0);
    EXPECT_EQ(colours(*p, 4), (std::vector<std::uint32_t>{0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF}));
    fs::remove(f.dir / "frame8.bmp");
    // The picture is still a sequence after its second file is gone. Starting again goes back to
    // frame 7, and where frame 8 would follow, 7 is shown once more.
    p->startAnimation();
    EXPECT_EQ(colours(*p, 2), (std::vector<std::uint32_t>{0xFF0000, 0xFF0000}));
    p->deselect();
    EXPECT_EQ(p->testStateBit2(), 0);

    // Names keep their case; numbers past an i16 start nothing.
    f.bmp("Frame7.BMP", 0x00FF00);
    // The lower-case frame8.bmp was removed above, so where file names are case-sensitive only a
    // name spelled like the link can lead to this second frame.
    f.bmp("Frame8.BMP", 0x00FF00);
    auto upper = linked("Frame7.BMP");
    upper->select();
    EXPECT_EQ(upper->kind, qPicture::kSequence);
    // Both files exist, so what stops the sequence is the number: 40000 is over 32767, the largest
    // 16-bit signed value.
    f.bmp("frame40000.bmp", 0x00FF00);
    f.bmp("frame40001.bmp", 0x00FF00);
    auto big = linked("frame40000.bmp");
    big->select();
    EXPECT_EQ(big->kind, qPicture::kBitmap);
    big->startAnimation();
    EXPECT_EQ(big->testStateBit2(), 0);
    // A name without a number has nothing to count from, so the animation does not start.
    auto plain = linked("frame.bmp");
    plain->startAnimation();
    EXPECT_EQ(plain->testStateBit2(), 0);
}

TEST(PictureSequence, AnimationRepaintsOnTheFirstAndEvery32ndTick) {
    Owner o;
    qPicture p(&o.doc);
    int repaints = 0;
    qPxRect last{};
    for (int tick = 0; tick < 65; ++tick) {
        qPxRect r{0, 0, 100, 100};
        // Taken before the call, because animateStep moves the counter on.
        const short before = p.tickCount;
        p.animateStep(nullptr, &r, qPxRect{10, 20, 50, 200});
        if (before % 32 == 0) {
            ++repaints;
            last = r;
        } else {
            // Between repaints the caller's rectangle must come back untouched.
            EXPECT_EQ(r, (qPxRect{0, 0, 100, 100}));
        }
    }
    EXPECT_EQ(repaints, 3);  // ticks 0, 32 and 64
    // The repaint area is the overlap of the two rectangles: the bottom 200 is cut to 100, the
    // other three sides come from the smaller one.
    EXPECT_EQ(last, (qPxRect{10, 20, 50, 100}));
}

TEST(PictureCreate, ImagesAreFittedToThePage) {
    Owner o;
    qPicture wide(&o.doc, new kit::Bitmap(2000, 1000, 0));
    EXPECT_NEAR(wide.width, 146.5, 1e-9);
    EXPECT_NEAR(wide.height, 73.25, 1e-9);
    EXPECT_EQ(wide.kind, qPicture::kBitmap);

    struct Case {
        int mode, x, y;
        int wantX, wantY;
    };
    // The units behind the sizes, by mode: 1440 to the inch for 6, tenths of a millimetre for 2 (5
    // becomes 50), hundredths of an inch for 4, screen pixels at 96 dpi for 1. Mode 8 without
    // extents falls back to 75 mm square.
    for (const Case& c : std::vector<Case>{{6, 1440, 720, 2540, 1270}, {8, 0, 0, 7500, 7500}, {2, 5, 7, 50, 70},
                                           {4, 100, 100, 2540, 2540}, {1, 96, 48, 2540, 1270}}) {
        auto* m = new kit::Metafile;
        m->mappingMode = c.mode;
        m->xExt = c.x;
        m->yExt = c.y;
        qPicture p(&o.doc, m);
        // The constructor converts the record it is given in place: mode 8, with extents in
        // hundredths of a millimetre.
        EXPECT_EQ(m->mappingMode, 8);
        EXPECT_EQ(m->xExt, c.wantX) << c.mode;
        EXPECT_EQ(m->yExt, c.wantY) << c.mode;
        EXPECT_DOUBLE_EQ(p.width, c.wantX / 100.0);
    }
    // The cast picks the constructor for metafiles, since a bare nullptr would fit the one for
    // bitmaps as well. Without a record the size falls back to 75 x 50 mm.
    qPicture noRecord(&o.doc, static_cast<kit::Metafile*>(nullptr));
    EXPECT_DOUBLE_EQ(noRecord.width, 75);
    EXPECT_DOUBLE_EQ(noRecord.height, 50);
}

TEST(PictureObject, LocksAndExtent) {
    Owner o;
    qPicture p(&o.doc);
    p.setFlagBit6(1);
    // With the flag set the call is ignored and the width stays 0. The locks bind the setters
    // only: the fields are assigned directly further down.
    p.setWidth(40);
    EXPECT_EQ(p.width, 0);
    p.setSizeLocked(1);
    p.setHeight(40);
    EXPECT_EQ(p.height, 0);
    p.width = 25.4;
    p.height = 0;
    // The results start at values other than those expected, so the ascent's 0, for one, must have
    // been written by the call.
    int w = 0, a = -1, d = -1, sw = 0, sd = -1;
    p.computeExtent(&w, &a, &d, &sw, &sd);
    // 25.4 mm are one inch: 600 dots on the reference printer and 96 on the screen.
    EXPECT_EQ(w, 600);
    EXPECT_EQ(sw, 96);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(p.getWidthPx(nullptr), 600);
    EXPECT_EQ(p.isNonPicture(), 0);
}

}  // namespace
