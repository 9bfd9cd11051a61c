/*
 * Removes the day records dated after a cut-off from stock day files, and builds the texts that
 * tell users about such days. trimFile first reads a file's newest day and leaves the file
 * untouched when that day is not after the cut-off. Otherwise it reads every day, keeps those on
 * or before the cut-off in their order, and replaces the file whole. addTrim adds one file's
 * result to the TrimSummary returned by trimStockDays and trimMarketDays.
 */
#include "import/future_days.h"

#include "base/le.h"
#include "base/numbers.h"
#include "store/day_record.h"
#include "store/record_file.h"

namespace hf {
namespace {

constexpr std::size_t kDaySize = StockDayRecord::kSize;

// The days removed from one file.
Result<std::int64_t> trimFile(const std::filesystem::path& path, std::int32_t after) {
    auto file = DayFile::open(path, RecordFile::Access::ReadOnly);
    if (!file) return file.error();
    auto latest = file->latest();
    if (!latest) return latest.error();
    // An empty file, or one whose newest day is on or before the cut-off, returns 0 without being
    // rewritten.
    if (!*latest || (*latest)->Date <= after) return 0;
    std::vector<std::byte> days;
    if (auto s = file->readWindow(1, file->count(), days); !s) return s.error();
    std::vector<std::byte> kept;
    kept.reserve(days.size());
    // Each record's date is read as the little-endian int at its start. For example, with after =
    // 20240105 and days 20240104, 20240105 and 20240108, two are kept and 1 is returned.
    for (std::size_t at = 0; at < days.size(); at += kDaySize)
        if (le::getI32(days.data() + at) <= after)
            kept.insert(kept.end(), days.begin() + static_cast<std::ptrdiff_t>(at),
                        days.begin() + static_cast<std::ptrdiff_t>(at + kDaySize));
    if (auto s = DayFile::replaceWhole(path, kept, true); !s) return s.error();
    return static_cast<std::int64_t>((days.size() - kept.size()) / kDaySize);
}

Status addTrim(TrimSummary& summary, const std::filesystem::path& path, std::int32_t after) {
    auto removed = trimFile(path, after);
    if (!removed) return removed.error();
    // files counts only the files that actually lost days, while days counts every removed record.
    if (*removed > 0) ++summary.files;
    summary.days += *removed;
    return success();
}

}  // namespace

Result<TrimSummary> trimStockDays(const Store& store, Market market, std::string_view code, std::int32_t after) {
    const auto path = store.dayFilePath(market, code);
    if (!path) return refused("股票代码 " + std::string(code) + " 不能作文件名");
    TrimSummary summary;
    if (auto s = addTrim(summary, *path, after); !s) return s.error();
    return summary;
}

std::string trimCommandText(Market market, std::string_view code) {
    // Today's date is the cut-off written into the command.
    return "hefeng-cli trim " + std::string(marketTag(market)) + ' ' + std::string(code) + " --after " + TodayText();
}

std::string futureRecordsText(std::int64_t records, std::int32_t newest) {
    return std::to_string(records) + " 条记录的日期晚于 " + std::to_string(newest) + "，未存入";
}

Result<TrimSummary> trimMarketDays(const Store& store, Market market, std::int32_t after) {
    TrimSummary summary;
    // A code whose path cannot be formed is skipped here, whereas trimStockDays refuses it. The
    // first failing file stops the loop, and files already rewritten stay rewritten.
    for (const std::string& code : store.dayFileCodes(market))
        if (auto path = store.dayFilePath(market, code))
            if (auto s = addTrim(summary, *path, after); !s) return s.error();
    return summary;
}

}  // namespace hf
