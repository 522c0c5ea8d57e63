// Pictures in a program window: a Report with an embedded bitmap, an
// embedded metafile and a bitmap linked by a Windows path opens and shows
// the three; saved as a document and read back, every data part is the
// same byte for byte; a Report whose linked file is missing opens, says so
// in the picture's place and saves the path unchanged.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/files/docfile.h"
#include "core/streams/stream.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/dib.h"
#include "objects/picture/picture.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

std::string sourceFile(const char* name) {
    return std::string(PELMOR_TEST_DATA) + "/../../examples/pictures/" + name;
}

class PictureShell : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
    }
    // The example's Report, its embedded files taken from the example's
    // folder, assembled into the test's folder (where the linked file is
    // copied when `withLinked`).
    qProgram* openExample(bool withLinked) {
        if (withLinked)
            std::filesystem::copy_file(sourceFile("board.bmp"), path("board.bmp"),
                                       std::filesystem::copy_options::overwrite_existing);
        const std::string listing = "report \"\\o0\\o1\\o2\"\n"
                                    "reportobject picture embed=\"" + sourceFile("quarters.bmp") + "\"\n"
                                    "reportobject picture embed=\"" + sourceFile("shapes.wmf") + "\"\n"
                                    "reportobject picture link=\"C:\\\\Pictures\\\\board.bmp\" size=16.93,16.93\n"
                                    "program\n  proc MAIN main\n    STATEMENT_LINE 0\n    END_BODY\n  endproc\nend\n";
        return open(assemble("pictures.cvx", listing));
    }
    static qPicture* pictureOf(qDocView* d, int index) {
        return dynamic_cast<qPicture*>(d->model().objects.liveObject(index));
    }
    // More than one colour: something drawn on the background.
    static bool drawnOn(const kit::Bitmap* b) {
        std::uint32_t first = 0;
        if (!b || !b->pixel(0, 0, &first)) return false;
        for (int y = 0; y < b->height(); ++y)
            for (int x = 0; x < b->width(); ++x) {
                std::uint32_t c = 0;
                b->pixel(x, y, &c);
                if (c != first) return true;
            }
        return false;
    }
    static bool holds(const kit::Bitmap* b, std::uint32_t colour) {
        if (!b) return false;
        for (int y = 0; y < b->height(); ++y)
            for (int x = 0; x < b->width(); ++x) {
                std::uint32_t c = 0;
                b->pixel(x, y, &c);
                if (c == colour) return true;
            }
        return false;
    }
    std::vector<std::vector<std::uint8_t>> records(qDocView* d) {
        std::vector<std::vector<std::uint8_t>> out;
        for (int i = 0; i < 3; ++i) {
            qTape tape(256);
            d->model().objects.liveObject(i)->writeToTape(tape);
            out.emplace_back(tape.buffer(), tape.buffer() + tape.position());
        }
        return out;
    }
};

TEST_F(PictureShell, TheExampleShowsItsThreePicturesAndSavesThemByteForByte) {
    qProgram* p = openExample(true);
    ASSERT_NE(p, nullptr);
    qPicture* bitmap = pictureOf(p->report(), 0);
    qPicture* metafile = pictureOf(p->report(), 1);
    qPicture* linked = pictureOf(p->report(), 2);
    ASSERT_TRUE(bitmap && metafile && linked);
    EXPECT_EQ(bitmap->kind, qPicture::kBitmap);
    EXPECT_EQ(metafile->kind, qPicture::kMetafile);
    EXPECT_EQ(linked->kind, qPicture::kBitmap);
    EXPECT_EQ(linked->path, "C:\\Pictures\\board.bmp");
    ASSERT_NE(linked->bitmap, nullptr);  // found beside the program
    // Shown on the window: at their pixel size the bitmaps are their own
    // kept drawings; the metafile was played into one (its red ellipse).
    passes(5);
    EXPECT_EQ(bitmap->cacheBitmap, bitmap->bitmap);
    EXPECT_EQ(linked->cacheBitmap, linked->bitmap);
    EXPECT_TRUE(holds(bitmap->cacheBitmap, 0xC82828));
    EXPECT_TRUE(holds(metafile->cacheBitmap, 0xE02020));
    EXPECT_TRUE(holds(linked->cacheBitmap, 0x141414));

    // Saved as a document and read back from another folder's file: the
    // same records (the linked file is found again beside the document).
    const auto before = records(p->report());
    const std::string file = path("saved.rep");
    {
        qFileStream out(file.c_str(), 'w');
        ASSERT_EQ(docfile::writeDocumentFile(out, p->report()->model()), 1);
        ASSERT_TRUE(out.close());
    }
    qProgram* back = open(file);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->report(), nullptr);
    EXPECT_EQ(records(back->report()), before);
    EXPECT_NE(pictureOf(back->report(), 2)->bitmap, nullptr);
}

TEST_F(PictureShell, AMissingLinkedFileIsSaidInItsPlaceAndItsPathIsKept) {
    qProgram* p = openExample(false);
    ASSERT_NE(p, nullptr);
    qPicture* linked = pictureOf(p->report(), 2);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->bitmap, nullptr);
    qString name;
    linked->getTypeName(name);
    EXPECT_EQ(name, "Picture [C:\\Pictures\\board.bmp]");
    passes(5);
    // The message drawn into the kept drawing: text on the background.
    ASSERT_NE(linked->cacheBitmap, nullptr);
    EXPECT_TRUE(drawnOn(linked->cacheBitmap));
    const auto before = records(p->report());
    const std::string file = path("missing.rep");
    {
        qFileStream out(file.c_str(), 'w');
        ASSERT_EQ(docfile::writeDocumentFile(out, p->report()->model()), 1);
        ASSERT_TRUE(out.close());
    }
    qProgram* back = open(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(records(back->report()), before);
    EXPECT_EQ(pictureOf(back->report(), 2)->path, "C:\\Pictures\\board.bmp");
}

}  // namespace
