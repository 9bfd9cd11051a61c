#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace hf {

// 1 = Shanghai, 2 = Shenzhen, 3 = Beijing; the same numbers in every file of the system.
enum class Market : std::uint8_t { Shanghai = 1, Shenzhen = 2, Beijing = 3 };

inline constexpr Market kMarkets[] = {Market::Shanghai, Market::Shenzhen, Market::Beijing};
inline constexpr std::size_t kMarketCount = std::size(kMarkets);

inline int marketNumber(Market m) { return static_cast<int>(m); }

// 0, 1, 2: the slot of a market in arrays kept per market, in the order of kMarkets.
inline constexpr std::size_t marketIndex(Market m) { return static_cast<std::size_t>(m) - 1; }

inline std::optional<Market> marketFromNumber(double n) {
    if (n == 1) return Market::Shanghai;
    if (n == 2) return Market::Shenzhen;
    if (n == 3) return Market::Beijing;
    return std::nullopt;
}

// "sh" / "sz" / "bj" as used on the command line and in the small text files.
inline std::optional<Market> marketFromTag(std::string_view tag) {
    if (tag == "sh") return Market::Shanghai;
    if (tag == "sz") return Market::Shenzhen;
    if (tag == "bj") return Market::Beijing;
    return std::nullopt;
}

inline const char* marketTag(Market m) {
    switch (m) {
        case Market::Shanghai:
            return "sh";
        case Market::Shenzhen:
            return "sz";
        case Market::Beijing:
            return "bj";
    }
    return "sh";
}

// The market's one-character Chinese name: "沪", "深" or "京".
inline const char* marketChar(Market m) {
    switch (m) {
        case Market::Shanghai:
            return "沪";
        case Market::Shenzhen:
            return "深";
        case Market::Beijing:
            return "京";
    }
    return "沪";
}

// The market's two-character name as on buttons and titles: "沪市", "深市" or "京市".
inline const char* marketName(Market m) {
    switch (m) {
        case Market::Shanghai:
            return "沪市";
        case Market::Shenzhen:
            return "深市";
        case Market::Beijing:
            return "京市";
    }
    return "沪市";
}

}  // namespace hf
