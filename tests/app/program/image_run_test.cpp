// Images in a running program's window: a Report image bound by the
// listing's object statement is drawn anew at each pause of the program and
// at no other time, its kept raster equal to the matrix through the palette;
// a change of the matrix's shape at a pause resizes the raster by the zoom
// rule and the run goes on. The Draft's image insertion keeps the values of
// its moment (at zoom 1 and 256 x 256 until the Draft fits its objects to
// their data), and one that runs out of memory is refused with "Cannot
// insert Image", leaking nothing. A picture read by the program and shown
// in direct colour is the picture's pixels, and stays so in the Report
// saved and opened again without the program; that Report damaged in the
// image's snapshot fails to open with "Read error.".
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "document/editor/doceditor.h"
#include "document/embed/factories.h"
#include "kit/dialogs/filedialog.h"
#include "kit/draw/bitmap.h"
#include "objects/image/image.h"
#include "tests/app/shell_fixture.h"
#include "tests/kit/pixel_files.h"

namespace {

using shelltest::ShellTest;

std::string hexOf(const std::vector<double>& values) {
    std::string out;
    for (double v : values) {
        unsigned char b[8];
        std::memcpy(b, &v, 8);
        for (unsigned char c : b) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", c);
            out += two;
        }
    }
    return out;
}

// The palette's four entries; the colour scale 0 .. 4 puts a value v of
// (0, 4) on entry floor(v).
const kit::Color kPalette[4] = {kit::rgb(255, 0, 0), kit::rgb(0, 255, 0), kit::rgb(0, 0, 255),
                                kit::rgb(255, 255, 0)};
const std::vector<double> kA = {0.5, 1.5, 2.5, 3.5, 0.5, 1.5};                        // 2 x 3
const std::vector<double> kB = {3.5, 2.5, 1.5, 0.5, 0.5, 0.5, 3.5, 3.5, 1.5, 2.5, 1.5, 2.5};  // 3 x 4

// m = a (2 x 3), pause; m = 4 - a, pause; m = b (3 x 4), pause; end. The
// stage before each pause is 1, 2, 3.
std::string program() {
    return "report \"\\o0\"\n"
           "reportobject image matrix=m palette=pal colours=0,4\n"
           "program\n"
           "  proc MAIN main\n"
           "    var m real\n"
           "    var stage real\n"
           "    var pal real const dims=4,3 data=" +
           hexOf({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}) +
           "\n"
           "    var a real const dims=2,3 data=" +
           hexOf(kA) +
           "\n"
           "    var b real const dims=3,4 data=" +
           hexOf(kB) +
           "\n"
           "    var one real const = 1\n"
           "    var two real const = 2\n"
           "    var three real const = 3\n"
           "    var four real const = 4\n"
           "    STATEMENT_LINE 0\n"
           "    PUSH_VAR one\n    ASSIGN stage\n    PUSH_VAR a\n    ASSIGN m\n    PAUSE\n"
           "    STATEMENT_LINE 1\n"
           "    PUSH_VAR two\n    ASSIGN stage\n    PUSH_VAR four\n    PUSH_VAR a\n    SUB\n    ASSIGN m\n    PAUSE\n"
           "    STATEMENT_LINE 2\n"
           "    PUSH_VAR three\n    ASSIGN stage\n    PUSH_VAR b\n    ASSIGN m\n    PAUSE\n"
           "    STATEMENT_LINE 3\n"
           "    END_BODY\n"
           "  endproc\n"
           "end\n";
}

class ImageRun : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
    }
    static qImage* imageOf(qDocView* d, int index = 0) {
        return dynamic_cast<qImage*>(d->model().objects.liveObject(index));
    }
};

// What a refresh left in the kept raster.
struct Shot {
    double stage = 0;
    int zoom = 0, rasterWidth = 0, rasterHeight = 0, left = 0, bottom = 0, width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const Shot& o) const { return pixels == o.pixels && width == o.width; }
};

