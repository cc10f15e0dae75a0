#pragma once
#include <cstdint>

#include "runtime/short_string.h"

namespace tui {

// The English names of the months (1..12) and weekdays (0 Sunday .. 6 Saturday).
class DateNames {
  public:
    static constexpr uint8_t maxNameLength = 20;

    void init();

    // Out-of-range numbers give January and Sunday.
    rt::ShortString month(uint8_t month) const;
    rt::ShortString weekday(uint8_t weekday) const;
    // Names longer than 20 characters are cut.
    void setMonth(uint8_t month, const rt::ShortString& name);
    void setWeekday(uint8_t weekday, const rt::ShortString& name);

  private:
    // Stored with a length byte, like a short string of 20 characters, to keep the object small.
    struct Name {
        uint8_t length;
        char chars[maxNameLength];
        void set(const rt::ShortString& text);
        rt::ShortString text() const { return rt::ShortString(chars, length); }
    };
    Name months_[12];
    Name weekdays_[7];
};

// The program's date names, made on the run-time heap by startDateNames().
extern DateNames* dateNames;
void startDateNames();

rt::ShortString monthName(uint8_t month);
rt::ShortString dayName(uint8_t weekday);

// Julian day numbers (1 January 2000 is 2451545), exact for the Gregorian years 1 to 9999.
int32_t julianDay(int32_t month, int32_t day, int32_t year);
void julianToDate(int32_t julian, int32_t& month, int32_t& day, int32_t& year);
// 0 Sunday .. 6 Saturday.
int32_t dayOfWeek(int32_t julian);

// Today by the DOS clock.
int32_t todayJulian();
// "Mar 5, 1996", "March 5, 1996", "Tue Mar 5, 1996" or "Tuesday March 5, 1996".
rt::ShortString dateText(int32_t julian, bool fullNames, bool withWeekday);
// The DOS time of day on a 12-hour clock: "9:05:03 a.m.", " 2:07:00 p.m.", "12:30:00 a.m.".
rt::ShortString currentTimeText();

}  // namespace tui
