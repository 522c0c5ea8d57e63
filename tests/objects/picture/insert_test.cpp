// Pictures the user makes: the insertion from a chosen file (embedded or
// linked, the dialog's remembered folder and filter), and the size dialog
// with its range check, its natural-size and animation buttons, scripted
// and once for real with typed keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kit/system/application.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/dib.h"
#include "kit/dialogs/filedialog.h"
#include "kit/dialogs/formdialog.h"
#include "kit/window/input.h"
#include "kit/dialogs/message.h"
#include "kit/metafile/wmf.h"
#include "objects/object_bytes.h"
#include "objects/picture/picture.h"
#include "objects/picture/fixture.h"
#include "objects/picture/picture_dialog.h"

namespace {

namespace fs = std::filesystem;
using objtest::Bytes;

using picturetest::writeAll;

// Low byte first, the order in which BMP and WMF files store their numbers: 0x0300 becomes 00 03.
void u16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The low word goes first, so with u16 the whole value is little-endian: 0x9AC6CDD7 becomes D7 CD
// C6 9A.
void u32(Bytes& b, std::uint32_t v) {
    u16(b, static_cast<std::uint16_t>(v));
    u16(b, static_cast<std::uint16_t>(v >> 16));
}

// A placeable metafile spelled from the published layout: the key, handle
// 0, the box (100, 200)-(1540, 920) at 1440 units per inch (one inch by
// half an inch), reserved 0, the checksum; then the standard header (type
// 1, 9 words, version 0x300, 12 words in all, no objects, largest record 3
// words) and the end record.
Bytes placeableInch() {
    Bytes b;
    u32(b, 0x9AC6CDD7);
    u16(b, 0);
    for (std::uint16_t v : {100, 200, 1540, 920}) u16(b, v);
    u16(b, 1440);
    u32(b, 0);
    // The checksum covers the header bytes pushed so far, so this line must stay after them and
    // before the standard header. The sum is computed before u16 appends to b, so the pointer is
    // no longer in use when the vector grows.
    u16(b, kit::placeableChecksum(b.data()));
    // Sizes count 16-bit words and take two of them, low word first: 12, 0 is the total and 3, 0
    // the largest record. The nine words here and the three of the end record make up the 12.
    for (std::uint16_t v : {1, 9, 0x300, 12, 0, 0, 3, 0, 0}) u16(b, v);
    u32(b, 3);
    u16(b, 0);
    return b;
}

// Files of each sort the insertion has to tell apart: a bitmap far wider than the page, a one-inch
// metafile and a text that is neither. The process id in the folder's name keeps test processes
// that run at the same time apart.
struct Files {
    Files() {
        dir = fs::temp_directory_path() / ("pelmor-insert-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        kit::DibParts dib;
        std::string why;
        // EXPECT and not ASSERT: gtest's fatal assertions return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(kit::writeDib(kit::Bitmap(2000, 1000, 0x336699), 24, &dib, &why)) << why;
        writeAll(dir / "wide.bmp", kit::bmpFile(dib));
        writeAll(dir / "inch.wmf", placeableInch());
        writeAll(dir / "notes.txt", Bytes{'h', 'e', 'l', 'l', 'o'});
    }
    ~Files() { fs::remove_all(dir); }
    std::string at(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

using picturetest::Owner;

// The remembered folder and kind are globals that outlive a picture, so they are reset on both
// sides of a test. gtest builds a new fixture for each test, which also writes the files anew.
class PictureInsert : public ::testing::Test {
protected:
    void SetUp() override {
        exitPictureStatics();
        // A known starting kind: the first dialog of a test is expected to open on "*.bmp" with
        // filter 0.
        lastPictureKind = qPicture::kBitmap;
    }
    void TearDown() override { exitPictureStatics(); }
    Files files;
    Owner owner;
};

// Constructing a picture with a null first argument runs the whole insertion. The scripted chooser
// stands in for the file dialog and the scripted answerer for the message boxes; both record what
// they were asked, and the picture's kind and path show the outcome.
TEST_F(PictureInsert, TheChosenFileIsEmbeddedOrLinkedAsTheUserAnswers) {
    const std::string embedQuestion = "Do you want to embed the picture\n" + files.at("wide.bmp") +
                                      "\nin the document?   \n\nYes = Insert the picture itself.   \n"
                                      "No  = Insert a link to the picture file.";
    struct Case {
        const char* file;  // null: the dialog is cancelled
        int answer;        // to the embed question
        std::int8_t kind;
        bool linked;
        const char* message;  // the box shown, if any
    };
    // The two files that fail do so before the embed question: the error is the one box shown, and
    // their answer of 0 plays no part. Cancelling the question leaves no picture, just as
    // cancelling the dialog does.
    const std::vector<Case> cases = {
        {nullptr, 0, qPicture::kNone, false, nullptr},
        {"gone.bmp", 0, qPicture::kNone, false, "Cannot open file"},
        {"notes.txt", 0, qPicture::kNone, false, "Unreconized file format"},
        {"wide.bmp", kit::answer::yes, qPicture::kBitmap, false, nullptr},
        {"wide.bmp", kit::answer::no, qPicture::kBitmap, true, nullptr},
        {"wide.bmp", kit::answer::cancel, qPicture::kNone, false, nullptr},
    };
    for (const Case& c : cases) {
        kit::ScriptedFileChooser chooser;
        // The cancelled case pushes no reply, yet its request is still recorded and checked below.
        if (c.file) chooser.push({true, files.at(c.file), 0});
        kit::ScriptedAnswerer answers({c.answer});
        qPicture p(nullptr, &owner.doc);
        EXPECT_EQ(p.kind, c.kind) << (c.file ? c.file : "cancel");
        // Fatal, because the next line takes element 0.
        ASSERT_EQ(chooser.shown().size(), 1u);
        const kit::FileDialogRequest& r = chooser.shown()[0].request;
        EXPECT_EQ(r.title, "Insert Picture");
        ASSERT_EQ(r.filters.size(), 3u);
        EXPECT_EQ(r.filters[0].description, "Bitmap    (*.bmp)");
        EXPECT_EQ(r.filters[1].description, "Metafile  (*.wmf)");
        EXPECT_EQ(r.filters[2].description, "All Files (*.*)");
        EXPECT_EQ(r.filters[2].pattern, "*.*");
        if (c.message) {
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.shown()[0].text, c.message);
            EXPECT_EQ(answers.shown()[0].caption, "Insert Picture");
        } else if (c.file) {
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.shown()[0].text, embedQuestion);
            EXPECT_EQ(answers.shown()[0].style, kit::mb::yesNoCancel | kit::mb::iconQuestion);
        } else {
            EXPECT_TRUE(answers.shown().empty());
        }
        // 2000 pixels at 96 dpi are about 529 mm, but the page leaves 210 - 2 x 31.75 = 146.5 mm
        // between its margins. The height follows in proportion, 146.5 / 2 = 73.25, well under the
        // 246.2 mm available.
        if (c.kind == qPicture::kBitmap) {
            // 2000 x 1000 pixels at 96 dpi fitted to A4 with its margins.
            EXPECT_NEAR(p.width, 146.5, 1e-9);
            EXPECT_NEAR(p.height, 73.25, 1e-9);
            // An embedded picture forgets where it came from; a linked one keeps the full path
            // that was chosen.
            EXPECT_EQ(p.path, c.linked ? files.at("wide.bmp") : "");
            // An embedded bitmap from a file is written anew: H = 44.
            const Bytes tape = objtest::tapeRecord(p);
            // The offset below skips 17 common bytes and 4 that hold the kind and an empty path's
            // NUL. A linked picture has its path there, so the offset would not fit it.
            if (!c.linked) {
                std::uint32_t h = 0;
                std::memcpy(&h, tape.data() + 17 + 4, 4);
                EXPECT_EQ(h, 44u);
            }
        }
    }
    // Every chosen name, one that failed too, gave its folder.
    EXPECT_EQ(lastPictureFolder, files.dir.string() + "/");
}

TEST_F(PictureInsert, TheDialogRemembersItsFolderAndTheKindLastInserted) {
    // One chooser serves both pictures: the first choice is the metafile, the second a cancel,
    // made just to see how the dialog opens the next time.
    kit::ScriptedFileChooser chooser({{true, files.at("inch.wmf"), 1}, {false, "", 0}});
    // One answer is enough, because the second dialog is cancelled and no embed question follows.
    kit::ScriptedAnswerer answers({kit::answer::yes});
    qPicture metafile(nullptr, &owner.doc);
    ASSERT_EQ(metafile.kind, qPicture::kMetafile);
    // The offset box at 1440 units per inch: one inch by half an inch.
    ASSERT_NE(metafile.metafilePicture, nullptr);
    // 1540 - 100 = 1440 units are one inch, 2540 hundredths of a millimetre; 920 - 200 = 720 units
    // are half of that.
    EXPECT_EQ(metafile.metafilePicture->xExt, 2540);
    EXPECT_EQ(metafile.metafilePicture->yExt, 1270);
    EXPECT_DOUBLE_EQ(metafile.width, 25.4);
    EXPECT_DOUBLE_EQ(metafile.height, 12.7);
    EXPECT_EQ(lastPictureKind, qPicture::kMetafile);
    qPicture again(nullptr, &owner.doc);
    ASSERT_EQ(chooser.shown().size(), 2u);
    EXPECT_EQ(chooser.shown()[0].request.initialName, "*.bmp");
    EXPECT_EQ(chooser.shown()[0].request.initialFilter, 0);
    // The first request had no folder to offer, just the pattern. This one joins the folder of the
    // chosen file to the pattern of the kind inserted.
    EXPECT_EQ(chooser.shown()[1].request.initialName, files.dir.string() + "/*.wmf");
    EXPECT_EQ(chooser.shown()[1].request.initialFilter, 1);
}

// A bitmap picture of 96 x 48 pixels (25.4 x 12.7 mm at 96 dpi), shown at
// 33 1/3 mm wide.
std::unique_ptr<qPicture> bitmapPicture(Owner& owner) {
    auto p = std::make_unique<qPicture>(&owner.doc, new kit::Bitmap(96, 48, 0xFF0000));
    // A third has no exact form in two decimals, so a width that went through the dialog's text
    // and back would show a difference.
    p->width = 100.0 / 3;
    p->height = 20;
    return p;
}

// Each case types one text into one field and presses OK. The limits give way by half of the last
// digit shown: 0.006 and 100.004 cm pass, 0.005 and 100.005 do not. Text that is no number gets
// the same range message.
TEST(PictureSizeDialog, ValuesAreCheckedAgainstTheirLimitsWithTheMessageOfThePart) {
    struct Case {
        bool inches;
        int field;
        const char* text;
        bool accepted;
        const char* message;
    };
    const char* cmWidth = "'Width' is out of range!\nShould be inside [0.01..100.00]";
    const char* cmHeight = "'Height' is out of range!\nShould be inside [0.01..100.00]";
    const char* inWidth = "'Width' is out of range!\nShould be inside [0.01..40.00]";
    const std::vector<Case> cases = {
        {false, 101, "0.006", true, nullptr},      {false, 101, "0.005", false, cmWidth},
        {false, 101, "100.004", true, nullptr},    {false, 101, "100.005", false, cmWidth},
        {false, 102, "0.005", false, cmHeight},    {true, 101, "40.004", true, nullptr},
        {true, 101, "40.006", false, inWidth},     {false, 101, "wide", false, cmWidth},
    };
    for (const Case& c : cases) {
        Owner owner;
        owner.doc.unitsInch = c.inches ? 1 : 0;
        auto p = bitmapPicture(owner);
        kit::ScriptedDialogs dialogs;
        kit::DialogStep edit;
        // Texts are keyed by the control's number: 101 is the width and 102 the height.
        edit.texts[c.field] = c.text;
        // A refused value keeps the dialog open: Cancel then ends it.
        dialogs.push(c.accepted ? std::vector<kit::DialogStep>{edit}
                                : std::vector<kit::DialogStep>{edit, kit::DialogStep{{}, {}, 2}});
        kit::ScriptedAnswerer answers;
        EXPECT_EQ(p->editProperties(nullptr), c.accepted ? 1 : 0) << c.text;
        if (c.accepted) {
            EXPECT_TRUE(answers.shown().empty());
            // The size is stored in millimetres as typed, neither rounded nor clamped: 100.004 cm
            // becomes 1000.04 mm and 40.004 inches become 1016.1016 mm.
            const double mm = std::stod(c.text) * (c.inches ? 25.4 : 10);
            EXPECT_DOUBLE_EQ(c.field == 101 ? p->width : p->height, mm) << c.text;
        } else {
            ASSERT_EQ(answers.shown().size(), 1u) << c.text;
            EXPECT_EQ(answers.shown()[0].text, c.message);
            EXPECT_EQ(answers.shown()[0].caption, "Picture");
            EXPECT_EQ(answers.shown()[0].style, kit::mb::ok | kit::mb::iconExclamation);
            // A refused value must leave the size alone, and this holds for the height cases too.
            EXPECT_DOUBLE_EQ(p->width, 100.0 / 3);
        }
    }
}

TEST(PictureSizeDialog, OkWithoutEditsKeepsTheExactSizeAndTheKeptDrawing) {
    Owner owner;
    auto p = bitmapPicture(owner);
    kit::Bitmap* kept = p->cacheBitmap;
    kit::ScriptedDialogs dialogs;
    dialogs.push(kit::DialogStep{});
    EXPECT_EQ(p->editProperties(nullptr), 1);
    // An exact comparison on purpose: taking the shown 3.34 cm back would make the width about
    // 33.4 mm and also cost the kept drawing.
    EXPECT_EQ(p->width, 100.0 / 3);
    EXPECT_EQ(p->height, 20.0);
    EXPECT_EQ(p->cacheBitmap, kept);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const kit::ShownDialog& shown = dialogs.shown()[0];
    EXPECT_EQ(shown.caption, "Picture");
    // The label is the path followed by the kind, so it starts with a blank when the path is
    // empty.
    EXPECT_EQ(shown.texts.at(100), " [Bitmap]");
    EXPECT_EQ(shown.texts.at(101), "3.34");  // 3.333 cm + 0.0049
    EXPECT_EQ(shown.texts.at(102), "2.00");
    EXPECT_EQ(shown.texts.count(105), 0u);  // no sequence: no animation

    // Cancel changes nothing and answers 0.
    dialogs.push(kit::DialogStep{{{101, "9"}}, {}, 2});
    EXPECT_EQ(p->editProperties(nullptr), 0);
    EXPECT_EQ(p->width, 100.0 / 3);
}

TEST(PictureSizeDialog, NaturalSizeButtonAndANewSizeDropTheKeptDrawing) {
    Owner owner;
    auto p = bitmapPicture(owner);
    // Drawn at another size: a kept drawing of its own.
    p->cacheBitmap = new kit::Bitmap(5, 5, 0);
    kit::ScriptedDialogs dialogs;
    // Button 104 fills in the natural size and leaves the dialog open; the empty second step then
    // presses OK.
    dialogs.push(std::vector<kit::DialogStep>{kit::DialogStep{{}, {}, 104}, kit::DialogStep{}});
    EXPECT_EQ(p->editProperties(nullptr), 1);
    // 2.54 cm and 1.27 cm shown with the rounding allowance, back in mm.
    EXPECT_NEAR(p->width, 25.449, 1e-9);
    // 1.27 cm + 0.0049 = 1.2749 cm, so the allowance stays in the stored value once the button has
    // set the fields.
    EXPECT_NEAR(p->height, 12.749, 1e-9);
    EXPECT_EQ(p->cacheBitmap, nullptr);
    ASSERT_NE(p->bitmap, nullptr);
}

TEST(PictureSizeDialog, TheAnimationButtonIsOfferedToSequencesAndStartsThem) {
    const fs::path dir = fs::temp_directory_path() / ("pelmor-anim-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Two files with consecutive numbers are what turns a linked bitmap into a sequence.
    for (const char* name : {"shot1.bmp", "shot2.bmp"}) {
        kit::DibParts dib;
        std::string why;
        ASSERT_TRUE(kit::writeDib(kit::Bitmap(4, 4, 0x00FF00), 24, &dib, &why));
        writeAll(dir / name, kit::bmpFile(dib));
    }
    Owner owner;
    qPicture p(&owner.doc);
    p.kind = qPicture::kBitmap;
    p.path = (dir / "shot1.bmp").string();
    p.width = p.height = 10;
    // Selecting looks for the file with the next number and changes the kind; without this step
    // the dialog would not offer button 105.
    p.select();
    ASSERT_EQ(p.kind, qPicture::kSequence);
    kit::ScriptedDialogs dialogs;
    dialogs.push(kit::DialogStep{{}, {}, 105});
    EXPECT_EQ(p.editProperties(nullptr), 1);
    EXPECT_EQ(dialogs.shown()[0].texts.count(105), 1u);
    EXPECT_EQ(dialogs.shown()[0].texts.at(100), p.path + " [Bitmap]");
    EXPECT_EQ(p.testStateBit2(), 1);
    EXPECT_EQ(p.currentFrame, 1);
    // Starting the animation also ends the selection that select() made.
    EXPECT_EQ(p.isSelected(), 0);
    fs::remove_all(dir);
}

TEST(PictureSizeDialog, RunsForRealWithTypedKeys) {
    kit::Application& app = *kit::Application::instance();
    // This test scripts no dialog, so the refusal has to be lifted for the real one to run; it is
    // restored right after the call for the tests that follow.
    kit::refuseUnscriptedMessages(false);
    Owner owner;
    auto p = bitmapPicture(owner);
    // The width is selected: typed over with 5, then Enter presses OK.
    app.postKeyForTesting('5');
    // Both keys are queued before editProperties, because that call does not return until the
    // dialog is closed.
    app.postKeyForTesting(kit::vk::enter);
    const int answer = p->editProperties(nullptr);
    kit::refuseUnscriptedMessages(true);
    EXPECT_EQ(answer, 1);
    // 5 cm typed are 50 mm stored; the height was not touched and stays exactly 20.
    EXPECT_DOUBLE_EQ(p->width, 50.0);
    EXPECT_EQ(p->height, 20.0);
}

}  // namespace