Shot shotOf(const qImage& im, double stage) {
    Shot s;
    s.stage = stage;
    s.zoom = im.zoom, s.rasterWidth = im.rasterWidth, s.rasterHeight = im.rasterHeight;
    s.left = im.plotClipRect.left, s.bottom = im.plotClipRect.bottom;
    if (const kit::Bitmap* b = im.cacheBitmap) {
        s.width = b->width(), s.height = b->height();
        for (int y = 0; y < b->height(); ++y)
            for (int x = 0; x < b->width(); ++x) {
                std::uint32_t c = 0;
                b->pixel(x, y, &c);
                s.pixels.push_back(c & 0xFFFFFFu);
            }
    }
    return s;
}

// The kept raster against the matrix: cell (r, c) of an R x C matrix at
// zoom k lies in orientation 0 with row 0 at the bottom; its centre shows
// the palette entry of its value.
void expectRaster(const Shot& s, const std::vector<double>& m, int R, int C) {
    SCOPED_TRACE("stage " + std::to_string(s.stage));
    const int k = s.zoom;
    ASSERT_GT(k, 1);
    EXPECT_EQ(s.rasterWidth, C * k);
    EXPECT_EQ(s.rasterHeight, R * k);
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            const int x = s.left + c * k + k / 2;
            const int y = s.bottom - r * k - k / 2 - 1;
            ASSERT_TRUE(x >= 0 && x < s.width && y >= 0 && y < s.height)
                << x << ", " << y << " zoom " << k << " raster " << s.rasterWidth << " x " << s.rasterHeight
                << " bitmap " << s.width << " x " << s.height << " at " << s.left << ", " << s.bottom;
            EXPECT_EQ(s.pixels[static_cast<std::size_t>(y) * s.width + x],
                      kPalette[static_cast<int>(std::floor(m[r * C + c]))])
                << "row " << r << " column " << c;
        }
}

TEST_F(ImageRun, AReportImageIsDrawnAtEachPauseAsItsMatrixThroughThePalette) {
    qProgram* p = open(assemble("image.cvx", program()));
    ASSERT_NE(p, nullptr);
    qImage* im = imageOf(p->report());
    ASSERT_NE(im, nullptr);
    send(cmd::run);
    passes(1);
    // Each change of the kept raster is kept with the program's stage at
    // that moment.
    std::vector<Shot> shots{shotOf(*im, 0)};
    auto look = [&] {
        Shot now = shotOf(*im, real(*p, "stage"));
        if (!(now == shots.back())) shots.push_back(std::move(now));
    };
    // After each refresh of the objects, and after each pass (a new layout
    // paints the window).
    probe(p->report()).afterObjectRefresh = look;
    kit::ScriptedAnswerer boxes;
    for (int i = 0; i < 100000 && (p->runState().executing || p->runState().requestPending); ++i) {
        idlePass();
        look();
    }
    probe(p->report()).afterObjectRefresh = nullptr;
    for (const auto& b : boxes.shown()) ADD_FAILURE() << b.text;
    EXPECT_FALSE(p->runState().executing);
    // Drawn at the three pauses only; where the shape changed (the first
    // matrix, and the 3 x 4 one) the refresh draws it in the old frame and
    // the document's new layout once more in its new one.
    std::vector<const Shot*> last(4, nullptr);
    std::vector<double> stages;
    for (std::size_t i = 1; i < shots.size(); ++i) {
        stages.push_back(shots[i].stage);
        last[static_cast<std::size_t>(shots[i].stage) & 3] = &shots[i];
    }
    EXPECT_EQ(stages, (std::vector<double>{1, 1, 2, 3, 3}));
    ASSERT_TRUE(last[1] && last[2] && last[3]);
    std::vector<double> minusA;
    for (double v : kA) minusA.push_back(4 - v);
    expectRaster(*last[1], kA, 2, 3);
    expectRaster(*last[2], minusA, 2, 3);
    expectRaster(*last[3], kB, 3, 4);
    // The shape change fitted the zoom anew: three rows in the height the
    // two rows had.
    EXPECT_NE(last[3]->zoom, last[2]->zoom);
}

int liveImages(qDocModel& d) {
    int n = 0;
    for (int i = 0; i < d.objects.count(); ++i)
        if (dynamic_cast<qImage*>(d.objects.liveObject(i))) ++n;
    return n;
}

