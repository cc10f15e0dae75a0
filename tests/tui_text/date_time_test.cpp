#include "tui/text/date_time.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/core/config.h"
#include "machine/core/machine.h"
#include "runtime/program.h"
#include "tests/support/test_machine.h"
#include "tui/input/case_converter.h"

namespace {

using machine::DateTime;

std::string str(const rt::ShortString& s) {
    return std::string(s.view());
}

// Runs body as a program whose DOS clock starts at `start`, with the text module set up.
template <class F>
void atTime(const DateTime& start, F&& body) {
    auto config = testing_support::virtualConfig();
    config.start = start;
    testing_support::TestMachine tm(config);
    EXPECT_EQ(tm.run([&] {
        rt::runtimeStart();
        tui::startCaseConverter();
        tui::startDateNames();
        body();
    }),
              0);
}

template <class F>
void inProgram(F&& body) {
    atTime(DateTime{}, std::forward<F>(body));
}

TEST(JulianDay, KnownDaysAndTheirWayBack) {
    struct Case {
        int32_t month, day, year, julian;
    };
    const Case cases[] = {
        {1, 1, 2000, 2451545}, {3, 5, 1996, 2450148},   {1, 1, 1980, 2444240},
        {1, 1, 1, 1721426},    {12, 31, 9999, 5373484}, {10, 15, 1582, 2299161},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tui::julianDay(c.month, c.day, c.year), c.julian) << c.year;
        int32_t m = 0, d = 0, y = 0;
        tui::julianToDate(c.julian, m, d, y);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
        EXPECT_EQ(y, c.year);
    }
}

TEST(JulianDay, LeapYearsFollowTheGregorianRules) {
    // 2000 is a leap year, 1900 and 2100 are not.
    EXPECT_EQ(tui::julianDay(3, 1, 2000) - tui::julianDay(2, 29, 2000), 1);
    EXPECT_EQ(tui::julianDay(3, 1, 2000) - tui::julianDay(2, 28, 2000), 2);
    EXPECT_EQ(tui::julianDay(3, 1, 1900) - tui::julianDay(2, 28, 1900), 1);
    EXPECT_EQ(tui::julianDay(3, 1, 2100) - tui::julianDay(2, 28, 2100), 1);
    EXPECT_EQ(tui::julianDay(3, 1, 1996) - tui::julianDay(2, 28, 1996), 2);
    EXPECT_EQ(tui::julianDay(1, 1, 2001) - tui::julianDay(1, 1, 2000), 366);
    EXPECT_EQ(tui::julianDay(1, 1, 1901) - tui::julianDay(1, 1, 1900), 365);
}

TEST(JulianDay, EveryDayOfTheDosYearsGoesThereAndBack) {
    int32_t expected = tui::julianDay(1, 1, 1980);
    const int32_t daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int32_t year = 1980; year <= 2107; ++year) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        for (int32_t month = 1; month <= 12; ++month) {
            const int32_t days = daysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
            for (int32_t day = 1; day <= days; ++day, ++expected) {
                ASSERT_EQ(tui::julianDay(month, day, year), expected);
                int32_t m = 0, d = 0, y = 0;
                tui::julianToDate(expected, m, d, y);
                ASSERT_TRUE(m == month && d == day && y == year) << year << "-" << month;
            }
        }
    }
}

TEST(DayOfWeek, IsTheTrueWeekdayAcrossTheCenturies) {
    struct Case {
        int32_t month, day, year, weekday;
    };
    const Case cases[] = {
        {3, 5, 1996, 2},   {1, 1, 2000, 6},   {1, 1, 1980, 2},   {9, 30, 1996, 1}, {2, 28, 2100, 0},
        {3, 1, 2100, 1},   {12, 31, 2107, 6}, {2, 28, 1900, 3},  {3, 1, 1900, 4},  {1, 1, 1900, 1},
        {10, 15, 1582, 5}, {1, 1, 1, 1},      {12, 22, 2026, 2}, {2, 29, 2000, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tui::dayOfWeek(tui::julianDay(c.month, c.day, c.year)), c.weekday)
            << c.year << "-" << c.month << "-" << c.day;
    }
    // Day numbers before day 0 still give a weekday in 0..6.
    EXPECT_EQ(tui::dayOfWeek(0), 1);
    EXPECT_EQ(tui::dayOfWeek(-1), 0);
    EXPECT_EQ(tui::dayOfWeek(-7), 1);
}

