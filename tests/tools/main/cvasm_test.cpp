// The real cvasm program run as a process. A listing with objects starts
// the offscreen window system, which finds its runtime and configuration
// folders in a private home made for it: where the environment names no
// runtime folder (a fresh machine, a build server) assembling prints
// nothing, and it leaves nothing behind in the user's home or in the
// temporary folder. An output name with no Windows-1252 form is refused as
// cvrun refuses one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// An output name whose bytes have no Windows-1252 form ("caf\xE9.cvx", the
// code page's own byte for the e with its accent, which is no UTF-8) is
// refused as cvrun refuses such a name: status 2, the same message naming
// the real bytes, and nothing written under the name or under its stand-in
// "caf?.cvx". The name in UTF-8 is an ordinary one.
TEST(CvasmProcess, AnOutputNameWithoutAWindows1252FormIsRefusedAsCvrunRefusesIt) {
    const fs::path dir = fs::path(::testing::TempDir()) / "pelmor_cvasm_names";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path listing = dir / "empty.lst", errors = dir / "stderr.txt";
    std::ofstream(listing) << "program\n  proc MAIN main\n    END_BODY\n  endproc\nend\n";
    const std::string named = (dir / "caf\xE9.cvx").string(), decoy = (dir / "caf?.cvx").string();
    std::ofstream(decoy, std::ios::binary) << "an older file";
    auto run = [&](const char* tool, const std::vector<std::string>& args, int* status) {
        std::string command = quoted(tool);
        for (const std::string& a : args) command += " " + quoted(a);
        commandOutput(command + " 2>" + quoted(errors.string()), status);
        return readAll(errors);
    };
    const std::string refusal = "The name " + (dir / "caf\\xE9.cvx").string() +
                                " has characters outside the Windows-1252 set and cannot be used.\n";
    int status = -1;
    const std::string assembler = run(PELMOR_CVASM, {listing.string(), named}, &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(assembler, "cvasm: " + refusal + "usage: cvasm LISTING OUTPUT\n");
    int runnerStatus = -1;
    const std::string runner = run(PELMOR_CVRUN, {named}, &runnerStatus);
    EXPECT_EQ(runnerStatus, status);
    EXPECT_EQ(runner.rfind("cvrun: " + refusal, 0), 0u) << runner;
    EXPECT_FALSE(fs::exists(named));
    EXPECT_EQ(readAll(decoy), "an older file");

    const std::string utf8 = (dir / "caf\xC3\xA9.cvx").string();
    EXPECT_EQ(run(PELMOR_CVASM, {listing.string(), utf8}, &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_GT(fs::file_size(utf8), 0u);
    EXPECT_EQ(readAll(decoy), "an older file");
}

}  // namespace
