// The real cvasm program run as a process. A listing with objects starts
// the offscreen window system, which finds its runtime and configuration
// folders in a private home made for it: where the environment names no
// runtime folder (a fresh machine, a build server) assembling prints
// nothing, and it leaves nothing behind in the user's home or in the
// temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/process_support.h"

namespace {

namespace fs = std::filesystem;

using proctest::commandOutput;
using proctest::quoted;
using proctest::readAll;

TEST(CvasmProcess, AListingWithAGraphAssemblesSilentlyAndLeavesNoFolderBehind) {
    const fs::path work = fs::path(::testing::TempDir()) / "pelmor_cvasm_process";
    fs::remove_all(work);
    const fs::path home = work / "home", tmp = work / "tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    const fs::path listing = work / "graph.lst", program = work / "graph.cvx", errors = work / "stderr.txt";
    std::ofstream(listing) << "report \"\\o0\"\n"
                              "reportobject graph y=y x=x legend=\"y\" size=60,40\n"
                              "program\n"
                              "  proc MAIN main\n"
                              "    var x real\n"
                              "    var y real\n"
                              "    END_BODY\n"
                              "  endproc\n"
                              "end\n";
    int status = -1;
    const std::string out = commandOutput(
        "env -u XDG_RUNTIME_DIR -u XDG_CONFIG_HOME -u QT_QPA_PLATFORM -u DISPLAY HOME=" + quoted(home.string()) +
            " TMPDIR=" + quoted(tmp.string()) + " " + quoted(PELMOR_CVASM) + " " + quoted(listing.string()) + " " +
            quoted(program.string()) + " 2>" + quoted(errors.string()),
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(readAll(errors), "");
    EXPECT_GT(fs::file_size(program), 0u);
    EXPECT_TRUE(fs::is_empty(home));
    EXPECT_TRUE(fs::is_empty(tmp));
}

}  // namespace