// The Draft's image insertion through the window's editor: the image keeps
// the values of its moment. With the heap failing from the n-th allocation
// on while the image is made, the insertion is refused with "Cannot insert
// Image" and the attempt leaks nothing.
TEST_F(ImageRun, AnInsertedImageIsFrozenAndOneWithoutMemoryIsRefused) {
    qProgram* p = open(assemble("insert.cvx", program()));
    ASSERT_NE(p, nullptr);
    send(cmd::run);
    passes(1);
    for (int i = 0; i < 100000 && real(*p, "stage") < 1; ++i) idlePass();
    ASSERT_EQ(real(*p, "stage"), 1);
    qVar* m = mainVar(*p, "m");
    qVar* pal = mainVar(*p, "pal");
    ASSERT_NE(m->value, nullptr);
    auto& draft = dynamic_cast<qDocEditor&>(p->draft()->model());
    draft.insertImage(nullptr, nullptr, m, pal);
    ASSERT_EQ(liveImages(draft), 1);
    qImage* im = imageOf(p->draft(), draft.objects.count() - 1);
    ASSERT_NE(im, nullptr);
    EXPECT_NE(im->imageFlags & qImage::keepData, 0);
    const qVar* kept = im->trace.current[qImageTrace::Matrix];
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, m);
    ASSERT_EQ(kept->dimCount, 2);
    EXPECT_EQ(kept->dims[0], 2u);
    EXPECT_EQ(kept->dims[1], 3u);
    passes(3);
    EXPECT_EQ(im->zoom, 1);
    EXPECT_EQ(im->rasterWidth, 256);
    EXPECT_EQ(im->rasterHeight, 256);

    static qProgramImageHook real = nullptr;
    static std::uint64_t failAt = 0;
    static std::int64_t leaked = 0;
    real = programImageHook();
    ASSERT_NE(real, nullptr);
    setProgramImageHook([](qDocInfo* owner, qVar* x, qVar* y, qVar* matrix, qVar* palette) {
        const std::int64_t live = heap::liveBlocks();
        qObject* made;
        {
            heap::FailureGuard fail(failAt);
            made = real(owner, x, y, matrix, palette);
        }
        if (!made) leaked += heap::liveBlocks() - live;
        return made;
    });
    int refused = 0;
    bool made = false;
    for (failAt = 0; failAt < 200 && !made; ++failAt) {
        SCOPED_TRACE(failAt);
        const int before = liveImages(draft);
        kit::ScriptedAnswerer boxes;
        draft.insertImage(nullptr, nullptr, m, pal);
        made = liveImages(draft) > before;
        if (made) break;
        ++refused;
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Cannot insert Image");
        draft.outputFailed = 0;
    }
    setProgramImageHook(real);
    EXPECT_TRUE(made);
    EXPECT_GT(refused, 2);
    EXPECT_EQ(leaked, 0);

    // Made with the initial settings, the first image keeps zoom 1 and its
    // 256 x 256 raster, laid out and painted, through the rest of the run,
    // until the Draft brings its objects up to their data: the whole-page
    // switch does, and the zoom is fitted to the snapshot then: 256 / 2
    // rows = 128, 3 x 128 columns.
    send(cmd::run);
    runToRest(*p);
    settleDocuments(*p);
    EXPECT_EQ(im->zoom, 1);
    EXPECT_EQ(im->rasterWidth, 256);
    EXPECT_EQ(im->rasterHeight, 256);
    EXPECT_EQ(im->dataRect.right - im->dataRect.left, 256);
    draft.requestWholePageView(true);
    settleDocuments(*p);
    EXPECT_EQ(im->zoom, 128);
    EXPECT_EQ(im->rasterWidth, 384);
    EXPECT_EQ(im->rasterHeight, 256);
}

// The image's kept drawing against the picture: zoom 1, orientation 0 with
// the vertical mirror, so the matrix's row 0 (the picture's top row) is the
// raster's top line.
void expectPicture(const qImage& im, const pixelfiles::Pixels& e) {
    EXPECT_EQ(im.zoom, 1);
    EXPECT_EQ(im.rasterWidth, e.width);
    EXPECT_EQ(im.rasterHeight, e.height);
    const kit::Bitmap* b = im.cacheBitmap;
    ASSERT_NE(b, nullptr);
    const int left = im.plotClipRect.left, top = im.plotClipRect.bottom - e.height;
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) {
            std::uint32_t c = 0;
            ASSERT_TRUE(b->pixel(left + x, top + y, &c)) << x << ", " << y;
            EXPECT_EQ(c & 0xFFFFFFu, e.pixels[static_cast<std::size_t>(y) * e.width + x]) << x << ", " << y;
        }
}

