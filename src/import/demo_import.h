#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "import/import_record.h"

namespace hf {

// Settings of a generated import file of sample market data.
struct DemoImportOptions {
    int stocks = 60;                // stocks besides the two index records
    int days = 250;                 // trading days (weekdays) from start on
    std::int32_t start = 20230103;  // first date, yyyymmdd (moved to the next weekday)
    std::uint64_t seed = 1;
};

// A realistic import: per trading day one record for 上证指数 (999999, market 1), one for
// 深证成指 (399001, market 2) and one per stock, half of them Shanghai (600xxx, 601xxx,
// 603xxx), half Shenzhen (000xxx, 002xxx, 300xxx), with GBK names, random-walk prices and the
// indicator fields derived from them. The same options always give the same records.
std::vector<ImportRecord> makeDemoImport(const DemoImportOptions& options);
// The number of records makeDemoImport gives.
std::int64_t demoImportRecords(const DemoImportOptions& options);
// Writes the same records as makeDemoImport to path a day at a time (never the whole file in
// memory), replacing it atomically; refused when the disk cannot hold it.
Status writeDemoImport(const std::filesystem::path& path, const DemoImportOptions& options);

// Writes the records as an import file (replacing any file of that name whole).
Status writeImportFile(const std::filesystem::path& path, const std::vector<ImportRecord>& records);

// The weekday dates from start on (start itself when it is a weekday).
std::vector<std::int32_t> tradingDays(std::int32_t start, int count);

// True for a real calendar date yyyymmdd.
bool isValidDate(std::int32_t yyyymmdd);

}  // namespace hf
