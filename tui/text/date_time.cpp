#include "tui/text/date_time.h"

#include "runtime/heap.h"
#include "runtime/system.h"
#include "tui/text/string_utils.h"

namespace tui {

DateNames* dateNames = nullptr;

void DateNames::Name::set(const rt::ShortString& text) {
    length = text.length() < maxNameLength ? text.length() : maxNameLength;
    for (uint8_t i = 0; i < length; ++i)
        chars[i] = text[i];
}

void DateNames::init() {
    static constexpr const char* monthNames[12] = {"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
    static constexpr const char* weekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                    "Thursday", "Friday", "Saturday"};
    for (uint8_t m = 1; m <= 12; ++m)
        setMonth(m, monthNames[m - 1]);
    for (uint8_t d = 0; d <= 6; ++d)
        setWeekday(d, weekdayNames[d]);
}

rt::ShortString DateNames::month(uint8_t month) const {
    return months_[month >= 1 && month <= 12 ? month - 1 : 0].text();
}

rt::ShortString DateNames::weekday(uint8_t weekday) const {
    return weekdays_[weekday <= 6 ? weekday : 0].text();
}

void DateNames::setMonth(uint8_t month, const rt::ShortString& name) {
    if (month >= 1 && month <= 12)
        months_[month - 1].set(name);
}

void DateNames::setWeekday(uint8_t weekday, const rt::ShortString& name) {
    if (weekday <= 6)
        weekdays_[weekday].set(name);
}

void startDateNames() {
    dateNames = rt::make<DateNames>();
    dateNames->init();
}

rt::ShortString monthName(uint8_t month) {
    return dateNames->month(month);
}

rt::ShortString dayName(uint8_t weekday) {
    return dateNames->weekday(weekday);
}

// Fliegel and Van Flandern's integer conversions; every division truncates toward zero, as
// the formulas expect.
int32_t julianDay(int32_t month, int32_t day, int32_t year) {
    const int32_t a = month < 3 ? -1 : 0;
    return day - 32075 + 1461 * (year + 4800 + a) / 4 + 367 * (month - 2 - 12 * a) / 12 -
           3 * ((year + 4900 + a) / 100) / 4;
}

void julianToDate(int32_t julian, int32_t& month, int32_t& day, int32_t& year) {
    int32_t l = julian + 68569;
    const int32_t n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    const int32_t i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const int32_t k = 80 * l / 2447;
    day = l - 2447 * k / 80;
    l = k / 11;
    month = k + 2 - 12 * l;
    year = 100 * (n - 49) + i + l;
}

int32_t dayOfWeek(int32_t julian) {
    // Day 0 was a Monday. Counting from the day number itself keeps the Gregorian century
    // rule, so the weekday is right for 1900, 2100 and every other year.
    const int32_t weekday = (julian + 1) % 7;
    return weekday < 0 ? weekday + 7 : weekday;
}

int32_t todayJulian() {
    rt::Registers r;
    r.setAh(0x2A);
    rt::intr(0x21, r);
    return julianDay(r.dh(), r.dl(), r.cx);
}

rt::ShortString dateText(int32_t julian, bool fullNames, bool withWeekday) {
    int32_t month = 0, day = 0, year = 0;
    julianToDate(julian, month, day, year);
    const rt::ShortString rest = " " + intToText(day) + ", " + intToText(year);
    rt::ShortString text = monthName(static_cast<uint8_t>(month));
    if (!fullNames)
        text = text.substr(0, 3);
    text = text + rest;
    if (withWeekday) {
        rt::ShortString weekday = dayName(static_cast<uint8_t>(dayOfWeek(julian)));
        if (!fullNames)
            weekday = weekday.substr(0, 3);
        text = weekday + " " + text;
    }
    return text;
}

namespace {

rt::ShortString twoDigits(uint8_t value) {
    return rt::ShortString(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
}

}  // namespace

rt::ShortString currentTimeText() {
    rt::Registers r;
    r.setAh(0x2C);
    rt::intr(0x21, r);
    const uint8_t hour = r.ch();
    rt::ShortString hourText;
    if (hour == 0 || hour == 12) {
        hourText = "12";
    } else if (hour < 12) {
        hourText = intToText(hour);
    } else {
        hourText = justifyRight(intToText(hour - 12), 2, ' ');
    }
    const char* suffix = hour < 12 ? " a.m." : " p.m.";
    return hourText + ":" + twoDigits(r.cl()) + ":" + twoDigits(r.dh()) + suffix;
}

}  // namespace tui
