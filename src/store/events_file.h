#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "store/market.h"
#include "store/store.h"

namespace hf {

// One ex-rights / ex-dividend day (除权除息) of a stock, in the units exchanges announce:
// per 10 shares, cash in yuan, bonus and transfer shares, rights shares at rights price.
struct ExRightsEvent {
    std::string code;
    std::int32_t date = 0;  // yyyymmdd, the first day traded ex-rights
    double cashPer10 = 0;
    double bonusPer10 = 0;
    double transferPer10 = 0;
    double rightsPer10 = 0;
    double rightsPrice = 0;
    bool operator==(const ExRightsEvent&) const = default;
};

// The events of one market, "shcqcx.csv" / "szcqcx.csv" in AppDir: a header line, then one
// line per event "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price",
// ordered by code and date, at most one event per stock and day; see docs/chart-files.md.
const char* eventsFileName(Market market);
inline constexpr std::string_view kEventsHeader =
    "code,date,cash_per10,bonus_per10,transfer_per10,rights_per10,rights_price";

// Every event of a market; a missing file has none.
Result<std::vector<ExRightsEvent>> readEvents(const Store& store, Market market);
// Replaces the market's file atomically with the events, sorted by code and date.
Status writeEvents(const Store& store, Market market, std::vector<ExRightsEvent> events);

// Merges events into the market's file by stock and day, replacing it atomically once: an
// incoming event of a stock and day already there replaces it (Replace, events given by the
// user) or leaves it (Keep, events only implied by a data source).
enum class EventMerge { Replace, Keep };
struct EventMergeCounts {
    std::size_t total = 0;     // events in the market's file afterwards
    std::size_t added = 0;     // stock and day not there before
    std::size_t replaced = 0;  // an event of the same stock and day replaced
    std::size_t kept = 0;      // an event of the same stock and day kept (Keep)
};
Result<EventMergeCounts> mergeEvents(const Store& store, Market market, std::vector<ExRightsEvent> events,
                                     EventMerge rule);

// The events of one stock within a market's events sorted by code and date.
std::span<const ExRightsEvent> eventsOfStock(std::span<const ExRightsEvent> sorted, std::string_view code);

// What a real corporate action can be, per 10 shares: cash 0 to 1,000 yuan, bonus and transfer
// shares 0 to 100 each, rights shares 0 to 10 at a price above 0 and at most 1,000 yuan (0 when
// there are no rights shares). The column of the first value outside them, or nothing.
struct EventBound {
    const char* column;  // the events file's column name
    const char* what;    // the bound, as a user reads it
};
std::optional<EventBound> valueOutOfBounds(const ExRightsEvent& event);
// The message for such a value: "cash_per10 为 3000000000，超出范围（…）".
std::string outOfBoundsText(const EventBound& bound, std::string_view column, double value);

// One line of the layout above (without its end), or nothing when it is not one: a code that
// can name a day file, an eight-digit date, five finite numbers within the bounds above.
std::optional<ExRightsEvent> parseEventLine(std::string_view line);
// The same, saying why a line is none: "不是除权除息记录" or the value out of bounds.
Result<ExRightsEvent> readEventLine(std::string_view line);
std::string eventLine(const ExRightsEvent& event);

}  // namespace hf
