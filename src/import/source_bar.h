#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/market.h"

namespace hf {

// One day of one stock as a source delivers it, already in the units of the store but still
// wide enough to tell a value that does not fit a stored Long.
struct SourceBar {
    std::int32_t date = 0;  // yyyymmdd
    std::int64_t open = 0;  // thousandths of a yuan
    std::int64_t high = 0;
    std::int64_t low = 0;
    std::int64_t close = 0;
    std::int64_t volume = 0;        // lots of 100 shares
    std::int64_t amount = 0;        // thousands of yuan
    std::optional<float> refPrice;  // the source's own pre-close (ex-rights reference), in yuan
};

// The days of one stock from one source, in any order.
struct StockBars {
    Market market = Market::Shanghai;
    std::string code;  // six digits
    std::string name;  // UTF-8, empty when the source names none
    std::vector<SourceBar> bars;
};

}  // namespace hf
