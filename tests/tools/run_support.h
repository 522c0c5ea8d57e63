// Programs of the executor tests: a listing assembled into a private file,
// opened, linked and handed to an executor that prints into collected text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "interp/run/executor.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/module/moduletree.h"
#include "interp/io/output.h"
#include "kit/system/clock.h"
#include "tests/tools/corpus.h"
#include "tools/listing/listing.h"
#include "tools/runner.h"
#include "app/files/progfile.h"
#include "values/value/qdata.h"

namespace runtest {

// A clock that moves on by `step` each time it is read (a test's
// "stepping" clock): time slices and nested slices end as soon as the step
// exceeds them, and sleeping moves it by the time slept.
class SteppingClock final : public kit::Clock {
public:
    explicit SteppingClock(kit::Millis step) : step_(step) {}
    kit::Millis now() const override { return now_ += step_; }
    void sleep(kit::Millis ms) override { now_ += ms; }

private:
    kit::Millis step_;
    mutable kit::Millis now_ = 0;
};

// A stepping clock that never calls a deadline near by itself: only the
// run's own readings find that a slice is over, so that the fast paths
// pass many quiet boundaries between them.
class QuietSteppingClock final : public kit::Clock {
public:
    explicit QuietSteppingClock(kit::Millis step) : step_(step) {}
    kit::Millis now() const override { return now_ += step_; }
    void sleep(kit::Millis ms) override { now_ += ms; }
    void watch(kit::Deadline&) override {}

private:
    kit::Millis step_;
    mutable kit::Millis now_ = 1000;
};

inline std::string writeProgram(const std::string& name, const std::string& listing) {
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "pelmor_executor_tests";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    corpus::keepListing(listing);
    std::string error;
    EXPECT_TRUE(tools::assembleListing(listing, path, error)) << error;
    return path;
}

// Output that takes `step` ms of a manual clock per write, and keeps the
// text.
class SlowOutput final : public qOutputTarget {
public:
    SlowOutput(kit::ManualClock& c, kit::Millis step) : clock(c), step_(step) {}
    void insertText(const char* t, std::size_t n) override {
        text.append(t, n);
        clock.advance(step_);
    }
    kit::ManualClock& clock;
    std::string text;

private:
    kit::Millis step_;
};

// A linked program and an executor at its start.
class Program {
public:
    // verify: the loader's verifier runs (off to load what it refuses).
    Program(const std::string& listing, qOutputTarget* output = nullptr, const std::string& name = "p.cvx",
            bool verify = true)
        : tree_(writeProgram(name, listing)), output_(output ? output : &text_) {
        tree_.verify = verify;
        if (!progfile::readProgramFile(tree_).bodyRead) return;
        qString message;
        linked_ = tree_.code() && tree_.linkForRun(message);
        EXPECT_TRUE(linked_) << message << tree_.failureText;
        if (!linked_) return;
        ex_ = std::make_unique<qExecutor>(output_, nullptr, nullptr);
        ex_->init(tree_.code(), "./");
    }

    qExecutor& ex() { return *ex_; }
    qProgramTree& tree() { return tree_; }
    bool linked() const { return linked_; }
    const std::string& text() const { return text_.text(); }

    // One call of the run loop.
    int slice(int* status) { return ex_->run(0, status); }
    // Runs slices until the end or an error; the last answer.
    int runToEnd(int* status, int* slices = nullptr) {
        int r = 0, n = 0;
        do {
            r = slice(status);
            ++n;
        } while (r >= 0 && !(r == 0 && *status == qExecutor::statusEnd) && n < 100000);
        if (slices) *slices = n;
        return r;
    }

    // Runs slices until the run pauses, ends or fails; the last answer.
    int runToPause(int* status) {
        int r = 0, n = 0;
        do {
            r = slice(status);
            ++n;
        } while (r == 0 && *status != qExecutor::statusPause && *status != qExecutor::statusEnd && n < 100000);
        return r;
    }

