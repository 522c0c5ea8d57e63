// The application printer's memory of the font it holds: what it answers
// and what it selects for each request, from each remembered state; and
// the memory forgotten when the device is opened anew (a job, a set-up).
#include "core/draw/printerdisplay.h"

#include <gtest/gtest.h>

#include <memory>

#include "kit/draw/recording_display.h"
#include "kit/fonts/font.h"
#include "kit/print/print_job.h"

namespace {

// Names a font by three numbers. They are plain ints so that face can be -1; the style is cut to a
// byte at each call.
struct Triple {
    int face, size, style;
};

TEST(PrinterFontMemory, SelectsOnlyWhatTheDeviceDoesNotHold) {
    kit::RecordingDisplay device(kit::displaykind::printer, 600, 4961, 7016);
    kit::FontRequest request;
    request.face = "Arial";
    request.height = -100;
    // One font object goes with each row that passes a font, so an expected change can come only
    // from the face, size or style numbers and not from a different pointer.
    const std::unique_ptr<kit::Font> font = kit::Font::create(request);
    ASSERT_TRUE(font);
    struct Case {
        Triple before;     // face -1: nothing remembered
        Triple request;    // face -1: the default font asked for
        bool withFont;
        bool change;       // isFontChange
        int result;        // selectCachedFont
        bool logged;       // the device was asked to select
        Triple after;
    };
    // The two answers may differ. In the row that asks for the held {3, 100, 0x15} without a font,
    // isFontChange says false, yet the default is selected, 1 is returned and the memory is
    // emptied. In the last row isFontChange says true, but the default is already in place, so
    // nothing is selected and the result is 0.
    const Case cases[] = {
        {{-1, 0, 0}, {3, 100, 0x15}, true, true, 1, true, {3, 100, 0x15}},
        {{3, 100, 0x15}, {3, 100, 0x15}, true, false, 0, false, {3, 100, 0x15}},
        {{3, 100, 0x15}, {3, 101, 0x15}, true, true, 1, true, {3, 101, 0x15}},
        {{3, 100, 0x15}, {4, 100, 0x15}, true, true, 1, true, {4, 100, 0x15}},
        {{3, 100, 0x15}, {3, 100, 0x16}, true, true, 1, true, {3, 100, 0x16}},
        {{3, 100, 0x15}, {3, 100, 0x15}, false, false, 1, true, {-1, 0, 0}},  // no font: the default
        {{3, 100, 0x15}, {-1, 0, 0}, true, true, 1, true, {-1, 0, 0}},
        {{-1, 0, 0}, {-1, 0, 0}, true, false, 0, false, {-1, 0, 0}},
        {{-1, 0, 0}, {2, 50, 0}, false, true, 0, false, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        qPrinterFontMemory memory(device);
        // The starting state is made by a selection of its own; a row with face -1 keeps the
        // memory as constructed, which remembers nothing.
        if (c.before.face >= 0) memory.selectCachedFont(c.before.face, c.before.size, static_cast<std::uint8_t>(c.before.style), font.get());
        // That first selection is logged too, so the log is emptied or the check for a quiet
        // device would see it.
        device.clearLog();
        // Asked before selecting, because selectCachedFont alters the memory this answer is
        // compared with.
        EXPECT_EQ(memory.isFontChange(c.request.face, c.request.size, static_cast<std::uint8_t>(c.request.style)), c.change)
            << c.request.face << " " << c.request.size;
        EXPECT_EQ(memory.selectCachedFont(c.request.face, c.request.size, static_cast<std::uint8_t>(c.request.style),
                                          c.withFont ? font.get() : nullptr),
                  c.result)
            << c.request.face << " " << c.request.size;
        EXPECT_EQ(!device.log().empty(), c.logged) << device.logText();
        EXPECT_EQ(memory.rememberedFace(), c.after.face);
        EXPECT_EQ(memory.rememberedSize(), c.after.size);
        EXPECT_EQ(memory.rememberedStyle(), c.after.style);
    }
}

// A document that agrees to everything and ends after one empty page, enough to let a job start.
class Blank : public kit::Printable {
public:
    bool printSetup(kit::Display&) override { return true; }
    bool printPage(kit::Display&) override { return true; }
    bool nextPage() override { return false; }
};

TEST(PrinterDisplay, ForgetsItsFontWhenAJobStartsOrTheSetUpChanges) {
    qPrinterDisplay printer{kit::PrinterSetup{}};
    ASSERT_TRUE(printer.isReferencePrinter());
    kit::FontRequest request;
    request.face = "Arial";
    request.height = -100;
    const std::unique_ptr<kit::Font> font = kit::Font::create(request);
    ASSERT_EQ(printer.selectCachedFont(1, 100, 0, font.get()), 1);
    // Proves the font is remembered; without this the check after the start could pass on a memory
    // that was empty from the beginning.
    ASSERT_FALSE(printer.isFontChange(1, 100, 0));

    Blank view;
    kit::PrintJob job(printer, view);
    job.setOutputFile(::testing::TempDir() + "/memory.pdf");
    ASSERT_TRUE(job.start());
    EXPECT_TRUE(printer.isFontChange(1, 100, 0));
    EXPECT_EQ(printer.rememberedFace(), -1);
    job.abort();

    // The job start emptied the memory, so the same request counts as a new selection and returns
    // 1. It has to be filled again before the set-up can be seen to empty it.
    ASSERT_EQ(printer.selectCachedFont(1, 100, 0, font.get()), 1);
    kit::PrinterSetup letter;
    letter.paper = kit::paper::letter;
    ASSERT_TRUE(printer.applySetup(letter));
    EXPECT_EQ(printer.rememberedFace(), -1);
}

}  // namespace
