// Reads the committed reference files of the interpolation and fit tests:
// "set NAME" starts a table; every other line is a key and its numbers. A
// key may repeat (one row per case).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace reftables {

using Row = std::vector<double>;

struct Table {
    std::map<std::string, std::vector<Row>> rows;

    const Row& operator[](const std::string& key) const {
        static const Row empty;
        auto it = rows.find(key);
        EXPECT_NE(it, rows.end()) << "missing key " << key;
        return it == rows.end() ? empty : it->second.front();
    }
    const std::vector<Row>& all(const std::string& key) const {
        static const std::vector<Row> none;
        auto it = rows.find(key);
        return it == rows.end() ? none : it->second;
    }
};

inline std::map<std::string, Table> load(const std::string& file) {
    std::map<std::string, Table> sets;
    std::ifstream in(std::string(PELMOR_TEST_DATA) + "/numlib/" + file);
    EXPECT_TRUE(in.good()) << "cannot read " << file;
    Table* current = nullptr;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream words(text);
        std::string key;
        if (!(words >> key) || key[0] == '#') continue;
        if (key == "set") {
            std::string name;
            words >> name;
            current = &sets[name];
            continue;
        }
        Row row;
        std::string word;
        while (words >> word) row.push_back(std::strtod(word.c_str(), nullptr));
        if (current) current->rows[key].push_back(row);
    }
    return sets;
}

// Largest error relative to max(|reference|, floor); the floor keeps values
// near zero from inflating the ratio.
inline double relativeError(double got, double want, double floor = 1.0) {
    if (std::isnan(got) != std::isnan(want)) return INFINITY;
    const double scale = std::fmax(std::fabs(want), floor);
    return std::fabs(got - want) / scale;
}

// Tracks and prints the worst error seen by one check.
class WorstError {
public:
    explicit WorstError(std::string what) : what_(std::move(what)) {}
    ~WorstError() { std::printf("  worst relative error %-32s %.3g\n", what_.c_str(), worst_); }
    void add(double e) {
        if (!(e <= worst_)) worst_ = e;
    }
    double worst() const { return worst_; }

private:
    std::string what_;
    double worst_ = 0;
};

}  // namespace reftables