    qVar* mainVar(const char* name) { return tree_.code()->mainBody()->variableByName(name, false); }
    double real(const char* name) {
        qVar* v = mainVar(name);
        EXPECT_TRUE(v && v->value) << name;
        return v && v->value ? static_cast<double>(v->value->getReal()) : -12345.0;
    }

private:
    qProgramTree tree_;
    qTextOutput text_;
    qOutputTarget* output_;
    std::unique_ptr<qExecutor> ex_;
    bool linked_ = false;
};

// Variable lines of a main body ("    var NAME TYPE ..."): a variable given
// a value that is not a constant gets it from a constant twin (NAME$0) when
// the program starts, since linking releases the values of the others.
// Answers the declarations and the assignments.
inline std::pair<std::string, std::string> initialised(const std::string& vars) {
    std::string declarations, assignments;
    std::size_t at = 0;
    while (at < vars.size()) {
        std::size_t end = vars.find('\n', at);
        if (end == std::string::npos) end = vars.size();
        const std::string line = vars.substr(at, end - at);
        at = end + 1;
        const bool valued = line.find(" = ") != std::string::npos || line.find("data=") != std::string::npos;
        if (!valued || line.find(" const") != std::string::npos) {
            declarations += line + "\n";
            continue;
        }
        // "var NAME TYPE rest"
        const std::size_t nameAt = line.find("var ") + 4;
        const std::size_t nameEnd = line.find(' ', nameAt);
        const std::size_t typeEnd = line.find(' ', nameEnd + 1);
        const std::string name = line.substr(nameAt, nameEnd - nameAt);
        const std::string type = line.substr(nameEnd + 1, typeEnd - nameEnd - 1);
        declarations += "    var " + name + " " + type + "\n";
        declarations += "    var " + name + "$0 " + type + " const" + line.substr(typeEnd) + "\n";
        assignments += "    PUSH_VAR " + name + "$0\n    ASSIGN " + name + "\n";
    }
    return {declarations, assignments};
}

// What a run with the fast paths on or off (and with them on, the bodies'
// internal code on or off) came to: the answer and status of the last
// slice, the message of the error that ended it, the printed text and each
// of the named main variables that exists. The ops executed go to *ops.
inline std::string pathReport(Program& p, bool fastPaths, std::uint64_t* ops, std::initializer_list<const char*> names,
                              bool internalCode = true) {
    if (!p.linked()) return "not linked";
    p.ex().fastPaths = fastPaths;
    p.ex().internalCode = internalCode;
    int status = 0;
    const int r = p.runToEnd(&status);
    if (ops) *ops = p.ex().opCount;
    std::ostringstream out;
    out << "result " << r << " status " << status;
    if (r < 0) out << " | " << p.ex().errorMessage(-r);
    out << " | " << p.text();
    for (const char* name : names)
        if (qVar* v = p.mainVar(name)) out << " | " << name << " = " << tools::valueText(*v);
    return out.str();
}

// The same, of a listing assembled and linked for the run.
inline std::string pathReport(const std::string& listing, bool fastPaths, std::uint64_t* ops,
                              std::initializer_list<const char*> names, bool internalCode = true) {
    Program p(listing);
    return pathReport(p, fastPaths, ops, names, internalCode);
}

// A program and the report it must give on both paths.
struct PathCase {
    const char* what;
    std::string listing;
    std::string expected;
};

// Each case gives its expected report with the fast paths on (with the
// internal code and without it) and with them off, and the ops a fast path
// does beside the loop's own fetch count as executed ops all the same.
inline void expectOnBothPaths(const std::vector<PathCase>& cases, std::initializer_list<const char*> names) {
    for (const PathCase& c : cases) {
        std::uint64_t fastOps = 0;
        std::uint64_t pairOps = 0;
        std::uint64_t generalOps = 0;
        EXPECT_EQ(pathReport(c.listing, true, &fastOps, names), c.expected) << c.what << " (fast paths)";
        EXPECT_EQ(pathReport(c.listing, true, &pairOps, names, false), c.expected)
            << c.what << " (fast paths without the internal code)";
        EXPECT_EQ(pathReport(c.listing, false, &generalOps, names), c.expected) << c.what << " (general path)";
        EXPECT_EQ(fastOps, generalOps) << c.what;
        EXPECT_EQ(pairOps, generalOps) << c.what;
        EXPECT_GT(generalOps, 0u) << c.what;
    }
}

}  // namespace runtest
