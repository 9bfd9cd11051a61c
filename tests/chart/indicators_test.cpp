// Indicator values on the real daily bars of tests/data/tdx-sample.
//
// Reference: every expected value below was computed independently of this code with the
// textbook formulas in plain Python 3 (float arithmetic, statistics.stdev for the sample
// standard deviation of BOLL), reading the same .day files; EMA starts at the first close,
// K and D start at 50, the SMA of RSI at its first change.
#include <gtest/gtest.h>

#include <cmath>

#include "base/le.h"
#include "indicators/indicator_set.h"
#include "indicators/moving_average.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

// The bars of a sample file as stored day records (prices in thousandths of a yuan).
std::vector<StockDayRecord> sampleDays(const std::string& market, const std::string& code) {
    const auto path = test::sharedDataDir() / "tdx-sample" / "vipdoc" / market / "lday" / (market + code + ".day");
    const auto raw = test::readBytes(path);
    std::vector<StockDayRecord> days;
    for (std::size_t i = 0; i + 32 <= raw.size(); i += 32) {
        const std::byte* p = raw.data() + i;
        StockDayRecord d;
        d.Date = le::getI32(p);
        d.Open = le::getI32(p + 4) * 10;
        d.High = le::getI32(p + 8) * 10;
        d.Low = le::getI32(p + 12) * 10;
        d.Close = le::getI32(p + 16) * 10;
        d.Volume = le::getI32(p + 24);
        days.push_back(d);
    }
    return days;
}

struct Expected {
    std::size_t index;  // record index, 0-based
    std::int32_t date;
    // MA5 MA10 MA20 MA60 DIF DEA MACD K D J RSI6 RSI12 RSI24 BOLL UB LB VOL-MA5 VOL-MA10
    std::array<double, 18> values;
};

std::array<double, 18> valuesAt(const IndicatorSet& s, std::size_t i) {
    return {s.ma[0][i],    s.ma[1][i],    s.ma[2][i],      s.ma[3][i],      s.macd.dif[i],    s.macd.dea[i],
            s.macd.bar[i], s.kdj.k[i],    s.kdj.d[i],      s.kdj.j[i],      s.rsi[0][i],      s.rsi[1][i],
            s.rsi[2][i],   s.boll.mid[i], s.boll.upper[i], s.boll.lower[i], s.volumeMa[0][i], s.volumeMa[1][i]};
}

void expectValues(const std::vector<StockDayRecord>& days, const std::vector<Expected>& table) {
    const IndicatorSet s = computeIndicators(days);
    ASSERT_EQ(s.size(), days.size());
    for (const Expected& e : table) {
        ASSERT_LT(e.index, days.size());
        EXPECT_EQ(days[e.index].Date, e.date);
        const auto got = valuesAt(s, e.index);
        for (std::size_t k = 0; k < got.size(); ++k) {
            if (std::isnan(e.values[k])) {
                EXPECT_TRUE(std::isnan(got[k])) << e.date << " column " << k << " = " << got[k];
            } else {
                EXPECT_NEAR(got[k], e.values[k], std::abs(e.values[k]) * 1e-8 + 1e-8) << e.date << " column " << k;
            }
        }
    }
}

constexpr double N = kNoValue;

TEST(Indicators, KweichowMoutaiAgainstReference) {
    expectValues(
        sampleDays("sh", "600519"),
        {
            {0, 20170103, {N, N, N, N, 0, 0, 0, 47.25536993, 49.08512331, 43.59586317, N, N, N, N, N, N, N, N}},
            {1,
             20170104,
             {N, N, N, N, 1.384045584, 0.2768091168, 2.214472934, 64.38925488, 54.1865005, 84.79476365, 100, 100, 100,
              N, N, N, N, N}},
            {4,
             20170109,
             {346.496, N, N, N, 3.275572803, 1.514267997, 3.522609611, 63.93229666, 62.12133983, 67.55421031,
              91.58865418, 96.1357275, 98.14539782, N, N, N, 4624527.4, N}},
            {19,
             20170206,
             {347.212, 350.12, 348.076, N, 2.433046079, 3.237572085, -1.609052011, 37.17150289, 46.20784364, 19.0988214,
              55.80565961, 80.32785659, 91.77553862, 348.076, 357.7315289, 338.4204711, 2486966.6, 2879916.8}},
            {59,
             20170405,
             {385.214, 386.999, 379.9805, 360.5963333, 7.288390212, 7.649176526, -0.7215726291, 56.58828294, 55.829122,
              58.10660481, 68.12746698, 68.4388727, 77.99779966, 379.9805, 398.0209452, 361.9400548, 3507280.6,
              3908405.1}},
            {1492,
             20230224,
             {1836.8, 1840.774, 1832.229, 1777.039833, 5.725679877, 12.6349092, -13.81845865, 33.06006526, 49.84796865,
              -0.5157415256, 32.87104567, 42.02620146, 48.77354807, 1832.229, 1890.868755, 1773.589245, 2336079,
              2523821}},
        });
}

TEST(Indicators, PingAnBankNewestDay) {
    expectValues(sampleDays("sz", "000001"),
                 {{1492,
                   20230224,
                   {14.036, 13.866, 14.139, 13.79833333, -0.06374476995, -0.02425881415, -0.07897191161, 57.12444355,
                    50.00507842, 71.36317381, 43.27205645, 45.02223063, 50.07568059, 14.139, 15.01130849, 13.26669151,
                    106001765.4, 114578104.8}}});
}

TEST(Indicators, EdgeCasesTable) {
    // Flat prices: no range for KDJ (RSV 50), no move for RSI (50), bands on the middle line.
    std::vector<double> flat(30, 10.0);
    const Series ma = movingAverage(flat, 5);
    EXPECT_TRUE(std::isnan(ma[3]));
    EXPECT_DOUBLE_EQ(ma[4], 10.0);
    std::vector<StockDayRecord> days(30);
    for (auto& d : days) d.Open = d.High = d.Low = d.Close = 10000;
    const IndicatorSet s = computeIndicators(days);
    EXPECT_DOUBLE_EQ(s.kdj.k.back(), 50);
    EXPECT_DOUBLE_EQ(s.rsi[0].back(), 50);
    EXPECT_DOUBLE_EQ(s.boll.upper.back(), 10);
    EXPECT_DOUBLE_EQ(s.macd.bar.back(), 0);
    // Fewer days than a period: nothing defined, nothing out of range.
    const IndicatorSet few = computeIndicators(std::span(days).first(3));
    EXPECT_TRUE(std::isnan(few.ma[0][2]));
    EXPECT_TRUE(std::isnan(few.boll.mid[2]));
    EXPECT_EQ(computeIndicators({}).size(), 0u);
}

TEST(Indicators, RunningMeanMatchesPlainMeanOverLongFiles) {
    std::vector<double> v;
    for (int i = 0; i < 5000; ++i) v.push_back(1000.0 + std::sin(i * 0.37) * 300.0 + i * 0.01);
    const Series ma = movingAverage(v, 60);
    for (std::size_t i = 59; i < v.size(); i += 97) {
        double sum = 0;
        for (std::size_t k = i - 59; k <= i; ++k) sum += v[k];
        EXPECT_NEAR(ma[i], sum / 60, 1e-9) << i;
    }
}

}  // namespace
}  // namespace hf
