// Programs that work on data files through the executor: text and binary
// writes read back, the size, position, end-of-file and existence queries,
// seeking, deleting, the output settings reaching the writes, and the error
// of a missing file. Relative names resolve against the program's folder
// (the executor's working directory); the process's current directory is
// left alone.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/tools/run_support.h"

namespace {

namespace fs = std::filesystem;

// The folder the test programs are written to, which is also their working
// directory.
fs::path programFolder() { return fs::path(::testing::TempDir()) / "pelmor_executor_tests"; }

// Opened in binary mode, so a written "\r\n" is compared as two characters. A file that cannot be
// opened gives an empty string, which fails the comparison instead of throwing.
std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A main body with the given variables and ops, then a last statement.
std::string mainProgram(const std::string& vars, const std::string& ops) {
    return "program\n  proc MAIN main\n" + vars + ops + "    STATEMENT_LINE 90\n    END_BODY\n  endproc\nend\n";
}

// Runs a program from the program folder with its working directory set to
// that folder, so that its data files land there.
class DataFileRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(programFolder());
        cwdBefore_ = fs::current_path();
    }
    void TearDown() override {
        // remove just returns false for a name that does not exist, so files a test never made may
        // be listed. A data file name new to these tests belongs here too.
        for (const char* n : {"dfwire_text.dat", "dfwire_bin.dat", "dfwire_table.dat", "dfwire_missing.dat"})
            fs::remove(programFolder() / n);
        EXPECT_EQ(fs::current_path(), cwdBefore_);
    }
    // Returns a program even when linking failed: the expectation marks the failure but does not
    // stop the test. workDir has to be set before the first slice, since the programs use relative
    // names.
    std::unique_ptr<runtest::Program> load(const std::string& listing) {
        auto p = std::make_unique<runtest::Program>(listing, nullptr, "dfwire.cvx");
        EXPECT_TRUE(p->linked());
        if (p->linked()) p->ex().workDir = programFolder().string();
        return p;
    }
    // A bool variable is recognised by type 3. A missing variable or one without a value fails
    // under its own name and gives false, so a caller's EXPECT_FALSE cannot hide a result that was
    // never assigned.
    static bool boolOf(runtest::Program& p, const char* name) {
        qVar* v = p.mainVar(name);
        EXPECT_TRUE(v && v->value && v->type == 3) << name;
        return v && v->value && v->value->getBool() != 0;
    }

    fs::path cwdBefore_;
};

TEST_F(DataFileRun, TextLineWrittenMeasuredAndReadBack) {
    const std::string vars =
        "    var f datafile\n"
        "    var name string const = \"dfwire_text.dat\"\n"
        "    var one real const = 1\n    var two real const = 2\n    var three real const = 3\n"
        "    var a real\n    var b real\n    var c real\n    var d real\n"
        "    var size real\n    var pos real\n    var endAfterLine bool\n    var endAfterMore bool\n"
        "    var there bool\n";
    // After CLOSE_DATA_FILE the queries and reads go on with f without a second OPEN_DATA_FILE:
    // the variable keeps its file, and the next read starts at the first byte. SET_LIST_COUNT
    // tells how many pushed entries form the list, 3 for the line and 1 for d.
    const std::string ops =
        "    STATEMENT_LINE 0\n    PUSH_VAR name\n    OPEN_DATA_FILE f\n"
        "    STATEMENT_LINE 1\n    PUSH_VAR one\n    PUSH_VAR two\n    PUSH_VAR three\n"
        "    SET_LIST_COUNT 3\n    WRITE_FILE_FORMATTED f\n    CLOSE_DATA_FILE f\n"
        "    STATEMENT_LINE 2\n    FILE_EXISTS f\n    ASSIGN there\n    FILE_SIZE f\n    ASSIGN size\n"
        "    STATEMENT_LINE 3\n    PUSH_VAR a\n    PUSH_VAR b\n    PUSH_VAR c\n    SET_LIST_COUNT 3\n"
        "    READ_FILE_VALUES f\n    FILE_POSITION f\n    ASSIGN pos\n    END_OF_FILE f\n    ASSIGN endAfterLine\n"
        // A read past the last line finds no number and meets the end.
        "    STATEMENT_LINE 4\n    PUSH_VAR d\n    SET_LIST_COUNT 1\n    READ_FILE_VALUES f\n"
        "    END_OF_FILE f\n    ASSIGN endAfterMore\n";
    auto p = load(mainProgram(vars, ops));
    int status = 0;
    ASSERT_EQ(p->runToEnd(&status), 0) << p->ex().errorMessage(p->ex().latchedCode);
    EXPECT_EQ(status, qExecutor::statusEnd);

    // Each number with one blank after it, then the text-mode line end.
    EXPECT_EQ(fileBytes(programFolder() / "dfwire_text.dat"), "1 2 3 \r\n");
    // When the tests are started from the program folder itself, the file rightly lies in the
    // current directory; the second condition keeps that case from failing.
    EXPECT_FALSE(fs::exists(cwdBefore_ / "dfwire_text.dat") && cwdBefore_ != programFolder());
    EXPECT_TRUE(boolOf(*p, "there"));
    // Three digits, three blanks and the two bytes of the line end make 8.
    EXPECT_DOUBLE_EQ(p->real("size"), 8);
    EXPECT_DOUBLE_EQ(p->real("a"), 1);
    EXPECT_DOUBLE_EQ(p->real("b"), 2);
    EXPECT_DOUBLE_EQ(p->real("c"), 3);
    // The rest of the line, its line end included, was consumed.
    EXPECT_DOUBLE_EQ(p->real("pos"), 8);
    // Position and size are both 8 here, yet the end does not count as met: the flag turns true
    // when a read runs into the end, as the read of d does without raising an error.
    EXPECT_FALSE(boolOf(*p, "endAfterLine"));
    EXPECT_TRUE(boolOf(*p, "endAfterMore"));
}

