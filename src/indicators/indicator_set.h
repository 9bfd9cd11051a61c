#pragma once

#include <array>
#include <span>

#include "indicators/boll.h"
#include "indicators/kdj.h"
#include "indicators/macd.h"
#include "indicators/series.h"
#include "store/day_record.h"

namespace hf {

// The moving-average periods of the price zone and their order on screen and in output.
inline constexpr std::array<int, 4> kMaPeriods = {5, 10, 20, 60};

// Every standard indicator of a stock, one value per record of its day file: MA 5/10/20/60,
// MACD(12,26,9), KDJ(9,3,3), RSI 6/12/24, BOLL(20,2) on the closes (yuan), and MA5/MA10 of the
// volume.
struct IndicatorSet {
    std::array<Series, 4> ma;  // by kMaPeriods
    Macd macd;
    Kdj kdj;
    std::array<Series, 3> rsi;  // RSI6, RSI12, RSI24
    Boll boll;
    std::array<Series, 2> volumeMa;  // MA5, MA10 of Volume
    std::size_t days = 0;            // the days computed over

    std::size_t size() const { return days; }
};

// Which indicators a computation fills; the series of the others stay empty. Each chosen one is
// computed over every day given, so its values do not depend on what else is chosen.
struct IndicatorChoice {
    bool ma = false;
    bool macd = false;
    bool kdj = false;
    bool rsi = false;
    bool boll = false;
    bool volumeMa = false;

    static constexpr IndicatorChoice all() { return {true, true, true, true, true, true}; }
    bool any() const { return ma || macd || kdj || rsi || boll || volumeMa; }
    bool operator==(const IndicatorChoice&) const = default;
};

IndicatorSet computeIndicators(std::span<const StockDayRecord> days, IndicatorChoice which = IndicatorChoice::all());

}  // namespace hf
