#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "store/events_file.h"
#include "store/market.h"
#include "store/store.h"

namespace hf {

// The market and bare code of a code as data sources write it: "sh600000", "600000.SH", or six
// digits alone (6, 9 and 5 Shanghai; 0, 1, 2 and 3 Shenzhen).
struct MarketCode {
    Market market;
    std::string code;
};
std::optional<MarketCode> marketCodeOf(std::string_view text);

struct EventImport {
    struct PerMarket {
        Market market;
        std::size_t total = 0;     // events in the market's file afterwards
        std::size_t added = 0;     // stock and day not there before
        std::size_t replaced = 0;  // an event of the same stock and day replaced
    };
    std::vector<PerMarket> markets;
};

// Reads a CSV of events (a header line "code,date,..." may lead; blank lines are skipped) and
// merges them into the markets' events files: an event of a stock and day already there is
// replaced. A line that is no event refuses the whole file, naming its line; nothing is written.
Result<EventImport> importEvents(const Store& store, const std::filesystem::path& csv);

}  // namespace hf