TEST_F(DataFileRun, ReadingOnceTheEndWasMetStopsWithEndOfFile) {
    std::ofstream(programFolder() / "dfwire_text.dat", std::ios::binary) << "5\r\n";
    const std::string vars =
        "    var f datafile\n    var name string const = \"dfwire_text.dat\"\n"
        "    var a real\n    var b real\n    var c real\n";
    const std::string ops =
        "    STATEMENT_LINE 0\n    PUSH_VAR name\n    OPEN_DATA_FILE f\n"
        "    PUSH_VAR a\n    SET_LIST_COUNT 1\n    READ_FILE_VALUES f\n"
        "    PUSH_VAR b\n    READ_FILE_VALUES f\n"
        "    STATEMENT_LINE 1\n    PUSH_VAR c\n    READ_FILE_VALUES f\n";
    auto p = load(mainProgram(vars, ops));
    int status = 0;
    ASSERT_EQ(p->slice(&status), -9);
    EXPECT_EQ(p->ex().errorMessage(9), "Error at line 2: End of file (f)   ");
    EXPECT_DOUBLE_EQ(p->real("a"), 5);
}

TEST_F(DataFileRun, BinaryValuesAreRawLittleEndianBytesAndSeekable) {
    // 1, 2, 3 as IEEE doubles.
    const std::string vars =
        "    var f datafile\n    var name string const = \"dfwire_bin.dat\"\n"
        "    var v real const dims=3 data=000000000000f03f00000000000000400000000000000840\n"
        "    var zeros real const dims=3 data=000000000000000000000000000000000000000000000000\n    var w real\n"
        "    var eight real const = 8\n    var s real\n    var size real\n    var pos real\n    var after real\n";
    // w is first assigned the three-element constant so that a single read fills three elements
    // and takes 24 bytes, while s has no value yet and takes one double of 8 bytes.
    const std::string ops =
        "    STATEMENT_LINE 0\n    PUSH_VAR zeros\n    ASSIGN w\n    PUSH_VAR name\n    OPEN_DATA_FILE_MODE1 f\n"
        "    PUSH_VAR v\n    SET_LIST_COUNT 1\n    WRITE_FILE_VALUES f\n    CLOSE_DATA_FILE f\n"
        "    STATEMENT_LINE 1\n    FILE_SIZE f\n    ASSIGN size\n"
        "    PUSH_VAR w\n    READ_FILE_VALUES f\n    FILE_POSITION f\n    ASSIGN pos\n"
        "    STATEMENT_LINE 2\n    PUSH_VAR eight\n    SEEK_DATA_FILE f\n    PUSH_VAR s\n    READ_FILE_VALUES f\n"
        "    FILE_POSITION f\n    ASSIGN after\n";
    auto p = load(mainProgram(vars, ops));
    int status = 0;
    ASSERT_EQ(p->runToEnd(&status), 0) << p->ex().errorMessage(p->ex().latchedCode);

    // The expected bytes are copied from this machine's doubles, so they match the file's
    // little-endian layout where the host is little-endian too.
    const double expected[3] = {1, 2, 3};
    std::string raw(sizeof expected, '\0');
    std::memcpy(raw.data(), expected, sizeof expected);
    EXPECT_EQ(fileBytes(programFolder() / "dfwire_bin.dat"), raw);
    EXPECT_DOUBLE_EQ(p->real("size"), 24);
    qVar* w = p->mainVar("w");
    ASSERT_TRUE(w && w->value);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(static_cast<double>(w->value->getRealAt(i)), i + 1.0);
    EXPECT_DOUBLE_EQ(p->real("pos"), 24);
    // Seeking to byte 8 skips one double, so s gets the second value, 2, and the position moves
    // from 8 to 16.
    EXPECT_DOUBLE_EQ(p->real("s"), 2);
    EXPECT_DOUBLE_EQ(p->real("after"), 16);
}

