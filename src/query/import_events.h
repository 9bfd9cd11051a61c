#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "store/events_file.h"
#include "store/market.h"
#include "store/security_code.h"
#include "store/store.h"

namespace hf {

struct EventImport {
    struct PerMarket {
        Market market;
        std::size_t total = 0;     // events in the market's file afterwards
        std::size_t added = 0;     // stock and day not there before
        std::size_t replaced = 0;  // an event of the same stock and day replaced
    };
    std::vector<PerMarket> markets;
    std::size_t beijingLines = 0;  // lines of Beijing stocks, left out
};

// Reads a CSV of events (a header line "code,date,..." may lead; blank lines are skipped) and
// merges them into the markets' events files: an event of a stock and day already there is
// replaced. The market of a code is the one of store/security_code.h; lines of Beijing stocks are
// left out and counted, a code whose market cannot be told refuses the file. A line that is no
// event refuses the whole file, naming its line; nothing is written.
Result<EventImport> importEvents(const Store& store, const std::filesystem::path& csv);

}  // namespace hf
