/*
 * Checks the WMF code in two directions: bytes produced by the recorder are compared with records
 * laid out by hand, and bytes handed to the readers are accepted or refused with a reason. One
 * recorded drawing, built by scene() and wrapped by sceneMetafile(), feeds the record walk, the
 * truncation test, the placeable round trip and the wmf2svg test. Sizes in metafile headers and
 * records count 16-bit words, so the hand-made cases add up 9 words of header, the records, and 3
 * words of end record. The tests share no state; the only file they write themselves is the
 * temporary scene.wmf.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "kit/draw/bitmap.h"
#include "kit/byte_files.h"
#include "wmf_bytes.h"
#include "wmf2svg_scene.h"
#include "kit/draw/dib.h"
#include "kit/draw/le_bytes.h"
#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf_records.h"
#include "kit/metafile/wmf_writer.h"

namespace {

using namespace testbytes;

// The expected stream shows the order that is easiest to get wrong: coordinates are stored last
// argument first, so a point is y then x and a rectangle is bottom, right, top, left. The colour
// 0x112233 has red in its high byte and is written red first.
TEST(WmfWriter, HeaderAndRecordsAreWrittenByteForByte) {
    kit::WmfWriter w;
    w.setMapMode(8);
    w.setWindowOrg(0, 0);
    w.setWindowExt(200, 100);
    const int pen = w.createPen(0, 1, 0x112233);
    w.selectObject(pen);
    w.rectangle({10, 20, 30, 40});
    w.textOut(5, 6, "abc");
    w.deleteObject(pen);
    const Bytes records = {
        4, 0, 0, 0, 0x03, 0x01, 8, 0,                                       // SetMapMode 8
        5, 0, 0, 0, 0x0B, 0x02, 0, 0, 0, 0,                                 // SetWindowOrg y 0, x 0
        5, 0, 0, 0, 0x0C, 0x02, 100, 0, 200, 0,                             // SetWindowExt height, width
        8, 0, 0, 0, 0xFA, 0x02, 0, 0, 1, 0, 0, 0, 0x11, 0x22, 0x33, 0,      // CreatePenIndirect, red first
        4, 0, 0, 0, 0x2D, 0x01, 0, 0,                                       // SelectObject 0
        7, 0, 0, 0, 0x1B, 0x04, 40, 0, 30, 0, 20, 0, 10, 0,                 // Rectangle b, r, t, l
        8, 0, 0, 0, 0x21, 0x05, 3, 0, 'a', 'b', 'c', 0, 6, 0, 5, 0,         // TextOut
        4, 0, 0, 0, 0xF0, 0x01, 0, 0,                                       // DeleteObject 0
    };
    // The records take 4+5+5+8+4+7+8+4 = 45 words and the end record 3, which makes 48 after the 9
    // header words. The 1 is the size of the object table and the 8 is the longest record, in
    // words.
    EXPECT_EQ(hex(w.bytes()), hex(concat({header(9 + 48, 1, 8), records, kEof})));
    // Still 1 after deleteObject, because this counts table slots used at any time, not objects
    // alive now. A reader sizes its table from it.
    EXPECT_EQ(w.objectCount(), 1);
    EXPECT_EQ(w.clampedValues(), 0u);
}

// Covers records whose length or layout is less regular: a font with a fixed 32-byte face, a
// hatched brush, and a bitmap carried inside its record. It also shows that slots are handed out
// lowest free first, so a new pen gets the slot of the deleted font.
TEST(WmfWriter, FontsBrushesAndBitmapsKeepTheirRecordForms) {
    kit::WmfWriter w;
    kit::WmfFont font;
    font.height = -20;
    font.escapement = 900;
    font.weight = 700;
    font.italic = 1;
    font.charSet = 2;
    font.face = "Symbol";
    EXPECT_EQ(w.createFont(font), 0);
    EXPECT_EQ(w.createBrush(2, 0xFF0000, 3), 1);
    w.deleteObject(0);
    EXPECT_EQ(w.createPen(5, 0, 0), 0);  // the freed slot is taken again
    // Three objects were created but only two slots were ever in use together, since the pen took
    // over slot 0.
    EXPECT_EQ(w.objectCount(), 2);

    kit::Bitmap b(1, 1, 0xABCDEF);
    kit::DibParts dib;
    std::string why;
    ASSERT_TRUE(kit::writeDib(b, 24, &dib, &why));
    const Bytes packed = kit::packDib(dib);
    // A 40-byte info header plus one row: 3 bytes of pixel padded to 4. The 44 bytes are the 22
    // words added to the record size below.
    ASSERT_EQ(packed.size(), 44u);
    // Rectangles are passed as left, top, right, bottom, while the record stores sizes: 10 to 50
    // and 20 to 60 become a width and height of 40.
    ASSERT_TRUE(w.dibStretchBlt({10, 20, 50, 60}, {0, 0, 1, 1}, 0x00CC0020, packed));

    // The face field has a fixed length, so the name is followed by zeros up to 32 bytes. With 3
    // words of size and function and 9 of numeric fields, the 16 words of face give a 28-word
    // record.
    Bytes face(32, 0);
    std::copy_n("Symbol", 6, face.begin());
    const Bytes records = concat({
        {28, 0, 0, 0, 0xFB, 0x02, 0xEC, 0xFF, 0, 0, 0x84, 0x03, 0, 0, 0xBC, 0x02, 1, 0, 0, 2, 0, 0, 0, 0},
        face,
        {7, 0, 0, 0, 0xFC, 0x02, 2, 0, 0xFF, 0, 0, 0, 3, 0},  // BS_HATCHED, red (COLORREF 0x000000FF), hatch 3
        {4, 0, 0, 0, 0xF0, 0x01, 0, 0},
        {8, 0, 0, 0, 0xFA, 0x02, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {13 + 22, 0, 0, 0, 0x41, 0x0B, 0x20, 0x00, 0xCC, 0x00,  // rop SRCCOPY, low word first
         1, 0, 1, 0, 0, 0, 0, 0,                                // source height, width, y, x
         40, 0, 40, 0, 20, 0, 10, 0},                           // destination height, width, y, x
        packed,
    });
    // The bitmap record is the longest: 3 words of size and function, 2 of raster operation, 8 of
    // coordinates and 22 of packed bitmap make 35.
    EXPECT_EQ(hex(w.bytes()), hex(concat({header(9 + 28 + 7 + 4 + 8 + 35 + 3, 2, 35), records, kEof})));
}

TEST(WmfWriter, CoordinatesPast16BitsAreClampedAndCounted) {
    kit::WmfWriter w;
    w.moveTo(40000, -40000);
    w.lineTo(32767, -32768);
    const Bytes bytes = w.bytes();
    // Byte 18 is where the first record starts, after the 9-word header. In the MoveTo, y comes
    // first: -40000 became -32768 (00 80) and x 40000 became 32767 (FF 7F).
    EXPECT_EQ(Bytes(bytes.begin() + 18, bytes.begin() + 28), (Bytes{5, 0, 0, 0, 0x14, 0x02, 0x00, 0x80, 0xFF, 0x7F}));
    // Only the two MoveTo values count. The LineTo sits exactly on both limits and needs no
    // clamping.
    EXPECT_EQ(w.clampedValues(), 2u);
    // One character more than a signed 16-bit count can express. Unlike a coordinate, a length
    // cannot be clamped without losing text, so the call fails.
    const std::string tooLong(32768, 'x');
    EXPECT_FALSE(w.textOut(0, 0, tooLong));
    EXPECT_EQ(w.bytes(), bytes);  // nothing was added
}

// A scene with every record the recorder writes.
Bytes scene() {
    kit::WmfWriter w;
    w.setMapMode(8);
    w.setWindowOrg(0, 0);
    w.setWindowExt(400, 300);
    w.saveDC();
    w.setBkMode(1);
    w.setTextColor(0x0000FF);
    w.setBkColor(0xFFFFFF);
    w.setPolyFillMode(1);
    w.setROP2(13);
    // The four objects are alive at the same time and get slots 0 to 3 in order of creation: pen,
    // hatch, solid, font. The object count of 4 expected further down depends on this, so deleting
    // one earlier would change it.
    const int pen = w.createPen(0, 3, 0x000000);
    w.selectObject(pen);
    const int hatch = w.createBrush(2, 0x008000, 3);
    w.selectObject(hatch);
    w.rectangle({20, 20, 120, 80});
    const int solid = w.createBrush(0, 0xFF0000, 0);
    w.selectObject(solid);
    w.ellipse({200, 20, 300, 80});
    const kit::WmfPoint triangle[] = {{20, 200}, {120, 200}, {70, 120}};
    w.polygon(triangle, 3);
    w.moveTo(150, 150);
    w.lineTo(380, 150);
    kit::WmfFont font;
    font.height = -24;
    font.face = "Liberation Sans";
    const int f = w.createFont(font);
    w.selectObject(f);
    w.textOut(200, 200, "Pelmor");
    const kit::WmfRect box{200, 240, 380, 270};
    w.extTextOut(200, 240, 2, &box, "scene");
    w.intersectClipRect({0, 0, 400, 300});
    w.patBlt({300, 100, 340, 140}, 0x00F00021);
    kit::Bitmap b(4, 2, 0x00FF00);
    kit::DibParts dib;
    std::string why;
    kit::writeDib(b, 24, &dib, &why);
    w.dibStretchBlt({150, 250, 190, 290}, {0, 0, 4, 2}, 0x00CC0020, kit::packDib(dib));
    // Restoring comes before the deletions because it brings back the objects selected before
    // saveDC, so none of the four is still selected when its record deletes it.
    w.restoreDC(-1);
    w.deleteObject(f);
    w.deleteObject(solid);
    w.deleteObject(hatch);
    w.deleteObject(pen);
    return w.bytes();
}

// The extents 4000 x 3000 are hundredths of a millimetre and match the 400 x 300 window, so one
// window unit is 0.1 mm both ways. EXPECT is used because the ASSERT macros cannot return from a
// function that has a result.
kit::Metafile sceneMetafile() {
    const Bytes bytes = scene();
    kit::Metafile m;
    std::string why;
    EXPECT_TRUE(kit::metafileFromBits(bytes.data(), bytes.size(), 8, 4000, 3000, &m, &why)) << why;
    return m;
}

TEST(Wmf, WrittenMetafilesPassTheCheckAndWalkRecordByRecord) {
    const Bytes bytes = scene();
    kit::WmfHeader h;
    std::string why;
    ASSERT_TRUE(kit::checkMetafile(bytes.data(), bytes.size(), &h, &why)) << why;
    EXPECT_EQ(h.sizeWords * 2, bytes.size());
    EXPECT_EQ(h.objects, 4);
    kit::WmfRecords records(bytes.data(), bytes.size());
    kit::WmfRecord r;
    std::vector<std::string> names;
    // next() stops at the end record without handing it out, which is why the last name collected
    // is DeleteObject.
    while (records.next(&r)) {
        const kit::WmfRecordInfo* info = kit::wmfRecordInfo(r.function);
        ASSERT_NE(info, nullptr);
        names.push_back(info->name);
        if (r.function == static_cast<std::uint16_t>(kit::WmfFunction::SetWindowExt)) {
            // Parameters are indexed in stored order, so index 0 is the height and index 1 the
            // width.
            EXPECT_EQ(r.i16(0), 300);
            EXPECT_EQ(r.i16(1), 400);
            EXPECT_EQ(r.u16(2), 0);  // past the record
        }
        if (r.function == static_cast<std::uint16_t>(kit::WmfFunction::PatBlt)) {
            // A 32-bit parameter takes two words, low word first.
            EXPECT_EQ(r.u32(0), 0x00F00021u);
        }
    }
    // This is the number of recorder calls made in scene(), one record each. Adding or removing a
    // call there must change it too.
    EXPECT_EQ(names.size(), 32u);
    EXPECT_EQ(names.front(), "SetMapMode");
    EXPECT_EQ(names.back(), "DeleteObject");
}

TEST(Wmf, RecordTableHasOneEntryPerFunction) {
    // The name is compared as a std::string so that the text is matched and not the pointers.
    EXPECT_EQ(kit::wmfRecordInfo(0x041B)->name, std::string("Rectangle"));
    // Two words of raster operation and eight of coordinates; the bitmap that follows is not part
    // of the minimum.
    EXPECT_EQ(kit::wmfRecordInfo(0x0B41)->minParams, 10);
    EXPECT_TRUE(kit::wmfRecordInfo(0x00F7)->creates);  // palettes take a slot though not played
    EXPECT_FALSE(kit::wmfRecordInfo(0x00F7)->played);
    EXPECT_TRUE(kit::wmfRecordInfo(0x06FF)->creates);  // regions are played as clips
    EXPECT_TRUE(kit::wmfRecordInfo(0x06FF)->played);
    EXPECT_EQ(kit::wmfRecordInfo(0x0999), nullptr);
}

// Damaged metafiles: each is refused with its reason, before anything is kept.
TEST(Wmf, DamagedMetafilesAreRefused) {
    const Bytes select = {4, 0, 0, 0, 0x2D, 0x01, 0, 0};
    const Bytes rect = {7, 0, 0, 0, 0x1B, 0x04, 40, 0, 30, 0, 20, 0, 10, 0};
    struct Case {
        const char* what;
        Bytes bytes;
        // Text that must occur in the error message, or null when the bytes must be accepted.
        const char* reason;
    };
    // The arguments of header() are chosen separately from the bytes that follow, so a case can
    // make the two disagree. A size of 9 + 6 words, for example, ends one word inside the 7-word
    // rectangle. Counts are checked against the record as well: a polygon of 3 points needs 1 + 6
    // parameter words, but its 8-word record has only 5. For ExtTextOut, option 2 calls for a
    // 4-word rectangle before the text, so the same record is refused with it and accepted without
    // it.
    const Case cases[] = {
        {"good", concat({header(9 + 7 + 3, 0, 7), rect, kEof}), nullptr},
        {"type 3", [] { Bytes b = concat({header(12, 0, 3), kEof}); b[0] = 3; return b; }(), "no metafile"},
        {"header size 8", [] { Bytes b = concat({header(12, 0, 3), kEof}); b[2] = 8; return b; }(), "header size"},
        {"version 0x200", [] { Bytes b = concat({header(12, 0, 3), kEof}); b[5] = 2; return b; }(), "version"},
        {"size past the bytes", concat({header(13, 0, 3), kEof}), "cut short"},
        {"size too small", concat({header(11, 0, 3), kEof, {0, 0}}), "cannot hold"},
        {"size cuts a record", concat({header(9 + 6, 0, 7), rect, kEof}), "runs past"},
        {"record of 2 words", concat({header(9 + 2 + 3, 0, 3), {2, 0, 0, 0}, kEof}), "shorter than 3 words"},
        {"record of 0 words", concat({header(9 + 3 + 3, 0, 3), {0, 0, 0, 0, 0x1E, 0}, kEof}), "shorter than 3"},
        {"huge record", concat({header(9 + 3 + 3, 0, 3), {0xFF, 0xFF, 0xFF, 0x7F, 0x1E, 0}, kEof}), "runs past"},
        {"rectangle of 3 parameters",
         concat({header(9 + 6 + 3, 0, 6), {6, 0, 0, 0, 0x1B, 0x04, 1, 0, 2, 0, 3, 0}, kEof}), "fewer than 4"},
        {"polygon short of its points",
         concat({header(9 + 8 + 3, 0, 8), {8, 0, 0, 0, 0x24, 0x03, 3, 0, 1, 0, 1, 0, 2, 0, 2, 0}, kEof}),
         "counts ask"},
        {"polygon of -1 points", concat({header(9 + 4 + 3, 0, 4), {4, 0, 0, 0, 0x24, 0x03, 0xFF, 0xFF}, kEof}),
         "counts ask"},
        {"text longer than its record",
         concat({header(9 + 6 + 3, 0, 6), {6, 0, 0, 0, 0x21, 0x05, 9, 0, 'a', 'b', 0, 0}, kEof}), "counts ask"},
        {"poly-polygon short of its counts",
         concat({header(9 + 5 + 3, 0, 5), {5, 0, 0, 0, 0x38, 0x05, 3, 0, 1, 0}, kEof}), "counts ask"},
        {"poly-polygon short of its points",
         concat({header(9 + 7 + 3, 0, 7), {7, 0, 0, 0, 0x38, 0x05, 1, 0, 2, 0, 1, 0, 1, 0}, kEof}), "counts ask"},
        {"opaque text without its rectangle",
         concat({header(9 + 8 + 3, 0, 8), {8, 0, 0, 0, 0x32, 0x0A, 0, 0, 0, 0, 2, 0, 2, 0, 'a', 'b'}, kEof}),
         "counts ask"},
        {"text without its rectangle", concat({header(9 + 8 + 3, 0, 8),
                                               {8, 0, 0, 0, 0x32, 0x0A, 0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b'}, kEof}),
         nullptr},
        {"object outside the table", concat({header(9 + 4 + 3, 0, 4), select, kEof}), "outside the metafile's table"},
        {"no end record", concat({header(9 + 7, 0, 7), rect}), "without an end record"},
        {"end record cut", concat({header(9 + 7 + 2, 0, 7), rect, {3, 0, 0, 0}}), "without an end record"},
    };
    for (const Case& c : cases) {
        kit::Metafile m;
        // A marker value that shows whether a refused call touched its target.
        m.xExt = 77;
        std::string why;
        const bool ok = kit::metafileFromBits(c.bytes.data(), c.bytes.size(), 8, 100, 100, &m, &why);
        if (!c.reason) {
            EXPECT_TRUE(ok) << c.what << ": " << why;
            continue;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_EQ(m.xExt, 77) << c.what;  // the target is kept
    }
    // A selected object inside the table is fine; bytes behind the size are not part of the metafile.
    Bytes good = concat({header(9 + 4 + 3, 1, 4), select, kEof, {0xAA, 0xBB}});
    kit::Metafile m;
    std::string why;
    ASSERT_TRUE(kit::metafileFromBits(good.data(), good.size(), 3, 10, 20, &m, &why)) << why;
    // The two trailing bytes are dropped, because the length kept is the one the header states.
    EXPECT_EQ(m.bytes.size(), good.size() - 2);
    EXPECT_EQ(m.mappingMode, 3);
    EXPECT_EQ(m.yExt, 20);
    // Unknown records are skipped by their size.
    good = concat({header(9 + 5 + 3, 0, 5), {5, 0, 0, 0, 0x99, 0x09, 1, 2, 3, 4}, kEof});
    EXPECT_TRUE(kit::metafileFromBits(good.data(), good.size(), 8, 10, 20, &m, &why)) << why;
}

// Cuts a valid metafile and a valid placeable file at each possible length, from empty to one byte
// short. The header states the full size, so even a cut that falls between two records must be
// noticed.
TEST(Wmf, EveryTruncationIsRefused) {
    const kit::Metafile m = sceneMetafile();
    Bytes placeable;
    std::string why;
    ASSERT_TRUE(kit::writePlaceable(m, &placeable, &why)) << why;
    for (std::size_t n = 0; n < m.bytes.size(); ++n) {
        const Bytes cut(m.bytes.begin(), m.bytes.begin() + static_cast<std::ptrdiff_t>(n));
        kit::Metafile out;
        ASSERT_FALSE(kit::metafileFromBits(cut.data(), cut.size(), 8, 1, 1, &out, &why)) << "cut at " << n;
        EXPECT_FALSE(why.empty());
    }
    for (std::size_t n = 0; n < placeable.size(); ++n) {
        const Bytes cut(placeable.begin(), placeable.begin() + static_cast<std::ptrdiff_t>(n));
        kit::Metafile out;
        ASSERT_FALSE(kit::readPlaceable(cut.data(), cut.size(), &out, &why)) << "cut at " << n;
        EXPECT_TRUE(out.isEmpty());
    }
}

// Builds a placeable file by hand so that tests can use boxes the writer would not produce. Bytes
// 4-5 and 16-19 stay zero.
Bytes placeableFile(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b, std::uint16_t inch,
                    const Bytes& metafile) {
    Bytes h(22, 0);
    kit::le::put32(&h[0], 0x9AC6CDD7u);
    kit::le::put16(&h[6], static_cast<std::uint16_t>(l));
    kit::le::put16(&h[8], static_cast<std::uint16_t>(t));
    kit::le::put16(&h[10], static_cast<std::uint16_t>(r));
    kit::le::put16(&h[12], static_cast<std::uint16_t>(b));
    kit::le::put16(&h[14], inch);
    // Computed last, since it depends on the fields stored before it.
    kit::le::put16(&h[20], kit::placeableChecksum(h.data()));
    return concat({h, metafile});
}

// An extent is the box side times 2540 divided by the units per inch, in hundredths of a
// millimetre: 720 units at 1440 per inch give 1270. Fractions are dropped, so at 65535 per inch 1
// unit gives 0 and is refused, while 26 units give 1.
TEST(Wmf, PlaceableFilesGiveTheExtentsOfTheirBox) {
    const Bytes meta = concat({header(12, 0, 3), kEof});
    struct Case {
        std::int16_t l, t, r, b;
        std::uint16_t inch;
        std::int32_t xExt, yExt;  // 0: refused
    };
    const Case cases[] = {
        {0, 0, 1440, 720, 1440, 2540, 1270},  // twips
        {-10, 5, 90, 55, 0, 100, 50},         // an inch of 0 units counts as 2540
        {0, 0, 1000, 500, 2540, 1000, 500},
        {0, 0, 0, 500, 1440, 0, 0},     // no width
        {0, 0, 500, 0, 1440, 0, 0},     // no height
        {10, 0, 5, 500, 1440, 0, 0},    // turned round
        {0, 0, 1, 1, 65535, 0, 0},      // below a hundredth of a millimetre
        {0, 0, 26, 26, 65535, 1, 1},
    };
    for (const Case& c : cases) {
        const Bytes file = placeableFile(c.l, c.t, c.r, c.b, c.inch, meta);
        kit::Metafile m;
        kit::PlaceableHeader h;
        std::string why;
        const bool ok = kit::readPlaceable(file.data(), file.size(), &m, &why, &h);
        EXPECT_EQ(ok, c.xExt != 0) << c.l << " " << c.r << " " << why;
        if (!ok) {
            EXPECT_NE(why.find("box"), std::string::npos) << why;
            continue;
        }
        EXPECT_EQ(m.mappingMode, 8);
        EXPECT_EQ(m.xExt, c.xExt);
        EXPECT_EQ(m.yExt, c.yExt);
        EXPECT_EQ(m.bytes, meta);
        // The header is reported as stored, so an inch of 0 comes back as 0 even though 2540 was
        // used for the extents.
        EXPECT_EQ(h.unitsPerInch, c.inch);
    }
    Bytes wrongKey = placeableFile(0, 0, 10, 10, 1440, meta);
    // Flipping a single bit of the key is enough for a refusal.
    wrongKey[0] ^= 1;
    kit::Metafile m;
    std::string why;
    EXPECT_FALSE(kit::readPlaceable(wrongKey.data(), wrongKey.size(), &m, &why));
    EXPECT_NE(why.find("key"), std::string::npos);
    // The checksum is not checked.
    Bytes wrongSum = placeableFile(0, 0, 10, 10, 1440, meta);
    wrongSum[20] ^= 0xFF;
    EXPECT_TRUE(kit::readPlaceable(wrongSum.data(), wrongSum.size(), &m, &why)) << why;
    // A metafile size past the file is refused before anything is allocated for it.
    const Bytes liar = placeableFile(0, 0, 10, 10, 1440, concat({header(0x7FFFFFFF, 0, 3), kEof}));
    EXPECT_FALSE(kit::readPlaceable(liar.data(), liar.size(), &m, &why));
    EXPECT_NE(why.find("cut short"), std::string::npos) << why;
}

TEST(Wmf, PlaceableWritingRoundTripsThroughAFile) {
    const kit::Metafile m = sceneMetafile();
    Bytes file;
    std::string why;
    ASSERT_TRUE(kit::writePlaceable(m, &file, &why)) << why;
    ASSERT_EQ(file.size(), 22 + m.bytes.size());
    // The box is the window (400 x 300 units), 400 units making 40 mm.
    EXPECT_EQ(kit::le::u32(&file[0]), 0x9AC6CDD7u);
    EXPECT_EQ(kit::le::i16(&file[10]), 400);
    EXPECT_EQ(kit::le::i16(&file[12]), 300);
    // 400 units for 4000 hundredths of a millimetre is 400 * 2540 / 4000 = 254 units per inch.
    // Reading it back gives 400 * 2540 / 254 = 4000 exactly.
    EXPECT_EQ(kit::le::u16(&file[14]), 254);
    EXPECT_EQ(kit::le::u16(&file[20]), kit::placeableChecksum(file.data()));

    const std::string path = tempPath("scene.wmf");
    writeFile(path, file);
    kit::Metafile read;
    ASSERT_TRUE(kit::loadPlaceableFile(path, &read, &why)) << why;
    EXPECT_EQ(read.bytes, m.bytes);
    EXPECT_EQ(read.xExt, 4000);
    EXPECT_EQ(read.yExt, 3000);

    // A file shorter than its header says, and a missing file.
    file.resize(file.size() - 2);
    writeFile(path, file);
    EXPECT_FALSE(kit::loadPlaceableFile(path, &read, &why));
    EXPECT_NE(why.find("cut short"), std::string::npos) << why;
    // Removing the file cleans up and also sets up the missing-file case on the next line.
    std::remove(path.c_str());
    EXPECT_FALSE(kit::loadPlaceableFile(path, &read, &why));

    // Without a window the box is the extents, in hundredths of a millimetre.
    const Bytes bare = concat({header(12, 0, 3), kEof});
    kit::Metafile plain;
    ASSERT_TRUE(kit::metafileFromBits(bare.data(), bare.size(), 8, 5000, 40000, &plain, &why));
    ASSERT_TRUE(kit::writePlaceable(plain, &file, &why)) << why;
    // Box units are a tenth of the extents here, 5000 becoming 500, and 254 units per inch bring
    // back the factor of 10 on reading. The height of 40000 would not fit a signed 16-bit box
    // field as it stands.
    EXPECT_EQ(kit::le::i16(&file[10]), 500);
    EXPECT_EQ(kit::le::i16(&file[12]), 4000);
    EXPECT_EQ(kit::le::u16(&file[14]), 254);
    ASSERT_TRUE(kit::readPlaceable(file.data(), file.size(), &read, &why));
    EXPECT_EQ(read.xExt, 5000);
    EXPECT_EQ(read.yExt, 40000);
    // An extent of 0 leaves the picture without a size, so writing fails.
    plain.xExt = 0;
    EXPECT_FALSE(kit::writePlaceable(plain, &file, &why));

    // A window so narrow that a reader would find no height is not written.
    kit::WmfWriter w;
    // With 30000 units across 1000 hundredths of a millimetre, one unit is about 0.03 of a
    // hundredth. The height of 1 unit would therefore be read back as 0, which readPlaceable
    // refuses.
    w.setWindowExt(30000, 1);
    const Bytes narrow = w.bytes();
    ASSERT_TRUE(kit::metafileFromBits(narrow.data(), narrow.size(), 8, 1000, 1000, &plain, &why)) << why;
    EXPECT_FALSE(kit::writePlaceable(plain, &file, &why));
    EXPECT_NE(why.find("too narrow"), std::string::npos) << why;
}

// libwmf's wmf2svg reads a metafile we wrote, with and without the placeable
// header: every shape, text and the bitmap come out, each where the scene put
// it relative to the others.
TEST(Wmf, Wmf2svgReadsOurMetafiles) { expectSceneThroughWmf2svg(sceneMetafile()); }

}  // namespace
