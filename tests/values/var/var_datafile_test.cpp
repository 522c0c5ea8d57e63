// The data-file routines of the variable record, driven as the interpreter
// drives them: operands on the stack, the run settings' error word, name
// and output settings, files in a scratch folder given as the working
// directory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/runtime/errors.h"
#include "core/runtime/heap.h"
#include "values/file/datafile.h"
#include "values/runsettings.h"
#include "values/support/string_doubles.h"
#include "var_support.h"

namespace fs = std::filesystem;
using namespace vartest;

namespace {

// A program variable: named, and in a table, so popping it only removes it.
VarPtr program(VarPtr v, const char* name) {
    // The length counts the terminating zero, so the copy below brings it along and the name can
    // be compared as a C string.
    const std::size_t n = std::strlen(name) + 1;
    v->name = static_cast<char*>(heap::alloc(n));
    std::memcpy(v->name, name, n);
    v->flags |= qVar::VAR_IN_TABLE;
    return v;
}
VarPtr undefined(const char* name) { return program(VarPtr(new qVar()), name); }
VarPtr text(const char* s) {
    VarPtr v = make(kTypeString, {});
    v->value->setString(s);
    return v;
}
VarPtr realMatrix(const Dims& dims, double fill) {
    VarPtr m = make(kTypeReal, dims);
    for (const Dims& idx : indexesOf(dims)) setRe(*m, idx, fill);
    return m;
}
// A scalar has dimCount 0 and no extents to walk, so it comes back as a list of one. Arrays come
// out row by row with the last index running fastest: a 2 by 3 matrix gives (0,0), (0,1), (0,2),
// then (1,0).
std::vector<double> reals(const qVar& v) {
    std::vector<double> out;
    if (v.dimCount == 0) return {re(v)};
    for (const Dims& idx : indexesOf(Dims(v.dims, v.dims + v.dimCount))) out.push_back(re(v, idx));
    return out;
}

// The wrappers share one stack and one error word. Those with operands push them and then call the
// routine, which pops them even when it fails. The error word is sticky: while it is set,
// transfers and seeks do nothing but pop, so a test that goes on after an error calls resetError
// first.
class DataFileOps : public ::testing::Test {
protected:
    ScratchFolder folder;
    qRunSettings run;
    qExStack stack{32};
    // Transfers use this variable unless told otherwise, which is why the expected offender is so
    // often "f".
    VarPtr file = undefined("f");

    void SetUp() override { run.workDir = folder.text(); }

    int& err() { return run.errorCode; }
    // The name is cleared along with the code, since expectError with a null name demands that no
    // offender is recorded.
    void resetError() {
        run.errorCode = 0;
        run.errorName = nullptr;
    }

    // Records the test keeps are pushed as table records, so that popping
    // only removes them; temporaries are handed over to the stack.
    void push(qVar* v) {
        v->flags |= qVar::VAR_IN_TABLE;
        stack.push(v, &run.errorCode);
    }
    void pushTemp(VarPtr v) { stack.push(v.release(), &run.errorCode); }
    void pushAll(std::initializer_list<qVar*> vs) {
        for (qVar* v : vs) push(v);
    }

    // Takes the stack as the caller left it, so a test can offer a wrong operand or none at all.
    void openFromStack() { qVar::openDataFile(file.get(), stack, &run.errorCode, &run.errorName, false); }
    void seekFromStack() { qVar::seekDataFile(file.get(), stack, &run.errorCode, &run.errorName); }
    // The name is pushed as a temporary and popped by openDataFile. The file itself stays closed
    // until the first transfer, so a missing one is no error here.
    void open(const char* name, bool binary = false) {
        pushTemp(text(name));
        qVar::openDataFile(file.get(), stack, &run.errorCode, &run.errorName, binary);
        // This comes second because it acts on the data file value that openDataFile has just put
        // into the variable. A test that wants another folder sets run.workDir before calling
        // open.
        qVar::setDataFileDirectory(file.get(), run.workDir, &run.errorCode, &run.errorName);
    }
    void close() { qVar::closeDataFile(file.get(), &run.errorCode, &run.errorName); }
    // Gives null when the variable has no value or holds one of another class.
    qDataFile* dataFile() const { return dynamic_cast<qDataFile*>(file->value); }

