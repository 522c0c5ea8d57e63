// Entry point of every test program: the kit prepares a headless platform and
// a private home before GoogleTest runs anything.
#include <gtest/gtest.h>

#include "kit/testing.h"

int main(int argc, char** argv) {
    kit::TestEnvironment environment(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
