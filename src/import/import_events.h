#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "store/events_file.h"
#include "store/market.h"
#include "store/store.h"

namespace hf {

struct EventImport {
    struct PerMarket {
        Market market;
        std::size_t total = 0;       // events in the market's file afterwards
        std::size_t added = 0;       // stock and day not there before
        std::size_t replaced = 0;    // an event of the same stock and day replaced
        std::int64_t rederived = 0;  // stored days derived again for the events
    };
    std::vector<PerMarket> markets;
    std::int64_t notCarriedOut = 0;  // rows of a dividend table without an ex-date, left out
    std::int64_t otherMarket = 0;    // rows of markets without a store of ours, left out
};

// Reads a CSV of events — the events files' own layout (a header line "code,date,..." may
// lead; blank lines are skipped) or a dividend table of the open data libraries
// (import/dividend_tables.h) — and merges them into the markets' events files: an event of a
// stock and day already there is replaced. A line that is no event, or a value no corporate
// action can have, refuses the whole file, naming its line (and column); nothing is written.
// Then the stored days the events touch are derived again (one atomic rewrite per stock): a
// run stopped in between is completed by running it again.
Result<EventImport> importEvents(const Store& store, const std::filesystem::path& csv);

}  // namespace hf
