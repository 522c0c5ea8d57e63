// The texts of date fields: today's date in six formats, built once a day.
//
//   1  12/13/26              month/day/yy
//   2  13/12/26              day/month/yy
//   3  13-Dec-26             day-Mon-yy
//   4  13 December, 2026     day Month, year
//   5  December 13, 2026     Month day, year
//   6  December 2026         Month year
//
// Numbers have no leading zeros; month names are English whatever the
// locale. The table is shared by every qDate (the application makes one at
// start-up); the day it was built for is kept, and the first request on
// another day builds it again. Tests set the clock.
#pragma once

#include <functional>

struct qCalendarDay {
    int day = 1;    // 1-31
    int month = 0;  // 0-11
    int year = 0;   // years since 1900
    friend bool operator==(const qCalendarDay&, const qCalendarDay&) = default;
};

class qDate {
public:
    static constexpr int kFormats = 6;

    // Builds the table when it was never built.
    qDate();
    ~qDate();
    qDate(const qDate&) = delete;
    qDate& operator=(const qDate&) = delete;

    // The text of a format (0 counts as 1), built afresh when the day
    // changed; null for a format past 6 or below 0. Valid until the next
    // rebuild.
    const char* getFormatted(int format);

    // How many times the table was built (tests).
    static int builds();
    // Today's date from a function of the caller's (null: the local time).
    static void setClock(std::function<qCalendarDay()> clock);
};
