/*
 * Keeps one table of date texts shared by the whole process and rebuilds it when today() gives a
 * day other than the one it was built for. The constructor fills the table early, and getFormatted
 * compares the day again on each valid request.
 */
#include "document/info/date.h"

#include <ctime>
#include <string>

namespace {

constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

struct Table {
    // A negative year marks a table that was never built; the constructor tests for it.
    qCalendarDay built{-1, -1, -1};
    std::string texts[qDate::kFormats];
    int builds = 0;
    std::function<qCalendarDay()> clock;
};

Table& table() {
    // Made on first use, so a qDate constructed during static initialisation finds it ready.
    static Table t;
    return t;
}

qCalendarDay today() {
    Table& t = table();
    if (t.clock) return t.clock();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library also counts months from 0 and years from 1900, so the fields need no
    // conversion.
    return {local.tm_mday, local.tm_mon, local.tm_year};
}

void build(const qCalendarDay& d) {
    Table& t = table();
    const std::string day = std::to_string(d.day);
    // A month outside 0-11 is written as January rather than reading past kMonths.
    const int monthIndex = d.month >= 0 && d.month < 12 ? d.month : 0;
    const std::string month = std::to_string(monthIndex + 1);
    const int fullYear = d.year + 1900;
    const std::string year = std::to_string(fullYear);
    int yy = fullYear % 100;
    // The remainder takes the sign of the year: -5 gives -5, then 95. The year 2005 gives a plain
    // 5.
    if (yy < 0) yy += 100;
    const std::string shortYear = std::to_string(yy);
    const std::string name = kMonths[monthIndex];
    t.texts[0] = month + "/" + day + "/" + shortYear;
    t.texts[1] = day + "/" + month + "/" + shortYear;
    t.texts[2] = day + "-" + name.substr(0, 3) + "-" + shortYear;
    t.texts[3] = day + " " + name + ", " + year;
    t.texts[4] = name + " " + day + ", " + year;
    t.texts[5] = name + " " + year;
    t.built = d;
    ++t.builds;
}

}  // namespace

qDate::qDate() {
    if (table().built.year < 0) build(today());
}

qDate::~qDate() = default;

const char* qDate::getFormatted(int format) {
    if (format == 0) format = 1;
    if (format < 1 || format > kFormats) return nullptr;
    const qCalendarDay now = today();
    if (!(now == table().built)) build(now);
    return table().texts[format - 1].c_str();
}

int qDate::builds() { return table().builds; }

void qDate::setClock(std::function<qCalendarDay()> clock) { table().clock = std::move(clock); }