    // Values go out in the order listed, so the deepest stack entry is written first: one, two,
    // three gives "1 2 3 ". The count tells the routine how many stack entries belong to it, so it
    // has to match what was pushed.
    void write(std::initializer_list<qVar*> vs, bool lineEnd, qVar* to = nullptr) {
        pushAll(vs);
        qVar::writeValuesToFile(to ? to : file.get(), stack, static_cast<int>(vs.size()), run.precision,
                                run.fieldWidth, run.formatFlags, run.zeroThreshold, &run.errorCode, &run.errorName,
                                lineEnd);
    }
    // Targets are filled in the order listed, and the shape of a target decides how many numbers
    // it takes: an undefined one takes a single real, a vector of three takes three, a complex
    // scalar takes two.
    void read(std::initializer_list<qVar*> vs, qVar* from = nullptr) {
        pushAll(vs);
        qVar::readValuesFromFile(from ? from : file.get(), stack, static_cast<int>(vs.size()), &run.errorCode,
                                 &run.errorName);
    }
    // Here the operands are columns side by side, so the first line of the file takes the first
    // row of each listed operand.
    void writeTable(std::initializer_list<qVar*> vs) {
        pushAll(vs);
        qVar::writeTableToFile(file.get(), stack, static_cast<int>(vs.size()), run.precision, run.fieldWidth,
                               run.formatFlags, run.zeroThreshold, &run.errorCode, &run.errorName);
    }
    void readTable(std::initializer_list<qVar*> vs) {
        pushAll(vs);
        qVar::readTableFromFile(file.get(), stack, static_cast<int>(vs.size()), &run.errorCode, &run.errorName);
    }
    // The target must not be null, because push sets a flag in it. A test that wants an empty
    // stack entry pushes it by hand.
    void readLine(qVar* target) {
        push(target);
        qVar::readLineFromFile(file.get(), stack, &run.errorCode, &run.errorName);
    }
    // The position travels as a real, which lets the tests ask for fractions, negative positions
    // and values far beyond the file.
    void seek(double pos) {
        pushTemp(real(pos));
        seekFromStack();
    }
    // These queries take nothing from the stack but can still set the error word, as size and
    // position do for a missing file.
    double size() { return qVar::dataFileSize(file.get(), &run.errorCode, &run.errorName); }
    double position() { return qVar::dataFilePosition(file.get(), &run.errorCode, &run.errorName); }
    bool atEnd() { return qVar::dataFileAtEnd(file.get(), &run.errorCode, &run.errorName); }
    bool exists() { return qVar::dataFileExists(file.get(), &run.errorCode, &run.errorName); }

    void expectError(int code, const char* name) {
        EXPECT_EQ(run.errorCode, code);
        if (name)
            EXPECT_STREQ(run.errorName, name);
        else
            EXPECT_EQ(run.errorName, nullptr);
    }
};

}  // namespace

