#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "store/market.h"
#include "store/store.h"

namespace hf {

// Days dated after tomorrow: never stored (newestStorableDate in base/numbers.h), and removed
// from a store that took them before.

struct TrimSummary {
    std::int64_t files = 0;  // day files rewritten
    std::int64_t days = 0;   // day records removed
};

// Removes the days dated after `after` from a stock's day file, in one atomic rewrite (write
// beside, fsync, rename, fsync the folder); a file whose newest day is not after it is only
// read at its end. The days kept are unchanged: their derived fields look only back. A stock
// without a day file is an error of kind NotFound.
Result<TrimSummary> trimStockDays(const Store& store, Market market, std::string_view code, std::int32_t after);

// The same for every day file of the market.
Result<TrimSummary> trimMarketDays(const Store& store, Market market, std::int32_t after);

// The command a user runs to remove a stock's days after today: "hefeng-cli trim sh 600000
// --after 20261213".
std::string trimCommandText(Market market, std::string_view code);

// The report of records of an import file dated after `newest`, left out.
std::string futureRecordsText(std::int64_t records, std::int32_t newest);

}  // namespace hf