TEST_F(DataFileRun, RefusedOperationsReportTheirCodeAndName) {
    struct Case {
        const char* open;
        const char* ops;
        int code;
        const char* message;
    } cases[] = {
        // A line end has no place in a binary file.
        {"OPEN_DATA_FILE_MODE1", "    PUSH_VAR one\n    SET_LIST_COUNT 1\n    WRITE_FILE_FORMATTED f\n", 25,
         "Error at line 2: Type error (f)   "},
        {"OPEN_DATA_FILE", "    PUSH_VAR half\n    SEEK_DATA_FILE f\n", 11, "Error at line 2: File Position error (f)   "},
        // The file name must be a string: the number is named.
        {"OPEN_DATA_FILE", "    PUSH_VAR one\n    OPEN_DATA_FILE g\n", 25, "Error at line 2: Type error (one)   "},
    };
    for (const Case& c : cases) {
        // The 7 bytes reach beyond position 2.5, so the seek is refused for its fraction and not
        // for lying past the end.
        std::ofstream(programFolder() / "dfwire_text.dat", std::ios::binary) << "1 2 3\r\n";
        const std::string vars =
            "    var f datafile\n    var g datafile\n    var name string const = \"dfwire_text.dat\"\n"
            "    var one real const = 1\n    var half real const = 2.5\n";
        const std::string ops = std::string("    STATEMENT_LINE 0\n    PUSH_VAR name\n    ") + c.open +
                                " f\n    STATEMENT_LINE 1\n" + c.ops;
        auto p = load(mainProgram(vars, ops));
        int status = 0;
        EXPECT_EQ(p->slice(&status), -c.code) << c.message;
        EXPECT_EQ(p->ex().errorMessage(c.code), c.message);
    }
}

TEST_F(DataFileRun, MissingFileIsAnOpenErrorAndIsNotCreated) {
    const std::string vars =
        "    var data datafile\n    var name string const = \"dfwire_missing.dat\"\n"
        "    var there bool\n    var x real\n";
    const std::string ops =
        "    STATEMENT_LINE 0\n    PUSH_VAR name\n    OPEN_DATA_FILE data\n    FILE_EXISTS data\n    ASSIGN there\n"
        "    STATEMENT_LINE 6\n    PUSH_VAR x\n    SET_LIST_COUNT 1\n    READ_FILE_VALUES data\n";
    auto p = load(mainProgram(vars, ops));
    int status = 0;
    ASSERT_EQ(p->slice(&status), -10);
    EXPECT_EQ(p->ex().errorMessage(10), "Error at line 7: File Open error (data)   ");
    EXPECT_FALSE(boolOf(*p, "there"));
    EXPECT_FALSE(fs::exists(programFolder() / "dfwire_missing.dat"));

    // The size of a missing file is the same error.
    auto q = load(mainProgram(vars, "    STATEMENT_LINE 0\n    PUSH_VAR name\n    OPEN_DATA_FILE data\n"
                                    "    STATEMENT_LINE 3\n    FILE_SIZE data\n    ASSIGN x\n"));
    ASSERT_EQ(q->slice(&status), -10);
    EXPECT_EQ(q->ex().errorMessage(10), "Error at line 4: File Open error (data)   ");
}

