// Exact forward adjustment of a stored price against the fraction worked out plainly here in
// 128-bit integers: every event's map, maps chained, prices of every size, both signs.
#include "actions/exact_price_map.h"

#include <gtest/gtest.h>

#include <random>

namespace hf {
namespace {

using i128 = __int128;

// p → (a·p + s) ÷ d for one event, per share, with the figures in millionths (× 1e13 above and
// below, as a whole fraction).
struct Fraction {
    i128 a, s, d;
};

Fraction fractionOf(const ExRightsEvent& e) {
    auto m = [](double x) { return static_cast<i128>(std::llround(x * 1e6)); };
    return {i128{10'000'000} * 1'000'000, m(e.rightsPrice) * m(e.rightsPer10) - m(e.cashPer10) * 1'000'000,
            (i128{10'000'000} + m(e.bonusPer10) + m(e.transferPer10) + m(e.rightsPer10)) * 1'000'000};
}

// later after earlier, in plain arithmetic, unreduced.
Fraction chain(const Fraction& later, const Fraction& earlier) {
    return {later.a * earlier.a, later.a * earlier.s + later.s * earlier.d, later.d * earlier.d};
}

// The price P (thousandths) carried through f, rounded half away from zero to places decimals.
std::int64_t plainAdjusted(const Fraction& f, std::int32_t thousandths, int places) {
    i128 unit = 1;
    for (int i = places; i < 3; ++i) unit *= 10;
    const i128 num = (f.a * thousandths + f.s * 1000);  // in thousandths × d
    const i128 den = f.d * unit;
    const i128 mag = (num < 0 ? -num : num);
    i128 q = mag / den;
    if (2 * (mag % den) >= den) ++q;
    return static_cast<std::int64_t>((num < 0 ? -q : q) * unit);
}

TEST(ExactPriceMap, AgreesWithThePlainFractionOverRandomEventsAndPrices) {
    std::mt19937 rng(20261213);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        ExactPriceMap map;
        Fraction plain{1, 0, 1};
        for (int e = pick(1, 2); e > 0; --e) {  // two at most: the plain numbers then stay within 128 bits
            // Cash up to 30 yuan per 10 (a few of them more than a low price), shares up to 10 per 10.
            const ExRightsEvent event{"600000",         20200101,         pick(0, 30000) / 1000.0, pick(0, 4) * 2.5,
                                      pick(0, 3) * 1.5, pick(0, 1) * 3.0, pick(0, 1) * 4.5};
            map = map.after(ExactPriceMap::ofEvent(event));  // later events first: this one is older
            plain = chain(plain, fractionOf(event));
            ASSERT_TRUE(map.exact());
        }
        for (int k = 0; k < 20; ++k) {
            const std::int32_t price = k < 3 ? pick(0, 50) : k < 10 ? pick(1000, 60000) : pick(100000, 3'000'000);
            for (int places : {2, 3}) {
                const auto got = map.apply(price, places);
                ASSERT_TRUE(got.has_value());
                ASSERT_EQ(*got, plainAdjusted(plain, price, places)) << "price " << price << " places " << places;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 10000);
}

}  // namespace
}  // namespace hf