TEST_F(ImageRun, APictureReadByTheProgramShowsItsPixelsAndKeepsThemWhenSaved) {
    const std::string bmp = std::string(PELMOR_TEST_DATA) + "/dib/bits24.bmp";
    const pixelfiles::Pixels e = pixelfiles::readListing(std::string(PELMOR_TEST_DATA) + "/dib/bits24.txt");
    ASSERT_GT(e.width * e.height, 20);
    const std::string listing =
        "report \"\\o0\"\n"
        "reportobject image matrix=m flags=direct,vmirror,fixedzoom zoom=1\n"
        "program\n"
        "  proc MAIN main\n"
        "    var file string const = \"" + bmp + "\"\n"
        "    var m real\n"
        "    STATEMENT_LINE 0\n"
        "    PUSH_VAR file\n    READ_BITMAP\n    ASSIGN m\n    PAUSE\n"
        "    STATEMENT_LINE 1\n"
        "    END_BODY\n"
        "  endproc\n"
        "end\n";
    qProgram* p = open(assemble("picture.cvx", listing));
    ASSERT_NE(p, nullptr);
    qImage* im = imageOf(p->report());
    ASSERT_NE(im, nullptr);
    // The axes (drawn over the raster's edges, ticks inward) taken away,
    // as a person does in the image's settings, so that every pixel of the
    // raster is a cell.
    for (qGraphAxes* a : {&im->xAxes, &im->yAxes})
        for (qGraphAxis& side : a->side) side.flags &= static_cast<std::uint8_t>(~qGraphAxis::axisShown);
    send(cmd::run);
    kit::ScriptedAnswerer boxes;
    runToRest(*p);
    for (const auto& b : boxes.shown()) ADD_FAILURE() << b.text;
    passes(2);
    {
        SCOPED_TRACE("in the program's window");
        expectPicture(*im, e);
    }

    // Save Report As (once the Report has laid out the image's new size),
    // then the saved Report opened on its own: the image kept its matrix
    // and draws the same pixels.
    settleDocuments(*p);
    {
        kit::ScriptedAnswerer saving;
        kit::ScriptedFileChooser chooser({{true, path("picture.rep"), 0}});
        EXPECT_EQ(p->saveAs(qProgram::saveKindReport), 1);
        for (const auto& b : saving.shown()) ADD_FAILURE() << b.text;
    }
    qProgram* doc = open(path("picture.rep"));
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc, p);
    passes(2);
    qImage* saved = imageOf(doc->report());
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(saved, im);
    EXPECT_NE(saved->imageFlags & qImage::keepData, 0);
    {
        SCOPED_TRACE("in the saved Report");
        expectPicture(*saved, e);
    }

    // The saved Report damaged in its image's snapshot: the matrix's row
    // count made 2^31 - 1 (far more than the file holds), or the file cut
    // inside the snapshot. It fails to open with "Read error." and the
    // windows that were open keep their documents.
    const std::string good = shelltest::readFile(path("picture.rep"));
    const std::string dims("\x07\x00\x00\x00\x0b\x00\x00\x00", 8);
    const std::size_t record = good.find("I\x0c"), at = good.find(dims, record);
    ASSERT_NE(record, std::string::npos);
    ASSERT_NE(at, std::string::npos);
    std::string tall = good;
    tall.replace(at, 4, std::string("\xff\xff\xff\x7f", 4));
    for (const std::string& damaged : {tall, good.substr(0, at + 100)}) {
        shelltest::writeFile(path("damaged.rep"), damaged);
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(open(path("damaged.rep")), nullptr);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_NE(boxes.shown()[0].text.find("damaged.rep: Read error."), std::string::npos) << boxes.shown()[0].text;
    }
    EXPECT_EQ(imageOf(doc->report()), saved);
    EXPECT_EQ(imageOf(p->report()), im);
}

}  // namespace
