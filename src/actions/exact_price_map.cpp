#include "actions/exact_price_map.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace hf {
namespace {

using i128 = __int128;

// The events' figures in millionths: cash, shares and rights per 10 shares, the rights price.
constexpr double kMillion = 1e6;

std::optional<i128> millionths(double figure) {
    if (!std::isfinite(figure) || std::fabs(figure) > 1e9) return std::nullopt;
    const double scaled = figure * kMillion;
    const double whole = std::round(scaled);
    // A decimal of up to six places reads back within the double's last bits of a whole number.
    if (std::fabs(scaled - whole) > 1e-6) return std::nullopt;
    return static_cast<i128>(whole);
}

i128 magnitude(i128 x) { return x < 0 ? -x : x; }

i128 gcd(i128 a, i128 b) {
    a = magnitude(a);
    b = magnitude(b);
    while (b != 0) {
        const i128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

bool multiply(i128 x, i128 y, i128& out) { return !__builtin_mul_overflow(x, y, &out); }
bool add(i128 x, i128 y, i128& out) { return !__builtin_add_overflow(x, y, &out); }

// num ÷ den (den > 0) rounded half away from zero. Most prices and maps fit in 64 bits, where
// the division is one instruction instead of a call; the quotient is the same integer.
i128 roundedQuotient(i128 num, i128 den) {
    constexpr i128 kLow = std::numeric_limits<std::int64_t>::min(), kHigh = std::numeric_limits<std::int64_t>::max();
    if (num >= kLow && num <= kHigh && den <= kHigh) {
        const auto n = static_cast<std::int64_t>(num), d = static_cast<std::int64_t>(den);
        std::int64_t q = n / d;
        const std::int64_t r = n % d, rest = r < 0 ? -r : r;  // |r| < d: no overflow
        if (rest >= d - rest) q += n < 0 ? -1 : 1;
        return q;
    }
    i128 q = num / den;
    const i128 r = num % den;
    if (2 * magnitude(r) >= den) q += num < 0 ? -1 : 1;
    return q;
}

i128 powerOfTen(int n) {
    i128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

}  // namespace

ExactPriceMap ExactPriceMap::ofEvent(const ExRightsEvent& e) {
    ExactPriceMap m;
    const auto cash = millionths(e.cashPer10), bonus = millionths(e.bonusPer10), transfer = millionths(e.transferPer10),
               rights = millionths(e.rightsPer10), rightsPrice = millionths(e.rightsPrice);
    if (!cash || !bonus || !transfer || !rights || !rightsPrice) {
        m.m_exact = false;
        return m;
    }
    // Per share a figure per 10 in millionths is X / 1e7, a price in millionths P / 1e6:
    // p' = (p − C/1e7 + RP/1e6 · R/1e7) ÷ (1 + (B + T + R)/1e7), times 1e13 above and below.
    const i128 perShare = 10'000'000;
    m.m_a = perShare * 1'000'000;
    m.m_s = *rightsPrice * *rights - *cash * 1'000'000;
    m.m_d = (perShare + *bonus + *transfer + *rights) * 1'000'000;
    if (m.m_d <= 0) {
        m.m_exact = false;
        return m;
    }
    m.reduce();
    return m;
}

// The same map with a, s and d divided by their greatest common divisor.
void ExactPriceMap::reduce() {
    const i128 g = gcd(gcd(m_a, m_s), m_d);
    m_a /= g;
    m_s /= g;
    m_d /= g;
}

ExactPriceMap ExactPriceMap::after(const ExactPriceMap& first) const {
    ExactPriceMap m;
    m.m_exact = m_exact && first.m_exact;
    if (!m.m_exact) return m;
    // (a2 (a1 p + s1) / d1 + s2) / d2 = (a2 a1 p + a2 s1 + s2 d1) / (d2 d1)
    i128 a2s1 = 0, s2d1 = 0;
    const bool fits = multiply(m_a, first.m_a, m.m_a) && multiply(m_a, first.m_s, a2s1) &&
                      multiply(m_s, first.m_d, s2d1) && add(a2s1, s2d1, m.m_s) && multiply(m_d, first.m_d, m.m_d);
    if (!fits) {
        m.m_exact = false;
        return m;
    }
    m.reduce();
    return m;
}

namespace {

bool fits64(i128 x) {
    return x >= std::numeric_limits<std::int64_t>::min() && x <= std::numeric_limits<std::int64_t>::max();
}

// The numerator and denominator of apply in 64 bits, when every step fits (the usual case);
// the same integers as the 128-bit steps.
bool scaledIn64(i128 a, i128 s, i128 d, std::int32_t thousandths, int places, i128& scaled, i128& den) {
    if (!fits64(a) || !fits64(s) || !fits64(d)) return false;
    std::int64_t ap = 0, s1000 = 0, num = 0, n = 0, dd = 0;
    const auto power = static_cast<std::int64_t>(powerOfTen(places));
    if (__builtin_mul_overflow(static_cast<std::int64_t>(a), std::int64_t{thousandths}, &ap) ||
        __builtin_mul_overflow(static_cast<std::int64_t>(s), std::int64_t{1000}, &s1000) ||
        __builtin_add_overflow(ap, s1000, &num) || __builtin_mul_overflow(num, power, &n) ||
        __builtin_mul_overflow(static_cast<std::int64_t>(d), std::int64_t{1000}, &dd))
        return false;
    scaled = n;
    den = dd;
    return true;
}

}  // namespace

std::optional<std::int32_t> ExactPriceMap::apply(std::int32_t thousandths, int places) const {
    if (!m_exact || places < 0 || places > 3) return std::nullopt;
    if (i128 scaled = 0, den = 0; scaledIn64(m_a, m_s, m_d, thousandths, places, scaled, den)) {
        const i128 rounded = roundedQuotient(scaled, den) * powerOfTen(3 - places);
        if (rounded > std::numeric_limits<std::int32_t>::max() || rounded < std::numeric_limits<std::int32_t>::min())
            return std::nullopt;
        return static_cast<std::int32_t>(rounded);
    }
    // p = P / 1000: p' · 10^places = (a P + 1000 s) · 10^places / (1000 d)
    i128 ap = 0, s1000 = 0, num = 0, scaled = 0, den = 0;
    if (!multiply(m_a, thousandths, ap) || !multiply(m_s, 1000, s1000) || !add(ap, s1000, num) ||
        !multiply(num, powerOfTen(places), scaled) || !multiply(m_d, 1000, den))
        return std::nullopt;
    const i128 rounded = roundedQuotient(scaled, den) * powerOfTen(3 - places);
    if (rounded > std::numeric_limits<std::int32_t>::max() || rounded < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

}  // namespace hf
