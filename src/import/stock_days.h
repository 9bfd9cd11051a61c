#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"
#include "import/client_day_file.h"
#include "import/day_deriver.h"
#include "import/source_bar.h"
#include "query/signal_formula.h"
#include "store/day_record.h"
#include "store/record_file.h"

namespace hf {

// Sorts bars by date and drops later bars of a date already met (the first in source order
// is kept). Returns how many were dropped.
std::int64_t sortAndDropRepeatedDates(std::vector<SourceBar>& bars);

// A value of a bar above a stored Long's range, stored at the limit instead.
struct ValueAtLimit {
    std::int32_t date = 0;
    const char* field = "";  // its Chinese name, 成交额 …
    std::int64_t value = 0;  // as the source gives it, in the store's units
};

// The stored day of a bar (Date .. Volume; the rest 0). A value above a stored Long's range is
// stored at the limit (kLongLimit, shown with "≥") and named in atLimit, never wrapped, so the
// day and the rest of the stock still arrive; a negative value is an error naming it.
Result<StockDayRecord> storedDayOf(const SourceBar& bar, std::vector<ValueAtLimit>* atLimit = nullptr);

// "600000 20241008 的成交额 2200000000 超出存储范围，按上限 2147483647 存入": one line of the report.
std::string atLimitText(const std::string& code, const ValueAtLimit& v);

// A day whose source gives a pre-close (its reference price) other than the close of the day
// stored before it: an ex-rights day, or the source's rounding.
struct PreCloseDifference {
    std::int32_t date = 0;
    double previousClose = 0;  // yuan
    double preClose = 0;       // yuan
};

struct MergeCounts {
    std::int64_t stored = 0;      // new days written
    std::int64_t duplicates = 0;  // days already stored
    std::int64_t derived = 0;     // days whose derived fields were computed (new and refreshed)
    std::vector<PreCloseDifference> preCloseDifferences;
    std::vector<std::int32_t> insertedDates;  // new days stored before the newest stored day
    // The file's stamp before the new days went to its end, when that is all that changed in
    // an existing file (for the screening indexes, store/extended_files.h).
    std::optional<FileStamp> extendedFrom;
};

// One stock's day file while new days are merged into it. The derived fields of a new day are
// computed from the days before it, stored or new, so that a history imported at once and the
// same history imported piece by piece store the same bytes.
class StockDays final {
public:
    // signal, when given, is the chosen signal formula: the new days (and the days after them
    // in a rewrite) get their SignalFlag from it. It must outlive the object.
    static Result<StockDays> open(const std::filesystem::path& path, const SignalFormula* signal = nullptr);

    StoredSpan span() const { return m_span; }
    const std::filesystem::path& path() const { return m_path; }

    // Merges bars sorted by date without repeated dates. Days later than the newest stored day
    // are appended after reading only the stored tail; a day that goes before it makes one
    // whole rewrite of the file (write beside, rename over), in which the stored days whose
    // window now holds a new day get their derived fields computed again. The stock's
    // ex-rights events decide the reference prices and carry earlier prices (DayDeriver).
    Result<MergeCounts> merge(std::span<const StockDayRecord> days, std::span<const std::optional<float>> refPrices,
                              const StockEventContext& context);

private:
    StockDays() = default;
    Result<MergeCounts> appendLater(std::span<const StockDayRecord> days,
                                    std::span<const std::optional<float>> refPrices, const StockEventContext& context);
    Result<MergeCounts> rewriteMerged(std::span<const StockDayRecord> days,
                                      std::span<const std::optional<float>> refPrices, const StockEventContext& context,
                                      bool recountAll);

    std::filesystem::path m_path;
    const SignalFormula* m_signal = nullptr;
    std::optional<DayFile> m_file;
    std::int64_t m_count = 0;
    std::vector<StockDayRecord> m_tail;  // the newest stored days, up to the longest window
    StoredSpan m_span;
};

// Derives again the days of a stored stock that events of the given dates touch: the first
// day on or after each date (its reference price and change), the 29 after it (their levels)
// and every day from it on (the crossings of the 10-day line), replacing the day file
// atomically when a byte changed. With a signal formula, every day's SignalFlag is worked out
// again (the levels and the adjusted basis it reads have changed). Returns the days derived
// again; a missing day file has none.
Result<std::int64_t> rederiveForEvents(const std::filesystem::path& dayFile, const StockEventContext& context,
                                       std::span<const std::int32_t> eventDates, const SignalFormula* signal = nullptr);

}  // namespace hf
