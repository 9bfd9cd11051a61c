#include "ledger/security_kind.h"

#include "store/security_code.h"

namespace hf::ledger {

SecurityKind securityKind(MarketChoice market, std::string_view code) {
    if (code.size() < 2) return SecurityKind::Stock;
    if (!market) market = marketOfTag(tagOfBareCode(code));
    // Beijing lists stocks only.
    if (market == Market::Beijing) return SecurityKind::Stock;
    const char first = code[0];
    const char second = code[1];
    if (market == Market::Shanghai) {
        if (first == '5') return SecurityKind::Fund;
        if (first == '0' || first == '1' || first == '2') return SecurityKind::Bond;
    } else if (first == '1') {
        // Shenzhen, or a code of neither market's stock ranges: 10 to 13 are bonds in both.
        if (market == Market::Shenzhen && (second == '5' || second == '6' || second == '8')) return SecurityKind::Fund;
        if (second >= '0' && second <= '3') return SecurityKind::Bond;
    }
    return SecurityKind::Stock;
}

}  // namespace hf::ledger
