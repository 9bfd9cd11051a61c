#pragma once

#include <array>
#include <string>

#include "store/absent_values.h"
#include "store/day_record.h"

namespace hf {

// The 31 value labels of the day panel, by label index.
inline constexpr int kPanelValueCount = 31;
using PanelTexts = std::array<std::string, kPanelValueCount>;

// The texts of the panel for one day: prices, indicator values and volume with two decimals,
// the date as digits, the change rate with a percent sign, the average price Amount / Volume × 10
// ("0" without volume); a derived value that does not exist as "—". A value stored at its
// limit (a source value too large to store) is shown with "≥" before it. Prices (the day's, its
// reference price, the 焦点/高价/低价 levels and the average price) are shown with priceDecimals
// decimals: 3 for funds.
PanelTexts dayPanelTexts(const StockDayRecord& day, int priceDecimals = 2);

// The change rate as the import delivers it, in percent: -1.98 gives "-1.98%". (Multiplying
// it by 100 once more, as a percent format would, shows -198.00% for a fall of 1.98%.)
std::string percentText(float changeRate);

// The panel's notice for the day: "除权？请导入分红送配数据" on a suspected ex-rights day (its
// change absent for want of the event), else empty.
inline constexpr const char* kSuspectedExRightsNotice = "除权？请导入分红送配数据";
std::string dayPanelNotice(const StockDayRecord& day);

// What the labels show before a stock is loaded.
PanelTexts designPanelTexts();

// Two decimals of a Single value as it reads in decimal (2.675 gives 2.68, not 2.67 from the
// nearest binary value).
std::string fixedOfSingle(float value, int places = 2);

}  // namespace hf
