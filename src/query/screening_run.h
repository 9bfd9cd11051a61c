#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "query/condition_eval.h"
#include "query/formula_messages.h"
#include "query/result_list.h"
#include "store/mark_index.h"
#include "store/market.h"

namespace hf {

// One listed stock with its hit days, in date order.
struct ScreenedStock {
    ResultRecord entry;
    std::vector<std::int64_t> recordNumbers;
    std::vector<std::int32_t> dates;
};

struct ScreeningOutcome {
    std::vector<ScreenedStock> listed;  // in name table order
    std::int64_t stocks = 0;            // name table records
    std::int64_t evaluated = 0;         // stocks with more than N records
    std::int64_t scannedFiles = 0;      // day files read whole to find old marks
    std::int64_t trustedFiles = 0;      // day files whose old marks came from the mark index
    std::int64_t summarizedFiles = 0;   // day files not opened: window from the window summary, marks unchanged
};

struct ScreeningOptions {
    // Use (and keep) the index of the marks the last run wrote, so unmarked history is not
    // read again, and the window summary, so a stock whose marks stay as they are is screened
    // without opening its day file. Without them every day file of the market is read whole.
    bool useMarkIndex = true;
    // Threads that read and evaluate stocks ahead of the one being marked; nothing: one per
    // processor. 0 does everything on the calling thread. The files and lists written are the
    // same either way.
    std::optional<std::size_t> threads;
};

// What a run needs: the compiled formula and the search window (raised to the largest day
// count). Refused, with the message for the user, when a day count or the window does not fit
// in one byte or a switched-on condition names an operand it does not offer; nothing has been
// cleared or written then.
struct RunPlan {
    ScreeningSettings settings;
    SearchWindow window;
};
Result<RunPlan> planRun(const Formula& formula);

// What a screening run asks of each stock: how many of its newest records to read, and which
// of them are hit days. A stock whose file holds more than the window is evaluated.
class StockScreen {
public:
    virtual ~StockScreen() = default;
    // Records to read from the end of a file of count records; 0 when the stock is not evaluated.
    virtual std::int64_t recordsToRead(std::int64_t count, std::string_view code) const = 0;
    // The hit days among records (the file's newest, of count in all), as positions in records.
    virtual std::vector<std::size_t> hitDays(std::span<const StockDayRecord> records, std::int64_t count,
                                             std::string_view code) const = 0;
    // The same over the records as stored (StockDayRecord::kSize bytes each); by default they
    // are decoded and given to hitDays.
    virtual std::vector<std::size_t> hitDaysOfStored(std::span<const std::byte> records, std::int64_t count,
                                                     std::string_view code) const;
    // Records per stock the window summary keeps for the next run, or 0 for no summary.
    virtual std::size_t summaryRecords() const = 0;
    // How many of each file's newest records to ask for ahead of a run that opens every file
    // (no more than recordsToRead reads); 0 asks for nothing.
    virtual std::int64_t mostRecordsRead() const { return 0; }
};

// The run over one market as below, for any screen: old marks cleared, hit days marked, the
// result list replaced.
Result<ScreeningOutcome> runScreening(const std::filesystem::path& appDir, Market market, const StockScreen& screen,
                                      const std::function<void()>& yield = {}, ScreeningOptions options = {});

// The screening run over one market: clears the marks of the previous run in every stock of
// the name table, evaluates each stock with more than n records over its last n records, marks
// the hit days (ScreenMark = 1, in place) and replaces the result list with the listed stocks.
// yield runs once per stock. n must lie in 1 .. 255.
Result<ScreeningOutcome> runScreening(const std::filesystem::path& appDir, Market market,
                                      const ScreeningSettings& settings, long long n,
                                      const std::function<void()>& yield = {}, ScreeningOptions options = {});

}  // namespace hf
