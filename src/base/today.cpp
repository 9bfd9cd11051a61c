/*
 * Reads the system clock in local time. TodayText formats it as yyyymmdd text, and
 * newestStorableDate builds the same yyyymmdd value as an integer for the moment one day ahead.
 */
#include <ctime>

#include "base/numbers.h"

namespace hf {

std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", &local);
    return buf;
}

std::int32_t newestStorableDate() {
    const std::time_t tomorrow = std::time(nullptr) + 24 * 60 * 60;
    std::tm local{};
    localtime_r(&tomorrow, &local);
    // tm_year counts from 1900 and tm_mon from 0, so both are corrected before packing year*10000
    // + month*100 + day.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

}  // namespace hf
