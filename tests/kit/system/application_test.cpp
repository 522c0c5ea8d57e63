/*
 * Checks that the Application made before the test runs refuses a second one, and that C-library
 * numbers keep a decimal point.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "kit/system/application.h"

namespace {

TEST(Application, IsASingleInstanceThatKeepsNumbersInTheCLocale) {
    kit::Application* app = kit::Application::instance();
    ASSERT_NE(app, nullptr);
    int argc = 1;
    char name[] = "second";
    char* argv[] = {name, nullptr};
    EXPECT_THROW(kit::Application(argc, argv), std::logic_error);
    EXPECT_EQ(kit::Application::instance(), app);

    // A null locale only asks for the current setting and changes nothing.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 2.5);
    EXPECT_EQ(std::string(text), "2.50");
}

}  // namespace