TEST_F(DataFileRun, DeleteRemovesTheFileAndKeepsADataFileVariable) {
    std::ofstream(programFolder() / "dfwire_text.dat", std::ios::binary) << "7\r\n";
    const std::string vars =
        "    var f datafile\n    var name string const = \"dfwire_text.dat\"\n"
        "    var before bool\n    var after bool\n";
    const std::string ops =
        "    STATEMENT_LINE 0\n    PUSH_VAR name\n    OPEN_DATA_FILE f\n    FILE_EXISTS f\n    ASSIGN before\n"
        "    DELETE_DATA_FILE f\n    FILE_EXISTS f\n    ASSIGN after\n";
    auto p = load(mainProgram(vars, ops));
    int status = 0;
    ASSERT_EQ(p->runToEnd(&status), 0) << p->ex().errorMessage(p->ex().latchedCode);
    EXPECT_TRUE(boolOf(*p, "before"));
    EXPECT_FALSE(boolOf(*p, "after"));
    EXPECT_FALSE(fs::exists(programFolder() / "dfwire_text.dat"));
    // Type 1 marks a datafile variable. The deletion takes the file but leaves the variable
    // usable, which is why FILE_EXISTS f can be asked again afterwards and answers false.
    EXPECT_EQ(p->mainVar("f")->type, 1);
}

TEST_F(DataFileRun, TablesAndLinesUseTheOutputSettings) {
    // Three lines "1 2", "3", "5 6" into two vectors of 3: a short line keeps
    // the second column's previous element.
    std::ofstream(programFolder() / "dfwire_table.dat", std::ios::binary) << "1 2\r\n3\r\n5 6\r\nlast line\r\n";
    const std::string vars =
        "    var in datafile\n    var out datafile\n"
        "    var inName string const = \"dfwire_table.dat\"\n    var outName string const = \"dfwire_text.dat\"\n"
        "    var zeros real const dims=3 data=000000000000000000000000000000000000000000000000\n    var u real\n    var v real\n"
        "    var nine real const = 9\n    var line string\n";
    // u and v get three elements first, which sets the number of rows to read and supplies the 0
    // that v keeps where the row "3" is short. The read stops after those rows, so READ_FILE_LINE
    // gets the fourth line.
    const std::string ops =
        "    STATEMENT_LINE 0\n    PUSH_VAR zeros\n    ASSIGN u\n    PUSH_VAR zeros\n    ASSIGN v\n    PUSH_VAR inName\n    OPEN_DATA_FILE in\n    PUSH_VAR outName\n    OPEN_DATA_FILE out\n"
        "    PUSH_VAR u\n    PUSH_VAR v\n    SET_LIST_COUNT 2\n    READ_FILE_ELEMENTS in\n"
        "    PUSH_VAR line\n    READ_FILE_LINE in\n"
        // A vector and a scalar as columns, then pi with 6 digits.
        "    STATEMENT_LINE 1\n    PUSH_VAR u\n    PUSH_VAR nine\n    WRITE_FILE_ELEMENTS out\n"
        "    SET_PRECISION 6\n    PUSH_PI\n    SET_LIST_COUNT 1\n    WRITE_FILE_FORMATTED out\n"
        "    CLOSE_DATA_FILE out\n";
    auto p = load(mainProgram(vars, ops));
    int status = 0;
    ASSERT_EQ(p->runToEnd(&status), 0) << p->ex().errorMessage(p->ex().latchedCode);
    qVar* u = p->mainVar("u");
    qVar* v = p->mainVar("v");
    const double us[3] = {1, 3, 5}, vs[3] = {2, 0, 6};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(static_cast<double>(u->value->getRealAt(i)), us[i]) << i;
        EXPECT_DOUBLE_EQ(static_cast<double>(v->value->getRealAt(i)), vs[i]) << i;
    }
    qVar* line = p->mainVar("line");
    ASSERT_TRUE(line && line->value);
    EXPECT_EQ(line->value->getString(), "last line");
    // The scalar has one element and fills its column in the first row only, hence "1 9 " and then
    // rows with u alone. The precision counts the digit before the point as well: six digits of pi
    // are 3.14159.
    EXPECT_EQ(fileBytes(programFolder() / "dfwire_text.dat"), "1 9 \r\n3 \r\n5 \r\n3.14159 \r\n");
}

}  // namespace
