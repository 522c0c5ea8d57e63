// The tests that failed in a GoogleTest program's output, each once with
// the lines it printed between its start and its verdict: for a test that
// runs other tests and must say which of them failed and why, rather than
// fail again on everything that their failure left undone.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct FailedTest {
    std::string name;
    std::vector<std::string> lines;  // what it printed: its failures among them
};

// The failed tests in `log`, in the order they ran. A test's verdict line
// names it, a parameterised test's its parameter, then its time
// ("[  FAILED  ] Suite.Name (12 ms)", "[  FAILED  ] P/Suite.Name/0, where
// GetParam() = ... (12 ms)"); the summary at the end names the failed tests
// again without a time, and adds nothing. A test that started and never
// ended (the program crashed in it) failed too.
inline std::vector<FailedTest> failedTestsIn(const std::string& log) {
    const std::string run = "[ RUN      ] ", failed = "[  FAILED  ] ", ok = "[       OK ] ", skipped = "[  SKIPPED ] ";
    std::vector<FailedTest> tests;
    std::string current;
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(run, 0) == 0) {
            current = line.substr(run.size());
            lines.clear();
        } else if (!current.empty() && (line.rfind(failed + current + " (", 0) == 0 ||
                                        line.rfind(failed + current + ", where ", 0) == 0)) {
            tests.push_back({current, lines});
            current.clear();
        } else if (!current.empty() && (line.rfind(ok + current, 0) == 0 || line.rfind(skipped + current, 0) == 0)) {
            current.clear();
        } else if (!current.empty()) {
            lines.push_back(line);
        }
    }
    if (!current.empty()) tests.push_back({current + " (the program ended in it)", lines});
    return tests;
}

// The failed tests of `log` as a report: each name, then at most
// `linesEach` of its lines, indented; or, where the log names no failed
// test (the program crashed or was killed), its last lines.
inline std::string reportOfFailures(const std::string& log, std::size_t linesEach = 12) {
    std::ostringstream report;
    const std::vector<FailedTest> tests = failedTestsIn(log);
    for (const FailedTest& test : tests) {
        report << test.name << "\n";
        for (std::size_t i = 0; i < test.lines.size() && i < linesEach; ++i) report << "    " << test.lines[i] << "\n";
        if (test.lines.size() > linesEach) report << "    ... and " << test.lines.size() - linesEach << " more lines\n";
    }
    if (tests.empty()) {
        std::vector<std::string> all;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);) all.push_back(line);
        const std::size_t from = all.size() > 2 * linesEach ? all.size() - 2 * linesEach : 0;
        report << "no test failed by itself; the output ends:\n";
        for (std::size_t i = from; i < all.size(); ++i) report << "    " << all[i] << "\n";
    }
    return report.str();
}

}  // namespace testsupport
