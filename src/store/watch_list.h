#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "store/market.h"
#include "store/store.h"

namespace hf {

// The user's watch list (自选股), "hfzxg.txt" in AppDir: one stock per line, its market tag and
// code ("sh600519"), in the user's order; see docs/chart-files.md.
inline constexpr const char* kWatchListFileName = "hfzxg.txt";

struct WatchEntry {
    Market market = Market::Shanghai;
    std::string code;  // trimmed
    bool operator==(const WatchEntry&) const = default;
};

// The entries in order; a missing file is an empty list. Blank lines are skipped, a line that
// names no stock is reported with its number.
Result<std::vector<WatchEntry>> readWatchList(const Store& store);
// Replaces the file atomically.
Status writeWatchList(const Store& store, std::span<const WatchEntry> entries);

// "sh600519" for an entry, and back ("sh" or "sz", then a code that can name a day file).
std::string watchEntryText(const WatchEntry& entry);
std::optional<WatchEntry> parseWatchEntry(std::string_view text);

}  // namespace hf
