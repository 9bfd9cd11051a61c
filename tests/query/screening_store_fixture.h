/*
 * Test helpers that build one market's store files on disk and read them back for query tests.
 * writeNames and writeDays each create the market's day directory, delete any old file so the
 * result depends only on the given input, then create the file fresh with CreateReadWrite.
 * writeNames stores names at keys counted from 1, and writeDays stores a code's days as records
 * from 1. readDays reads a day file back in full. plainDays makes dated records to pass to
 * writeDays.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/record_file.h"
#include "store/store.h"

namespace hf::test {

// Writes a name table and day files directly, the way the append leaves them.
inline void writeNames(const std::filesystem::path& appDir, Market market,
                       const std::vector<std::pair<std::string, std::string>>& codesAndNames) {
    std::filesystem::create_directories(appDir / dayDirName(market));
    const auto path = appDir / nameTableFileName(market);
    // Removing first means a rerun starts from an empty table instead of leaving keys from an
    // earlier run.
    std::filesystem::remove(path);
    auto table = NameTable::open(path, RecordFile::Access::CreateReadWrite);
    // ASSERT in a void helper returns only from this helper; the calling test keeps running.
    ASSERT_TRUE(table.ok());
    // Keys are 1, 2, 3… in the order of the pairs, so duplicate codes get separate keys.
    std::int64_t k = 1;
    for (const auto& [code, name] : codesAndNames) {
        NameRecord r;
        r.setCode(code);
        r.setName(name);
        ASSERT_TRUE(table->write(k++, r).ok());
    }
}

inline void writeDays(const std::filesystem::path& appDir, Market market, const std::string& code,
                      const std::vector<StockDayRecord>& days) {
    std::filesystem::create_directories(appDir / dayDirName(market));
    const auto path = appDir / dayDirName(market) / (code + ".day");
    std::filesystem::remove(path);
    auto file = DayFile::open(path, RecordFile::Access::CreateReadWrite);
    ASSERT_TRUE(file.ok());
    // An empty list leaves an empty, freshly created day file; otherwise all days are encoded and
    // written as one block starting at record 1.
    if (!days.empty()) {
        ASSERT_TRUE(file->file().write(1, encodeDays(days)).ok());
    }
}

inline std::vector<StockDayRecord> readDays(const std::filesystem::path& appDir, Market market,
                                            const std::string& code) {
    auto file = DayFile::open(appDir / dayDirName(market) / (code + ".day"), RecordFile::Access::ReadOnly);
    EXPECT_TRUE(file.ok());
    if (!file) return {};
    // Reads records 1 to count(), which is every record; a failed open or read records a non-fatal
    // failure and returns an empty vector.
    auto days = file->readRange(1, file->count());
    EXPECT_TRUE(days.ok());
    return days ? *days : std::vector<StockDayRecord>{};
}

// n days from 20240101 on, numbered dates, every other field 0.
inline std::vector<StockDayRecord> plainDays(int n) {
    std::vector<StockDayRecord> days(static_cast<std::size_t>(n));
    // For example, n = 3 gives dates 20240101, 20240102 and 20240103.
    for (int i = 0; i < n; ++i) days[static_cast<std::size_t>(i)].Date = 20240101 + i;
    return days;
}

}  // namespace hf::test
