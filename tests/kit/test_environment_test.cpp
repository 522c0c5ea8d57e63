#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(TestEnvironment, RunsHeadlessWithPrivateHome) {
    ASSERT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
    std::string home = std::getenv("HOME");
    EXPECT_NE(home.find("pelmor-test-"), std::string::npos);
    std::string config = std::getenv("XDG_CONFIG_HOME");
    EXPECT_EQ(config, home + "/.config");
}
