#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "query/result_list.h"
#include "store/full_names.h"
#include "store/store.h"

namespace hf {

// A result list as a spreadsheet file: UTF-8 with a byte-order mark (so spreadsheet programs
// read the Chinese titles right), comma separated, one row per stock in list order with the
// columns 市场, 代码 (written ="000001" so spreadsheets keep the zeros), 名称 (the whole name from
// the full-name table), the sort key under its title when the list has one, and the newest day's
// 日期, 收盘 (three decimals for a fund, "≥" before a close stored at its limit) and 涨跌幅 (empty
// for a stock without data). Every other cell goes through csvCell, so a name never runs as a
// formula.
std::string listCsvText(const Store& store, std::span<const ResultRecord> records, std::string_view sortKeyTitle = {});
// Writes the text above to file, replacing it atomically.
Status exportListCsv(const Store& store, std::span<const ResultRecord> records, const std::filesystem::path& file,
                     std::string_view sortKeyTitle = {});

// The name a user reads for a listed stock: the whole name where the full-name table keeps one.
std::string shownName(const FullNames& fullNames, const ResultRecord& record);

// A stock code for the 代码 column: ="000001" for a code of letters and digits.
std::string codeField(std::string_view code);

}  // namespace hf
