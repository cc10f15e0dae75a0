#include "machine/core/clock.h"

#include <ctime>

namespace machine {

// Howard Hinnant's days-from-civil algorithm: proleptic Gregorian calendar.
int64_t daysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

namespace {
constexpr uint64_t usPerDay = 86'400'000'000ull;
}

Clock::Clock(bool isVirtual, const DateTime& start)
    : virtual_(isVirtual), startSteady_(std::chrono::steady_clock::now()) {
    if (virtual_) {
        startEpochDay_ = daysFromCivil(start.year, start.month, start.day);
        startUsOfDay_ =
            ((start.hour * 60ull + start.minute) * 60ull + start.second) * 1'000'000ull +
            start.hundredths * 10'000ull;
        return;
    }
    const auto wall = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&t, &local);
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(wall.time_since_epoch()).count() %
        1'000'000;
    startEpochDay_ = daysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                   static_cast<unsigned>(local.tm_mday));
    startUsOfDay_ = ((local.tm_hour * 60ull + local.tm_min) * 60ull + local.tm_sec) * 1'000'000ull +
                    static_cast<uint64_t>(us);
}

uint64_t Clock::elapsedUs() const {
    if (virtual_)
        return virtualUs_;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - startSteady_)
                                     .count());
}

void Clock::advance(uint64_t us) {
    if (virtual_)
        virtualUs_ += us;
}

uint64_t Clock::usSinceMidnight() const {
    return (startUsOfDay_ + elapsedUs()) % usPerDay;
}

uint64_t Clock::midnightsPassed() const {
    return (startUsOfDay_ + elapsedUs()) / usPerDay;
}

DateTime Clock::now() const {
    const uint64_t total = startUsOfDay_ + elapsedUs();
    const int64_t day = startEpochDay_ + static_cast<int64_t>(total / usPerDay);
    uint64_t rest = total % usPerDay;
    DateTime dt;
    int y;
    unsigned m, d;
    civilFromDays(day, y, m, d);
    dt.year = static_cast<uint16_t>(y);
    dt.month = static_cast<uint8_t>(m);
    dt.day = static_cast<uint8_t>(d);
    dt.hundredths = static_cast<uint8_t>((rest / 10'000) % 100);
    rest /= 1'000'000;
    dt.second = static_cast<uint8_t>(rest % 60);
    dt.minute = static_cast<uint8_t>((rest / 60) % 60);
    dt.hour = static_cast<uint8_t>(rest / 3600);
    return dt;
}

}  // namespace machine
