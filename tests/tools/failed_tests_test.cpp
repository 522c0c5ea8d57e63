// The report of a GoogleTest program's failed tests that a test running
// other tests gives (tests/support/failed_tests.h), read from the output
// such a program writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/failed_tests.h"

namespace {

const std::string header =
    "Note: Google Test filter = -VerifierProperty.*\n"
    "[==========] Running 4 tests from 3 test suites.\n"
    "[----------] Global test environment set-up.\n";

// A passing, a failing, a skipped and a failing parameterised test, then
// GoogleTest's summary, which names the failed ones again.
const std::string finished = header +
    "[ RUN      ] CvrunProcess.Passes\n"
    "[       OK ] CvrunProcess.Passes (5 ms)\n"
    "[ RUN      ] CvrunProcess.AFolderThatRefusesNewFilesIsNamed\n"
    "cvrun_test.cpp:861: Failure\n"
    "Expected equality of these values:\n"
    "  run.exitCode\n"
    "    Which is: 127\n"
    "  4\n"
    "[  FAILED  ] CvrunProcess.AFolderThatRefusesNewFilesIsNamed (40 ms)\n"
    "[ RUN      ] CvrunProcess.IsSkipped\n"
    "cvrun_test.cpp:300: Skipped\n"
    "needs root\n"
    "[  SKIPPED ] CvrunProcess.IsSkipped (0 ms)\n"
    "[ RUN      ] BySomeoneElse/OwnedSaves.Keeps/AMember\n"
    "cvrun_test.cpp:815: Failure\n"
    "Value of: run.exitCode == 0\n"
    "[  FAILED  ] BySomeoneElse/OwnedSaves.Keeps/AMember, where GetParam() = AMember (50 ms)\n"
    "[----------] Global test environment tear-down\n"
    "[==========] 4 tests from 3 test suites ran. (95 ms total)\n"
    "[  PASSED  ] 1 test.\n"
    "[  SKIPPED ] 1 test, listed below:\n"
    "[  SKIPPED ] CvrunProcess.IsSkipped\n"
    "[  FAILED  ] 2 tests, listed below:\n"
    "[  FAILED  ] CvrunProcess.AFolderThatRefusesNewFilesIsNamed\n"
    "[  FAILED  ] BySomeoneElse/OwnedSaves.Keeps/AMember, where GetParam() = AMember\n"
    "\n 2 FAILED TESTS\n";

TEST(FailedTests, EachFailedTestIsNamedOnceWithWhatItPrinted) {
    const std::vector<testsupport::FailedTest> failed = testsupport::failedTestsIn(finished);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].name, "CvrunProcess.AFolderThatRefusesNewFilesIsNamed");
    EXPECT_EQ(failed[0].lines, (std::vector<std::string>{"cvrun_test.cpp:861: Failure",
                                                          "Expected equality of these values:", "  run.exitCode",
                                                          "    Which is: 127", "  4"}));
    EXPECT_EQ(failed[1].name, "BySomeoneElse/OwnedSaves.Keeps/AMember");
    EXPECT_EQ(failed[1].lines,
              (std::vector<std::string>{"cvrun_test.cpp:815: Failure", "Value of: run.exitCode == 0"}));

    // At most so many lines of each.
    EXPECT_EQ(testsupport::reportOfFailures(finished, 2),
              "CvrunProcess.AFolderThatRefusesNewFilesIsNamed\n"
              "    cvrun_test.cpp:861: Failure\n"
              "    Expected equality of these values:\n"
              "    ... and 3 more lines\n"
              "BySomeoneElse/OwnedSaves.Keeps/AMember\n"
              "    cvrun_test.cpp:815: Failure\n"
              "    Value of: run.exitCode == 0\n");
}

// A program that crashed in a test names no failed test: the test it ended
// in is the failed one, with what came before the end.
TEST(FailedTests, AProgramThatEndedInATestNamesThatTest) {
    const std::string crashed = header +
        "[ RUN      ] CvrunProcess.Passes\n"
        "[       OK ] CvrunProcess.Passes (5 ms)\n"
        "[ RUN      ] CvrunProcess.Crashes\n"
        "==123==ERROR: AddressSanitizer: heap-use-after-free\n";
    const std::vector<testsupport::FailedTest> failed = testsupport::failedTestsIn(crashed);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].name, "CvrunProcess.Crashes (the program ended in it)");
    EXPECT_EQ(failed[0].lines, std::vector<std::string>{"==123==ERROR: AddressSanitizer: heap-use-after-free"});

    // A program that failed after its tests passed (a leak found at its
    // end): its last lines.
    const std::string leaked = header +
        "[ RUN      ] CvrunProcess.Passes\n"
        "[       OK ] CvrunProcess.Passes (5 ms)\n"
        "[  PASSED  ] 1 test.\n"
        "==124==ERROR: LeakSanitizer: detected memory leaks\n";
    EXPECT_TRUE(testsupport::failedTestsIn(leaked).empty());
    EXPECT_EQ(testsupport::reportOfFailures(leaked, 1),
              "no test failed by itself; the output ends:\n"
              "    [  PASSED  ] 1 test.\n"
              "    ==124==ERROR: LeakSanitizer: detected memory leaks\n");
}

}  // namespace
