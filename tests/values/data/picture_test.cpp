// Picture reading into a real matrix, and the diffraction integral with its
// interruption by Escape.
#include <gtest/gtest.h>

#include <complex>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/runtime/heap.h"
#include "kit/system/application.h"
#include "kit/draw/bitmap.h"
#include "kit/dialogs/message.h"
#include "kit/testing.h"
#include "values/real/qreal.h"
#include "values/real/realarray.h"
#include "dataarray_support.h"

using nestedtest::Array;
using nestedtest::Dims;
using nestedtest::expectNear;
using nestedtest::reference;

namespace {

struct Rgb {
    unsigned char r, g, b;
};

// Appends the low bytes of v, least significant first, as BMP header fields are stored. Shifting
// instead of copying memory makes the result independent of the host's byte order. For example, 54
// in four bytes becomes 0x36, 0, 0, 0.
void putLe(std::string* out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 24-bit BMP file: rows stored bottom-up, blue-green-red, each padded to
// a multiple of four bytes.
std::string bmp(int width, const std::vector<std::vector<Rgb>>& rowsTopFirst) {
    const int height = static_cast<int>(rowsTopFirst.size());
    // Rounds the row up to a multiple of four bytes: a width of 3 gives 9 colour bytes and a
    // stride of 12, a width of 1 gives 3 and 4.
    const int stride = (width * 3 + 3) / 4 * 4;
    std::string out = "BM";
    // The pixels start at 54, behind a 14-byte file header and a 40-byte info header. A picture of
    // 3 by 2 therefore makes a file of 54 + 12 * 2 = 78 bytes.
    putLe(&out, 54 + stride * height, 4);
    putLe(&out, 0, 4);
    putLe(&out, 54, 4);
    putLe(&out, 40, 4);
    putLe(&out, width, 4);
    // A positive height declares the rows as bottom-up, so it has to agree with the direction of
    // the loop below.
    putLe(&out, height, 4);
    putLe(&out, 1, 2);
    putLe(&out, 24, 2);
    putLe(&out, 0, 4);
    putLe(&out, stride * height, 4);
    putLe(&out, 2835, 4);
    putLe(&out, 2835, 4);
    putLe(&out, 0, 4);
    putLe(&out, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        std::string line;
        for (const Rgb& p : rowsTopFirst[y]) line += {static_cast<char>(p.b), static_cast<char>(p.g), static_cast<char>(p.r)};
        // Fills the row with zeros up to the stride. Without them every following row would be
        // read from a shifted position.
        line.resize(stride, '\0');
        out += line;
    }
    return out;
}

// Needs HOME to be set. The unnamed stream is destroyed at the end of its statement, so the file
// is complete and closed before its path is returned to a reader.
std::string writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = std::string(std::getenv("HOME")) + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace

// Each pixel becomes red * 65536 + green * 256 + blue, so pure red is 255 * 65536 = 16711680 and
// pure green 255 * 256 = 65280. Six different colours in two rows would expose swapped channels,
// swapped rows or a mirrored line.
TEST(Picture, PixelsBecomeRedGreenBlueNumbersTopRowFirst) {
    const std::string path = writeFile("colours.bmp", bmp(3, {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                                              {{255, 255, 255}, {0, 0, 0}, {0x12, 0x34, 0x56}}}));
    kit::Bitmap picture;
    ASSERT_TRUE(picture.load(path));
    ASSERT_EQ(picture.width(), 3);
    ASSERT_EQ(picture.height(), 2);
    // The matrix is given as rows by columns, the reverse of the picture's width and height.
    Array m({2, 3}, kTypeReal);
    int err = 0;
    m->readImageFrom(picture, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(m.re(), (std::vector<double>{16711680, 65280, 255, 16777215, 0, 0x123456}));
    // Column 3 is the first one past the right edge of a picture three pixels wide.
    std::uint32_t rgb = 7;
    EXPECT_FALSE(picture.pixel(3, 0, &rgb));
    EXPECT_EQ(rgb, 7u);  // outside the picture the caller's colour stays
}

TEST(Picture, SinglePixelsAndMissingPictures) {
    for (const auto& [colour, want] : std::vector<std::pair<Rgb, double>>{
             {{255, 0, 0}, 16711680}, {{0, 0, 255}, 255}, {{255, 255, 255}, 16777215}}) {
        // A one-pixel row carries a single padding byte, and here the picture is decoded from
        // memory without a file.
        const std::string bytes = bmp(1, {{colour}});
        kit::Bitmap picture;
        ASSERT_TRUE(picture.loadFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        Array m({1, 1}, kTypeReal);
        int err = 0;
        m->readImageFrom(picture, &err);
        EXPECT_EQ(m.re(), std::vector<double>{want});
    }
    kit::Bitmap none;
    // The text begins with the two signature letters of a BMP, so the loader has to look further
    // than those to refuse it.
    EXPECT_FALSE(none.load(writeFile("not-a-picture.bmp", "BM this is no bitmap")));
    EXPECT_FALSE(none.load(std::string(std::getenv("HOME")) + "/missing.bmp"));
    EXPECT_TRUE(none.isEmpty());
    Array m({1, 1}, kTypeReal);
    // The 7 is a marker: reading from an empty picture must report 36 and leave the element as it
    // was.
    m.set({7});
    int err = 0;
    m->readImageFrom(none, &err);
    EXPECT_EQ(err, 36);
    EXPECT_EQ(m.re(), std::vector<double>{7});
}

namespace {

// The operands of the committed diffraction case.
struct Diffraction {
    // The lengths follow the two shapes: xs and ys match the 4 columns and 3 rows of the field, xo
    // and yo the 3 columns and 2 rows of the result.
    qRealArray xs{4}, ys{3}, xo{3}, yo{2};
    qReal z{reference("dif.zlambda").re[0]}, lambda{reference("dif.zlambda").re[1]};
    Dims fieldDims{3, 4};

    Diffraction() {
        // Copies as many values as the reference line holds, so a line must not be longer than the
        // array it fills.
        auto fill = [](qRealArray& a, const char* key) {
            const auto& r = reference(key);
            std::copy(r.re.begin(), r.re.end(), a.data());
        };
        fill(xs, "dif.xs");
        fill(ys, "dif.ys");
        fill(xo, "dif.xo");
        fill(yo, "dif.yo");
    }
    // The field's shape is always passed as 3 by 4, whatever the array was built with, while the
    // result passes its own dimensions.
    void run(const Array& field, const Array& result, int* err) {
        result->diffractionIntegralFrom(result.d(), field.get(), fieldDims.data(), &z, &lambda, &xs, &ys, &xo, &yo, err);
    }
};

}  // namespace

TEST(Diffraction, RealAndComplexFieldsMatchTheDirectSum) {
    for (const char* name : {"dif.ureal", "dif.ucomplex"}) {
        SCOPED_TRACE(name);
        const auto& u = reference(name);
        Array field(u.dims, u.complex ? kTypeComplex : kTypeReal), result({2, 3}, kTypeComplex);
        nestedtest::load(field, u);
        // Starts from fives so that an integral which added to the old contents, or skipped an
        // element, would miss the expected values.
        result.set(std::vector<double>(6, 5.0), std::vector<double>(6, 5.0));
        Diffraction d;
        int err = 0;
        d.run(field, result, &err);
        EXPECT_EQ(err, 0);
        const auto& want = reference(std::string(name) + ".out");
        expectNear(result.re(), want.re, 1e-13, "real parts");
        expectNear(result.im(), want.im, 1e-13, "imaginary parts");
    }
}

// With one sample in each direction there is no spacing to derive a weight from, so the sum
// shrinks to one term that can be worked out by hand.
TEST(Diffraction, ASinglePointHasWeightOne) {
    Array field({1, 1}, kTypeReal), result({1, 2}, kTypeComplex);
    field.set({2.0});
    qRealArray xs(1), ys(1), xo(2), yo(1);
    xs.data()[0] = 0.3;
    ys.data()[0] = -0.2;
    xo.data()[0] = 0.0;
    xo.data()[1] = 1.0;
    yo.data()[0] = 0.5;
    qReal z(2.0), lambda(0.5);
    const Dims fieldDims = {1, 1};
    int err = 0;
    result->diffractionIntegralFrom(result.d(), field.get(), fieldDims.data(), &z, &lambda, &xs, &ys, &xo, &yo, &err);
    ASSERT_EQ(err, 0);
    const double k = 2 * M_PI / 0.5;
    for (int l = 0; l < 2; ++l) {
        // Squared distance from the source point to the output point: 0.7 is the y difference
        // between -0.2 and 0.5, and 4.0 is z squared. The two columns give 0.09 + 0.49 + 4 = 4.58
        // and 0.49 + 0.49 + 4 = 4.98.
        const double r2 = (0.3 - xo.data()[l]) * (0.3 - xo.data()[l]) + 0.7 * 0.7 + 4.0;
        const std::complex<double> e =
            2.0 / (std::complex<double>(0, 1) * 0.5) * 2.0 * std::exp(std::complex<double>(0, k * std::sqrt(r2))) / r2;
        EXPECT_NEAR(result.re()[l], e.real(), 1e-14);
        EXPECT_NEAR(result.im()[l], e.imag(), 1e-14);
    }
}

TEST(Diffraction, EscapeAsksAndYesStopsAfterTheCurrentRow) {
    const auto& u = reference("dif.ureal");
    const auto& want = reference("dif.ureal.out");
    for (int answer : {kit::answer::yes, kit::answer::no}) {
        Array field(u.dims, kTypeReal), result({2, 3}, kTypeComplex);
        nestedtest::load(field, u);
        kit::ScriptedAnswerer answerer({answer});
        // The key is queued before the run, so the integral finds it while it works. The answerer
        // is already in place by then to reply to the question.
        kit::Application::instance()->postKeyForTesting(0x1B);
        Diffraction d;
        int err = 0;
        d.run(field, result, &err);
        ASSERT_EQ(answerer.shown().size(), 1u);
        EXPECT_EQ(answerer.shown()[0].text, "Interrupt Process?");
        EXPECT_EQ(answerer.shown()[0].caption, "Pelmor");
        EXPECT_EQ(answerer.shown()[0].style, kit::mb::yesNo | kit::mb::iconQuestion);
        if (answer == kit::answer::yes) {
            EXPECT_EQ(err, 32);
            // The first row is complete, the second was never computed.
            std::vector<double> re = want.re, im = want.im;
            // Index 3 is the start of the second row of a 2 by 3 result. This result was not
            // filled beforehand, so untouched elements are still zero.
            std::fill(re.begin() + 3, re.end(), 0.0);
            std::fill(im.begin() + 3, im.end(), 0.0);
            expectNear(result.re(), re, 1e-13, "real parts");
            expectNear(result.im(), im, 1e-13, "imaginary parts");
        } else {
            EXPECT_EQ(err, 0);
            expectNear(result.re(), want.re, 1e-13, "real parts");
            expectNear(result.im(), want.im, 1e-13, "imaginary parts");
        }
    }
}

// The integral takes events from the queue while looking for Escape. A posted call must still run
// exactly once, and an ordinary key must neither raise the question nor stop the work.
TEST(Diffraction, OtherWindowEventsAreHandledNotDropped) {
    const auto& u = reference("dif.ureal");
    Array field(u.dims, kTypeReal), result({2, 3}, kTypeComplex);
    nestedtest::load(field, u);
    int handled = 0;
    kit::Application::instance()->post([&] { ++handled; });
    kit::Application::instance()->postKeyForTesting('A');
    kit::ScriptedAnswerer answerer;
    Diffraction d;
    int err = 0;
    d.run(field, result, &err);
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(answerer.shown().empty());
    EXPECT_EQ(err, 0);
}

TEST(Diffraction, AnEarlierErrorOrMissingStorageLeavesTheResultAlone) {
    const auto& u = reference("dif.ucomplex");
    Array field(u.dims, kTypeComplex), result({2, 3}, kTypeComplex);
    nestedtest::load(field, u);
    const std::vector<double> before(6, 9.0);
    result.set(before, before);
    Diffraction d;
    // A stopping code already in the word is kept, not turned into 36.
    for (int entry : {5, 24}) {
        int err = entry;
        d.run(field, result, &err);
        EXPECT_EQ(err, entry);
    }
    // A soft code lets it run.
    int soft = 3;
    d.run(field, result, &soft);
    EXPECT_EQ(soft, 3);
    EXPECT_NE(result.re(), before);
    // The run with the soft code has overwritten the nines, so they are restored before the
    // storage failures are tried.
    result.set(before, before);
    // Moves the failure through n = 0 to 9. Each run must report 36, and the nines checked after
    // the loop show that none of them wrote to the result before giving up.
    for (std::uint64_t n = 0; n < 10; ++n) {
        int err = 0;
        heap::FailureGuard fail(n);
        d.run(field, result, &err);
        EXPECT_EQ(err, 36) << n;
    }
    EXPECT_EQ(result.re(), before);
    EXPECT_EQ(result.im(), before);
}
