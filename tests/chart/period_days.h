#pragma once

#include <cstdint>
#include <vector>

#include "store/day_record.h"

namespace hf::test {

// A day with its prices (thousandths of a yuan), volume and amount; every other field 0.
inline StockDayRecord bar(std::int32_t date, std::int32_t open, std::int32_t high, std::int32_t low, std::int32_t close,
                          std::int32_t volume, std::int32_t amount) {
    StockDayRecord d;
    d.Date = date;
    d.Open = open;
    d.High = high;
    d.Low = low;
    d.Close = close;
    d.Volume = volume;
    d.Amount = amount;
    return d;
}

// Mon 30 and Tue 31 Dec 2024; 1 Jan a holiday; Thu 2 and Fri 3 Jan; a suspension until Fri 24
// Jan; no day in the week of 27 Jan; Mon 3 and Tue 4 Feb, the unfinished current week and month.
inline std::vector<StockDayRecord> yearEndDays() {
    return {
        bar(20241230, 10000, 10500, 9800, 10200, 100, 1000),  bar(20241231, 10200, 10800, 10100, 10700, 200, 2100),
        bar(20250102, 10700, 11000, 10600, 10650, 150, 1600), bar(20250103, 10650, 10700, 10300, 10400, 120, 1250),
        bar(20250124, 10400, 10900, 10350, 10800, 300, 3200), bar(20250203, 10800, 11200, 10700, 11100, 250, 2750),
        bar(20250204, 11100, 11150, 10500, 10600, 180, 1950),
    };
}

}  // namespace hf::test
