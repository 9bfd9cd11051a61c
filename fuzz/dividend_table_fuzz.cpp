// Dividend tables (分红送配) on damaged input: the input is the whole table as import-events reads
// it (after decoding), with a file name that names no stock. Either it is refused with a reason,
// or every event it gives is one a real corporate action can be, and each goes through the
// events files' own line layout and back unchanged. Reading it twice gives the same events.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "import/dividend_tables.h"
#include "store/events_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hf;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto table = parseDividendTable(text, "table");
    const auto again = parseDividendTable(text, "table");
    fuzz::check(table.ok() == again.ok(), "a second read of the table decided otherwise");
    if (!table) {
        fuzz::check(!table.error().message().empty(), "a refusal without a reason");
        return 0;
    }
    fuzz::check(table->events.size() == again->events.size(), "a second read gave other events");
    for (std::size_t i = 0; i < table->events.size(); ++i) {
        const ExRightsEvent& e = table->events[i].event;
        fuzz::check(e == again->events[i].event, "a second read gave another event");
        fuzz::check(!valueOutOfBounds(e), "an event beyond what a corporate action can be");
        const auto back = parseEventLine(eventLine(e));
        fuzz::check(back && *back == e, "an event that does not go through the events file's layout: " + eventLine(e));
    }
    return 0;
}
