/*
 * Checks where the splash window lands on the screen, and what the About dialog shows and how it
 * ends. Both tests share a fixture that registers the application's pictures for each test and,
 * afterwards, undoes changes to the picture registry and the screen size. The splash test builds
 * and destroys one window per screen size. The About test first runs the dialog from a script to
 * read its texts, then runs it modally with posted keys.
 */
#include "app/bars/splash.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/base/version.h"
#include "app/files/pictures.h"
#include "kit/dialogs/message.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/screen.h"
#include "kit/system/application.h"
#include "kit/window/input.h"
#include "kit/window/resources.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;

class Splash : public kittest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        registerAppPictures();
    }
    void TearDown() override {
        kit::setScreenSizeForTesting(kit::Size{0, 0});
        registerAppPictures();
        FrameTest::TearDown();
    }
};

// Lets a test run a real modal dialog.
struct RealModals {
    RealModals() { kit::refuseUnscriptedMessages(false); }
    ~RealModals() { kit::refuseUnscriptedMessages(true); }
};

TEST_F(Splash, TheSplashIsCentredAsItsPictureIsBig) {
    std::unique_ptr<kit::Bitmap> picture = kit::loadBitmapResource(kSplashPicture);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 288);
    EXPECT_EQ(picture->height(), 184);

    struct Case {
        kit::Size screen;
        bool picture;
        kit::Rect place;
    };
    // Each place is the screen less the window, halved: (1024 - 288) / 2 = 368 and (768 - 184) / 2
    // = 292. Without the picture the window is 300 by 200, which gives 362 and 284.
    const Case cases[] = {
        {{1024, 768}, true, {368, 292, 656, 476}},
        {{1023, 767}, true, {367, 291, 655, 475}},
        {{1024, 768}, false, {362, 284, 662, 484}},
        // A screen smaller than the picture: halves toward zero.
        {{200, 100}, true, {-44, -42, 244, 142}},
    };
    for (const Case& c : cases) {
        kit::setScreenSizeForTesting(c.screen);
        if (!c.picture) kit::unregisterBitmapResource(kSplashPicture);
        auto splash = std::make_unique<qLogoDlg>(frame.get());
        settle();
        EXPECT_TRUE(splash->isVisible());
        EXPECT_EQ(splash->windowRect(), c.place) << c.screen.width << "x" << c.screen.height;
        EXPECT_EQ(splash->clientRect(), (kit::Rect{0, 0, c.place.width(), c.place.height()}));
        EXPECT_EQ(splash->hasControl(1), c.picture);
        splash.reset();
        settle();
        // Puts back the picture that a case may have unregistered; otherwise the last case would
        // get the 300 by 200 window.
        registerAppPictures();
    }
}

TEST_F(Splash, AboutClosesWithOkEnterAndEscape) {
    kit::setScreenSizeForTesting(kit::Size{1024, 768});
    // Scripted, the dialog tells what it shows.
    {
        kit::ScriptedDialogs script;
        script.push(kit::DialogStep{{}, {}, 2});
        qAboutDlg about(frame.get());
        EXPECT_EQ(about.result(), 1);
        // Stops the test here if nothing was shown, since the lines below index the first entry.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].caption, "About Pelmor");
        EXPECT_EQ(script.shown()[0].texts.at(qAboutDlg::titleBlock),
                  std::string("Pelmor\nVersion ") + pelmorVersion());
        EXPECT_EQ(script.shown()[0].texts.at(qAboutDlg::notice), pelmorDescription());
        EXPECT_EQ(script.shown()[0].texts.at(1), "OK");
        EXPECT_TRUE(about.hasControl(qAboutDlg::picture));
        // Centred over the frame it belongs to.
        const kit::Rect r = about.windowRect(), f = frame->windowRect();
        EXPECT_EQ(r.left, f.left + (f.width() - r.width()) / 2);
        EXPECT_EQ(r.top, f.top + (f.height() - r.height()) / 2);
    }
    EXPECT_FALSE(std::string(pelmorVersion()).empty());

    // For real: Escape and Enter each end it with 1, as OK does.
    RealModals real;
    kit::Application& app = *kit::Application::instance();
    for (int key : {kit::vk::escape, kit::vk::enter}) {
        // The key must be queued before the dialog exists: the constructor runs the modal loop and
        // returns only once the dialog has ended, so a later post would never be reached.
        app.postKeyForTesting(key);
        qAboutDlg about(frame.get());
        EXPECT_EQ(about.result(), 1) << key;
        EXPECT_FALSE(about.isRunning());
    }
    EXPECT_TRUE(frame->commands.empty());
}

}  // namespace
