#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "store/day_record.h"
#include "store/market.h"

namespace hf::test {

// Writes small stores for list and chart tests: name tables and day files, record by record.
class StoreBuilder {
public:
    explicit StoreBuilder(std::filesystem::path appDir);

    // Appends a name record (code and name as UTF-8; blank padded as stored).
    StoreBuilder& name(Market market, const std::string& code, const std::string& name);
    // Replaces the day file of a code with the records.
    StoreBuilder& days(Market market, const std::string& code, const std::vector<StockDayRecord>& days);
    // A day file of length 0.
    StoreBuilder& emptyDays(Market market, const std::string& code);

    const std::filesystem::path& appDir() const { return m_appDir; }

private:
    std::filesystem::path m_appDir;
};

// A plain day: date 20000000 + index, prices around 10 yuan.
StockDayRecord plainDay(int index);
// n plain days, numbered from 1.
std::vector<StockDayRecord> plainDays(int n);
// n plain days dated on the weekdays from firstDate (yyyymmdd) on: day i (from 0) opens at
// 10.00 yuan + i fen, closes 0.05 above, ranges from 0.10 below the open to 0.20 above it, trades
// 1000 + i lots for (1000 + i) thousand yuan.
std::vector<StockDayRecord> weekdayDays(std::int32_t firstDate, int n);

}  // namespace hf::test