// What is written is read back through the same variable. Rounding happens on output, so pi
// returns as 3.142 and the digits after that are gone.
TEST_F(DataFileOps, TextValuesAndListsRoundTripWithCrLfLineEnds) {
    open("values.txt");
    ASSERT_EQ(err(), 0);
    EXPECT_EQ(file->type, kTypeDataFile);
    EXPECT_FALSE(dataFile()->isOpen());  // opened by the first transfer

    VarPtr one = real(1), two = real(2), three = real(3);
    write({one.get(), two.get(), three.get()}, true);
    ASSERT_EQ(err(), 0);
    // After a close the next transfer starts at the beginning of the file. That is why the
    // following write replaces this line and the later reads begin at the first number.
    close();
    EXPECT_EQ(folder.bytes("values.txt"), "1 2 3 \r\n");

    // A new write truncates; precision 4 rounds pi to 3.142.
    VarPtr pi = real(3.14159265358979), v = realVector({-0.5, 250, 1e-20}), c = complexScalar(2, -1.25);
    VarPtr word = text("alpha");
    write({pi.get(), v.get()}, true);
    write({c.get(), word.get()}, true);
    ASSERT_EQ(err(), 0);
    close();
    // Eighteen characters reach exactly to the CR: 6 for "3.142 ", 5 for "-0.5 ", 4 for "250 ", 2
    // for "0 " and the CR itself. The second line is checked by reading it back.
    EXPECT_EQ(folder.bytes("values.txt").substr(0, 18), "3.142 -0.5 250 0 \r");  // 1e-20 under the threshold

    // x starts without a value, while w and z hold old contents that the read must replace.
    VarPtr x = undefined("x"), w = program(realVector({9, 9, 9}), "w"), z = program(complexScalar(0, 0), "z");
    VarPtr s = program(text(""), "s");
    read({x.get(), w.get()});
    read({z.get(), s.get()});
    ASSERT_EQ(err(), 0);
    EXPECT_EQ(x->type, kTypeReal);
    EXPECT_EQ(x->kind, qVar::KIND_PLAIN);
    EXPECT_EQ(re(*x), 3.142);
    EXPECT_EQ(reals(*w), (std::vector<double>{-0.5, 250, 0}));
    EXPECT_EQ(re(*z), 2);
    EXPECT_EQ(im(*z), -1.25);
    EXPECT_EQ(str(*s), "alpha");
    // Comparing with the whole mask demands every bit in it; a plain nonzero test would be content
    // with one.
    EXPECT_EQ(x->flags & qVar::VAR_CHANGE_MARKS, qVar::VAR_CHANGE_MARKS);
    EXPECT_TRUE(stack.empty());
}

TEST_F(DataFileOps, BinaryValuesAreRawLittleEndianDoubles) {
    open("values.bin", true);
    VarPtr x = real(1.5), v = realVector({-2, 0.25, 1e300}), c = complexScalar(1, -1);
    // The line end flag has to be false, because a binary file refuses a line end with errType.
    write({x.get(), v.get(), c.get()}, false);
    ASSERT_EQ(err(), 0);
    close();
    const std::string bytes = folder.bytes("values.bin");
    ASSERT_EQ(bytes.size(), 48u);  // 8 per real, 16 per complex, no separators
    // The explicit length is needed, since a string built from the literal alone would stop at its
    // first zero byte. As a double 1.5 is 0x3FF8000000000000, so with the low byte first F8 3F
    // comes last.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\0\0\0\xF8\x3F", 8));   // 1.5
    // Offset 8 is the first element of v, directly behind the single real. As a double -2 is
    // 0xC000000000000000.
    EXPECT_EQ(bytes.substr(8, 8), std::string("\0\0\0\0\0\0\0\xC0", 8));     // -2

    VarPtr rx = undefined("rx"), rv = program(realVector({0, 0, 0}), "rv"), rc = program(complexScalar(0, 0), "rc");
    read({rx.get(), rv.get(), rc.get()});
    ASSERT_EQ(err(), 0);
    EXPECT_EQ(re(*rx), 1.5);
    EXPECT_EQ(reals(*rv), (std::vector<double>{-2, 0.25, 1e300}));
    EXPECT_EQ(re(*rc), 1);
    EXPECT_EQ(im(*rc), -1);
    // The reads have used 8 + 24 + 16 bytes, so the position stands at the end of the file
    // although no read has run into it yet.
    EXPECT_EQ(position(), 48);

    // The next read is short of bytes and finds the end.
    read({rx.get()});
    // With no bytes left the target keeps its old number. The error word is looked at only after
    // the second read.
    EXPECT_EQ(re(*rx), 1.5);
    read({rx.get()});
    expectError(errEndOfFile, "f");
}

