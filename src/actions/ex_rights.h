#pragma once

#include <optional>
#include <span>
#include <vector>

#include "store/day_record.h"
#include "store/events_file.h"

namespace hf {

// The price an exchange sets for the first ex-rights day:
// ((previous close − cash per share) + rights price × rights ratio)
//     ÷ (1 + bonus ratio + transfer ratio + rights ratio).
double exRightsReferencePrice(double previousClose, const ExRightsEvent& event);

// The event a data source implies when its pre-close of a day is below the previous close: a
// pure share change that takes the previous close to the pre-close. Nothing when the two differ
// by about half a fen or less (the source's rounding; the margin covers a pre-close read into a
// Single), when the pre-close is the higher (every ex-rights or ex-dividend day lowers the
// price), or when either is not a positive price.
inline constexpr double kPreCloseRounding = 0.0055;
std::optional<ExRightsEvent> impliedEvent(std::string code, std::int32_t date, double previousClose, double preClose);

// Forward-adjusted copies (前复权) of a stock's days, oldest first: every price of a day before
// an event is carried through the event's reference-price rule, so the newest day keeps its
// stored prices and an ex-rights day shows no cliff. Open, High, Low, Close, RefPrice and the
// High/Focus/Low price levels are adjusted, and the amount with them so that the average price
// (amount ÷ volume) is adjusted too; volumes and the other values are kept. On
// an ex-rights day RefPrice becomes the exchange's reference price and ChangeRate the change
// from it. A day whose 30-day window reaches back across an ex-rights day gets its price levels
// and Ed values worked out again from the adjusted days, as the import derives them, so no
// level line jumps after the event. Events of other stocks must not be passed. An adjusted
// price is rounded once, half away from zero, to priceDecimals places on its exact decimal
// value: the chart passes the places it shows (cents; thousandths for a fund), the stored
// levels' rule keeps thousandths.
std::vector<StockDayRecord> forwardAdjusted(std::span<const StockDayRecord> days, std::span<const ExRightsEvent> events,
                                            int priceDecimals = 3);

}  // namespace hf
