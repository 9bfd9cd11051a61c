/*
 * Checks a buy or sell quantity against its market's lot rule, giving the refusal or nothing.
 * Beijing bounds only orders under 100 shares; every other market, an unsettled one included,
 * needs multiples of 100.
 */
#include "ledger/lot_rule.h"

namespace hf::ledger {

std::optional<Refusal> buyLotRefusal(MarketChoice market, std::int64_t quantity) {
    if (market == Market::Beijing) {
        if (quantity < 100) return Refusal::BeijingBuyBelowLot;
        return std::nullopt;
    }
    if (quantity % 100 != 0) return Refusal::BuyNotWholeLot;
    return std::nullopt;
}

std::optional<Refusal> sellLotRefusal(MarketChoice market, std::int64_t quantity, std::int64_t held) {
    if (market == Market::Beijing) {
        if (quantity < 100 && quantity != held) return Refusal::BeijingSellOddLot;
        return std::nullopt;
    }
    // Held 250: selling 150 or 50 passes, selling 30 is refused.
    if (quantity % 100 != 0 && quantity % 100 != held % 100) return Refusal::SellOddLot;
    return std::nullopt;
}

}  // namespace hf::ledger