TEST_F(DataFileOps, LinesRoundTripAndTheEndOfFileStopsTheThird) {
    open("lines.txt");
    VarPtr first = text("first line, with 2 numbers 3"), second = text("second");
    write({first.get()}, true);
    write({second.get()}, true);
    ASSERT_EQ(err(), 0);
    close();
    // A string is followed by one blank when the width is 0, as a number is.
    EXPECT_EQ(folder.bytes("lines.txt"), "first line, with 2 numbers 3 \r\nsecond \r\n");

    VarPtr a = undefined("a"), b = program(text("old"), "b"), c = undefined("c");
    // An undefined variable and one that already holds a string are both accepted as targets. The
    // line end is dropped, but the blank before it is part of the line.
    readLine(a.get());
    readLine(b.get());
    ASSERT_EQ(err(), 0);
    EXPECT_EQ(a->type, kTypeString);
    EXPECT_EQ(str(*a), "first line, with 2 numbers 3 ");
    EXPECT_EQ(str(*b), "second ");

    // An empty stack entry still takes its line; lines may end in LF alone.
    close();
    // The content is replaced while the file is closed, so the next read opens it afresh and
    // begins at "skipped".
    folder.write("lines.txt", "skipped\nkept\n");
    stack.push(nullptr, &err());
    qVar::readLineFromFile(file.get(), stack, &err(), &run.errorName);
    readLine(a.get());
    ASSERT_EQ(err(), 0);
    EXPECT_EQ(str(*a), "kept");
    // Running into the end is silent the first time; the read that starts out at the end is the
    // one that fails.
    readLine(c.get());  // finds nothing more and meets the end
    readLine(c.get());
    expectError(errEndOfFile, "f");
    EXPECT_TRUE(stack.empty());
}

TEST_F(DataFileOps, AValueReadTakesTheBlanksAndLineEndAfterIt) {
    folder.write("mixed.txt", "5 \t \r\nnext line\r\n7 8\r\n");
    open("mixed.txt");
    VarPtr x = undefined("x"), line = undefined("line");
    // Reading 5 also consumes the blank, the tab, the second blank and the CR LF. Without that,
    // the line read next would return the empty rest of the first line instead of "next line".
    read({x.get()});
    readLine(line.get());
    EXPECT_EQ(str(*line), "next line");
    read({x.get()});  // what is not blank stays for the next read
    // The read of 7 took the blank behind it but stopped before the 8, so the rest of that line is
    // "8" with no leading blank.
    readLine(line.get());
    ASSERT_EQ(err(), 0);
    EXPECT_EQ(re(*x), 7);
    EXPECT_EQ(str(*line), "8");
}

