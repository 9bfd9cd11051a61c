#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "store/day_record.h"
#include "store/events_file.h"
#include "store/store.h"

namespace hf {

// The ex-rights events a stock's stored days imply: a day whose RefPrice is neither 0 nor the
// close stored before it holds a source's pre-close, and one below that close is an ex-rights
// day (the rule of impliedEvent), the same event the import recorded when it stored the day.
std::vector<ExRightsEvent> eventsImpliedByStoredDays(const std::string& code, std::span<const StockDayRecord> days);

// An import of daily bars records the events its sources imply after the days that imply them.
// The pending mark (in the registry of AppDir files) stands from before its first day is stored
// until those events are safely written: a mark found at the start of the next import means one
// was stopped in between, and the events of every day file written since the mark was made are
// recovered from the stored days.
inline constexpr const char* kPendingMarkName = "hfevents.pending";
class ImpliedEventsGuard final {
public:
    explicit ImpliedEventsGuard(const Store& store) : m_store(store) {}

    // Refuses a damaged events file before anything is stored; recovers the events of an
    // import that was stopped; then sets the mark. Returns how many events were recovered.
    Result<std::size_t> begin();
    // Removes the mark once the events are written and flushed.
    Status end();

private:
    std::filesystem::path markPath() const;
    const Store& m_store;
};

}  // namespace hf