TEST(DayOfWeek, FollowsTheDaysOneByOne) {
    int32_t previous = tui::dayOfWeek(tui::julianDay(1, 1, 1800));
    for (int32_t j = tui::julianDay(1, 2, 1800); j <= tui::julianDay(12, 31, 2200); ++j) {
        const int32_t weekday = tui::dayOfWeek(j);
        ASSERT_EQ(weekday, (previous + 1) % 7) << j;
        previous = weekday;
    }
}

TEST(DateNames, NamesAndTheirFallbacks) {
    inProgram([] {
        EXPECT_EQ(str(tui::monthName(1)), "January");
        EXPECT_EQ(str(tui::monthName(9)), "September");
        EXPECT_EQ(str(tui::monthName(12)), "December");
        EXPECT_EQ(str(tui::monthName(0)), "January");
        EXPECT_EQ(str(tui::monthName(13)), "January");
        EXPECT_EQ(str(tui::dayName(0)), "Sunday");
        EXPECT_EQ(str(tui::dayName(3)), "Wednesday");
        EXPECT_EQ(str(tui::dayName(6)), "Saturday");
        EXPECT_EQ(str(tui::dayName(7)), "Sunday");
        EXPECT_EQ(str(tui::dayName(255)), "Sunday");
        tui::dateNames->setMonth(2, "A month name that is far too long");
        EXPECT_EQ(str(tui::monthName(2)), "A month name that is");
    });
}

TEST(DateText, TheFourForms) {
    inProgram([] {
        const int32_t march5 = tui::julianDay(3, 5, 1996);
        EXPECT_EQ(str(tui::dateText(march5, false, false)), "Mar 5, 1996");
        EXPECT_EQ(str(tui::dateText(march5, true, false)), "March 5, 1996");
        EXPECT_EQ(str(tui::dateText(march5, false, true)), "Tue Mar 5, 1996");
        EXPECT_EQ(str(tui::dateText(march5, true, true)), "Tuesday March 5, 1996");
        const int32_t september30 = tui::julianDay(9, 30, 1996);
        EXPECT_EQ(str(tui::dateText(september30, true, true)), "Monday September 30, 1996");
        EXPECT_EQ(str(tui::dateText(september30, false, true)), "Mon Sep 30, 1996");
        EXPECT_EQ(str(tui::dateText(tui::julianDay(5, 1, 2026), false, false)), "May 1, 2026");
    });
}

TEST(DateText, TodayComesFromTheDosClock) {
    atTime(DateTime{1996, 3, 5, 14, 7, 0, 0}, [] {
        EXPECT_EQ(tui::todayJulian(), 2450148);
        EXPECT_EQ(str(tui::dateText(tui::todayJulian(), false, false)), "Mar 5, 1996");
    });
    atTime(DateTime{2107, 12, 31, 23, 0, 0, 0}, [] {
        EXPECT_EQ(str(tui::dateText(tui::todayJulian(), true, true)), "Saturday December 31, 2107");
    });
}

TEST(CurrentTimeText, TwelveHourClock) {
    struct Case {
        uint8_t hour, minute, second;
        const char* text;
    };
    const Case cases[] = {
        {14, 7, 0, " 2:07:00 p.m."},   {9, 5, 3, "9:05:03 a.m."},     {0, 30, 0, "12:30:00 a.m."},
        {12, 0, 0, "12:00:00 p.m."},   {23, 59, 59, "11:59:59 p.m."}, {12, 30, 15, "12:30:15 p.m."},
        {0, 0, 0, "12:00:00 a.m."},    {13, 0, 0, " 1:00:00 p.m."},   {1, 0, 0, "1:00:00 a.m."},
        {10, 10, 10, "10:10:10 a.m."}, {11, 59, 59, "11:59:59 a.m."}, {22, 0, 9, "10:00:09 p.m."},
    };
    for (const Case& c : cases) {
        atTime(DateTime{1996, 3, 5, c.hour, c.minute, c.second, 50},
               [&] { EXPECT_EQ(str(tui::currentTimeText()), c.text); });
    }
}

}  // namespace