TEST_F(DataFileOps, TableWriteGivesOneLinePerRow) {
    open("table.txt");
    VarPtr v = realVector({1, 2, 3}), k = real(7);
    // The longest column sets the number of rows. The scalar 7 has an element for the first row
    // only, so lines two and three carry just the vector's number.
    writeTable({v.get(), k.get()});
    ASSERT_EQ(err(), 0);
    close();
    EXPECT_EQ(folder.bytes("table.txt"), "1 7 \r\n2 \r\n3 \r\n");

    VarPtr a = program(realVector({0, 0, 0}), "a"), b = program(real(0), "b");
    // Reading mirrors the write: b is filled from the first line, and the shorter lines after it
    // are no error.
    readTable({a.get(), b.get()});
    ASSERT_EQ(err(), 0);
    EXPECT_EQ(reals(*a), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(re(*b), 7);
}

TEST_F(DataFileOps, TableReadFillsColumnsLineByLine) {
    struct Case {
        const char* content;
        Dims first, second;  // the columns' shapes; every element starts at 9
        std::vector<double> firstAfter, secondAfter;
    };
    // In the case with the short first line, "1 2" has to serve a matrix row of three and one
    // element of the second column. The row becomes 1, 2, 9 and the second column keeps its 9; the
    // line "5 6 7 8" then fills both, even though it has no line end.
    const Case cases[] = {
        // a short line keeps the later columns' previous elements
        {"1 2\r\n3\r\n5 6\r\n", {3}, {3}, {1, 3, 5}, {2, 9, 6}},
        // what follows the last column on a line is discarded
        {"1 2 99\r\n3 4 98\r\n", {2}, {2}, {1, 3}, {2, 4}},
        {"1 2 99\n3 4 98\n", {2}, {2}, {1, 3}, {2, 4}},
        // a matrix column takes a row of elements from each line
        {"1 2 3 4\r\n5 6 7 8\r\n", {2, 3}, {2}, {1, 2, 3, 5, 6, 7}, {4, 8}},
        {"1 2\r\n5 6 7 8", {2, 3}, {2}, {1, 2, 9, 5, 6, 7}, {9, 8}},
        // a scalar column is read in the first row only
        {"1 2\r\n3 4\r\n", {2}, {}, {1, 3}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        resetError();
        folder.write("in.txt", c.content);
        open("in.txt");
        // Filling with 9, a number that no case reads into a column, makes an untouched element
        // easy to tell from one that was read.
        VarPtr a = program(realMatrix(c.first, 9), "a"), b = program(realMatrix(c.second, 9), "b");
        readTable({a.get(), b.get()});
        EXPECT_EQ(err(), 0);
        EXPECT_EQ(reals(*a), c.firstAfter);
        EXPECT_EQ(reals(*b), c.secondAfter);
        // The file must be closed before the next case writes new content under the same name.
        close();
    }

    // More rows than lines: the end of the file ends the table with 9.
    resetError();
    folder.write("in.txt", "1\r\n2");
    open("in.txt");
    VarPtr a = program(realVector({9, 9, 9}), "a");
    readTable({a.get()});
    expectError(errEndOfFile, "f");
    EXPECT_EQ(reals(*a), (std::vector<double>{1, 2, 9}));
}

TEST_F(DataFileOps, EndOfFileAndTextWithoutNumbers) {
    // Words are skipped whole: the 2 of "x2" is no number.
    folder.write("in.txt", "x2 = 42\r\nno numbers here\r\n");
    open("in.txt");
    VarPtr x = undefined("x"), y = undefined("y");
    // The search passes over "x2" and "=" as whole words and then takes 42 together with its line
    // end, which leaves the second line unread.
    read({x.get()});
    ASSERT_EQ(err(), 0);
    EXPECT_EQ(re(*x), 42);
    EXPECT_FALSE(atEnd());

    // Text without a number leaves the target as it is and reaches the end;
    // the read after it reports the end.
    read({y.get()});
    EXPECT_EQ(err(), 0);
    // y had no value before. The read still makes it a real holding 0, although no number was
    // found for it.
    EXPECT_EQ(y->type, kTypeReal);
    EXPECT_EQ(re(*y), 0);
    EXPECT_TRUE(atEnd());
    read({x.get()});
    expectError(errEndOfFile, "f");
    EXPECT_EQ(re(*x), 42);

    // A last line without line end: the values' read meets the end at once.
    resetError();
    folder.write("last.txt", "1 2");
    open("last.txt");
    VarPtr a = undefined("a"), b = undefined("b"), c = undefined("c");
    // Taking the 2 already runs up against the end of the text, so c has nothing to start from and
    // the error comes in this same read. The values stored in a and b before it stay.
    read({a.get(), b.get(), c.get()});
    expectError(errEndOfFile, "f");
    EXPECT_EQ(re(*a), 1);
    EXPECT_EQ(re(*b), 2);
    EXPECT_TRUE(stack.empty());
}

TEST_F(DataFileOps, SeekMovesWithinTheFileAndPastItsEndToTheEnd) {
    folder.write("ten.txt", "10 20 30 4");  // 10 bytes
    struct Case { double pos; double expected; };
    // Positions 0 to 10 are taken as given. A negative position and those beyond 10 lead to the
    // end, so -1, 25 and 1e300 all give 10. The last of these fits no integer type, so converting
    // it unchecked would be undefined in C++.
    const Case cases[] = {{2, 2}, {0, 0}, {9, 9}, {-1, 10}, {10, 10}, {25, 10}, {1e300, 10}};
    open("ten.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        seek(c.pos);
        EXPECT_EQ(err(), 0);
        EXPECT_EQ(position(), c.expected);
    }
    // Offset 3 is the first digit of 20, behind "10" and its blank.
    seek(3);
    VarPtr x = undefined("x");
    read({x.get()});
    EXPECT_EQ(re(*x), 20);

    // A fraction is refused rather than rounded, unlike a position outside the file, which is
    // moved to the end.
    seek(2.5);
    expectError(errFilePosition, "f");

    // Past the end, a write appends.
    resetError();
    seek(1000);
    // The 5 lands directly behind the final 4, because a write puts its blank after a number and
    // not before it. The file then reads 45.
    VarPtr five = real(5);
    write({five.get()}, true);
    ASSERT_EQ(err(), 0);
    close();
    EXPECT_EQ(folder.bytes("ten.txt"), "10 20 30 45 \r\n");
    EXPECT_TRUE(stack.empty());
}

TEST_F(DataFileOps, AMissingFileIsAnOpenErrorForReadsAndIsCreatedByAWrite) {
    open("missing.dat");
    ASSERT_EQ(err(), 0);
    EXPECT_FALSE(exists());

    VarPtr x = undefined("x");
    // The operations that need an existing file. They are kept as closures so that one loop can
    // run them under the same checks.
    const std::vector<std::function<void()>> reads = {
        [&] { read({x.get()}); },
        [&] { readLine(x.get()); },
        [&] { readTable({x.get()}); },
        [&] { size(); },
        [&] { position(); },
    };
    for (std::size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(i);
        // Without this the second operation would find the error of the first and do nothing but
        // pop.
        resetError();
        reads[i]();
        expectError(errFileOpen, "f");
        EXPECT_TRUE(stack.empty());
    }
    // None of the failed reads may have created the file as a side effect.
    EXPECT_FALSE(fs::exists(folder / "missing.dat"));

    resetError();
    VarPtr one = real(1);
    write({one.get()}, false);
    ASSERT_EQ(err(), 0);
    EXPECT_TRUE(exists());
    close();
    EXPECT_EQ(folder.bytes("missing.dat"), "1 ");
}

TEST_F(DataFileOps, NamesResolveAgainstTheWorkingDirectoryAndKeepTheirCase) {
    fs::create_directory(folder / "Work");
    // This has to be set before open, which passes the working directory on to the data file.
    run.workDir = (folder / "Work").string();
    // Kept for comparison: resolving a name must leave the current directory of the process as it
    // was.
    const fs::path before = fs::current_path();
    open("Data.TXT");
    VarPtr one = real(1);
    write({one.get()}, true);
    ASSERT_EQ(err(), 0);
    close();
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_TRUE(fs::is_regular_file(folder / "Work" / "Data.TXT"));
    // This check relies on a file system that tells upper and lower case apart.
    EXPECT_FALSE(fs::exists(folder / "Work" / "data.txt"));
    EXPECT_FALSE(fs::exists(before / "Data.TXT"));
    // The variable keeps the name as it was given, without the folder in front.
    EXPECT_EQ(file->value->getString(), "Data.TXT");
}

TEST_F(DataFileOps, SizePositionAndDelete) {
    open("m.txt");
    VarPtr one = real(1), two = real(2), three = real(3);
    write({one.get(), two.get(), three.get()}, true);
    EXPECT_EQ(size(), 8);  // "1 2 3 " and CR LF
    EXPECT_EQ(position(), 8);
    close();
    EXPECT_EQ(size(), 8);
    EXPECT_FALSE(dataFile()->isOpen());  // measured without staying open
    // The file was closed at position 8, but a closed file is reported from its beginning.
    EXPECT_EQ(position(), 0);
    EXPECT_FALSE(atEnd());
    ASSERT_EQ(err(), 0);

    qVar::deleteDataFile(file.get(), &run.errorCode, &run.errorName);
    EXPECT_EQ(err(), 0);
    EXPECT_FALSE(fs::exists(folder / "m.txt"));
    // Deleting removes the file but leaves the variable a data file with an empty name, so it can
    // be asked whether its file exists and can be opened again under another name.
    EXPECT_EQ(file->type, kTypeDataFile);
    ASSERT_NE(dataFile(), nullptr);
    EXPECT_EQ(dataFile()->fileName(), "");
    EXPECT_FALSE(exists());

    // A folder exists but has no size to give.
    fs::create_directory(folder / "sub");
    open("sub");
    EXPECT_TRUE(exists());
    EXPECT_EQ(size(), 0);
    expectError(errFileOpen, "f");
}

// Each case brings its own operands and opens what it needs, because file carries its state from
// one case to the next. The errStack cases expect no name, as there is no record to blame.
TEST_F(DataFileOps, ErrorsAboveFourNameTheOffender) {
    VarPtr number = program(real(2), "n"), undef = undefined("u"), notFile = program(real(3), "r");
    VarPtr matrix = program(realMatrix({2, 2}, 1), "m"), cpos = program(complexScalar(1, 0), "p");
    VarPtr target = program(real(0), "t");
    // The file exists but is empty, so the cases that open it cannot fail merely because it is
    // missing.
    folder.write("t.txt", "");
    struct Case {
        const char* what;
        std::function<void()> act;
        int code;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"open from a number", [&] { push(number.get()); openFromStack(); }, errType, "n"},
        {"open from an undefined name", [&] { push(undef.get()); openFromStack(); }, errUndefinedVariable, "u"},
        {"open with nothing stacked", [&] { openFromStack(); }, errStack, nullptr},
        {"read from a number", [&] { read({target.get()}, notFile.get()); }, errType, "r"},
        {"write an undefined value", [&] { open("t.txt"); write({number.get(), undef.get()}, false); },
         errUndefinedVariable, "u"},
        {"line-ended write to a binary file", [&] { open("b.bin", true); write({number.get()}, true); }, errType, "f"},
        {"line from a binary file", [&] { open("b.bin", true); readLine(target.get()); }, errType, "f"},
        {"table from a binary file", [&] { open("b.bin", true); readTable({target.get()}); }, errType, "f"},
        {"line into a number", [&] { open("t.txt"); readLine(target.get()); }, errType, "t"},
        {"table column of two dimensions", [&] { open("t.txt"); writeTable({number.get(), matrix.get()}); },
         errDimension, "m"},
        {"complex position", [&] { open("t.txt"); push(cpos.get()); seekFromStack(); }, errType, "p"},
        {"more values listed than stacked", [&] {
             open("t.txt");
             push(number.get());
             // Called directly because write passes the number of values it has pushed itself.
             // Here one value is stacked and two are claimed.
             qVar::writeValuesToFile(file.get(), stack, 2, 4, 0, 0, 1e-15, &err(), &run.errorName, false);
         },
         errStack, nullptr},
        {"size of a number", [&] { qVar::dataFileSize(notFile.get(), &err(), &run.errorName); }, errType, "r"},
        {"close of an undefined variable", [&] { qVar::closeDataFile(undef.get(), &err(), &run.errorName); },
         errType, "u"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetError();
        c.act();
        expectError(c.code, c.name);
        EXPECT_TRUE(stack.empty());
    }
}

TEST_F(DataFileOps, AFailedOpenKeepsTheVariablesValue) {
    VarPtr previous = program(real(3), "g");
    // A number is no file name, so the open is refused. It must be refused before the old value of
    // the variable is given up.
    pushTemp(real(1));
    qVar::openDataFile(previous.get(), stack, &err(), &run.errorName, false);
    EXPECT_EQ(err(), errType);
    EXPECT_EQ(previous->type, kTypeReal);
    EXPECT_EQ(re(*previous), 3);
    EXPECT_TRUE(stack.empty());
}

TEST_F(DataFileOps, AnEarlierErrorOnlyPopsTheOperands) {
    open("keep.txt");
    // The content can be written after open, since open leaves the file closed. A write that went
    // ahead would replace this text.
    folder.write("keep.txt", "1 2\r\n");
    err() = errFileRead;
    VarPtr one = real(1), x = undefined("x");
    write({one.get()}, true);
    read({x.get()});
    seek(0);
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(err(), errFileRead);
    EXPECT_FALSE(x->hasValue());
    EXPECT_EQ(folder.bytes("keep.txt"), "1 2\r\n");

    // Closing still closes, and a failed check does not hide the error.
    err() = 0;
    // This read opens the file, so that there is something for the close below to act on.
    read({x.get()});
    ASSERT_TRUE(dataFile()->isOpen());
    err() = errFileRead;
    close();
    EXPECT_FALSE(dataFile()->isOpen());
    VarPtr notFile = program(real(3), "r");
    // On its own this would report errType. The error already recorded has priority and stays.
    qVar::closeDataFile(notFile.get(), &err(), &run.errorName);
    EXPECT_EQ(err(), errFileRead);
}

TEST_F(DataFileOps, AStringStandsInForTheFile) {
    VarPtr s = program(text("> "), "s");
    VarPtr x = real(1.5), v = realVector({2, -3}), pi = real(3.14159265);
    // The string keeps its "> " and the values are appended to it in the same format as in a file,
    // with a blank after each number.
    write({x.get(), v.get()}, false, s.get());
    write({pi.get()}, true, s.get());  // a string gets no line end
    ASSERT_EQ(err(), 0);
    EXPECT_EQ(str(*s), "> 1.5 2 -3 3.142 ");

    VarPtr source = program(text("a = 3.5, b = -7e2 and 8"), "src");
    VarPtr a = undefined("a"), b = undefined("b"), c = program(realVector({0, 0}), "c");
    // Letters, equal signs and the comma are passed over, and -7e2 is read with its exponent as
    // -700.
    read({a.get(), b.get()}, source.get());
    ASSERT_EQ(err(), 0);
    EXPECT_EQ(re(*a), 3.5);
    EXPECT_EQ(re(*b), -700);
    // A string keeps no read position, so a gets 3.5 a second time and the vector takes the next
    // two numbers, -700 and 8.
    read({a.get(), c.get()}, source.get());  // a new read starts at the text's start again
    EXPECT_EQ(re(*a), 3.5);
    EXPECT_EQ(reals(*c), (std::vector<double>{-700, 8}));
}

TEST_F(DataFileOps, AWriteAfterReadingToTheEndAppends) {
    folder.write("log.txt", "1\r\n");
    open("log.txt");
    VarPtr x = undefined("x"), two = real(2);
    read({x.get()});
    read({x.get()});  // meets the end
    ASSERT_TRUE(atEnd());
    // The write follows the reads without a close in between, so it goes on at the end of the file
    // instead of truncating it, and it clears the condition that atEnd reports.
    write({two.get()}, true);
    ASSERT_EQ(err(), 0);
    EXPECT_FALSE(atEnd());
    close();
    EXPECT_EQ(folder.bytes("log.txt"), "1\r\n2 \r\n");
}

TEST_F(DataFileOps, AllocationFailuresReportMemory) {
    // The operand is made and pushed before the guard, because building it needs memory too. The
    // guard then hits the routine under test alone.
    pushTemp(text("a.txt"));
    {
        heap::FailureGuard failing(0);
        qVar::openDataFile(file.get(), stack, &err(), &run.errorName, false);
    }
    expectError(errMemory, "f");
    // The variable has already become a data file when the allocation fails, but it is left
    // without a value.
    EXPECT_EQ(file->type, kTypeDataFile);
    EXPECT_FALSE(file->hasValue());

    resetError();
    folder.write("in.txt", "5\r\n");
    open("in.txt");
    VarPtr x = undefined("x");
    push(x.get());
    {
        heap::FailureGuard failing(0);
        qVar::readValuesFromFile(file.get(), stack, 1, &err(), &run.errorName);
    }
    // The blame falls on the target that could not get its storage, not on the file being read.
    expectError(errMemory, "x");
    EXPECT_FALSE(x->hasValue());
    EXPECT_TRUE(stack.empty());
}
