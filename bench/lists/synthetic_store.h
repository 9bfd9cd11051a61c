#pragma once

#include <cstdint>
#include <filesystem>

#include "store/market.h"

namespace hf::bench {

// Fills a market of AppDir with generated stocks: a name table of `stocks` codes and a day
// file of `days` records each, of which the newest `realDays` hold generated prices,
// indicator values, signals and marks. The older records are left as a hole in the file
// (zeros, no disk space), which the lists and the chart never read.
void makeSyntheticMarket(const std::filesystem::path& appDir, Market market, int stocks, int days, int realDays,
                         std::uint32_t seed);

}  // namespace hf::bench
