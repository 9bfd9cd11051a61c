#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "query/result_list.h"
#include "store/market.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf {

// The order of a market-wide list.
enum class ListOrder {
    NameTable,      // 商品顺序: name table order, every stock listed, with or without data
    ChangeRate,     // 涨跌率排列: latest ChangeRate, largest first
    ReversalCount,  // 反转数排列: latest ReversalCount, smallest first
    VolumeRatio,    // 量比排列: latest VolumeRatio, largest first
};

// The title of a list's sort key column (the CSV export's, the screen's list): empty in name
// table order, which has no key.
std::string_view sortKeyTitle(ListOrder order);

enum class SortDirection { Descending, Ascending };

// Called once per name table record before it is handled (the screens let window events run).
using PerStock = std::function<void()>;

// A stock of a sorted list together with its key as read from the day file.
struct KeyedEntry {
    ResultRecord record;  // record.sortKey holds the key widened to double
    float key = 0;
};

// Orders entries as the result list has always been ordered: each new entry inserted from the
// end of the list, passing every entry it does not compare "<=" to (descending) or ">=" to
// (ascending) in single precision, so equal keys keep their arrival order. A NaN key never
// compares, so a NaN entry passes everything and lands first, and later entries pass over NaN
// entries; the result is exactly that of inserting one entry after the other, computed with
// one stable sort instead of n² record moves.
std::vector<ResultRecord> orderLikeInsertion(std::span<const KeyedEntry> arrivals, SortDirection direction);

// Opens the day file of a stock for reading, or nothing when the stock has no day file (also
// for a code that cannot name a file).
Result<std::optional<DayFile>> openDayFile(const Store& store, Market market, std::string_view code);

// Whether the market's name table exists (a missing one is an empty market, reported by no
// message).
bool nameTableExists(const Store& store, Market market);

// The sort key of a stock whose newest day has no value for it (store/absent_values.h).
inline constexpr double kAbsentSortKey = std::numeric_limits<double>::quiet_NaN();

// The market-wide list of a market in the given order. A missing name table gives an empty
// list; a stock without a day file, or with an empty one, is left out of a sorted list. Stocks
// whose key is absent on their newest day come last, in name table order, with the key
// kAbsentSortKey.
Result<std::vector<ResultRecord>> buildMarketList(const Store& store, Market market, ListOrder order,
                                                  const PerStock& perStock = {});

// A day is a signal day when SignalCode > 0 or SignalFlag > 0.
bool isSignalDay(const StockDayRecord& day);
// First record of the signal window of a day file with n records: the latest 101 records.
std::int64_t signalWindowFirst(std::int64_t n);

// The stocks of a market with a signal day among their latest 101 records, in name table order.
Result<std::vector<ResultRecord>> buildSignalList(const Store& store, Market market, const PerStock& perStock = {});

// Replaces the result list of AppDir with the records (an empty list leaves an empty file).
Status writeResultListOf(const Store& store, std::span<const ResultRecord> records);

}  // namespace hf
