// Programs of the library-call tests: the test libraries (tests/tools/
// userlibs, built as "a.dll", "b.so" and "libc3.so") are copied beside the
// programs, the binder is installed while a test runs, and the libraries'
// own variables are read through a second handle on the same file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "interp/libraries/dllbind.h"
#include "interp/module/module.h"
#include "kit/foreign/sharedlib.h"
#include "tests/tools/run_support.h"

namespace dlltest {

namespace fs = std::filesystem;

// The folder in which runtest::Program writes its programs.
inline std::string programFolder() {
    fs::path dir = fs::path(::testing::TempDir()) / "pelmor_executor_tests";
    fs::create_directories(dir);
    return dir.string();
}

// Copies the test library `file` (one of "a.dll", "b.so", "libc3.so") into
// `folder` under `as` (its own name when empty).
inline void copyLibrary(const std::string& file, const std::string& folder, const std::string& as = "") {
    fs::create_directories(folder);
    fs::copy_file(fs::path(PELMOR_USER_LIBS) / file, fs::path(folder) / (as.empty() ? file : as),
                  fs::copy_options::overwrite_existing);
}

// The programs' folder with the three test libraries in it.
inline std::string libraryFolder() {
    static const std::string folder = [] {
        std::string f = programFolder();
        for (const char* file : {"a.dll", "b.so", "libc3.so"}) copyLibrary(file, f);
        return f;
    }();
    return folder;
}

// Installs the program window's binder for the life of the fixture.
class BindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        libraryFolder();
        previous_ = qExModule::dllBinder;
        qExModule::dllBinder = &bindUserLibraries;
    }
    void TearDown() override { qExModule::dllBinder = previous_; }

private:
    qExModule::DllBinder previous_ = nullptr;
};

// A second handle on "a.dll" of the programs' folder, through which the
// tests read what the library saw.
inline kit::SharedLibrary& libraryA() {
    static kit::SharedLibrary library;
    if (!library.isOpen()) {
        EXPECT_TRUE(library.open(libraryFolder() + "/a.dll"));
    }
    return library;
}

template <class T>
T seen(const char* name) {
    void* p = libraryA().symbol(name);
    EXPECT_NE(p, nullptr) << name;
    T value{};
    if (p) std::memcpy(&value, p, sizeof value);
    return value;
}

// The storage bytes of doubles as the listing's data= hex.
inline std::string doubles(std::initializer_list<double> values) {
    std::string hex;
    for (double x : values) {
        unsigned char bytes[8];
        std::memcpy(bytes, &x, 8);
        for (unsigned char b : bytes) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
    }
    return hex;
}

// A program whose main body pushes the operands, calls the library
// function `function` of "a.dll" (declared with `descs`, the result first)
// and assigns its result to r, each on its own line (0 and 1).
inline std::string callProgram(const std::string& vars, const std::string& function,
                               const std::vector<std::string>& descs, const std::vector<std::string>& operands,
                               const std::string& resultType = "real", const std::string& before = "") {
    const auto [declarations, assignments] = runtest::initialised(vars);
    std::string text = "program\n  dll \"a.dll\"\n  proc MAIN main\n    var r " + resultType + "\n" + declarations +
                       before + assignments + "    STATEMENT_LINE 0\n";
    for (const std::string& o : operands) text += "    PUSH_VAR " + o + "\n";
    text += "    CALL f\n    ASSIGN r\n    STATEMENT_LINE 1\n    END_BODY\n  endproc\n";
    text += "  dllproc f args=" + std::to_string(descs.size() - 1) + " alias=\"" + function + "\"\n";
    for (const std::string& d : descs) text += "    desc " + d + "\n";
    text += "    var f " + std::string(descs[0].rfind("9 ", 0) == 0 ? "complex" : "real") + "\n  endproc\nend\n";
    return text;
}

inline double realOf(const qVar* v) { return v && v->value ? static_cast<double>(v->value->getReal()) : -12345.0; }
inline double realAt(const qVar* v, std::uint32_t i) {
    return v && v->value ? static_cast<double>(v->value->getRealAt(i)) : -12345.0;
}

}  // namespace dlltest
