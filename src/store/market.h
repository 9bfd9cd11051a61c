#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace hf {

// 1 = Shanghai, 2 = Shenzhen; the same numbers in every file of the system.
enum class Market : std::uint8_t { Shanghai = 1, Shenzhen = 2 };

inline constexpr Market kMarkets[] = {Market::Shanghai, Market::Shenzhen};

inline int marketNumber(Market m) { return static_cast<int>(m); }

inline std::optional<Market> marketFromNumber(double n) {
    if (n == 1) return Market::Shanghai;
    if (n == 2) return Market::Shenzhen;
    return std::nullopt;
}

// "sh" / "sz" as used on the command line.
inline std::optional<Market> marketFromTag(std::string_view tag) {
    if (tag == "sh") return Market::Shanghai;
    if (tag == "sz") return Market::Shenzhen;
    return std::nullopt;
}

inline const char* marketTag(Market m) { return m == Market::Shanghai ? "sh" : "sz"; }

// The market's one-character Chinese name: "沪" or "深".
inline const char* marketChar(Market m) { return m == Market::Shanghai ? "沪" : "深"; }

}  // namespace hf
