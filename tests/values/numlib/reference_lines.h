// Reads a committed reference file of the special-function and FFT tests:
// each line is a name followed by numbers ("inf" and "nan" allowed); lines
// starting with '#' are comments.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace reflines {

struct Line {
    std::string name;
    std::vector<double> v;
};

inline std::vector<Line> load(const std::string& file) {
    std::vector<Line> lines;
    std::ifstream in(std::string(PELMOR_TEST_DATA) + "/numlib/" + file);
    EXPECT_TRUE(in.good()) << "cannot read " << file;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream words(text);
        Line line;
        if (!(words >> line.name) || line.name[0] == '#') continue;
        std::string word;
        while (words >> word) line.v.push_back(std::strtod(word.c_str(), nullptr));
        lines.push_back(std::move(line));
    }
    return lines;
}

// The largest error of one check across its cases, printed when the check
// ends so the accuracy reached shows in the test log.
class Worst {
public:
    explicit Worst(std::string what) : what_(std::move(what)) {}
    ~Worst() { std::printf("  worst error %-28s %.3g\n", what_.c_str(), worst_); }
    void add(double e) {
        if (!(e <= worst_)) worst_ = e;
    }

private:
    std::string what_;
    double worst_ = 0;
};

}  // namespace reflines
