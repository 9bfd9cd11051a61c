/*
 * Sorts a six-digit code into a board by market and prefix. dailyPriceLimit then chooses that
 * board's fraction by date and by risk warning. The test functions compare prices in thousandths
 * of a yuan against a limit obtained this way.
 */
#include "import/price_limit.h"

#include <cmath>
#include <cstdlib>

#include "store/security_code.h"

namespace hf {
namespace {

constexpr std::int32_t kLimitsSince = 19961216;
constexpr std::int32_t kGrowthBoardReform = 20200824;
// Beijing's ±30 % began with the select tier of the over-the-counter system (精选层, 20200727),
// whose stocks moved to the Beijing exchange when it opened (20211115) under the same limit.
constexpr std::int32_t kBeijingLimitSince = 20200727;

bool startsWithAny(std::string_view code, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view p : prefixes)
        if (code.starts_with(p)) return true;
    return false;
}

enum class Board { None, Main, Fund, StarMarket, GrowthBoard, Beijing };

// Codes that are not six characters long, and index codes, have no board. Any market that is
// neither Beijing nor Shanghai falls through to the Shenzhen prefixes below.
Board boardOf(Market market, std::string_view code) {
    if (code.size() != 6 || isIndexCode(market, code)) return Board::None;
    if (market == Market::Beijing) return startsWithAny(code, {"43", "83", "87", "92"}) ? Board::Beijing : Board::None;
    if (market == Market::Shanghai) {
        if (startsWithAny(code, {"688", "689"})) return Board::StarMarket;
        if (startsWithAny(code, {"600", "601", "603", "605", "900"})) return Board::Main;
        if (code.starts_with('5')) return Board::Fund;
        return Board::None;
    }
    if (startsWithAny(code, {"300", "301", "302"})) return Board::GrowthBoard;
    if (startsWithAny(code, {"000", "001", "002", "003", "004", "200", "201"})) return Board::Main;
    if (startsWithAny(code, {"15", "16", "18"})) return Board::Fund;
    return Board::None;
}

}  // namespace

std::optional<double> dailyPriceLimit(const PriceLimitRule& rule, std::int32_t date) {
    if (date < kLimitsSince) return std::nullopt;
    switch (boardOf(rule.market, rule.code)) {
        case Board::None:
            return std::nullopt;
        case Board::StarMarket:
            return 0.20;
        case Board::GrowthBoard:
            if (date >= kGrowthBoardReform) return 0.20;
            // Before kGrowthBoardReform the growth board follows the main-board fractions.
            return rule.riskWarning ? 0.05 : 0.10;
        case Board::Main:
            return rule.riskWarning ? 0.05 : 0.10;
        case Board::Fund:
            return 0.10;
        case Board::Beijing:
            if (date < kBeijingLimitSince) return std::nullopt;
            return 0.30;  // ST included
    }
    return std::nullopt;
}

std::int64_t unlimitedFirstDays(Market market) { return market == Market::Beijing ? 1 : 5; }

// Matches "ST" anywhere in the bytes, so "ST…", "*ST…" and "S*ST…" all count. The ASCII letters
// are the same bytes in GBK and UTF-8.
bool namedRiskWarning(std::string_view name) { return name.find("ST") != std::string_view::npos; }

bool beyondPriceLimit(std::int32_t previousClose, std::int32_t close, double limit) {
    if (previousClose <= 0 || close <= 0) return false;
    const double move = std::abs(static_cast<double>(close) - static_cast<double>(previousClose));
    // Example: previousClose 10000 (10 yuan) with limit 0.10 allows a move of 1000 + 10 = 1010. A
    // close of 11010 is within it, 11011 is beyond. A zero or negative price never counts as
    // beyond.
    return move > static_cast<double>(previousClose) * limit + static_cast<double>(kLimitAllowance);
}

bool opensAtUpLimit(double refPrice, std::int32_t open, double limit, int decimals) {
    if (!(refPrice > 0) || open <= 0) return false;
    const double halfPlace = 0.5 * std::pow(10.0, -decimals);
    // Example: refPrice 10.0, limit 0.10, decimals 2 gives halfPlace 0.005 and a threshold of
    // 10.995. An open of 11000 (11.00) is at the up-limit, 10990 is not. A non-positive or NaN
    // refPrice returns false.
    return open / 1000.0 >= refPrice * (1 + limit) - halfPlace;
}

}  // namespace hf
