#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "store/market.h"

namespace hf::bench {

// One generated stock: its market, code, name and number of stored days.
struct ScaleStock {
    Market market;
    std::string code;
    std::string nameUtf8;
    int days;
};

// The stocks of a generated market of `stocks` stocks, half in each market, with history
// lengths spread like real listings: a tenth over 7,000 days, half under 2,500 (times
// lengthScale, at least 30 days).
std::vector<ScaleStock> scaleStocks(int stocks, double lengthScale, std::uint32_t seed);

// Writes a whole store under appDir directly in the store format: both name tables and one day
// file per stock, every stock ending on the same last trading day. Returns the records written.
std::int64_t writeScaleStore(const std::filesystem::path& appDir, const std::vector<ScaleStock>& stocks,
                             std::uint32_t seed);

// The store of `stocks` generated stocks (seed 1) under appDir, written unless a name table is
// already there; says on stdout how long the writing took.
void ensureScaleStore(const std::filesystem::path& appDir, int stocks, double lengthScale);

// The trading days (weekdays) that end on the generated store's last day, count of them.
std::vector<std::int32_t> scaleCalendar(int count);

}  // namespace hf::bench
